/*
 * Serves the staff side of dealing: a queue of orders waiting for a decision, an activity feed,
 * the desk switch, and staff actions on orders and positions. A client's order lives twice, in the
 * trading book and as an entry in StaffOps' Queue, and the two must move together.
 * RegisterDealingRoutes sets two hooks on the book: DealerReviews says whether an order waits, and
 * OnQueued copies it into the queue. The queue routes first drop entries that have ended, then
 * accept, requote or reject one, passing the decision to the book when the entry came from a
 * client. The position routes find the position, check the caller's right to it and hand the work
 * to the book.
 */
#include "BrokerConfig.h"
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QSet>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// The dealing desk (its queue, overview, switch and feed) and the staff trade operations on client positions
// and orders. Each acts on one account after the staff check and the account's scope.
namespace {

// The flag is static, so the seeding is tried once per process, by whichever caller comes first.
// Routes and the OnQueued hook call this before they touch the queue, which keeps the two seeded
// entries ahead of the clients' orders.
void DealingSeed(Broker& broker, StaffOps& ops) {
    static bool seeded = false;
    if (seeded)
        return;
    seeded = true;
    // Two client orders wait for the dealer from the start, so the queue has something to decide on.
    const qint64 now = TradingBook::NowMs();
    const struct { const char* Id; bool Buy; double Volume; } seed[] = {{"dq-1", true, 0.10}, {"dq-2", false, 0.20}};
    for (const auto& s : seed) {
        const Account* a = broker.Accounts.All().isEmpty() ? nullptr : &broker.Accounts.All().first();
        const SymbolSpec* symbol = broker.Prices->Symbols().isEmpty() ? nullptr : &broker.Prices->Symbols().first();
        if (!a || !symbol)
            return;
        // Both entries go to the first account and the first symbol. The requested price is the
        // quote of this moment, Ask for the buy and Bid for the sell, so a later accept measures
        // slippage from here. No order in the trading book stands behind them until DealingFill
        // places one.
        const Quote q = broker.Prices->QuoteOf(symbol->Name);
        ops.Queue.append({QString::fromLatin1(s.Id), a->Number, symbol->Name, s.Buy, s.Volume, s.Buy ? q.Ask : q.Bid, std::nullopt, now});
    }
}

// One queue entry as the staff client reads it. Prices are strings with the symbol's number of
// digits, so 1.1 at 5 digits goes out as "1.10000"; volume is a plain number. A symbol no longer
// known falls back to 5 digits, and an account no longer known gives an empty name rather than an
// error.
QByteArray DealingQueuedJson(Broker& broker, const StaffOps::QueuedOrder& o) {
    const Account* a = broker.Accounts.Find(o.Account);
    const SymbolSpec* s = broker.Prices->Find(o.Symbol);
    const int digits = s ? s->Digits : 5;
    const Quote q = broker.Prices->QuoteOf(o.Symbol);
    JsonWriter w;
    w.BeginObject().Key("id").String(o.Id).Key("accountNumber").String(o.Account).Key("accountFullName").String(a ? a->FullName : QString());
    w.Key("symbol").String(o.Symbol).Key("digits").Int(digits).Key("side").String(o.IsBuy ? "BUY" : "SELL").Key("volume").Double(o.Volume);
    w.Key("requestedPrice").String(QString::number(o.Price, 'f', digits));
    // Both fields are left out until an offer is made, as ExpiresMs has a meaning only together
    // with Requoted.
    if (o.Requoted) {
        w.Key("requotedPrice").String(QString::number(*o.Requoted, 'f', digits));
        w.Key("expiresAt").String(TradingBook::IsoTime(o.ExpiresMs));
    }
    w.Key("createdAt").String(TradingBook::IsoTime(o.CreatedMs)).Key("liveBid").String(QString::number(q.Bid, 'f', digits));
    w.Key("liveAsk").String(QString::number(q.Ask, 'f', digits)).Key("kind").String("OPEN").EndObject();
    return w.Take();
}

// Fills a queued order at the market for its account; the book's answer.
Reply DealingFill(Broker& broker, const StaffOps::QueuedOrder& o) {
    // A client's order already exists in the book, so it is filled in place under its own id. The
    // price is the live quote, Ask for a buy and Bid for a sell, not the price first requested.
    // The queue entry is left alone here: removing it is the caller's part.
    if (o.FromClient) {
        const Quote q = broker.Prices->QuoteOf(o.Symbol);
        const Reply r = broker.Book->FillQueued(o.Id, o.IsBuy ? q.Ask : q.Bid);
        if (r.Status == 200)
            StaffOps::Of(broker).AddFeed(o.Account, QStringLiteral("FILLED"), o.Symbol, o.IsBuy, o.Volume);
        return r;
    }
    // An entry without a client order behind it becomes a new market order. The idempotency key is
    // random on every call, so two fills do not share one, and the volume is written with two
    // decimals, 0.1 as "0.10".
    JsonWriter w;
    w.BeginObject().Key("idempotencyKey").String(RandomToken(12)).Key("symbol").String(o.Symbol);
    w.Key("side").String(o.IsBuy ? "BUY" : "SELL").Key("type").String("MARKET");
    w.Key("volume").String(QString::number(o.Volume, 'f', 2)).Key("source").String("DEALER").EndObject();
    // The answer names the order decided: the filled order takes the queued entry's id.
    broker.Book->NextOrderId = o.Id;
    const Reply r = broker.Book->PlaceOrder(o.Account, ondel::io::ParseJson(w.Take()), QString());
    // Cleared whatever the answer was, since a value left behind after a refused order would still
    // be set when the next order is placed.
    broker.Book->NextOrderId.clear();
    if (r.Status == 200)
        StaffOps::Of(broker).AddFeed(o.Account, QStringLiteral("FILLED"), o.Symbol, o.IsBuy, o.Volume);
    return r;
}

// One feed row, used by both the desk and the live activity route. Unlike the queue rows, volume
// is a string here, with two decimals.
QByteArray DealingFeedJson(Broker& broker, const StaffOps::FeedEntry& f) {
    const Account* a = broker.Accounts.Find(f.Account);
    JsonWriter w;
    w.BeginObject().Key("id").String(f.Id).Key("at").String(TradingBook::IsoTime(f.AtMs)).Key("accountNumber").String(f.Account);
    w.Key("accountFullName").String(a ? a->FullName : QString()).Key("isDealingGroup").Bool(true).Key("action").String(f.Action);
    w.Key("symbol").String(f.Symbol).Key("side").String(f.Side).Key("volume").String(QString::number(f.Volume, 'f', 2)).EndObject();
    return w.Take();
}

// The mode alone, or with the list of flushed orders. The test is on empty bytes, not on an empty
// list: the switch passes "[]" when nothing was flushed, which is two bytes long, so its answer
// still carries the key.
QByteArray DealingModeJson(const StaffOps& ops, const QByteArray& flushed = {}) {
    JsonWriter w;
    w.BeginObject().Key("dealerOn").Bool(ops.DealerOn).Key("autoHedge").Bool(ops.AutoHedge);
    if (!flushed.isEmpty())
        w.Key("flushed").Element(ondel::io::ParseJson(flushed));
    w.EndObject();
    return w.Take();
}

// Whether a client's order still waits in the trading book (the client may have answered a requote).
bool DealingStillWaits(Broker& broker, const QString& orderId) {
    // An id the book does not hold counts as no longer waiting, so DealingExpire drops a queue
    // entry whose order is gone.
    for (const Order& o : broker.Book->AllOrders())
        if (o.Id == orderId)
            return o.Status == QLatin1String("PENDING") || o.Status == QLatin1String("REQUOTED");
    return false;
}

// The desk's audit of how a queued order moved on, under the order's id: who decided it ("SYSTEM" when no staff
// member did) and the dealing action.
void DealingAudit(Broker& broker, const QString& actor, const StaffOps::QueuedOrder& o, const char* action, const char* label) {
    // The audit line reads like "EURUSD BUY 0.10 · 1001". The multi-argument arg() fills all
    // places in one pass, so a percent sign inside a value is not taken for another place.
    const QString what = QStringLiteral("%1 %2 %3 · %4").arg(o.Symbol, o.IsBuy ? "BUY" : "SELL", QString::number(o.Volume, 'f', 2), o.Account);
    broker.Office->AddAudit(actor, QLatin1String(action), QLatin1String(label), QStringLiteral("ORDER"), o.Id, what, TradingBook::NowMs());
}

// The status of a client's order in the trading book; empty when the book has none of that id.
QString DealingBookStatus(Broker& broker, const QString& orderId) {
    for (const Order& o : broker.Book->AllOrders())
        if (o.Id == orderId)
            return o.Status;
    return {};
}

// Requotes whose offer ran out leave the queue; a client's order then ends as expired. Orders the client
// already answered (or cancelled) leave it too. Each leaves its end in the desk's audit.
void DealingExpire(Broker& broker, StaffOps& ops) {
    // Nothing runs this on a timer: the queue routes call it before they read the queue, so an
    // offer ends at the first such request after its time. The clock is read once, so all entries
    // are judged against the same moment.
    const qint64 now = TradingBook::NowMs();
    const QString system = QStringLiteral("SYSTEM");
    // Walks from the end, because removeAt shifts the entries behind the removed one and a forward
    // walk would skip one. The entry is copied, as it is still needed for the feed and the audit
    // after its removal.
    for (qsizetype i = ops.Queue.size() - 1; i >= 0; --i) {
        const StaffOps::QueuedOrder o = ops.Queue[i];
        // The book's state is looked at before the clock, so a client who took the offer in time
        // is audited as accepted even if the offer's time has passed by now.
        if (o.FromClient && !DealingStillWaits(broker, o.Id)) {
            ops.Queue.removeAt(i);
            // A cancel is told apart by the offer: with a requote on the entry it was the client's
            // no to the new price, without one a plain cancel. Any other status, or an order the
            // book no longer has, leaves the queue without an audit entry.
            const QString status = DealingBookStatus(broker, o.Id);
            if (status == QLatin1String("FILLED"))
                DealingAudit(broker, system, o, "DEALING_ORDER_REQUOTE_ACCEPTED", "Dealing requote accepted");
            else if (status == QLatin1String("CANCELLED") && o.Requoted)
                DealingAudit(broker, system, o, "DEALING_ORDER_REQUOTE_REJECTED", "Dealing requote rejected");
            else if (status == QLatin1String("CANCELLED"))
                DealingAudit(broker, system, o, "ORDER_CANCELLED", "Client order cancelled");
            else if (status == QLatin1String("EXPIRED"))
                DealingAudit(broker, system, o, "ORDER_EXPIRED", "Dealing offer expired");
            continue;
        }
        // An entry without an offer has no time limit and stays until somebody decides it. The
        // offer is over at ExpiresMs itself, not one millisecond later.
        if (!o.Requoted || now < o.ExpiresMs)
            continue;
        ops.Queue.removeAt(i);
        if (o.FromClient)
            broker.Book->EndQueued(o.Id, QStringLiteral("EXPIRED"));
        ops.AddFeed(o.Account, QStringLiteral("EXPIRED"), o.Symbol, o.IsBuy, o.Volume);
        DealingAudit(broker, system, o, "ORDER_EXPIRED", "Dealing offer expired");
    }
}

// How long an offer to the client lasts.
qint64 DealingOfferMs(Broker& broker) {
    // A positive OfferMs in the fault settings wins and is already in milliseconds. Otherwise the
    // risk setting counts in seconds, so 30 gives 30000. A missing, zero or negative setting gives
    // 15 seconds, that is 15000.
    if (broker.Faults.OfferMs > 0)
        return broker.Faults.OfferMs;
    const auto seconds = RiskSettingsOf(broker)["offerExpirySeconds"].Int64();
    return (seconds && *seconds > 0 ? *seconds : 15) * 1000;
}

// Offers a new price to the client, who has until the offer runs out to take it.
void DealingRequote(Broker& broker, StaffOps& ops, StaffOps::QueuedOrder& o, double price) {
    // The entry must be the one inside the queue, not a copy, or the offer would be lost.
    // Requoting again replaces both price and end time, so the client gets the full time for the
    // new price. The book is given the same end time as the queue, which keeps both sides agreed
    // on when the offer ends.
    o.Requoted = price;
    o.ExpiresMs = TradingBook::NowMs() + DealingOfferMs(broker);
    if (o.FromClient)
        broker.Book->RequoteQueued(o.Id, price, o.ExpiresMs);
    ops.AddFeed(o.Account, QStringLiteral("REQUOTED"), o.Symbol, o.IsBuy, o.Volume);
}

// A dealer's accept when the market has moved against the client past the broker's cap: the order is requoted
// at the market or refused, as the risk settings say; nothing when within the cap.
std::optional<Reply> DealingSlippageCap(Broker& broker, StaffOps& ops, StaffOps::QueuedOrder& o) {
    // With an unknown symbol or no cap in the risk settings there is nothing to measure against,
    // and the accept goes on without a limit.
    const SymbolSpec* s = broker.Prices->Find(o.Symbol);
    const JsonElement risk = RiskSettingsOf(broker);
    const auto cap = DecimalOf(risk["defaultMaxSlippagePoints"]);
    if (!s || !cap)
        return std::nullopt;
    const Quote q = broker.Prices->QuoteOf(o.Symbol);
    // The side DealingFill would trade at, so the move is measured against the price the client
    // would really get.
    const double fill = o.IsBuy ? q.Ask : q.Bid;
    // The move against the client in points, positive when it hurts. With a point of 0.00001, a
    // buy asked at 1.10000 and an Ask of 1.10025 gives 25; a sell asked at 1.10000 with a Bid of
    // 1.10025 gives -25, which is in the client's favour. Rounding to a tenth of a point removes
    // floating-point noise, which could otherwise push a move of exactly 20 just over a cap of 20.
    const double adverse = std::round((o.IsBuy ? fill - o.Price : o.Price - fill) / s->Point() * 10) / 10;
    // A move equal to the cap still passes.
    if (adverse <= *cap)
        return std::nullopt;
    // A refusal changes nothing: the entry stays in the queue and can be accepted later if the
    // market comes back. Any setting other than REJECT, a missing one included, leads to the
    // requote below.
    if (risk["slippageAction"].String().toUpper() == QLatin1String("REJECT")) {
        JsonWriter w;
        w.BeginObject().Key("error").String("SLIPPAGE_CAP").Key("code").String("SLIPPAGE_CAP");
        w.Key("message").String("The price moved past the slippage cap").Key("adversePoints").Double(adverse);
        // The cap goes back as it was written in the settings when it is a string there, so its
        // decimals are kept.
        w.Key("capPoints").String(risk["defaultMaxSlippagePoints"].IsString() ? risk["defaultMaxSlippagePoints"].String()
                                                                                : QString::number(*cap)).EndObject();
        return Reply::Json(w.Take(), 409);
    }
    DealingRequote(broker, ops, o, fill);
    JsonWriter w;
    w.BeginObject().Key("status").String("REQUOTED").Key("reason").String("SLIPPAGE_CAP");
    w.Key("requotedPrice").String(QString::number(fill, 'f', s->Digits)).Key("adversePoints").Double(adverse).EndObject();
    // Status 200 tells the accept route that an offer was made, against 409 for a refusal; it
    // writes its audit by that difference.
    return Reply::Json(w.Take());
}

// The open position of an id the caller may act on.
std::optional<Reply> DealingPosition(Broker& broker, const StaffCall& staff, const Position*& p) {
    // The pointer is set even when the check refuses, so callers look at the refusal first and use
    // the position only when there is none.
    p = StaffFindPosition(broker, staff.Arg());
    return StaffPositionCheck(staff, p, StaffFamily::Trading);
}

// Closes positions over several accounts by splitting the request into one bulk close per account,
// then adding up the answers. All checks made here come before the first close, so a bad id, scope
// or account leaves everything open.
Reply DealingCloseBulk(Broker& broker, StaffCall& staff) {
    const JsonElement& b = staff.Http.Body;
    // positionIds: exactly the listed positions; an empty list never means "every position".
    QHash<QString, QStringList> byAccount;
    if (!b["positionIds"].IsUndefined()) {
        if (!b["positionIds"].IsArray() || b["positionIds"].Size() == 0)
            return StaffFieldError("positionIds", "at least one position id");
        // One id that fails the check refuses the whole request. The others are grouped by
        // account, because the book closes for one account at a time.
        for (const JsonElement& id : b["positionIds"].Items()) {
            const Position* p = StaffFindPosition(broker, id.String());
            if (auto refusal = StaffPositionCheck(staff, p, StaffFamily::Trading))
                return *refusal;
            byAccount[p->Account].append(p->Id);
        }
    } else {
        // Without positionIds the request covers one account, or every account with an open
        // position when accountId is empty too. An empty list in byAccount then stands for no
        // restriction by id; the branch above always puts at least one id under its accounts.
        const QString only = b["accountId"].String();
        if (!only.isEmpty() && !broker.Accounts.Find(only))
            return Reply::Error(404, "ACCOUNT_NOT_FOUND", "No such account");
        // Indexing the hash is enough to add the account with an empty list.
        for (const Position& p : broker.Book->AllPositions())
            if (p.Open && (only.isEmpty() || p.Account == only))
                byAccount[p.Account];
        // The named account is added even when it has nothing open, so the book is still asked and
        // gives its own answer.
        if (!only.isEmpty())
            byAccount[only];
    }
    // One account outside the caller's scope refuses the whole request; it is not quietly left out
    // of the closing.
    for (auto it = byAccount.cbegin(); it != byAccount.cend(); ++it)
        if (!StaffRouter::InScope(*staff.User, it.key()))
            return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(StaffFamily::Trading));
    // What every account would refuse is refused whole, before anything closes.
    const QString scope = b["scope"].IsString() ? b["scope"].String().toUpper() : QStringLiteral("ALL");
    if (!QStringList{"ALL", "SYMBOL", "PROFIT", "LOSS"}.contains(scope))
        return Reply::Error(400, "INVALID_SCOPE", "scope is ALL, SYMBOL, PROFIT or LOSS");
    if (scope == QLatin1String("SYMBOL") && b["symbol"].String().isEmpty())
        return Reply::Error(400, "INVALID_SCOPE", "scope SYMBOL needs a symbol");
    qint64 requested = 0, successful = 0, failed = 0;
    JsonWriter results;
    results.BeginArray();
    // A hash has no fixed order of keys, so they are sorted to close accounts and list results in
    // the same order each time.
    QStringList accounts = byAccount.keys();
    accounts.sort();
    for (const QString& account : accounts) {
        JsonWriter one;
        one.BeginObject().Key("scope").String(b["scope"].IsString() ? b["scope"].String() : QStringLiteral("ALL"));
        if (b["symbol"].IsString() && !b["symbol"].String().isEmpty())
            one.Key("symbol").String(b["symbol"].String());
        // The ids are those of the positions found above, not the text of the request, and are
        // joined into an array such as ["p1","p2"]. With no ids the key is left out, as an empty
        // list would not mean the same as no list.
        if (!byAccount[account].isEmpty())
            one.Key("positionIds").Element(ondel::io::ParseJson(QStringLiteral("[\"%1\"]").arg(byAccount[account].join(QStringLiteral("\",\""))).toUtf8()));
        one.EndObject();
        const Reply r = broker.Book->CloseBulk(account, ondel::io::ParseJson(one.Take()), QString(), false);
        // One account's refusal never stops the others: its positions are named as not closed, so that the answer
        // tells what closed and what did not.
        if (r.Status != 200) {
            const QString code = ondel::io::ParseJson(r.Body)["error"].String();
            const QString symbol = b["symbol"].String();
            for (const Position& p : broker.Book->AllPositions()) {
                // Picks the account's open positions, narrowed by the id list and the symbol where
                // the request gave them.
                if (!p.Open || p.Account != account || (!byAccount[account].isEmpty() && !byAccount[account].contains(p.Id)) ||
                    (!symbol.isEmpty() && p.Symbol != symbol))
                    continue;
                ++requested;
                ++failed;
                results.BeginObject().Key("positionId").String(p.Id).Key("closed").Bool(false).Key("queued").Bool(false);
                results.Key("error").String(code.isEmpty() ? QStringLiteral("NOT_CLOSED") : code).EndObject();
            }
            continue;
        }
        const JsonElement answer = ondel::io::ParseJson(r.Body);
        // A count missing from the answer adds nothing. The rows of each account are appended to
        // one common list.
        requested += answer["requested"].Int64().value_or(0);
        successful += answer["successful"].Int64().value_or(0);
        failed += answer["failed"].Int64().value_or(0);
        for (const JsonElement& row : answer["results"].Items())
            results.Element(row);
    }
    results.EndArray();
    JsonWriter w;
    w.BeginObject().Key("requested").Int(requested).Key("successful").Int(successful).Key("failed").Int(failed);
    w.Key("queued").Int(0).Key("results").Element(ondel::io::ParseJson(results.Take())).EndObject();
    return Reply::Json(w.Take());
}

}  // namespace

// Called to wire the desk to the broker. The hooks and routes hold the broker by reference, so it
// must outlive both the router and the book's use of the hooks.
void RegisterDealingRoutes(StaffRouter& router, Broker& broker) {
    // A client's market order waits for the dealer while the desk deals and the broker, or the account's
    // group, is in dealing mode.
    broker.Book->DealerReviews = [&broker](const QString& account) {
        // The desk's switch comes first and overrules both settings below. Switch and settings are
        // read anew for each order, so a change takes effect from the next one.
        const StaffOps& ops = StaffOps::Of(broker);
        if (!ops.DealerOn)
            return false;
        if (RiskSettingsOf(broker)["dealingMode"].Bool().value_or(false))
            return true;
        const Account* a = broker.Accounts.Find(account);
        // An unknown account or group gives -1, and the order is not held back. The index is
        // tested before Groups is read with it.
        const int group = a ? ConfigGroupIndex(broker, StaffOps::Of(broker).Extra(*a).GroupId) : -1;
        return group >= 0 && ondel::io::ParseJson(broker.Office->Groups[group])["forceDealingMode"].Bool().value_or(false);
    };
    broker.Book->OnQueued = [&broker](const Order& o) {
        StaffOps& ops = StaffOps::Of(broker);
        DealingSeed(broker, ops);
        StaffOps::QueuedOrder q{o.Id, o.Account, o.Symbol, o.IsBuy, o.Volume, o.Price, std::nullopt, o.CreatedMs};
        // The mark sends later decisions back to the book's order; without it DealingFill would
        // place a second order beside the one that waits.
        q.FromClient = true;
        ops.Queue.append(q);
        ops.AddFeed(o.Account, QStringLiteral("QUEUED"), o.Symbol, o.IsBuy, o.Volume);
    };
    router.Add({Method::Get, "/api/manage/dealing-queue", StaffFamily::Trading, [&broker](StaffCall& staff) {
        StaffOps& ops = StaffOps::Of(broker);
        DealingSeed(broker, ops);
        // Run before listing, so that offers which ran out and orders the client has answered are
        // not shown as waiting.
        DealingExpire(broker, ops);
        JsonWriter w;
        w.BeginObject().Key("rows").BeginArray();
        // Entries that need a dealer's decision come first; those waiting for the client's answer
        // go into a list of their own. An entry is in exactly one of the two.
        for (const auto& o : ops.Queue)
            if (!o.Requoted && StaffRouter::InScope(*staff.User, o.Account))
                w.Element(ondel::io::ParseJson(DealingQueuedJson(broker, o)));
        w.EndArray().Key("requotedRows").BeginArray();
        for (const auto& o : ops.Queue)
            if (o.Requoted && StaffRouter::InScope(*staff.User, o.Account))
                w.Element(ondel::io::ParseJson(DealingQueuedJson(broker, o)));
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Patch, "/api/manage/dealing-queue/*", StaffFamily::Trading, [&broker](StaffCall& staff) {
        StaffOps& ops = StaffOps::Of(broker);
        DealingSeed(broker, ops);
        // Also clears ended entries first, so a dealer cannot decide an order the client has just
        // answered: it gets the 404 at the end.
        DealingExpire(broker, ops);
        const QString action = staff.Http.Body["action"].String().toUpper();
        for (qsizetype i = 0; i < ops.Queue.size(); ++i) {
            // A reference into the queue, valid until the entry is removed. Each branch after the
            // id match returns, so removing an entry does not disturb the loop.
            StaffOps::QueuedOrder& o = ops.Queue[i];
            if (o.Id != staff.Arg())
                continue;
            if (!StaffRouter::InScope(*staff.User, o.Account))
                return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(StaffFamily::Trading));
            if (action == QLatin1String("REQUOTE")) {
                const auto price = DecimalOf(staff.Http.Body["price"]);
                // The finite test comes on top of the sign test, because infinity is above 0 and
                // would otherwise pass as a price.
                if (!price || !std::isfinite(*price) || *price <= 0)
                    return StaffFieldError("price", "a price above 0");
                DealingRequote(broker, ops, o, *price);
                DealingAudit(broker, staff.User->Email, o, "DEALING_ORDER_REQUOTED", "Dealing order requoted");
                return Reply::Json(DealingQueuedJson(broker, o));
            }
            if (action == QLatin1String("REJECT")) {
                if (staff.Http.Body["reason"].String().trimmed().isEmpty())
                    return StaffFieldError("reason", "is required");
                // An entry already requoted can be rejected as well, which takes the offer back.
                // Feed, book, audit and the answer's JSON all come before removeAt, since they
                // read the entry it destroys.
                ops.AddFeed(o.Account, QStringLiteral("REJECTED"), o.Symbol, o.IsBuy, o.Volume);
                if (o.FromClient)
                    broker.Book->EndQueued(o.Id, QStringLiteral("REJECTED"));
                DealingAudit(broker, staff.User->Email, o, "DEALING_ORDER_REJECTED", "Dealing order rejected");
                // The rejected order says what was done: a status alone is what a silent proxy could answer too.
                const QByteArray rejected = DealingQueuedJson(broker, o);
                ops.Queue.removeAt(i);
                return Reply::Json("{\"ok\":true,\"status\":\"REJECTED\",\"order\":" + rejected + "}");
            }
            if (action == QLatin1String("ACCEPT")) {
                // While an offer is out the next word is the client's; a dealer can still requote
                // or reject.
                if (o.Requoted)
                    return Reply::Error(409, "WAITING_FOR_CLIENT", "The order waits for the client's answer to the requote");
                if (auto capped = DealingSlippageCap(broker, ops, o)) {
                    // Only the requote is audited, as the 409 left the order as it was.
                    if (capped->Status == 200)
                        DealingAudit(broker, staff.User->Email, o, "DEALING_ORDER_REQUOTED", "Dealing order requoted");
                    return *capped;
                }
                // A copy, because the audit below still needs the order after its entry has left
                // the queue. When the fill is refused the entry stays, and the dealer can try
                // again.
                const StaffOps::QueuedOrder taken = o;
                const Reply r = DealingFill(broker, taken);
                if (r.Status == 200) {
                    ops.Queue.removeAt(i);
                    DealingAudit(broker, staff.User->Email, taken, "DEALING_ORDER_ACCEPTED", "Dealing order accepted");
                }
                return r;
            }
            // Reached only for an order that exists and is in scope, so an unknown id answers 404
            // whatever the action was.
            return StaffFieldError("action", "ACCEPT, REJECT or REQUOTE");
        }
        return Reply::Error(404, "ORDER_NOT_FOUND", "No such order in the queue");
    }});
    router.Add({Method::Get, "/api/manage/dealing-desk", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const StaffOps& ops = StaffOps::Of(broker);
        JsonWriter w;
        w.BeginObject().Key("accounts").BeginArray();
        for (const Account& a : broker.Accounts.All())
            if (StaffRouter::InScope(*staff.User, a.Number))
                w.BeginObject().Key("accountNumber").String(a.Number).Key("fullName").String(a.FullName).EndObject();
        w.EndArray().Key("restingOrders").BeginArray();
        // Shows what rests in the book itself, such as limit orders; the queue's entries are
        // served by their own route.
        for (const Order& o : broker.Book->AllOrders()) {
            // A market order still pending waits in the queue, not on the desk.
            if (o.Status != QLatin1String("PENDING") || o.Type == QLatin1String("MARKET") || !StaffRouter::InScope(*staff.User, o.Account))
                continue;
            const Account* a = broker.Accounts.Find(o.Account);
            const SymbolSpec* s = broker.Prices->Find(o.Symbol);
            const int digits = s ? s->Digits : 5;
            w.BeginObject().Key("orderId").String(o.Id).Key("accountNumber").String(o.Account);
            w.Key("accountFullName").String(a ? a->FullName : QString()).Key("symbol").String(o.Symbol).Key("digits").Int(digits);
            w.Key("side").String(o.IsBuy ? "BUY" : "SELL").Key("volume").Double(o.Volume).Key("orderType").String(o.Type);
            w.Key("requestedPrice").String(QString::number(o.Price, 'f', digits));
            // Stop loss and take profit are left out when not set, so a client must not expect the
            // keys.
            if (o.Sl)
                w.Key("slPrice").String(QString::number(*o.Sl, 'f', digits));
            if (o.Tp)
                w.Key("tpPrice").String(QString::number(*o.Tp, 'f', digits));
            w.Key("createdAt").String(TradingBook::IsoTime(o.CreatedMs)).EndObject();
        }
        w.EndArray().Key("feedRows").BeginArray();
        for (const StaffOps::FeedEntry& f : ops.Feed)
            if (StaffRouter::InScope(*staff.User, f.Account))
                w.Element(ondel::io::ParseJson(DealingFeedJson(broker, f)));
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/dealing-desk-toggle", StaffFamily::Trading,
                [&broker](StaffCall&) { return Reply::Json(DealingModeJson(StaffOps::Of(broker))); }});
    router.Add({Method::Patch, "/api/manage/dealing-desk-toggle", StaffFamily::Trading, [&broker](StaffCall& staff) {
        // A body with autoHedge alone is the hedging switch and is handled elsewhere. As soon as
        // dealerOn is present the desk's switch below takes it.
        if (staff.Http.Body.Has(u"autoHedge") && !staff.Http.Body.Has(u"dealerOn"))
            return CoverageAutoHedge(broker, staff);
        StaffOps& ops = StaffOps::Of(broker);
        DealingSeed(broker, ops);
        // A real JSON boolean is required: the string "true" or the number 1 is refused, and the
        // desk stays as it was.
        if (!staff.Http.Body["dealerOn"].IsBool())
            return StaffFieldError("dealerOn", "true or false");
        // Set before the flush, so DealerReviews already answers no while the waiting orders are
        // being filled.
        ops.DealerOn = staff.Http.Body["dealerOn"].Bool().value_or(true);
        // Switched to automatic filling: every order still waiting is filled now and listed as flushed.
        JsonWriter flushed;
        flushed.BeginArray();
        if (!ops.DealerOn) {
            // The queue is emptied first and the fills run over a copy, so the loop does not
            // depend on what happens to the queue meanwhile. The orders are filled at the live
            // quote through DealingFill, without the slippage cap that a dealer's accept goes
            // through.
            const QList<StaffOps::QueuedOrder> waiting = ops.Queue;
            ops.Queue.clear();
            for (const StaffOps::QueuedOrder& o : waiting) {
                const Reply r = DealingFill(broker, o);
                if (r.Status == 200)
                    DealingAudit(broker, QStringLiteral("SYSTEM"), o, "DEALING_ORDER_AUTO_ACCEPTED", "Dealing order auto-accepted");
                // The answer's body is needed for the reason of a skipped order, which is the
                // error code the book gave.
                const JsonElement answer = ondel::io::ParseJson(r.Body);
                flushed.BeginObject().Key("orderId").String(o.Id).Key("accountNumber").String(o.Account);
                // The server words a flushed order "filled", or "skipped" with the reason.
                flushed.Key("status").String(r.Status == 200 ? "filled" : "skipped");
                flushed.Key("reason").String(r.Status == 200 ? QStringLiteral("AUTO_FILL") : answer["error"].String()).EndObject();
            }
        }
        flushed.EndArray();
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("DEALING_DESK_TOGGLED"),
                                ops.DealerOn ? QStringLiteral("Dealing desk on") : QStringLiteral("Dealing desk off"),
                                QStringLiteral("DESK"), QStringLiteral("desk"), QStringLiteral("Dealing desk"), TradingBook::NowMs());
        return Reply::Json(DealingModeJson(ops, flushed.Take()));
    }});
    // The same feed rows as on the desk, without its accounts and resting orders.
    router.Add({Method::Get, "/api/manage/live-activity", StaffFamily::Trading, [&broker](StaffCall& staff) {
        JsonWriter w;
        w.BeginObject().Key("rows").BeginArray();
        for (const StaffOps::FeedEntry& f : StaffOps::Of(broker).Feed)
            if (StaffRouter::InScope(*staff.User, f.Account))
                w.Element(ondel::io::ParseJson(DealingFeedJson(broker, f)));
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    // The dev broker fills inside the request: it keeps no latency samples.
    router.Add({Method::Get, "/api/manage/order-latency", StaffFamily::Trading,
                [](StaffCall&) { return Reply::Json("{\"p50\":null,\"p95\":null,\"sampleCount\":0}"); }});

    router.Add({Method::Post, "/api/manage/orders/*/cancel", StaffFamily::Trading, [&broker](StaffCall& staff) {
        // Asked for before the order is looked up, because the text itself becomes the detail of
        // the audit entry below.
        if (staff.Http.Body["reason"].String().trimmed().isEmpty())
            return StaffFieldError("reason", "is required for the audit trail");
        for (const Order& o : broker.Book->AllOrders()) {
            if (o.Id != staff.Arg())
                continue;
            if (!StaffRouter::InScope(*staff.User, o.Account))
                return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(StaffFamily::Trading));
            // Copied so that the call does not lean on the order's own entry while the book is
            // changing it. The audit is written only when the book did cancel.
            const QString account = o.Account;
            const Reply r = broker.Book->CancelOrder(account, staff.Arg(), QString());
            if (r.Status == 200)
                broker.Office->AddAudit(staff.User->Email, QStringLiteral("ORDER_CANCELLED"), QStringLiteral("Client order cancelled"),
                                        QStringLiteral("ORDER"), staff.Arg(), staff.Http.Body["reason"].String().trimmed(),
                                        TradingBook::NowMs());
            return r;
        }
        return Reply::Error(404, "ORDER_NOT_FOUND", "No such order");
    }});
    router.Add({Method::Post, "/api/manage/positions/*/book", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Position* p = nullptr;
        if (auto refusal = DealingPosition(broker, staff, p))
            return *refusal;
        // Booked positions are kept as a set of ids, so booking the same one twice changes
        // nothing. The request's body is not read.
        StaffOps::Of(broker).BookedA.insert(p->Id);
        return Reply::Json("{\"ok\":true,\"bookType\":\"A\"}");
    }});
    router.Add({Method::Patch, "/api/manage/positions/*", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Position* p = nullptr;
        if (auto refusal = DealingPosition(broker, staff, p))
            return *refusal;
        if (staff.Http.Body["reason"].String().trimmed().isEmpty())
            return StaffFieldError("reason", "is required");
        const QString account = p->Account;
        // The body goes to the book as it came, so the rules for the new values are the book's
        // own.
        return broker.Book->ModifyPosition(account, staff.Arg(), staff.Http.Body, QString());
    }});
    router.Add({Method::Post, "/api/manage/positions/*/close", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Position* p = nullptr;
        if (auto refusal = DealingPosition(broker, staff, p))
            return *refusal;
        const QString account = p->Account;
        const Reply r = broker.Book->ClosePosition(account, staff.Arg(), staff.Http.Body, QString(), false);
        if (r.Status == 200)
            StaffOps::Of(broker).AddFeed(account, QStringLiteral("CLOSED"), p->Symbol, p->IsBuy, p->OpenedVolume);
        return r;
    }});
    router.Add({Method::Post, "/api/manage/positions/close-by", StaffFamily::Trading, [&broker](StaffCall& staff) {
        const Position* a = StaffFindPosition(broker, staff.Http.Body["positionId"].String());
        const Position* b = StaffFindPosition(broker, staff.Http.Body["againstPositionId"].String());
        // Both positions must pass before either is read, as the account comparison below relies
        // on both being found.
        for (const Position* p : {a, b})
            if (auto refusal = StaffPositionCheck(staff, p, StaffFamily::Trading))
                return *refusal;
        if (a->Account != b->Account)
            return Reply::Error(400, "INVALID_CLOSE_BY", "Close-by needs positions of one account");
        const QString account = a->Account;
        return broker.Book->CloseBy(account, staff.Http.Body, QString());
    }});
    router.Add({Method::Post, "/api/manage/positions/close-bulk", StaffFamily::Trading,
                [&broker](StaffCall& staff) { return DealingCloseBulk(broker, staff); }});
}
