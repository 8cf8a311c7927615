/*
 * Puts the staff routes for client accounts on a StaffRouter; the handlers work on the Broker's
 * accounts, trading book, back office and StaffOps records. Requests are checked in full before
 * anything is stored, so a refused one leaves the account as it was. A balance or credit change is
 * either booked at once or put in StaffOps::MoneyRequests, and the approve and reject routes later
 * pick it from that list by its id. Approval runs the credit and transfer checks again and books
 * through the same helper as the direct path. The read routes work out their figures from the
 * book's positions and transactions on each request.
 */
#include "BrokerConfig.h"
#include "ClientBook.h"
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Client accounts as staff see and change them: lists and client-page figures, administration, balance and
// credit (large changes wait for a second staff member), and the emergency sign-out of every client.
namespace {

// A fixed span of 24 hours, for windows counted back from now. Calendar day and week starts come
// from Market::BucketStart instead.
constexpr qint64 DayMs = 86'400'000;

// A money amount sent as a decimal text with at most two decimals, not zero.
// A signed amount other than zero that the account's currency holds, read from its text.
std::optional<double> AccountOpsAmount(const JsonElement& v, const QString& currency) {
    if (!v.IsString() || !ClientFits(v.String(), currency, true))
        return std::nullopt;
    const double amount = v.String().toDouble();
    // Zero gets the same empty result as unreadable text, so callers need one check for both and a
    // change of "0.00" is never booked.
    return amount == 0 ? std::nullopt : std::optional<double>(amount);
}

// Changes above the platform's auto-approval limit wait for a second staff member.
bool AccountOpsNeedsReview(Broker& broker, double amount) {
    return std::abs(amount) > broker.Office->Platform.AutoApproveWithdrawalMax.toDouble();
}

// A credit removal larger than the credit, or one that takes open positions to margin call, is refused: credit
// never goes below 0 and is never taken from under the positions it carries.
std::optional<Reply> AccountOpsCreditRefusal(Broker& broker, const Account& a, double amount) {
    // Giving credit cannot break either rule below, so only removals are tested.
    if (amount >= 0)
        return std::nullopt;
    // The small tolerance absorbs rounding in doubles: 1.0 minus 0.9 comes out slightly under 0.1,
    // and removing that last 0.1 must still pass.
    if (-amount > a.Credit + 1e-9)
        return StaffFieldError("amount", QStringLiteral("more than the account's credit of %1").arg(ClientMoney(a.Credit, a.Currency)));
    // amount is negative here, so adding it gives the equity after the removal. With equity 1000,
    // margin 500 and a margin call level of 100, removing 400 leaves 600 / 500 * 100 = 120 and
    // passes; removing 500 leaves exactly 100 and is refused. Without margin in use there is no
    // level to compute, and the test on s.Margin also keeps the division from a zero divisor.
    const TradingBook::Summary s = broker.Book->SummaryOf(a);
    if (s.Margin > 0 && (s.Equity + amount) / s.Margin * 100 <= a.MarginCallLevel)
        return Reply::Error(409, "MARGIN_TOO_LOW", "Open positions would fall to margin call");
    return std::nullopt;
}

// Applies an approved or small change; the text of the amount after it.
QString AccountOpsApply(Broker& broker, Account& a, const QString& kind, double amount, const QString& note) {
    // A credit removal larger than the credit was refused before this. Credit given and taken back are lines of
    // their own kinds: "CREDIT" is credit the account used.
    const bool credit = kind == QLatin1String("CREDIT");
    // Every kind other than CREDIT is booked as ADJUSTMENT, including an approved INITIAL_BALANCE.
    // For CREDIT the sign picks the line: -50 becomes CREDIT_OUT and 50 becomes CREDIT_IN.
    const QString type = !credit ? QStringLiteral("ADJUSTMENT") : amount < 0 ? QStringLiteral("CREDIT_OUT") : QStringLiteral("CREDIT_IN");
    broker.Book->AddTransaction(a.Number, type, amount, note);
    // Read after AddTransaction, because the text must show the credit or balance with the new
    // line included.
    return ClientMoney(credit ? a.Credit : a.Balance, a.Currency);
}

// One money request as staff see it, used both for the list and for the answer to a review, so the
// two have the same shape. The account is looked up afresh, so name, balance and currency are
// those of now and not of the time of the request.
QByteArray AccountOpsMoneyRequestJson(Broker& broker, const StaffOps::MoneyRequest& r) {
    // May be null when the account is no longer found; the request is still written, with an empty
    // name, a balance of 0 and USD as its currency.
    const Account* a = broker.Accounts.Find(r.Account);
    JsonWriter w;
    w.BeginObject().Key("id").String(r.Id).Key("status").String(r.Status).Key("kind").String(r.Kind);
    w.Key("amount").String(ClientMoney(r.Amount, a ? a->Currency : QString())).Key("note").String(r.Note);
    w.Key("createdAt").String(TradingBook::IsoTime(r.CreatedMs)).Key("requestedByName").String(r.RequesterEmail);
    w.Key("reviewedByName").String(r.ReviewedBy).Key("reviewNote").String(r.ReviewNote);
    w.Key("account").BeginObject().Key("id").String(r.Account).Key("accountNumber").String(r.Account);
    w.Key("fullName").String(a ? a->FullName : QString()).Key("balance").Double(a ? a->Balance : 0).EndObject();
    // Only a request that names a second account, as a transfer does, gets this member.
    if (!r.ToAccount.isEmpty())
        w.Key("toAccount").BeginObject().Key("id").String(r.ToAccount).Key("accountNumber").String(r.ToAccount).EndObject();
    w.Key("currency").String(a ? a->Currency : QStringLiteral("USD")).EndObject();
    return w.Take();
}

// Shared by the balance and credit routes; kind decides which checks run, what is booked and which
// field the answer carries. The order is amount, credit rules, size limit, booking, and each step
// can end the call before money moves.
Reply AccountOpsAdjust(Broker& broker, StaffCall& staff, const QString& kind) {
    Account* a = broker.Accounts.Find(staff.Arg());
    const auto amount = AccountOpsAmount(staff.Http.Body["amount"], a->Currency);
    if (!amount)
        return StaffFieldError("amount", "a decimal text other than zero, with no more decimals than the account's currency has");
    const QString note = staff.Http.Body["note"].String().trimmed();
    StaffOps& ops = StaffOps::Of(broker);
    const bool credit = kind == QLatin1String("CREDIT");
    // Checked before the size limit, so a removal that is already impossible is refused now and
    // does not wait in the list for a reviewer.
    if (credit)
        if (auto refusal = AccountOpsCreditRefusal(broker, *a, *amount))
            return *refusal;
    // Over the limit nothing is booked: the signed amount, kind and note are stored for
    // AccountOpsReviewMoney, and the answer is 202 with the request id. The audit entry further
    // down is written only for a change applied at once.
    if (AccountOpsNeedsReview(broker, *amount)) {
        auto r = ops.NewRequest<StaffOps::MoneyRequest>("bar-", staff, a->Number);
        r.Kind = kind;
        r.Amount = *amount;
        r.Note = note;
        // New requests go to the front, which keeps the list newest first.
        ops.MoneyRequests.prepend(r);
        JsonWriter w;
        w.BeginObject().Key("pending").Bool(true).Key("requestId").String(r.Id).EndObject();
        return Reply::Json(w.Take(), 202);
    }
    // The returned text is the figure after the change, which the answer sends back as creditAfter
    // or balance.
    const QString after = AccountOpsApply(broker, *a, kind, *amount, note);
    broker.Office->AddAudit(staff.User->Email, credit ? QStringLiteral("CREDIT_ADJUSTED") : QStringLiteral("BALANCE_ADJUSTED"),
                            credit ? QStringLiteral("Credit adjusted") : QStringLiteral("Balance adjusted"),
                            QStringLiteral("ACCOUNT"), a->Number, a->Number, TradingBook::NowMs());
    JsonWriter w;
    w.BeginObject().Key("pending").Bool(false).Key(credit ? "creditAfter" : "balance").String(after).EndObject();
    return Reply::Json(w.Take());
}

// Handles both decisions on a waiting request. Every refusal returns before StaffReviewed, so an
// approval that fails a check leaves the request as it was and it can be tried again or rejected.
Reply AccountOpsReviewMoney(Broker& broker, StaffCall& staff, bool approve) {
    StaffOps& ops = StaffOps::Of(broker);
    // Taken by reference, so what is written to r stays in the stored list and the answer below
    // shows the request as reviewed.
    for (StaffOps::MoneyRequest& r : ops.MoneyRequests) {
        if (r.Id != staff.Arg())
            continue;
        // Comes first and for both decisions: whether this staff member may review this request is
        // settled before the account is looked at.
        if (auto refusal = StaffReviewRefusal(staff, r, StaffFamily::Money))
            return *refusal;
        Account* a = broker.Accounts.Find(r.Account);
        // The account may have changed while the request waited: what holds at the request holds at approval.
        if (approve && a && r.Kind == QLatin1String("CREDIT"))
            if (auto refusal = AccountOpsCreditRefusal(broker, *a, r.Amount))
                return *refusal;
        // The credit and transfer checks apply to approval only. A rejection moves no money, so it
        // goes through even when the change itself would no longer be possible.
        if (approve && a && r.Kind == QLatin1String("TRANSFER"))
            if (auto refusal = MoneyTransferRefusal(broker, *a, r.ToAccount, r.Amount))
                return *refusal;
        StaffReviewed(staff, r, approve);
        // A transfer touches two accounts and has its own booking call; the other kinds go through
        // AccountOpsApply, as a small change does without review.
        if (approve && a) {
            if (r.Kind == QLatin1String("TRANSFER"))
                MoneyTransferBook(broker, staff, *a, *broker.Accounts.Find(r.ToAccount), r.Amount, r.Note);
            else
                AccountOpsApply(broker, *a, r.Kind, r.Amount, r.Note);
        }
        return Reply::Json(AccountOpsMoneyRequestJson(broker, r));
    }
    return Reply::Error(404, "REQUEST_NOT_FOUND", "No such request");
}

// The fields a staff member may change on an account, each with its check.
std::optional<Reply> AccountOpsPatch(Broker& broker, StaffCall& staff, Account& a, int& cancelled) {
    // A name outside this list refuses the whole request, so a misspelled field is reported
    // instead of silently ignored. A new field needs an entry here as well as its check and its
    // assignment below.
    static const QStringList known{"status", "tradingRights", "isInternal", "fullName", "email", "country", "phone", "leverage", "groupId"};
    const JsonElement& body = staff.Http.Body;
    if (!body.IsObject())
        return StaffFieldError("body", "a JSON object");
    for (const auto& [name, value] : body.Members())
        if (!known.contains(name))
            return StaffFieldError(name, "not an account field");
    // Empty when the field is absent, which is how the assignments below tell "leave as it is"
    // from a new value. An empty string does count as a value, so an e-mail, country or phone can
    // be cleared.
    const auto text = [&body](const char* key) { return body[key].IsString() ? std::optional(body[key].String()) : std::nullopt; };
    // An absent field passes, since a change may name just some fields; a present one must be a
    // string from the list, matched in exact case.
    const auto oneOf = [&body](const char* key, const QStringList& values) {
        return body[key].IsUndefined() || (body[key].IsString() && values.contains(body[key].String()));
    };
    if (!oneOf("status", {"ACTIVE", "SUSPENDED", "CLOSED"}))
        return StaffFieldError("status", "ACTIVE, SUSPENDED or CLOSED");
    if (!oneOf("tradingRights", {"FULL", "CLOSE_ONLY", "READ_ONLY"}))
        return StaffFieldError("tradingRights", "FULL, CLOSE_ONLY or READ_ONLY");
    if (!body["isInternal"].IsUndefined() && !body["isInternal"].IsBool())
        return StaffFieldError("isInternal", "true or false");
    // Int64 gives no value for anything that is not a whole number, so the test below covers a
    // wrong type and a wrong range together. It also makes the later narrowing to int harmless, as
    // the value is at most 1000.
    const auto leverage = body["leverage"].Int64();
    if (!body["leverage"].IsUndefined() && (!leverage || *leverage < 1 || *leverage > 1000))
        return StaffFieldError("leverage", "a whole number from 1 to 1000");
    for (const char* key : {"fullName", "email", "country", "phone", "groupId"})
        if (!body[key].IsUndefined() && !body[key].IsString())
            return StaffFieldError(QLatin1String(key), "a text");
    // A name may be left out, but one that is sent must hold more than spaces.
    if (body.Has(u"fullName") && body["fullName"].String().trimmed().isEmpty())
        return StaffFieldError("fullName", "is required");
    // A move takes the group's terms and is refused below stop-out, as its preview says; checked before anything
    // is stored.
    std::optional<GroupMove> move;
    if (const auto v = text("groupId")) {
        // A leverage sent in the same request is passed along, so the move is judged with the
        // leverage the account would really get.
        move = GroupMoveOf(broker, a, *v, leverage ? std::optional<int>(int(*leverage)) : std::nullopt);
        if (!move)
            return Reply::Error(404, "GROUP_NOT_FOUND", "No such group");
        if (move->BelowStopOut())
            return GroupMoveRefusal(*move);
    }

    // From here on values are stored, and no refusal follows. A new check belongs above this line,
    // otherwise a refused request could leave the account half changed.
    StaffOps::AccountExtra& e = StaffOps::Of(broker).Extra(a);
    if (const auto v = text("status"))
        e.Status = *v;
    if (const auto v = text("tradingRights")) {
        // Going to CLOSE_ONLY or READ_ONLY cancels this account's orders that are still PENDING;
        // filled or already cancelled ones are passed over. Only cancellations the book answers
        // with 200 are counted, so the number reported is what really ended.
        e.TradingRights = *v;
        // Rights that forbid opening end the account's pending orders.
        if (*v != QLatin1String("FULL"))
            for (const Order& o : broker.Book->AllOrders())
                if (o.Account == a.Number && o.Status == QLatin1String("PENDING") &&
                    broker.Book->CancelOrder(a.Number, o.Id, QString()).Status == 200)
                    ++cancelled;
    }
    if (body["isInternal"].IsBool())
        e.IsInternal = body["isInternal"].Bool().value_or(false);
    if (const auto v = text("fullName"))
        a.FullName = v->trimmed();
    if (const auto v = text("email"))
        e.Email = *v;
    if (const auto v = text("country"))
        e.Country = *v;
    if (const auto v = text("phone"))
        e.Phone = *v;
    // Set first, because a group move in the same request overwrites it below with the leverage
    // worked out for the move.
    if (leverage)
        a.Leverage = int(*leverage);
    // The group id and the three terms change together, so the account never carries one group's
    // name with another group's margin levels. move is only set when groupId was sent as text,
    // which makes the dereference valid.
    if (move) {
        e.GroupId = *text("groupId");
        a.Leverage = move->Leverage;
        a.MarginCallLevel = move->MarginCallLevel;
        a.StopOutLevel = move->StopOutLevel;
    }
    return std::nullopt;
}

// The broker's address (its custom domain) when it has one, else the host the request was sent to.
QString AccountOpsExpectedHost(const Broker& broker, const Call& call) {
    // The result is lower case on both paths, and the caller compares it exactly, so the
    // confirmation must be typed in lower case too.
    if (const QString domain = broker.Office->Platform.CustomDomain.trimmed(); !domain.isEmpty())
        return domain.toLower();
    const QString host = QString::fromLatin1(call.Header("host"));
    // Cuts off a port: "localhost:8080" becomes "localhost". A bracketed IPv6 host without a port
    // ends in ']', and its last colon is part of the address, so it is kept whole; with a port
    // after the bracket only the port goes.
    const qsizetype colon = host.lastIndexOf(QLatin1Char(':'));
    return (colon > 0 && !host.endsWith(QLatin1Char(']')) ? host.left(colon) : host).toLower();
}

}  // namespace

// The handlers hold broker by reference and run long after this function returns, so the broker
// must outlive the router. The local helper ok is captured by value for the same reason.
void RegisterClientAccountRoutes(StaffRouter& router, Broker& broker) {
    // Takes the account number from the first path argument, for routes whose path names one
    // account. Those handlers make no scope check of their own, while the list routes, with no
    // account in their path, test InScope for every account. value(0) gives an empty string when
    // there is no argument.
    const auto pathAccount = [](const Call&, const QStringList& args) { return args.value(0); };
    const auto ok = [] { return Reply::Json("{\"ok\":true}"); };

    router.Add({Method::Get, "/api/manage/accounts", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        // Without accountId every account in the staff member's scope is listed. An account
        // outside the scope is left out without an error, so asking for it by number gives an
        // empty list.
        const QString only = staff.Http.Query("accountId");
        QList<QByteArray> rows;
        for (const Account& a : broker.Accounts.All())
            if ((only.isEmpty() || a.Number == only) && StaffRouter::InScope(*staff.User, a.Number))
                rows.append(StaffAccountJson(broker, a));
        return StaffList(broker, rows);
    }});
    // Makes an account from checked input. All field checks come before AddFromLine, so a refused
    // request leaves no account behind.
    router.Add({Method::Post, "/api/manage/accounts", StaffFamily::AccountAdmin, [&broker](StaffCall& staff) {
        const JsonElement& b = staff.Http.Body;
        if (b["fullName"].String().trimmed().isEmpty())
            return StaffFieldError("fullName", "is required");
        if (!b["email"].String().contains(QLatin1Char('@')))
            return StaffFieldError("email", "an e-mail address");
        if (b["password"].String().size() < 8)
            return StaffFieldError("password", "at least 8 characters");
        // Upper-cased first, so "live" is accepted and stored as LIVE.
        const QString mode = b["accountMode"].String().toUpper();
        if (mode != QLatin1String("DEMO") && mode != QLatin1String("LIVE"))
            return StaffFieldError("accountMode", "DEMO or LIVE");
        const auto leverage = b["leverage"].Int64();
        if (!b["leverage"].IsUndefined() && (!leverage || *leverage < 1 || *leverage > 1000))
            return StaffFieldError("leverage", "a whole number from 1 to 1000");
        // The assignment inside the condition keeps the parsed amount for later. No account exists
        // yet, so the currency is the one a default Account starts with.
        std::optional<double> initial;
        if (!b["initialBalance"].IsUndefined() && !(initial = AccountOpsAmount(b["initialBalance"], Account().Currency)))
            return StaffFieldError("initialBalance", "a decimal text other than zero, at most two decimals");
        // Takes the lowest free number from 6001 up: with 6001, 6002 and 6004 in use, the new
        // account is 6003.
        int number = 6001;
        while (broker.Accounts.Find(QString::number(number)))
            ++number;
        QString error;
        // The parts of this line are separated by colons. The password chosen by staff could
        // contain one, so it stays out of the line and is set on the account afterwards.
        if (!broker.Accounts.AddFromLine(QStringLiteral("%1:%2:%3").arg(number).arg(RandomToken(12), mode), error))
            return Reply::Error(500, "INTERNAL", error);
        Account* a = broker.Accounts.Find(QString::number(number));
        a->Password = b["password"].String();
        a->FullName = b["fullName"].String().trimmed();
        // Starts at zero whatever AddFromLine set, so an opening amount can only arrive through
        // the request below.
        a->Balance = 0;
        if (leverage)
            a->Leverage = int(*leverage);
        StaffOps& ops = StaffOps::Of(broker);
        StaffOps::AccountExtra& e = ops.Extra(*a);
        e.Email = b["email"].String();
        e.Country = b["country"].String();
        e.Phone = b["phone"].String();
        if (b["groupId"].IsString())
            e.GroupId = b["groupId"].String();
        QString pendingId;
        // Waits whatever its size; the auto-approval limit that AccountOpsAdjust applies is not
        // consulted. The account itself is usable meanwhile, with a balance of 0.
        if (initial) {
            // The opening balance is booked only once a second staff member approves it.
            auto r = ops.NewRequest<StaffOps::MoneyRequest>("bar-", staff, a->Number);
            r.Kind = QStringLiteral("INITIAL_BALANCE");
            r.Amount = *initial;
            r.Note = QStringLiteral("Initial balance");
            ops.MoneyRequests.prepend(r);
            pendingId = r.Id;
        }
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("ACCOUNT_CREATED"), QStringLiteral("Account created"),
                                QStringLiteral("ACCOUNT"), a->Number, a->Number, TradingBook::NowMs());
        JsonWriter w;
        w.BeginObject().Key("id").String(a->Number).Key("accountNumber").String(a->Number);
        if (!pendingId.isEmpty())
            w.Key("initialBalancePendingRequestId").String(pendingId);
        w.EndObject();
        return Reply::Json(w.Take(), 201);
    }});
    router.Add({Method::Get, "/api/manage/accounts/summary", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        // Empty parts are dropped, so a missing accountIds gives an empty list, which means no
        // filter, and "6001,,6002" gives two numbers. The id filter, the group filter and the
        // staff scope must all let an account through.
        const QStringList ids = staff.Http.Query("accountIds").split(QLatin1Char(','), Qt::SkipEmptyParts);
        const QString group = staff.Http.Query("groupId");
        JsonWriter w;
        w.BeginObject().Key("from").String(staff.Http.Query("from")).Key("to").String(staff.Http.Query("to"));
        w.Key("accounts").BeginArray();
        QList<JsonElement> summaries;
        for (const Account& a : broker.Accounts.All()) {
            if ((!ids.isEmpty() && !ids.contains(a.Number)) || !StaffRouter::InScope(*staff.User, a.Number))
                continue;
            if (!group.isEmpty() && StaffOps::Of(broker).Extra(a).GroupId != group)
                continue;
            // The first account whose summary fails ends the call with that reply, and what has
            // been written so far is thrown away. A bad period therefore gives one clear error and
            // not a partial list.
            const Reply one = broker.Book->PeriodSummaryOf(a.Number, staff.Http, broker.Faults.SummaryOff.value(a.Number));
            if (one.Status != 200)
                return one;
            // Kept in parsed form so the totals are built from the very figures sent for the
            // accounts. They are written once the array is closed, beside it in the outer object.
            summaries.append(ondel::io::ParseJson(one.Body));
            w.Element(summaries.last());
        }
        w.EndArray();
        WriteStatementTotals(w, summaries);
        w.EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Patch, "/api/manage/accounts/*", StaffFamily::AccountAdmin, [&broker](StaffCall& staff) {
        Account* a = broker.Accounts.Find(staff.Arg());
        // Filled by AccountOpsPatch and stays 0 unless the trading rights were restricted.
        int cancelled = 0;
        if (auto refusal = AccountOpsPatch(broker, staff, *a, cancelled))
            return *refusal;
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("ACCOUNT_UPDATED"), QStringLiteral("Account updated"),
                                QStringLiteral("ACCOUNT"), a->Number, a->Number, TradingBook::NowMs());
        QByteArray body = StaffAccountJson(broker, *a);
        // Reopens the finished object to add one field: the closing brace is cut, the field
        // appended and the brace put back, so {"id":"6001"} becomes
        // {"id":"6001","cancelledPendingOrders":2}. This needs the brace to be the very last byte
        // and at least one member before the comma.
        body.chop(1);
        body += ",\"cancelledPendingOrders\":" + QByteArray::number(cancelled) + '}';
        return Reply::Json(body);
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/adjust-balance", StaffFamily::Money, [&broker](StaffCall& staff) {
        return AccountOpsAdjust(broker, staff, QStringLiteral("ADJUSTMENT"));
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/credit", StaffFamily::Money, [&broker](StaffCall& staff) {
        return AccountOpsAdjust(broker, staff, QStringLiteral("CREDIT"));
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/set-password", StaffFamily::AccountAdmin, [&broker](StaffCall& staff) {
        const QString password = staff.Http.Body["password"].String();
        if (password.size() < 8)
            return StaffFieldError("password", "at least 8 characters");
        broker.Accounts.Find(staff.Arg())->Password = password;
        // Whoever signed in with the old password has to sign in again with the new one.
        broker.Accounts.EndSessionsOf(staff.Arg());
        JsonWriter w;
        // emailed repeats the request's emailToClient flag, and is false when that is absent or
        // not a boolean.
        w.BeginObject().Key("ok").Bool(true).Key("emailed").Bool(staff.Http.Body["emailToClient"].Bool().value_or(false)).EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/password-revealed", StaffFamily::AccountAdmin, [&broker, ok](StaffCall& staff) {
        // The handler changes nothing on the account; its whole effect is this audit entry naming
        // who saw the password.
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("PASSWORD_REVEALED"), QStringLiteral("Account password revealed"),
                                QStringLiteral("ACCOUNT"), staff.Arg(), staff.Arg(), TradingBook::NowMs());
        return ok();
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/reset-password", StaffFamily::AccountAdmin, [&broker](StaffCall& staff) {
        // The new password goes to the trader by e-mail; only when e-mail is unavailable does the answer carry it.
        Account* account = broker.Accounts.Find(staff.Arg());
        account->Password = RandomToken(12);
        // Done before the mail setting is looked at, so old sessions end whichever way the
        // password is delivered.
        broker.Accounts.EndSessionsOf(staff.Arg());
        if (ClientBook::Of(broker).MailOn)
            return Reply::Json("{\"ok\":true,\"emailed\":true,\"emailSent\":true}");
        JsonWriter w;
        w.BeginObject().Key("ok").Bool(true).Key("emailed").Bool(false).Key("password").String(account->Password);
        w.Key("emailFallback").Bool(true).Key("notEmailedReason").String(QStringLiteral("UNAVAILABLE")).EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/sign-out", StaffFamily::AccountAdmin, [&broker](StaffCall& staff) {
        JsonWriter w;
        w.BeginObject().Key("ok").Bool(true).Key("sessionsEnded").Int(broker.Accounts.EndSessionsOf(staff.Arg())).EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Post, "/api/manage/accounts/*/reset-2fa", StaffFamily::AccountAdmin, [&broker, ok](StaffCall& staff) {
        // Only the code is cleared; sessions that are already open go on.
        broker.Accounts.Find(staff.Arg())->TwoFactorCode.clear();
        return ok();
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/summary", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        // The same call as in the summary over several accounts, so both routes give the same
        // figures for an account and a period.
        return broker.Book->PeriodSummaryOf(staff.Arg(), staff.Http, broker.Faults.SummaryOff.value(staff.Arg()));
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/summary/periods", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        // Read once, so asOf and both starts belong to the same moment even when midnight passes
        // during the call. Index 0 is the day and index 1 the week throughout.
        const qint64 now = TradingBook::NowMs();
        const qint64 starts[] = {Market::BucketStart(now, QStringLiteral("D1")), Market::BucketStart(now, QStringLiteral("W1"))};
        struct Sum {
            int Closes = 0;
            double Gross = 0, Commission = 0, Swap = 0;
        } sums[2];
        for (const Position& p : broker.Book->AllPositions()) {
            if (p.Account != staff.Arg())
                continue;
            // Counts closes, not positions: one closed in two parts counts twice, and a position
            // still open contributes the parts already closed. Today's closes fall in both sums,
            // so 50 made today and 20 yesterday in the same week give 50 for the day and 70 for
            // the week.
            for (const CloseRecord& c : p.Closes)
                for (int i = 0; i < 2; ++i)
                    if (c.AtMs >= starts[i]) {
                        ++sums[i].Closes;
                        sums[i].Gross += c.Pnl;
                    }
        }
        JsonWriter w;
        w.BeginObject().Key("asOf").String(TradingBook::IsoTime(now)).Key("dayStart").String(TradingBook::IsoTime(starts[0]));
        w.Key("weekStart").String(TradingBook::IsoTime(starts[1])).Key("dayRealizedPnl").String(StaffMoney(sums[0].Gross));
        w.Key("weekRealizedPnl").String(StaffMoney(sums[1].Gross));
        for (int i = 0; i < 2; ++i) {
            const Sum& s = sums[i];
            w.Key(i ? "week" : "day").BeginObject().Key("closes").Int(s.Closes).Key("grossPnl").String(StaffMoney(s.Gross));
            w.Key("commission").String(StaffMoney(s.Commission)).Key("swap").String(StaffMoney(s.Swap));
            w.Key("netPnl").String(StaffMoney(s.Gross - s.Commission + s.Swap)).EndObject();
        }
        w.EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/activity", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        JsonWriter w;
        w.BeginObject().Key("timeline").BeginArray();
        // Balance and credit lines together, newest first.
        const QList<Transaction>& all = broker.Book->AllTransactions();
        const Account* account = broker.Accounts.Find(staff.Arg());
        const QString currency = account ? account->Currency : QString();
        const int limit = broker.Faults.RowLimit;
        // rows counts every line of the account and shown only those written, which is why the
        // loop goes on past the limit. With a limit of 100 and 130 lines the answer has 100
        // entries, a total of 130 and x-truncated true. A limit of 0 means no cut.
        int rows = 0, shown = 0;
        // Walks the book's list from its end, because later transactions stand further back in it.
        for (auto it = all.crbegin(); it != all.crend(); ++it) {
            if (it->Account != staff.Arg())
                continue;
            // Cut at the server's row limit, as every long staff list is.
            if (++rows > limit && limit > 0)
                continue;
            ++shown;
            const QString amount = ClientMoney(it->Amount, currency);
            w.BeginObject().Key("time").String(TradingBook::IsoTime(it->CreatedMs)).Key("kind").String("Ledger");
            w.Key("summary").String(it->Type + QLatin1Char(' ') + amount).Key("tone").String(it->Amount < 0 ? "dn" : "up");
            w.Key("entityId").String(it->Id).Key("txType").String(it->Type).Key("amount").String(amount);
            w.Key("note").String(it->Note).Key("status").String("COMPLETED").EndObject();
        }
        w.EndArray().EndObject();
        Reply r = Reply::Json(w.Take());
        r.With("x-total-count", QByteArray::number(rows));
        // Sent only when a limit is in force; the total count above goes out either way.
        if (limit > 0)
            r.With("x-row-limit", QByteArray::number(limit)).With("x-truncated", shown < rows ? "true" : "false");
        return r;
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/security", StaffFamily::Accounts, [](StaffCall&) {
        return Reply::Json("{\"lastIp\":null,\"lastLoginAt\":null,\"logins\":[]}");
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/risk", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        // The window is 30 spans of 24 hours back from now, not a calendar month.
        const qint64 since = TradingBook::NowMs() - 30 * DayMs;
        int trades = 0, wins = 0;
        double lots = 0, holdMinutes = 0;
        for (const Position& p : broker.Book->AllPositions()) {
            // A position counts once it is fully closed and its last close lies in the window. The
            // test for empty Closes must stand before last(), which needs at least one element.
            if (p.Account != staff.Arg() || p.Open || p.Closes.isEmpty() || p.Closes.last().AtMs < since)
                continue;
            ++trades;
            // All partial closes of a position are added before it is judged: 30 gained and 10
            // lost make one win of 20. A result of exactly 0 is not a win.
            double pnl = 0;
            for (const CloseRecord& c : p.Closes)
                pnl += c.Pnl;
            wins += pnl > 0 ? 1 : 0;
            lots += p.OpenedVolume;
            holdMinutes += double(p.Closes.last().AtMs - p.OpenedMs) / 60000.0;
        }
        JsonWriter w;
        w.BeginObject().Key("trades30d").Int(trades);
        // The averages are left out when there were no trades, which also avoids dividing by zero.
        // Rounding is to one decimal for the win rate, so 2 wins of 3 give 667 / 10 = 66.7, and to
        // two decimals for the lot size.
        if (trades > 0) {
            w.Key("winRatePct").Double(std::round(1000.0 * wins / trades) / 10).Key("avgHoldMinutes").Double(std::round(holdMinutes / trades));
            w.Key("avgLot").Double(std::round(100 * lots / trades) / 100);
        }
        // Uses the unrounded mean: an average of 40 seconds is shown as 1 minute above but still
        // sets the flag.
        w.Key("scalpFlag").Bool(trades > 0 && holdMinutes / trades < 1).Key("martingaleFlag").Bool(false);
        w.Key("latencyArbFlag").Bool(false).Key("sameIpAccounts").Int(0).EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/equity-curve", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        bool whole = false;
        // toInt reports failure through whole, so a missing or non-numeric days is refused like
        // one out of range.
        const int days = staff.Http.Query("days").toInt(&whole);
        if (!whole || days < 1 || days > 3650)
            return StaffFieldError("days", "a whole number from 1 to 3650");
        const Account* a = broker.Accounts.Find(staff.Arg());
        // Changes the form of the answer: equity points carry a rounded number marked with BALANCE
        // as its source, the others a money text. Both come from the same balance walk.
        const bool equity = staff.Http.Query("kind") == QLatin1String("equity");
        // The balance walked back from today through the account's transactions, one point a day.
        const qint64 now = TradingBook::NowMs();
        JsonWriter w;
        w.BeginObject();
        if (equity)
            w.Key("kind").String("equity").Key("days").Int(days);
        w.Key("points").BeginArray();
        // Runs from the oldest point to now and includes both ends, so 7 days give 8 points.
        for (int d = days; d >= 0; --d) {
            const qint64 at = now - qint64(d) * DayMs;
            // Each point starts from today's balance and takes off what was booked after it. With
            // 500 today and a deposit of 200 made 36 hours ago, the points for now and one day
            // back show 500 and those from two days back show 300. Lines that do not move the
            // balance are skipped, or credit would distort the curve.
            double balance = a->Balance;
            for (const Transaction& t : broker.Book->AllTransactions())
                if (t.Account == a->Number && t.CreatedMs > at && t.MovesBalance())
                    balance -= t.Amount;
            w.BeginObject().Key("t").String(TradingBook::IsoTime(at));
            if (equity)
                w.Key("equity").Double(std::round(balance * 100) / 100).Key("source").String("BALANCE");
            else
                w.Key("balance").String(StaffMoney(balance));
            w.EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/accounts/*/positions", StaffFamily::Accounts, [&broker](StaffCall& staff) {
        JsonWriter w;
        w.BeginObject().Key("positions").BeginArray();
        // The book keeps closed positions in the same list, so the Open test is what limits this
        // answer to current ones.
        for (const Position& p : broker.Book->AllPositions())
            if (p.Account == staff.Arg() && p.Open) {
                w.BeginObject().Key("id").String(p.Id).Key("symbol").String(p.Symbol).Key("side").String(p.IsBuy ? "BUY" : "SELL");
                w.Key("volume").Double(p.Volume).Key("openPrice").Double(p.OpenPrice);
                w.Key("openedAt").String(TradingBook::IsoTime(p.OpenedMs)).Key("ticket").Int(p.Ticket).EndObject();
            }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }, false, pathAccount});

    router.Add({Method::Post, "/api/manage/emergency/sign-out-clients", StaffFamily::Emergency, [&broker](StaffCall& staff) {
        // Empty when there is neither a custom domain nor a Host header. The check below refuses
        // that case explicitly, because a missing confirm would otherwise equal it and sign
        // everybody out.
        const QString expected = AccountOpsExpectedHost(broker, staff.Http);
        // Only the exact confirmation acts; anything else learns what to type.
        if (staff.Http.Body["confirm"].String() != expected || expected.isEmpty()) {
            JsonWriter w;
            w.BeginObject().Key("error").String("CONFIRMATION_REQUIRED").Key("expected").String(expected).EndObject();
            return Reply::Json(w.Take(), 400);
        }
        // Counted before the sessions end, since afterwards nobody would be signed in. The next
        // call names no account, unlike the sign-out route for a single one.
        const int accounts = broker.Accounts.SignedInAccounts();
        const int ended = broker.Accounts.EndSessionsOf(QString());
        const qint64 now = TradingBook::NowMs();
        // The action is over as soon as it is done, so the incident starts and ends at the same
        // time, and the audit entry shares that time and points to its id.
        BackOffice::Incident incident;
        incident.Id = StaffOps::Of(broker).NewId("inc-ops-");
        incident.Kind = QStringLiteral("SIGN_OUT_CLIENTS");
        incident.Scope = QStringLiteral("ALL");
        incident.StartedMs = now;
        incident.EndedMs = now;
        incident.StartedBy = staff.User->Email;
        incident.Reason = staff.Http.Body["reason"].String();
        broker.Office->Incidents.prepend(incident);
        broker.Office->AddAudit(staff.User->Email, QStringLiteral("EMERGENCY_SIGN_OUT"), QStringLiteral("Every client signed out"),
                                QStringLiteral("INCIDENT"), incident.Id, incident.Kind, now);
        JsonWriter w;
        // The dev broker has no client portal: its counts are 0.
        w.BeginObject().Key("ok").Bool(true).Key("sessionsEnded").Int(ended).Key("accounts").Int(accounts);
        w.Key("accountSessionsRevoked").Int(ended).Key("portalClients").Int(0).Key("portalSessionsRevoked").Int(0);
        w.Key("incidentId").String(incident.Id).EndObject();
        return Reply::Json(w.Take());
    }});

    router.Add({Method::Get, "/api/manage/balance-adjustment-requests", StaffFamily::Money, [&broker](StaffCall& staff) {
        // The row writer is handed to the shared review list, so each entry looks like the answer
        // that approve and reject give.
        return StaffReviewList(broker, staff, StaffOps::Of(broker).MoneyRequests,
                               [&broker](const StaffOps::MoneyRequest& r) { return AccountOpsMoneyRequestJson(broker, r); });
    }});
    // Approve and reject differ only in the flag they pass, which keeps the lookup and the
    // reviewer check the same for both.
    router.Add({Method::Post, "/api/manage/balance-adjustment-requests/*/approve", StaffFamily::Money,
                [&broker](StaffCall& staff) { return AccountOpsReviewMoney(broker, staff, true); }});
    router.Add({Method::Post, "/api/manage/balance-adjustment-requests/*/reject", StaffFamily::Money,
                [&broker](StaffCall& staff) { return AccountOpsReviewMoney(broker, staff, false); }});
}
