/*
 * Works out which symbols a group's traders see, and how its pricing reads, from the group's
 * loaded records. PaneListed reduces the stored list to ids that are still available, and the
 * counts, the dialog and the switches all start from it. Both ways of editing end in a pair of ids
 * and a restrict flag, where choosing everything gives an unrestricted group. The pricing part
 * prefers the group's own value and falls back to the symbol's.
 */
#include "shared/backoffice/groups/GroupSymbolsPane.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/core/ExactDecimal.h"
#include "shared/trading/quotes/PricingMath.h"

#include <algorithm>

namespace ondel::backoffice {

using trading::PricingMath;

namespace {

QStringList PaneAvailable(const GroupSymbols& symbols) {
    QStringList ids;
    for (const AvailableSymbol& a : symbols.Available)
        ids.append(a.Id);
    return ids;
}

// The listed ids that are still available, without repeats, in list order.
QStringList PaneListed(const GroupSymbols& symbols) {
    // Without this filter, ids that are no longer available would inflate the count and could make
    // a partial list look complete.
    const QStringList available = PaneAvailable(symbols);
    QStringList out;
    for (const QString& id : symbols.AllowedIds)
        if (available.contains(id) && !out.contains(id))
            out.append(id);
    return out;
}

}  // namespace

// With 3 of 10 allowed, a restricted group shows "3". A restricted list that covers the total
// shows "All", as does 0 of 0.
QString GroupSymbolsText::Cell(bool restrict, int allowed, int total) {
    return restrict && allowed < total ? QString::number(allowed) : QStringLiteral("All");
}

QString GroupSymbolsText::Sentence(bool restrict, int allowed, int total) {
    return restrict && allowed < total ? QStringLiteral("%1 of %2").arg(allowed).arg(total) : QStringLiteral("All %1").arg(total);
}

// Allowed counts the stored list even when the group is unrestricted; Cell and Sentence test the
// restrict flag first, so that number is then not shown.
GroupSymbolsText::Counts GroupSymbolsText::CountsOf(const GroupSymbols& symbols) {
    return {int(PaneListed(symbols).size()), int(symbols.Available.size()), symbols.Restrict};
}

std::optional<GroupSymbolsText::Counts> GroupSymbolsText::CountsOf(const ManageGroup& g) {
    // All three values must be present, since a partial set could not tell "All" from a count.
    if (!g.AllowedSymbolCount || !g.EnabledSymbolCount || !g.RestrictSymbols)
        return std::nullopt;
    return Counts{*g.AllowedSymbolCount, *g.EnabledSymbolCount, *g.RestrictSymbols};
}

QString GroupSymbolsText::Staged(int shown, int hidden) {
    return QStringLiteral("%1 SHOWN \u00B7 %2 HIDDEN \u00B7 NOT SAVED").arg(shown).arg(hidden);
}

QStringList AllowedSymbolsDialog::Chosen(const GroupSymbols& symbols) { return symbols.Restrict ? PaneListed(symbols) : PaneAvailable(symbols); }

// A restricted list that already covers each available symbol starts as "all", and so does a group
// with nothing available.
bool AllowedSymbolsDialog::StartsAll(const GroupSymbols& symbols) {
    return !symbols.Restrict || Chosen(symbols).size() >= symbols.Available.size();
}

QList<std::pair<QString, QString>> AllowedSymbolsDialog::Choices(const GroupSymbols& symbols) {
    QList<std::pair<QString, QString>> out;
    for (const AvailableSymbol& a : symbols.Available)
        out.append({a.Id, a.Name});
    return out;
}

// With A, B and C available, "B, X, B, A" gives B and A with restrict on: X is unknown and the
// second B is a repeat.
std::pair<QStringList, bool> AllowedSymbolsDialog::Payload(const GroupSymbols& symbols, bool all, const QString& listText) {
    const QStringList available = PaneAvailable(symbols);
    QStringList picked;
    for (const QString& piece : listText.split(u',', Qt::SkipEmptyParts)) {
        const QString id = piece.trimmed();
        if (available.contains(id) && !picked.contains(id))
            picked.append(id);
    }
    // Picking everything by hand equals the "all" switch: the ids go back to the available order
    // and restrict is off.
    if (all || picked.size() >= available.size())
        return {available, false};
    return {picked, true};
}

QString AllowedSymbolsDialog::Validate(const GroupSymbols& symbols, bool all, const QString& listText) {
    // With nothing available there is nothing to pick, so an empty list is no error.
    if (all || symbols.Available.isEmpty())
        return {};
    return Payload(symbols, false, listText).first.isEmpty() ? NoneChosen : QString();
}

QString AllowedSymbolsDialog::Count(int chosen, int total) { return QStringLiteral("%1 of %2 chosen").arg(chosen).arg(total); }

SymbolVisibility::SymbolVisibility(const GroupSymbols& symbols) {
    const QStringList available = PaneAvailable(symbols);
    _enabled = QSet<QString>(available.cbegin(), available.cend());
    const QStringList opened = symbols.Restrict ? PaneListed(symbols) : available;
    _opened = QSet<QString>(opened.cbegin(), opened.cend());
    _shown = _opened;
}

void SymbolVisibility::Toggle(const QString& id) {
    // Ignoring unknown ids keeps the shown set inside the enabled one, which the size comparison
    // in Payload relies on.
    if (!_enabled.contains(id))
        return;
    // remove returns false when the id was not there, so one call both tests and hides, and a
    // hidden id is put back.
    if (!_shown.remove(id))
        _shown.insert(id);
}

QString SymbolVisibility::Validate() const { return !_enabled.isEmpty() && _shown.isEmpty() ? GroupSymbolsText::NoneShown : QString(); }

std::pair<QStringList, bool> SymbolVisibility::Payload() const {
    // Comparing sizes is enough because shown is a subset of enabled: 3 of 5 restricts, 5 of 5
    // does not.
    const bool restrict = _shown.size() < _enabled.size();
    QStringList ids = restrict ? QStringList(_shown.cbegin(), _shown.cend()) : QStringList(_enabled.cbegin(), _enabled.cend());
    // A QSet has no fixed order, so without sorting the same choice could be sent in different
    // orders.
    std::sort(ids.begin(), ids.end());   // ordinal: QString compares by code units
    return {ids, restrict};
}

// Tries a fixed total spread, then the group's markup, then the symbol's markup. The first that
// converts to points wins, and a converted 0 still counts because the test is for a value being
// present.
PricingText::SpreadCell PricingText::Spread(const GroupPricingRow& row, int digits, const QString& symbolMarkup) {
    if (const auto target = PricingMath::PipsToPoints(row.TargetTotalSpreadPips, digits))
        return {QStringLiteral("Fixed ") + PricingMath::Pts(target), true, Here, std::nullopt, target};
    if (const auto markup = PricingMath::PipsToPoints(row.SpreadMarkup, digits))
        return {SymbolText::SignedMarkup(PricingMath::Pts(markup)), true, Here, markup, std::nullopt};
    // A symbol markup that does not convert counts as 0 points, so the last step always yields a
    // cell.
    const double points = PricingMath::PipsToPoints(symbolMarkup, digits).value_or(0);
    return {points > 0 ? SymbolText::SignedMarkup(PricingMath::Pts(points)) : QStringLiteral("0"), false, SymbolLevel, points, std::nullopt};
}

QString PricingText::Fmt(const QString& text) {
    const auto v = core::ExactDecimal::Parse(text);
    return v ? v->Format(u"#,##0.00") : text;
}

// A group value of "0" is still the group's own and gives "0.00" with true; only an empty one
// falls through to the symbol.
std::pair<QString, bool> PricingText::Money(const QString& groupValue, const QString& symbolValue) {
    if (!groupValue.isEmpty())
        return {Fmt(groupValue), true};
    return {Fmt(symbolValue.isEmpty() ? QStringLiteral("0") : symbolValue), false};
}

EntityMenuDef PricingText::Menu(const QString& groupName, const GroupPricingRow& row, bool readOnly) {
    const QString readOnlyReason = readOnly ? QStringLiteral("read-only role") : QString();
    // An empty reason means the item is enabled. The read-only reason comes first, then the lack
    // of an override, which leaves nothing to reset.
    const QString resetReason = readOnly ? readOnlyReason : (row.HasOverride ? QString() : NothingOwnReason);
    EntityMenuItem edit{QStringLiteral("edit"), QStringLiteral("Edit pricing\u2026"), MenuSection::Top, readOnlyReason.isEmpty(), readOnlyReason,
                        QStringLiteral("Enter")};
    edit.Primary = true;
    EntityMenuItem reset{QStringLiteral("reset"), ResetLabel, MenuSection::Top, resetReason.isEmpty(), resetReason};
    reset.Danger = true;
    return {groupName + QStringLiteral(" \u00B7 ") + row.SymbolName, {edit, reset}};
}

}  // namespace ondel::backoffice
