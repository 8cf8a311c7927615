#pragma once

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Sections of a record menu, in display order.
enum class MenuSection { Top = 0, Money = 1, Trading = 2, Account = 3, Decision = 4, Lead = 5, Status = 6, Manage = 7, Role = 8, Security = 9, Access = 10 };

struct EntityMenuItem {
    QString Id;
    QString Label;
    MenuSection Section = MenuSection::Top;
    bool Enabled = true;
    QString Reason;
    QString KeyHint;
    bool Danger = false;
    bool Primary = false;
    bool HasSubmenu = false;
    QString Note;

    bool operator==(const EntityMenuItem&) const = default;
};

// The menu of a record: items grouped by section, primary first and dangerous last within a section.
struct EntityMenuDef {
    QString Header;
    QList<EntityMenuItem> Items;

    bool operator==(const EntityMenuDef&) const = default;

    QList<std::pair<MenuSection, QList<EntityMenuItem>>> Groups() const;
    QList<EntityMenuItem> Ordered() const;
    // "Open client" first and the one default (Enter) when the menu has it.
    EntityMenuDef WithClientViewFirst() const;
    std::optional<EntityMenuItem> Item(const QString& id) const;
    static QString SectionLabel(MenuSection s);
};

// The word a user types before a risky action goes ahead ("confirm" when the host gives none).
class TypedConfirm {
public:
    static QString Expected(const QString& host);
    static QString Prompt(const QString& host);
    static QString Label(const QString& host);
    // The error, or none when the typed text is the word (blanks around and letter case aside).
    static std::optional<QString> Check(const QString& host, const QString& typed);
};

// One entry of a submenu or pop-up list, and the list with its footer.
struct PickerItem {
    QString Id;
    QString Label;
    QString Note;
    bool Enabled = true;
    QString Reason;
    QString SearchText;

    bool operator==(const PickerItem&) const = default;
};

class PickerFilter {
public:
    // Entries holding every blank-separated word of the query in their label, note or search text (ignoring
    // case); the list itself for a query without words.
    static QList<PickerItem> Apply(const QList<PickerItem>& items, const QString& query);
};

struct PickerModel {
    QList<PickerItem> Items;
    QString Footer;

    bool operator==(const PickerModel&) const = default;
    QList<PickerItem> Filter(const QString& query) const { return PickerFilter::Apply(Items, query); }
};

}  // namespace ondel::backoffice
