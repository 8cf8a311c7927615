/*
 * Fills picker lists with accounts, symbols, countries and target groups. The first three offer
 * each entry as selectable, while the group picker also works out why a group cannot take the
 * selected accounts. There the reason text drives everything: a group without one can be chosen,
 * and one with a reason stays listed but disabled. Hidden system entries leave a footer, so the
 * user knows the list is incomplete.
 */
#include "shared/backoffice/accounts/Pickers.h"

#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/dealing/GroupRouting.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/trading/market/Countries.h"

#include <QSet>

#include <algorithm>

namespace ondel::backoffice {

PickerModel PickerSources::Accounts(const QList<ManageAccount>& accounts, bool includeSystem) {
    PickerModel m;
    bool hidden = false;
    for (const ManageAccount& a : accounts) {
        // System accounts are tested only when the caller does not ask for them, so the footer
        // appears only if one was really left out.
        if (!includeSystem && ClientList::IsSystem(a)) {
            hidden = true;
            continue;
        }
        m.Items.append({a.Id, Parts::Dot({a.AccountNumber, a.FullName}), a.AccountMode == u"DEMO" ? QStringLiteral("demo") : QString(), true, {}, a.Email});
    }
    if (hidden)
        m.Footer = QStringLiteral("System accounts hidden");
    return m;
}

PickerModel PickerSources::Symbols(const QList<BrokerSymbol>& symbols) {
    PickerModel m;
    for (const BrokerSymbol& s : symbols)
        m.Items.append({s.SymbolId, s.SymbolName, s.Category.toLower(), true, {}, s.Category});
    return m;
}

PickerModel PickerSources::Countries() {
    PickerModel m;
    for (const auto& [code, name] : ondel::Countries::All())
        m.Items.append({code, name, code, true, {}, code});
    return m;
}

PickerModel GroupPicker::For(const QList<ManageAccount>& selected, const QList<ManageGroup>& groups) {
    // The ids of the groups that the routing rules let an account picker offer; a group outside
    // this set gets a reason below.
    QSet<QString> open;
    for (const ManageGroup& g : GroupRouting::AccountPickerGroups(groups))
        open.insert(g.Id);
    const auto demo = std::count_if(selected.cbegin(), selected.cend(), [](const ManageAccount& a) { return a.AccountMode == u"DEMO"; });
    // Any mode other than DEMO counts as live.
    const auto live = selected.size() - demo;
    const bool one = selected.size() == 1;
    PickerModel m;
    bool hidden = false;
    for (const ManageGroup& g : groups) {
        if (IsSystem(g)) {
            hidden = true;
            continue;
        }
        // The test for an empty selection is needed because all_of is true for an empty list,
        // which would mark each group as current.
        const bool already = !selected.isEmpty() &&
                             std::all_of(selected.cbegin(), selected.cend(), [&g](const ManageAccount& a) { return a.GroupId == g.Id; });
        QStringList notes;
        if (already)
            notes.append(QStringLiteral("current \u2713"));
        if (g.IsDefault)
            notes.append(QStringLiteral("default"));
        // The first matching case supplies the reason: already there, then not open, then the
        // wrong account mode. A closed demo-only group is therefore explained as closed, even when
        // live accounts are selected.
        QString reason;
        if (already) {
            reason = one ? QStringLiteral("Already in this group") : QStringLiteral("All selected accounts are already in this group");
        } else if (!open.contains(g.Id)) {
            // An A-book group outside the open set is explained by hedging when that is off;
            // otherwise the text points to the client setting.
            const bool needsHedging = g.Category == u"A_BOOK" && LpRouting::HedgingOn() == false;
            notes.append(needsHedging ? QStringLiteral("needs hedging") : QStringLiteral("not open to clients"));
            reason = needsHedging ? QStringLiteral("An A-book group takes accounts only while hedging is switched on")
                                  : QStringLiteral("Not open to clients: allow it on Groups first");
        } else if (g.ModeRestriction == u"DEMO_ONLY" && live > 0) {
            notes.append(QStringLiteral("demo only"));
            // With three accounts selected, one of them live, the text counts 1 of the selected as
            // live.
            reason = one ? QStringLiteral("Demo accounts only; this is a live account")
                         : QStringLiteral("Demo accounts only; ") + QString::number(live) + QStringLiteral(" of the selected are live");
        } else if (g.ModeRestriction == u"LIVE_ONLY" && demo > 0) {
            notes.append(QStringLiteral("live only"));
            reason = one ? QStringLiteral("Live accounts only; this is a demo account")
                         : QStringLiteral("Live accounts only; ") + QString::number(demo) + QStringLiteral(" of the selected are demo");
        }
        m.Items.append({g.Id, g.Name, notes.join(QStringLiteral(" \u00B7 ")), reason.isEmpty(), reason, g.Category});
    }
    if (hidden)
        m.Footer = SystemHidden;
    return m;
}

}  // namespace ondel::backoffice
