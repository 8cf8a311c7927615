#include "shared/backoffice/dealing/GroupRouting.h"

#include <atomic>

namespace ondel::backoffice {

namespace {

// -1 unknown, 0 off, 1 on: one whole value, read and written without a lock.
std::atomic<int> g_hedging{-1};

}  // namespace

QString GroupRouting::Describe(const std::optional<QString>& category) {
    if (!category)
        return {};
    const QString& c = *category;
    if (c == u"B_BOOK")
        return QStringLiteral("Filled automatically.");
    if (c == u"DEALING")
        return QStringLiteral("Sent to the dealer while the desk is on; filled automatically while it is off.");
    if (c == u"A_BOOK")
        return DescribeMarketBook(LpRouting::HedgingOn());
    if (c == u"REVERSAL")
        return QStringLiteral("Filled automatically and copied by the copy rule.");
    if (c == u"COVERAGE")
        return QStringLiteral("Your own hedge account. System only: clients can't trade here.");
    return {};
}

QString GroupRouting::DescribeMarketBook(std::optional<bool> hedgingOn) {
    if (!hedgingOn)
        return QStringLiteral("A-book.");
    return *hedgingOn ? QStringLiteral("Filled in the book, then hedged with your providers.")
                      : QStringLiteral("Hedging is not switched on: accounts can't be added and orders are refused.");
}

bool GroupRouting::ShowsAlwaysSendToDealer(const QString& category) { return category == u"DEALING"; }

bool GroupRouting::IsManualDealing(const ManageGroup& group) { return group.Category == u"DEALING"; }

bool GroupRouting::Queues(const ManageGroup& group, bool deskOn) {
    return IsManualDealing(group) && (deskOn || group.ForceDealingMode);
}

QList<ManageGroup> GroupRouting::AccountPickerGroups(const QList<ManageGroup>& groups) {
    QList<ManageGroup> out;
    for (const ManageGroup& g : groups)
        if (g.AcceptsAccounts())
            out.append(g);
    return out;
}

QString GroupRouting::DealerCell(const std::optional<ManageGroup>& group, std::optional<bool> deskOn) {
    if (!group)
        return {};
    const QString& c = group->Category;
    QString cell;
    if (c == u"B_BOOK" || c == u"REVERSAL")
        cell = QStringLiteral("AUTO-FILL");
    else if (c == u"DEALING")
        cell = group->ForceDealingMode ? QStringLiteral("ALWAYS DEALER")
               : !deskOn               ? QStringLiteral("DESK SWITCH")
               : *deskOn               ? QStringLiteral("DEALER · DESK ON")
                                       : QStringLiteral("AUTO-FILL · DESK OFF");
    else if (c == u"A_BOOK")
        cell = group->AcceptsAccounts()                           ? QStringLiteral("LP")
               : (LpRouting::HedgingOn() == std::optional(false)) ? QStringLiteral("NO HEDGING")
                                                                  : QStringLiteral("A-BOOK");
    else if (c == u"COVERAGE")
        cell = QStringLiteral("SYSTEM");
    else
        cell = c;
    if (group->HasMirrorRule)
        cell += QStringLiteral(" · MIRROR");
    return cell;
}

QString GroupRouting::NoAccountsReason(const ManageGroup& group) {
    if (group.AcceptsAccounts())
        return {};
    if (group.Category == u"A_BOOK")
        return LpRouting::HedgingOn() == std::optional(false) ? QStringLiteral("hedging not switched on")
                                                              : QStringLiteral("not accepting accounts");
    if (group.Category == u"COVERAGE")
        return QStringLiteral("system hedge group");
    return group.IsClientSelectable ? QStringLiteral("not accepting accounts") : QStringLiteral("not offered to clients");
}

std::optional<bool> LpRouting::HedgingOn() {
    const int v = g_hedging.load();
    return v < 0 ? std::nullopt : std::optional<bool>(v == 1);
}

void LpRouting::SetHedgingOn(std::optional<bool> on) { g_hedging.store(on ? (*on ? 1 : 0) : -1); }

bool LpRouting::IsConnected(const QString& status) { return status.compare(u"connected", Qt::CaseInsensitive) == 0; }

QString LpRouting::MarketBook(std::optional<bool> hedgingOn) {
    if (!hedgingOn)
        return MarketBookNeutral;
    return *hedgingOn ? FilledHedged : RefusedNoHedging;
}

QString LpRouting::EffectiveRouting(const std::optional<QString>& category, bool forceDealing,
                                    std::optional<bool> deskOn, std::optional<bool> hedgingOn) {
    if (!category)
        return {};
    const QString& c = *category;
    if (c == u"B_BOOK")
        return QStringLiteral("Filled in the book");
    if (c == u"DEALING") {
        if (forceDealing)
            return QStringLiteral("Always sent to the dealer");
        if (!deskOn)
            return QStringLiteral("Queued when the desk is on, filled at once when it is off");
        return *deskOn ? QStringLiteral("Queued for the dealer (desk on)") : QStringLiteral("Filled at once (desk off)");
    }
    if (c == u"A_BOOK")
        return MarketBook(hedgingOn ? hedgingOn : HedgingOn());
    if (c == u"REVERSAL")
        return QStringLiteral("Filled at once, then copied reversed (copy rule)");
    if (c == u"COVERAGE")
        return QStringLiteral("System only (hedge account)");
    return c;
}

}  // namespace ondel::backoffice
