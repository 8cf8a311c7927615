/*
 * Sorts a flat list of record-menu items into sections, words the typed confirmation and narrows
 * picker lists by a query. Groups decides the order and Ordered only flattens its result, so the
 * sectioned and the flat menu agree. The methods keep no state of their own and return new values,
 * leaving the menu or list they work on as it was.
 */
#include "shared/backoffice/framework/EntityMenu.h"

#include <QStringList>

#include <algorithm>

namespace ondel::backoffice {

QList<std::pair<MenuSection, QList<EntityMenuItem>>> EntityMenuDef::Groups() const {
    QList<std::pair<MenuSection, QList<EntityMenuItem>>> out;
    // Primary is tested first, so an item that is both primary and dangerous leads its section.
    const auto rank = [](const EntityMenuItem& i) { return i.Primary ? 0 : i.Danger ? 2 : 1; };
    // Walks the enum by number, so the sections must stay contiguous from Top to Access; an item
    // numbered outside that span would drop out of the menu.
    for (int s = int(MenuSection::Top); s <= int(MenuSection::Access); ++s) {
        QList<EntityMenuItem> items;
        for (const EntityMenuItem& i : Items)
            if (i.Section == MenuSection(s))
                items.append(i);
        if (items.isEmpty())
            continue;
        // Stable, so items of equal rank keep the order they have in Items.
        std::stable_sort(items.begin(), items.end(), [&rank](const EntityMenuItem& a, const EntityMenuItem& b) { return rank(a) < rank(b); });
        out.append({MenuSection(s), items});
    }
    return out;
}

QList<EntityMenuItem> EntityMenuDef::Ordered() const {
    QList<EntityMenuItem> out;
    for (const auto& [section, items] : Groups())
        out += items;
    return out;
}

EntityMenuDef EntityMenuDef::WithClientViewFirst() const {
    const auto found = std::find_if(Items.cbegin(), Items.cend(), [](const EntityMenuItem& i) { return i.Label == u"Open client"; });
    if (found == Items.cend())
        return *this;
    EntityMenuItem first = *found;
    first.Section = MenuSection::Top;
    first.KeyHint = QStringLiteral("Enter");
    first.Primary = true;
    EntityMenuDef out{Header, {first}};
    for (auto it = Items.cbegin(); it != Items.cend(); ++it) {
        if (it == found)
            continue;
        EntityMenuItem item = *it;
        // Leaves the moved item as the only primary in Top; a primary item in another section
        // keeps its mark.
        if (item.Primary && item.Section == MenuSection::Top)
            item.Primary = false;
        out.Items.append(item);
    }
    return out;
}

std::optional<EntityMenuItem> EntityMenuDef::Item(const QString& id) const {
    for (const EntityMenuItem& i : Items)
        if (i.Id == id)
            return i;
    return std::nullopt;
}

QString EntityMenuDef::SectionLabel(MenuSection s) {
    static const QStringList names{QString(), "MONEY", "TRADING", "ACCOUNT", "DECISION", "LEAD", "STATUS", "MANAGE", "ROLE", "SECURITY", "ACCESS"};
    // The names must follow the enum's numbers. Top has an empty heading, and value() also gives
    // an empty string for a number past the end.
    return names.value(int(s));
}

QString TypedConfirm::Expected(const QString& host) { return host.isEmpty() ? QStringLiteral("confirm") : host; }
QString TypedConfirm::Prompt(const QString& host) { return QStringLiteral("Type ") + Expected(host) + QStringLiteral(" to confirm"); }
QString TypedConfirm::Label(const QString& host) { return QStringLiteral("TYPE ") + Expected(host) + QStringLiteral(" TO CONFIRM"); }

std::optional<QString> TypedConfirm::Check(const QString& host, const QString& typed) {
    const QString expected = Expected(host);
    if (typed.trimmed().compare(expected, Qt::CaseInsensitive) == 0)
        return std::nullopt;
    return QStringLiteral("Type ") + expected + QStringLiteral(" exactly.");
}

QList<PickerItem> PickerFilter::Apply(const QList<PickerItem>& items, const QString& query) {
    const QStringList words = query.split(u' ', Qt::SkipEmptyParts);
    if (words.isEmpty())
        return items;
    QList<PickerItem> out;
    for (const PickerItem& item : items) {
        // The blanks keep a word from matching across two fields, as no query word holds one:
        // label "AB" with note "CD" is not found by "bc".
        const QString text = item.Label + u' ' + item.Note + u' ' + item.SearchText;
        if (std::all_of(words.cbegin(), words.cend(), [&text](const QString& w) { return text.contains(w, Qt::CaseInsensitive); }))
            out.append(item);
    }
    return out;
}

}  // namespace ondel::backoffice
