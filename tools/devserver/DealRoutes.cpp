/*
 * Turns the broker's book into JSON answers for staff and carries corrections through a two-step
 * request. The GET handlers build their rows afresh from positions, accounts and prices on each
 * call, keeping to the accounts the caller may see. A correction posted to a position goes to
 * DealOpsRequest, which stores a PENDING entry in the ActionRequests of StaffOps and leaves the
 * position as it is. The approve route finds that entry, runs it through DealOpsApply, and only
 * after a 200 marks it reviewed and writes the audit line. A deletion ends as a mark in
 * DeletedDeals that the deal rows read back, while void and reverse go through broker.Book.
 */
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Positions, margin and closed deals of every account in the caller's scope, and the corrections of a deal
// (delete, void, reverse), which always wait for a second staff member as position action requests.
namespace {

// Sums the profit of the partial closes first and rounds to cents once at the end. Closes of
// 10.004 and 5.003 give 15.007, so 15.01; rounding each one first would give 15.00. Commission and
// swap are not part of the sum, the deal row reports them separately.
double DealOpsRealized(const Position& p) {
    double pnl = 0;
    for (const CloseRecord& c : p.Closes)
        pnl += c.Pnl;
    return std::round(pnl * 100) / 100;
}

// An instant of a deal filter: an ISO time, or a day; none when blank, 0 when unreadable.
std::optional<qint64> DealOpsInstant(const QString& text) {
    // Blank and unreadable must stay apart: no value means no limit on that side, while 0 makes
    // the deals route answer with a field error instead of silently listing everything.
    if (text.trimmed().isEmpty())
        return std::nullopt;
    QDateTime at = QDateTime::fromString(text, Qt::ISODateWithMs);
    // Only a whole day: Qt's day reading stops after ten characters and would take "2024-03-05T07%3A08…" as that day.
    if (!at.isValid() && text.size() == 10)
        at = QDateTime(QDate::fromString(text, Qt::ISODate), QTime(0, 0), Qt::UTC);
    return at.isValid() ? at.toMSecsSinceEpoch() : 0;
}

// One row for a whole position, however many partial closes it had: close price and time come from
// the last close, the profit from all of them. With no close at all the price is written as 0
// rather than reading the last element of an empty list.
QByteArray DealOpsDealJson(Broker& broker, const Position& p) {
    const Account* a = broker.Accounts.Find(p.Account);
    const SymbolSpec* s = broker.Prices->Find(p.Symbol);
    // Prices are written as text with the symbol's own number of decimals. A symbol without a spec
    // falls back to 5, so its old deals can still be listed.
    const int digits = s ? s->Digits : 5;
    const StaffOps& ops = StaffOps::Of(broker);
    JsonWriter w;
    w.BeginObject().Key("id").String(p.Id).Key("accountNumber").String(p.Account);
    w.Key("accountFullName").String(a ? a->FullName : QString()).Key("symbol").String(p.Symbol).Key("digits").Int(digits);
    w.Key("side").String(p.IsBuy ? "BUY" : "SELL").Key("status").String(p.Voided ? "VOIDED" : "CLOSED");
    w.Key("volume").Double(p.OpenedVolume).Key("openPrice").String(QString::number(p.OpenPrice, 'f', digits));
    w.Key("closePrice").String(QString::number(p.Closes.isEmpty() ? 0 : p.Closes.last().Price, 'f', digits));
    w.Key("commission").Double(p.Commission).Key("swap").Double(p.Swap).Key("realizedPnl").String(StaffMoney(DealOpsRealized(p)));
    w.Key("closedAt").String(TradingBook::IsoTime(p.Closes.isEmpty() ? 0 : p.Closes.last().AtMs)).Key("ticket").Int(p.Ticket);
    w.Key("bookType").String(ops.BookedA.contains(p.Id) ? "A" : "B").Key("openedAt").String(TradingBook::IsoTime(p.OpenedMs));
    // The deletion details live in StaffOps and not on the position, so they are looked up by
    // position id. The three detail keys are written only for a deleted deal; "deleted" itself is
    // present in both cases.
    const auto deleted = ops.DeletedDeals.constFind(p.Id);
    w.Key("deleted").Bool(deleted != ops.DeletedDeals.cend());
    if (deleted != ops.DeletedDeals.cend())
        w.Key("deletedAt").String(TradingBook::IsoTime(deleted->AtMs)).Key("deletedBy").String(deleted->By).Key("deleteReason").String(deleted->Reason);
    w.EndObject();
    return w.Take();
}

// One row for a single execution of a position. Index -1 stands for the opening, 0 and up for an
// entry of p.Closes; the caller must pass an index that exists, since it is not checked here.
QByteArray DealOpsExecutionJson(Broker& broker, const Position& p, int index) {
    const Account* a = broker.Accounts.Find(p.Account);
    const SymbolSpec* s = broker.Prices->Find(p.Symbol);
    const int digits = s ? s->Digits : 5;
    const bool in = index < 0;
    // The opening has no close record, so an empty one stands in and p.Closes is not indexed with
    // -1. Values read from it must be guarded by "in".
    const CloseRecord close = in ? CloseRecord{} : p.Closes[index];
    JsonWriter w;
    w.BeginObject().Key("id").String(p.Id + (in ? QStringLiteral("-in") : QStringLiteral("-out%1").arg(index + 1)));
    // Derives a number for each execution from the position's ticket: ticket 57 gives 5700 for the
    // opening, 5701 for the first close and 5702 for the second. The ranges of neighbouring
    // tickets stay apart up to 99 closes per position.
    w.Key("ticket").Int(p.Ticket * 100 + index + 1).Key("positionId").String(p.Id).Key("positionTicket").Int(p.Ticket);
    w.Key("accountNumber").String(p.Account).Key("accountFullName").String(a ? a->FullName : QString());
    w.Key("currency").String(a ? a->Currency : QStringLiteral("USD")).Key("symbol").String(p.Symbol).Key("digits").Int(digits);
    // The closing execution trades the other way.
    w.Key("side").String(p.IsBuy == in ? "BUY" : "SELL").Key("entry").String(in ? "IN" : "OUT");
    w.Key("reason").String(in ? "CLIENT" : close.ClosedByTicket > 0 ? "CLOSE_BY" : "CLIENT").Key("source").String(p.Source);
    w.Key("volume").Double(in ? p.OpenedVolume : close.Volume).Key("price").String(QString::number(in ? p.OpenPrice : close.Price, 'f', digits));
    // The whole commission sits on the opening row and the profit on the closing rows, so adding
    // up the rows of a position counts each amount once.
    w.Key("profit").Double(in ? 0 : close.Pnl).Key("commission").Double(in ? p.Commission : 0).Key("swap").Double(0);
    w.Key("executedAt").String(TradingBook::IsoTime(in ? p.OpenedMs : close.AtMs)).Key("voided").Bool(p.Voided);
    if (!in && close.ClosedByTicket > 0)
        w.Key("byPositionTicket").Int(close.ClosedByTicket);
    w.EndObject();
    return w.Take();
}

// One row of the review list, also sent back after a decision. The position is looked up at this
// moment, so the row shows its present state and not the one at the time of the request. If it is
// not found, only its id is written.
QByteArray DealOpsActionJson(Broker& broker, const StaffOps::ActionRequest& r) {
    const Position* p = StaffFindPosition(broker, r.PositionId);
    JsonWriter w;
    w.BeginObject().Key("id").String(r.Id).Key("actionType").String(r.Type).Key("status").String(r.Status);
    w.Key("reason").String(r.Reason).Key("createdAt").String(TradingBook::IsoTime(r.CreatedMs));
    w.Key("requestedByName").String(r.RequesterEmail).Key("reviewedByName").String(r.ReviewedBy).Key("reviewNote").String(r.ReviewNote);
    w.Key("position").BeginObject().Key("id").String(r.PositionId);
    if (p) {
        w.Key("symbol").String(p->Symbol).Key("side").String(p->IsBuy ? "BUY" : "SELL").Key("volume").Double(p->OpenedVolume);
        // Voided is tested before Open, so a voided position reads VOIDED whatever its open flag
        // says.
        w.Key("openPrice").String(QString::number(p->OpenPrice)).Key("status").String(p->Voided ? "VOIDED" : p->Open ? "OPEN" : "CLOSED");
        w.Key("accountNumber").String(p->Account).Key("ticket").Int(p->Ticket);
    }
    w.EndObject().EndObject();
    return w.Take();
}

// Opens a request for a second staff member: 202 with its id.
Reply DealOpsRequest(Broker& broker, StaffCall& staff, const QString& type) {
    const Position* p = StaffFindPosition(broker, staff.Arg());
    // The lines below use p without a null test, so they rely on this check having turned away a
    // position that was not found. It has to stay ahead of them.
    if (auto refusal = StaffPositionCheck(staff, p, StaffFamily::Deals))
        return *refusal;
    // DELETE and VOID need a position that is closed and not yet voided, REVERSE needs one that is
    // open. A partly closed position still counts as open here: it can be reversed but not
    // deleted.
    const bool closedOnly = type != QLatin1String("REVERSE");
    if (closedOnly ? p->Open || p->Voided : !p->Open)
        return Reply::Error(400, "INVALID_POSITION", closedOnly ? "only a closed deal" : "only an open position");
    const QString reason = staff.Http.Body["reason"].String().trimmed();
    if (type == QLatin1String("DELETE") && reason.isEmpty())
        return StaffFieldError("reason", "is required");
    StaffOps& ops = StaffOps::Of(broker);
    // Only a waiting request of the same type for the same position blocks a new one. A DELETE and
    // a VOID can therefore wait side by side for one deal, and a request that is no longer PENDING
    // does not stand in the way.
    for (const StaffOps::ActionRequest& r : ops.ActionRequests)
        if (r.PositionId == p->Id && r.Type == type && r.Status == QLatin1String("PENDING"))
            return Reply::Error(409, "ALREADY_PENDING", "A request for this action already waits for review");
    auto r = ops.NewRequest<StaffOps::ActionRequest>("par-", staff, p->Account);
    r.PositionId = p->Id;
    r.Type = type;
    r.Reason = reason;
    r.Mode = staff.Http.Body["mode"].String();
    // Put at the front, so the list runs from the newest request to the oldest.
    ops.ActionRequests.prepend(r);
    JsonWriter w;
    w.BeginObject().Key("pending").Bool(true).Key("requestId").String(r.Id).EndObject();
    return Reply::Json(w.Take(), 202);
}

// Carries out an approved request; the book's answer.
Reply DealOpsApply(Broker& broker, const StaffOps::ActionRequest& r, const QString& reviewer) {
    StaffOps& ops = StaffOps::Of(broker);
    if (r.Type == QLatin1String("DELETE")) {
        // Deleting only records who, when and why under the position's id; the position stays in
        // the book and the account is not touched. The deals route then hides it unless asked for
        // deleted ones. Inserting the same id again replaces the earlier mark.
        ops.DeletedDeals.insert(r.PositionId, {TradingBook::NowMs(), reviewer, r.Reason});
        return Reply::Json("{\"ok\":true}");
    }
    if (r.Type == QLatin1String("VOID"))
        return broker.Book->Void(r.Account, r.PositionId);
    // Time passes between request and approval, and the position may have been closed meanwhile,
    // so the open check made in DealOpsRequest is repeated before anything is traded.
    const Position* p = StaffFindPosition(broker, r.PositionId);
    if (!p || !p->Open)
        return Reply::Error(400, "INVALID_POSITION", "the position is no longer open");
    const SymbolSpec* s = broker.Prices->Find(p->Symbol);
    // The opposite order is written out before the close, while p still describes the open
    // position. A BUY whose Volume is 0.6 becomes a SELL market order for "0.60"; read after the
    // close, side and volume could no longer be relied on.
    JsonWriter open;
    open.BeginObject().Key("idempotencyKey").String(RandomToken(12)).Key("symbol").String(p->Symbol);
    open.Key("side").String(p->IsBuy ? "SELL" : "BUY").Key("type").String("MARKET");
    open.Key("volume").String(QString::number(p->Volume, 'f', 2)).Key("source").String("STAFF").EndObject();
    const QByteArray openBody = open.Take();
    const QString account = r.Account;
    // Close first, open second: if the close is refused, its answer is returned and no opposite
    // order is placed. The order also needs a symbol spec; without one the close's answer is the
    // result.
    Reply closed = broker.Book->ClosePosition(account, r.PositionId, ondel::io::ParseJson("{}"), QString(), false);
    if (closed.Status != 200 || !s)
        return closed;
    return broker.Book->PlaceOrder(account, ondel::io::ParseJson(openBody), QString());
}

}  // namespace

// The handlers capture broker by reference and run later, on each request, so the broker must
// outlive the router.
void RegisterDealRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/positions", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const QString only = staff.Http.Query("accountId");
        JsonWriter w;
        w.BeginObject().Key("rows").BeginArray();
        // The accountId filter only narrows the list. The scope test applies regardless, so naming
        // an account outside the caller's scope yields no rows rather than an error.
        for (const Position& p : broker.Book->AllPositions())
            if (p.Open && (only.isEmpty() || p.Account == only) && StaffRouter::InScope(*staff.User, p.Account))
                w.Element(ondel::io::ParseJson(StaffPositionJson(broker, p)));
        w.EndArray();
        // The conversion quotes the rows' profits were computed with.
        w.Key("fx").BeginObject().Key("accountCurrency").String("USD").Key("quotes").BeginArray();
        for (const SymbolSpec& s : broker.Prices->Symbols()) {
            if (s.Category != QLatin1String("Forex"))
                continue;
            const Quote q = broker.Prices->QuoteOf(s.Name);
            w.BeginObject().Key("symbol").String(s.Name).Key("bid").Double(q.Bid).Key("ask").Double(q.Ask).Key("tickAt").Int(q.TickMs).EndObject();
        }
        w.EndArray().EndObject().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/margin", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const QString only = staff.Http.Query("accountId");
        QList<QByteArray> rows;
        for (const Account& a : broker.Accounts.All()) {
            if ((!only.isEmpty() && a.Number != only) || !StaffRouter::InScope(*staff.User, a.Number))
                continue;
            // Equity and margin come from the book's summary, while count, exposure and floating
            // profit are added up here from the open positions.
            const TradingBook::Summary sum = broker.Book->SummaryOf(a);
            int count = 0;
            double exposure = 0, floating = 0;
            for (const Position& p : broker.Book->AllPositions())
                if (p.Open && p.Account == a.Number) {
                    ++count;
                    const SymbolSpec* s = broker.Prices->Find(p.Symbol);
                    // Volume times contract size times current price: 0.5 at a contract size of
                    // 100000 and a price of 1.1 adds 55000. A symbol without a spec adds 0 to the
                    // exposure but still counts as a position and in the floating profit.
                    exposure += p.Volume * (s ? s->ContractSize : 0) * broker.Book->PriceNow(p);
                    floating += broker.Book->ProfitNow(p);
                }
            JsonWriter w;
            w.BeginObject().Key("accountId").String(a.Number).Key("accountNumber").String(a.Number).Key("accountFullName").String(a.FullName);
            w.Key("equity").Double(std::round(sum.Equity * 100) / 100).Key("usedMargin").Double(std::round(sum.Margin * 100) / 100);
            w.Key("positionCount").Int(count).Key("exposure").Double(std::round(exposure * 100) / 100);
            w.Key("floatingPnl").Double(std::round(floating * 100) / 100);
            // With no margin in use there is nothing to measure equity against, so the level is
            // sent as null and not as 0, which would look like an account below its stop-out
            // level.
            if (sum.Margin > 0)
                w.Key("marginLevel").Double(std::round(sum.MarginLevel * 100) / 100);
            else
                w.Key("marginLevel").Null();
            w.Key("marginCallLevel").Double(a.MarginCallLevel).Key("stopOutLevel").Double(a.StopOutLevel).EndObject();
            rows.append(w.Take());
        }
        return StaffList(broker, rows);
    }});
    router.Add({Method::Get, "/api/manage/deals", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const auto from = DealOpsInstant(call.Query("from")), to = DealOpsInstant(call.Query("to"));
        // When both limits are unreadable, "from" is the one reported.
        if ((from && *from == 0) || (to && *to == 0))
            return StaffFieldError(from && *from == 0 ? "from" : "to", "a UTC time or a day");
        const QString account = call.Query("accountId"), group = call.Query("groupId");
        const bool executions = call.Query("view") == QLatin1String("deals");
        const bool withDeleted = call.Query("deleted") == QLatin1String("1");
        const StaffOps& ops = StaffOps::Of(broker);
        QList<QByteArray> rows;
        const QList<Position>& all = broker.Book->AllPositions();
        // Walks the book from its end, so positions added last come first in the list.
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            const Position& p = *it;
            // The plain view lists fully closed positions only. The executions view also takes a
            // position that is still open, provided part of it has been closed.
            if (p.Closes.isEmpty() || (!executions && p.Open) || !StaffRouter::InScope(*staff.User, p.Account))
                continue;
            if ((!account.isEmpty() && p.Account != account) || (!withDeleted && ops.DeletedDeals.contains(p.Id)))
                continue;
            if (const Account* a = broker.Accounts.Find(p.Account); !group.isEmpty() && a && StaffOps::Of(broker).Extra(*a).GroupId != group)
                continue;
            // The last close decides for the position as a whole, and both limits are inclusive.
            // In the executions view its rows thus appear or vanish together: opened Monday,
            // closed in part Tuesday and fully Friday, a filter from Thursday shows all three.
            const qint64 at = p.Closes.last().AtMs;
            if ((from && at < *from) || (to && at > *to))
                continue;
            if (executions) {
                // Last close first and the opening at the end, in keeping with the backward walk:
                // two closes give -out2, -out1, -in.
                for (qsizetype i = p.Closes.size() - 1; i >= 0; --i)
                    rows.append(DealOpsExecutionJson(broker, p, int(i)));
                rows.append(DealOpsExecutionJson(broker, p, -1));
            } else {
                rows.append(DealOpsDealJson(broker, p));
            }
        }
        return StaffList(broker, rows);
    }});
    router.Add({Method::Get, "/api/manage/positions/*/replay", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Position* p = StaffFindPosition(broker, staff.Arg());
        if (auto refusal = StaffPositionCheck(staff, p, StaffFamily::Trading))
            return *refusal;
        const SymbolSpec* s = broker.Prices->Find(p->Symbol);
        const int digits = s ? s->Digits : 5;
        // The replay of an open position runs up to now, even if part of it was closed; that of a
        // closed one stops at its last close.
        const qint64 end = p->Closes.isEmpty() || p->Open ? TradingBook::NowMs() : p->Closes.last().AtMs;
        JsonWriter w;
        w.BeginObject().Key("position").BeginObject().Key("symbol").String(p->Symbol).Key("side").String(p->IsBuy ? "BUY" : "SELL");
        w.Key("volume").String(QString::number(p->OpenedVolume, 'f', 2)).Key("openPrice").String(QString::number(p->OpenPrice, 'f', digits));
        if (!p->Closes.isEmpty())
            w.Key("closePrice").String(QString::number(p->Closes.last().Price, 'f', digits));
        w.Key("openedAt").String(TradingBook::IsoTime(p->OpenedMs));
        if (!p->Open)
            w.Key("closedAt").String(TradingBook::IsoTime(end));
        w.Key("accountNumber").String(p->Account).EndObject();
        // Stops at the first order tied to the position, so the "order" key is written at most
        // once. It is absent when no order matches, and an order without a fill price shows the
        // position's open price.
        for (const Order& o : broker.Book->AllOrders())
            if (o.PositionId == p->Id) {
                w.Key("order").BeginObject().Key("type").String(o.Type).Key("requestedPrice").String(QString::number(o.Price, 'f', digits));
                w.Key("filledPrice").String(QString::number(o.FilledPrice.value_or(p->OpenPrice), 'f', digits)).EndObject();
                break;
            }
        w.Key("candles").BeginArray();
        // Asks for up to 120 one-minute bars, with the end set a minute past the close. The test
        // below keeps the bar in which the position was opened: for an opening at 10:00:30 the
        // 10:00 bar ends at 10:01 and stays, the 09:59 bar ends at 10:00 and is dropped.
        for (const Bar& b : broker.Prices->Candles(p->Symbol, QStringLiteral("M1"), 120, end + 60'000, TradingBook::NowMs()))
            if (b.StartMs + 60'000 >= p->OpenedMs)
                w.BeginObject().Key("t").String(TradingBook::IsoTime(b.StartMs)).Key("close").Double(b.Close).EndObject();
        w.EndArray().Key("auditEvents").BeginArray().EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    // The type given here is stored with the request and later picks the branch in DealOpsApply,
    // where anything other than DELETE or VOID is carried out as a reversal. A new type needs its
    // own branch there.
    router.Add({Method::Post, "/api/manage/positions/*/delete", StaffFamily::Deals,
                [&broker](StaffCall& staff) { return DealOpsRequest(broker, staff, QStringLiteral("DELETE")); }});
    router.Add({Method::Post, "/api/manage/positions/*/void", StaffFamily::Deals,
                [&broker](StaffCall& staff) { return DealOpsRequest(broker, staff, QStringLiteral("VOID")); }});
    router.Add({Method::Post, "/api/manage/positions/*/reverse", StaffFamily::Deals,
                [&broker](StaffCall& staff) { return DealOpsRequest(broker, staff, QStringLiteral("REVERSE")); }});
    router.Add({Method::Get, "/api/manage/candles", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Call& call = staff.Http;
        const SymbolSpec* s = broker.Prices->Find(call.Query("symbol"));
        if (!s)
            return StaffFieldError("symbol", "unknown symbol");
        if (Market::TimeframeMs(call.Query("tf")) <= 0)
            return StaffFieldError("tf", "one of M1, M5, M15, M30, H1, H4, D1, W1");
        // A missing or non-numeric limit turns into 0 through toInt, and the end is passed as 0 as
        // well; what these mean is up to Candles.
        return Reply::Json(CandleRowsJson(broker.Prices->Candles(s->Name, call.Query("tf"), call.Query("limit").toInt(), 0,
                                                                   TradingBook::NowMs())));
    }});
    router.Add({Method::Get, "/api/manage/position-action-requests", StaffFamily::Deals, [&broker](StaffCall& staff) {
        return StaffReviewList(broker, staff, StaffOps::Of(broker).ActionRequests,
                               [&broker](const StaffOps::ActionRequest& r) { return DealOpsActionJson(broker, r); });
    }});
    // Registers approve and reject with one shared body. The flag is captured by value because the
    // loop variable is gone by the time a request arrives.
    for (const bool approve : {true, false})
        router.Add({Method::Post, approve ? "/api/manage/position-action-requests/*/approve" : "/api/manage/position-action-requests/*/reject",
                    StaffFamily::Deals, [&broker, approve](StaffCall& staff) {
            // Taken by reference and not as a copy, so that the decision is recorded on the stored
            // request itself.
            for (StaffOps::ActionRequest& r : StaffOps::Of(broker).ActionRequests) {
                if (r.Id != staff.Arg())
                    continue;
                // Must come before DealOpsApply, so that a refused reviewer changes neither the
                // book nor the request.
                if (auto refusal = StaffReviewRefusal(staff, r, StaffFamily::Deals))
                    return *refusal;
                if (approve) {
                    // Applied before the request is marked: on any status other than 200 the
                    // handler returns that answer at once, with no review recorded and no audit
                    // line. A rejection skips this step and touches no position.
                    const Reply applied = DealOpsApply(broker, r, staff.User->Email);
                    if (applied.Status != 200)
                        return applied;
                }
                StaffReviewed(staff, r, approve);
                broker.Office->AddAudit(staff.User->Email, approve ? QStringLiteral("POSITION_ACTION_APPROVED") : QStringLiteral("POSITION_ACTION_REJECTED"),
                                        approve ? QStringLiteral("Position action approved") : QStringLiteral("Position action rejected"),
                                        QStringLiteral("POSITION"), r.PositionId, r.Type, TradingBook::NowMs());
                // Built after StaffReviewed, so the answer carries the request as it stands after
                // the decision.
                return Reply::Json(DealOpsActionJson(broker, r));
            }
            return Reply::Error(404, "REQUEST_NOT_FOUND", "No such request");
        }});
}
