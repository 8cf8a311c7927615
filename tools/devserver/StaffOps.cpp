/*
 * Holds the staff side's state beside the trading book and turns accounts and positions into
 * back-office JSON. The writers join the book's own records with the StaffOps store reached
 * through Of. The guards return a refusal, or nullopt when the route may go on. A review route has
 * to run StaffReviewRefusal before StaffReviewed, because the latter overwrites the status without
 * looking at it.
 */
#include "StaffOps.h"

#include "BrokerConfig.h"

#include "shared/io/JsonWriter.h"

#include <cmath>

using ondel::io::JsonWriter;

// The broker argument is not used: the store is built on the first call and shared by every
// caller.
StaffOps& StaffOps::Of(Broker&) {
    static StaffOps ops;
    return ops;
}

// Returns the stored entry itself, so writes through the reference stay. A first lookup inserts
// the defaults, so even listing an account creates its entry. Don't hold the reference across a
// lookup of another account: an insert may move the entries of a QHash.
StaffOps::AccountExtra& StaffOps::Extra(const Account& a) {
    auto it = Extras.find(a.Number);
    if (it == Extras.end()) {
        AccountExtra e;
        e.Email = a.Number + QStringLiteral("@clients.ondel.localhost");
        e.CreatedMs = TradingBook::NowMs();
        it = Extras.insert(a.Number, e);
    }
    return *it;
}

void StaffOps::AddFeed(const QString& account, const QString& action, const QString& symbol, bool isBuy, double volume) {
    Feed.prepend({NewId("feed-"), TradingBook::NowMs(), account, action, symbol, isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"),
                  volume});
    // New entries go in at the front, so dropping the last one loses the oldest.
    while (Feed.size() > 200)
        Feed.removeLast();
}

// 1234.567 becomes 123456.7, rounds to 123457 and is written as "1234.57"; 2.5 is written as
// "2.50".
QString StaffMoney(double v) { return QString::number(std::round(v * 100) / 100, 'f', 2); }

QByteArray StaffAccountJson(Broker& broker, const Account& a) {
    StaffOps::AccountExtra& e = StaffOps::Of(broker).Extra(a);
    JsonWriter w;
    w.BeginObject().Key("id").String(a.Number).Key("accountNumber").String(a.Number).Key("fullName").String(a.FullName);
    w.Key("email").String(e.Email).Key("accountMode").String(a.Mode).Key("currency").String(a.Currency);
    w.Key("leverage").Int(a.Leverage).Key("balance").Double(a.Balance).Key("credit").Double(a.Credit);
    // A negative index means no group was found; the name then stays empty instead of reading
    // outside Groups.
    const int group = ConfigGroupIndex(broker, e.GroupId);
    const QString groupName = group < 0 ? QString() : ondel::io::ParseJson(broker.Office->Groups[group])["name"].String();
    w.Key("status").String(e.Status).Key("groupId").String(e.GroupId).Key("groupName").String(groupName);
    w.Key("groupCategory").String("CLIENT").Key("country").String(e.Country).Key("isCoverage").Bool(false);
    w.Key("createdAt").String(TradingBook::IsoTime(e.CreatedMs)).Key("tradingRights").String(e.TradingRights);
    w.Key("twoFactorEnabled").Bool(!a.TwoFactorCode.isEmpty()).Key("isInternal").Bool(e.IsInternal).EndObject();
    return w.Take();
}

QByteArray StaffPositionJson(Broker& broker, const Position& p) {
    const Account* a = broker.Accounts.Find(p.Account);
    const SymbolSpec* s = broker.Prices->Find(p.Symbol);
    JsonWriter w;
    w.BeginObject().Key("id").String(p.Id).Key("accountId").String(p.Account).Key("accountNumber").String(p.Account);
    w.Key("accountFullName").String(a ? a->FullName : QString()).Key("symbolName").String(p.Symbol);
    // Account and symbol may both be null here, so each value read from them has a fallback, such
    // as 5 digits.
    w.Key("digits").Int(s ? s->Digits : 5).Key("side").String(p.IsBuy ? "BUY" : "SELL").Key("volume").Double(p.Volume);
    w.Key("openPrice").Double(p.OpenPrice).Key("currentPrice").Double(broker.Book->PriceNow(p));
    w.Key("floatingPnl").Double(std::round(broker.Book->ProfitNow(p) * 100) / 100);
    w.Key("bookType").String(StaffOps::Of(broker).BookedA.contains(p.Id) ? "A" : "B");
    // A position without a stop has no slPrice member at all, not a null one; the same goes for
    // tpPrice.
    if (p.Sl)
        w.Key("slPrice").Double(*p.Sl);
    if (p.Tp)
        w.Key("tpPrice").Double(*p.Tp);
    w.Key("openedAt").String(TradingBook::IsoTime(p.OpenedMs)).Key("swap").Double(p.Swap).Key("commission").Double(p.Commission);
    w.Key("contractSize").Double(s ? s->ContractSize : 0).Key("ticket").Int(p.Ticket);
    w.Key("accountMode").String(a ? a->Mode : QString()).Key("quoteCurrency").String(s ? s->Quote : QString());
    w.Key("accountCurrency").String(a ? a->Currency : QStringLiteral("USD")).EndObject();
    return w.Take();
}

const Position* StaffFindPosition(Broker& broker, const QString& id) {
    for (const Position& p : broker.Book->AllPositions())
        if (p.Id == id)
            return &p;
    return nullptr;
}

std::optional<Reply> StaffPositionCheck(const StaffCall& call, const Position* p, StaffFamily family) {
    // Must come first, since the scope test reads p->Account.
    if (!p)
        return Reply::Error(404, "POSITION_NOT_FOUND", "No such position");
    if (!StaffRouter::InScope(*call.User, p->Account))
        return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(family));
    return std::nullopt;
}

std::optional<Reply> StaffReviewRefusal(const StaffCall& call, const StaffOps::Review& r, StaffFamily family) {
    if (!StaffRouter::InScope(*call.User, r.Account))
        return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(family));
    // Tested before the status, so requesters get OWN_REQUEST even for a request that was already
    // reviewed.
    if (r.RequesterId == call.User->Id)
        return Reply::Error(403, "OWN_REQUEST", "A second staff member reviews this request");
    if (r.Status != QLatin1String("PENDING"))
        return Reply::Error(409, "ALREADY_REVIEWED", "The request was already reviewed");
    return std::nullopt;
}

// Only marks the record; the requested change itself is not carried out here. Pass the stored
// request, not a copy, or the verdict is lost.
void StaffReviewed(const StaffCall& call, StaffOps::Review& r, bool approve) {
    r.Status = approve ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED");
    r.ReviewedBy = call.User->Email;
    r.ReviewNote = call.Http.Body["reviewNote"].String();
}
