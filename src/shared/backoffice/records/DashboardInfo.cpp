/*
 * Turns a dashboard answer into one record by walking its members and assigning the known names to
 * fields; other names are passed over, and a member that is absent leaves its field at the
 * default. The blocks for clients and new clients are only set aside during the walk and read
 * after it, since reading the clients can refuse and a refusal must be returned from the reader
 * itself, not from the lambda. A refusal travels upward as text, from a currency entry through the
 * client totals to the dashboard. Daily flows and activity rows are read by helpers that cannot
 * refuse.
 */
#include "shared/backoffice/records/DashboardInfo.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// Returns a plain record, not a ReadResult, so a malformed day cannot refuse the whole dashboard.
DailyFlow ReadFlow(const JsonElement& e) {
    DailyFlow d;
    bo::ForEachMember(e, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("date") d.Date = bo::Str(v); break;
            BO_CASE("deposits") d.Deposits = bo::Num(v); break;
            BO_CASE("withdrawals") d.Withdrawals = bo::Num(v); break;
        default: break;
        }
    });
    return d;
}

ActivityRow ReadActivity(const JsonElement& e) {
    ActivityRow a;
    bo::ForEachMember(e, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") a.Id = bo::Str(v); break;
            BO_CASE("actionLabel") a.ActionLabel = bo::Str(v); break;
            BO_CASE("actorEmail") a.ActorEmail = bo::Str(v); break;
            BO_CASE("entityId") a.EntityId = bo::Str(v); break;
            BO_CASE("entityType") a.EntityType = bo::Str(v); break;
            BO_CASE("createdAtLabel") a.CreatedAtLabel = bo::Str(v); break;
            BO_CASE("entityLabel") a.EntityLabel = bo::Str(v); break;
            BO_CASE("actorKind") a.ActorKind = bo::Str(v); break;
            BO_CASE("source") a.Source = bo::Str(v); break;
        default: break;
        }
    });
    return a;
}

}  // namespace

// Takes the parent and a key instead of the child, so that callers need no check of their own for
// a missing block.
ReadResult<DashMoney> DashMoney::FromJson(const JsonElement& parent, QStringView key) {
    if (!parent.IsObject())
        return ReadResult<DashMoney>::Refused(bo::NotAnObject(parent));
    const JsonElement child = parent.Get(key);
    // With the key net7d, {"net7d": {"count": 3, "amount": 120.5}} gives 3 and 120.5, while
    // {"net7d": 7} ends here with 0 and 0.
    if (!child.IsObject())
        return DashMoney{};
    return DashMoney{bo::Int(child.Get(u"count")), bo::Num(child.Get(u"amount"))};
}

ReadResult<DashCurrencyTotals> DashCurrencyTotals::FromJson(const JsonElement& value) {
    // The prefix tells a bad list entry from a bad enclosing block, as both otherwise carry the
    // same kind of text.
    if (!value.IsObject())
        return ReadResult<DashCurrencyTotals>::Refused(QStringLiteral("currency entry: ") + bo::NotAnObject(value));
    // The parent is an object, so none of these refuses.
    const auto money = [&](QStringView key) { return *DashMoney::FromJson(value, key); };
    // The values go in by position. Five of them are DashMoney, so a swapped pair would still
    // compile and put the money under the wrong heading: keep the order of the struct.
    return DashCurrencyTotals{bo::Str(value.Get(u"currency")), money(u"deposits30d"), money(u"net7d"), money(u"netPrior7d"),
                              money(u"pendingWithdrawals"), money(u"brokerBookClosedToday")};
}

ReadResult<DashClientTotals> DashClientTotals::FromJson(const JsonElement& value) {
    if (!value.IsObject())
        return ReadResult<DashClientTotals>::Refused(bo::NotAnObject(value));
    ReadResult<QList<DashCurrencyTotals>> byCurrency =
        bo::ListOf<DashCurrencyTotals>(value.Get(u"byCurrency"), DashCurrencyTotals::FromJson);
    // The refusal must be passed on before the list is dereferenced below; one bad currency entry
    // therefore costs the caller all the totals.
    if (!byCurrency)
        return ReadResult<DashClientTotals>::Refused(byCurrency.Refusal());
    // Also filled by position: the first four are all int, so the compiler would not notice two of
    // them changing places.
    return DashClientTotals{bo::Int(value.Get(u"total")),          bo::Int(value.Get(u"new7d")),
                            bo::Int(value.Get(u"activeAccounts")), bo::Int(value.Get(u"openPositions")),
                            bo::Str(value.Get(u"excludes")),       *byCurrency};
}

ReadResult<DashboardInfo> DashboardInfo::FromJson(const JsonElement& value) {
    if (!value.IsObject())
        return ReadResult<DashboardInfo>::Refused(bo::NotAnObject(value));
    DashboardInfo d;
    // These stay as constructed when the answer lacks the block, and the IsObject tests after the
    // walk then skip them.
    JsonElement clients, newClients;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("totalClients") d.TotalClients = bo::Int(v); break;
            BO_CASE("newClients7d") d.NewClients7d = bo::Int(v); break;
            BO_CASE("depositsSum30d") d.DepositsSum30d = bo::Num(v); break;
            BO_CASE("activeTrades") d.ActiveTrades = bo::Int(v); break;
            BO_CASE("activeTradeAccountCount") d.ActiveTradeAccountCount = bo::Int(v); break;
            BO_CASE("pendingKyc") d.PendingKyc = bo::Int(v); break;
            BO_CASE("pendingWithdrawalCount") d.PendingWithdrawalCount = bo::Int(v); break;
            BO_CASE("pendingWithdrawalSum") d.PendingWithdrawalSum = bo::Num(v); break;
            BO_CASE("netDeposits7d") d.NetDeposits7d = bo::Num(v); break;
            BO_CASE("netDepositsPrior7d") d.NetDepositsPrior7d = bo::Num(v); break;
            BO_CASE("depositsWithdrawalsByDay") d.ByDay = bo::ItemsOf<DailyFlow>(v, ReadFlow); break;
            BO_CASE("activity") d.Activity = bo::ItemsOf<ActivityRow>(v, ReadActivity); break;
            BO_CASE("brokerBookClosedToday") d.BrokerBookClosedToday = bo::Num(v); break;
            BO_CASE("tradingDayStart") d.TradingDayStart = bo::Str(v); break;
            // Brought to upper case here so that readers of the record can compare exactly: "live"
            // becomes "LIVE".
            BO_CASE("scope") d.Scope = bo::Upper(bo::Str(v)); break;
            BO_CASE("newClients") newClients = v.Element(); break;
            BO_CASE("clients") clients = v.Element(); break;
        default: break;
        }
    });
    // Without a clients object the optional stays empty, which lets a screen tell "not sent" from
    // totals that are zero.
    if (clients.IsObject()) {
        ReadResult<DashClientTotals> totals = DashClientTotals::FromJson(clients);
        // A clients block that is there but malformed refuses the whole answer, although the flat
        // figures have already been read.
        if (!totals)
            return ReadResult<DashboardInfo>::Refused(QStringLiteral("clients: ") + totals.Refusal());
        d.Clients = *totals;
    }
    // Filled by position as total, live, demo; unlike the clients block, this one has no path that
    // refuses.
    if (newClients.IsObject())
        d.NewClients = DashNewClients{bo::Int(newClients.Get(u"total")), bo::Int(newClients.Get(u"live")),
                                      bo::Int(newClients.Get(u"demo"))};
    // Gets the whole answer, not one block, so it does its own lookup and does not depend on the
    // walk above.
    d.Extras = DashExtras::FromJson(value);
    return d;
}

}  // namespace ondel::backoffice
