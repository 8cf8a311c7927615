/*
 * Registers the staff HTTP routes for client money, plus the "/dev/" routes that set up test
 * situations. RegisterMoneyRoutes binds each path to a handler that checks the request, changes
 * shared state and answers with a JSON Reply. The requests, payment methods, transfer legs and
 * remembered answers live in ClientBook, while balance movements go through the broker's trading
 * book. Both MoneyAction and MoneyRecord pay out through MoneyComplete, so the balance check and
 * the booking sit in one place. A transfer must pass MoneyTransferRefusal before
 * MoneyTransferBook, which checks nothing itself.
 */
#include "ClientBook.h"
#include "Secrets.h"
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>

#include <algorithm>
#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// Client money as staff work it: the deposit and withdrawal queue (withdrawals follow the broker's single or dual
// approval), staff-recorded funds (idempotent by key), transfers between one client's accounts, payment methods
// and the funds history; "/dev/" controls add what a client would ask for.
namespace {

constexpr qint64 MoneyDayMs = 86'400'000;

// Falls back to USD for an account that is not found, so that a request whose account is gone
// still gets a currency and a place in the per-currency figures.
QString MoneyCurrency(Broker& broker, const QString& account) {
    const Account* a = broker.Accounts.Find(account);
    return a ? a->Currency : QStringLiteral("USD");
}

// An account with no entry counts as not approved, because value() gives false for a missing key.
bool MoneyKycApproved(Broker& broker, const QString& account) { return ClientBook::Of(broker).KycApproved.value(account); }

// Takes the part of the e-mail before the "@"; a text without "@" comes back whole.
QString MoneyStaffName(const StaffUser& user) { return user.Email.section(QLatin1Char('@'), 0, 0); }

// Writes one queue row. The name, balance and currency are looked up at the time of the call, so
// they show the account as it is now, not as it was when the request was made. With no such
// account the name is empty and the balance 0.
QByteArray MoneyRequestJson(Broker& broker, const ClientBook::FundsRequest& r) {
    const Account* a = broker.Accounts.Find(r.Account);
    JsonWriter w;
    w.BeginObject().Key("id").String(r.Id).Key("type").String(r.Type).Key("status").String(r.Status);
    w.Key("amount").Double(r.Amount).Key("note").String(r.Note).Key("accountId").String(r.Account);
    w.Key("accountNumber").String(r.Account).Key("accountFullName").String(a ? a->FullName : QString());
    w.Key("currentBalance").Double(a ? a->Balance : 0).Key("markedByAdminId").String(r.MarkedById);
    w.Key("markedByAdminEmail").String(r.MarkedByEmail).Key("createdAt").String(TradingBook::IsoTime(r.CreatedMs));
    // Filled by MoneyComplete only, so the key is absent from requests that are pending or
    // rejected.
    if (!r.BookedBalanceAfter.isEmpty())
        w.Key("bookedBalanceAfter").String(r.BookedBalanceAfter);
    w.Key("currency").String(MoneyCurrency(broker, r.Account)).Key("source").String(r.Source);
    w.Key("createdByAdminName").String(r.CreatedByName).Key("paymentMethodName").String(r.MethodName);
    w.Key("reference").String(r.Reference).Key("kycApproved").Bool(MoneyKycApproved(broker, r.Account));
    w.Key("reviewNote").String(r.ReviewNote).EndObject();
    return w.Take();
}

// The start of a range code ("7d", "30d", "90d"); 0: from the beginning.
qint64 MoneyRangeStart(const QString& range, qint64 now) {
    // Example: "7d" leaves "7" and gives now - 604,800,000 ms. "0d", "d" and "7w" all give 0,
    // which the caller reads as no lower bound.
    if (range.endsWith(QLatin1Char('d'))) {
        bool whole = false;
        const int days = range.chopped(1).toInt(&whole);
        if (whole && days > 0)
            return now - qint64(days) * MoneyDayMs;
    }
    return 0;
}

// Filters the requests once and, in the same pass, builds the rows and the figures. The figures
// therefore cover every row that passes the filters, including those later cut from the list by
// the row limit.
Reply MoneyQueue(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const qint64 now = TradingBook::NowMs();
    const QString only = staff.Http.Query(QStringLiteral("accountId"));
    const QString range = staff.Http.Query(QStringLiteral("range"));
    // 0 means an open end for both bounds. A range code sets only the start, so "to" stays 0 and
    // newer requests are never cut off.
    qint64 from = 0, to = 0;
    // The explicit dates count only when both are given; with just one of them the range code
    // decides.
    if (staff.Http.HasQuery(QStringLiteral("from")) && staff.Http.HasQuery(QStringLiteral("to"))) {
        from = QDateTime::fromString(staff.Http.Query(QStringLiteral("from")), Qt::ISODateWithMs).toMSecsSinceEpoch();
        to = QDateTime::fromString(staff.Http.Query(QStringLiteral("to")), Qt::ISODateWithMs).toMSecsSinceEpoch();
    } else {
        from = MoneyRangeStart(range, now);
    }
    struct Figures {
        int PendingDeposits = 0, PendingWithdrawals = 0, Deposits30 = 0, Withdrawals30 = 0, Marked = 0, Rejected = 0;
        double PendingDepositAmount = 0, PendingWithdrawalAmount = 0, Deposits30Amount = 0, Withdrawals30Amount = 0;
        double Net = 0, DepositsAll = 0, WithdrawalsAll = 0, RejectedAmount = 0;
    };
    // Amounts are kept apart by currency here, while "all" adds them up as plain numbers without
    // converting.
    QHash<QString, Figures> byCurrency;
    Figures all;
    QList<QByteArray> rows;
    for (const ClientBook::FundsRequest& r : book.Funds) {
        // Requests outside the staff member's scope are left out without an error, so they show up
        // neither in the rows nor in the figures or the total count.
        if (!StaffRouter::InScope(*staff.User, r.Account) || (!only.isEmpty() && r.Account != only))
            continue;
        // Both bounds are inclusive: a request made exactly at "from" or "to" is kept.
        if ((from && r.CreatedMs < from) || (to && r.CreatedMs > to))
            continue;
        rows.append(MoneyRequestJson(broker, r));
        const bool deposit = r.Type == QLatin1String("DEPOSIT");
        // Measured back from now, whatever range was asked for; it feeds the 30-day figures and
        // their averages.
        const bool recent = r.CreatedMs >= now - 30 * MoneyDayMs;
        // Each request is counted twice, once in the overall figures and once under its currency.
        // The operator[] creates the currency's entry on first use, and nothing else is inserted
        // while the pointer is in use.
        for (Figures* f : {&all, &byCurrency[MoneyCurrency(broker, r.Account)]}) {
            if (r.Status == QLatin1String("PENDING")) {
                (deposit ? f->PendingDeposits : f->PendingWithdrawals) += 1;
                (deposit ? f->PendingDepositAmount : f->PendingWithdrawalAmount) += r.Amount;
                // Adds 1 for a withdrawal that has its first approval and still waits for the
                // second. Deposits are never counted here.
                f->Marked += !deposit && !r.MarkedById.isEmpty();
            } else if (r.Status == QLatin1String("COMPLETED")) {
                if (recent) {
                    (deposit ? f->Deposits30 : f->Withdrawals30) += 1;
                    (deposit ? f->Deposits30Amount : f->Withdrawals30Amount) += r.Amount;
                }
                (deposit ? f->DepositsAll : f->WithdrawalsAll) += r.Amount;
                // Net is completed deposits minus completed withdrawals: 500 in and 200 out give
                // 300. Pending and rejected requests do not touch it.
                f->Net += deposit ? r.Amount : -r.Amount;
            } else if (r.Status == QLatin1String("REJECTED")) {
                f->Rejected += 1;
                f->RejectedAmount += r.Amount;
            }
        }
    }
    const auto pair = [](JsonWriter& w, const char* key, int count, double amount) {
        w.Key(key).BeginObject().Key("count").Int(count).Key("amount").String(StaffMoney(amount)).EndObject();
    };
    const auto pairs = [&pair](JsonWriter& w, const Figures& f) {
        pair(w, "pendingDeposits", f.PendingDeposits, f.PendingDepositAmount);
        pair(w, "pendingWithdrawals", f.PendingWithdrawals, f.PendingWithdrawalAmount);
        pair(w, "deposits30d", f.Deposits30, f.Deposits30Amount);
        pair(w, "withdrawals30d", f.Withdrawals30, f.Withdrawals30Amount);
        // The average is left out when there were no deposits, which also avoids a division by
        // zero.
        if (f.Deposits30 > 0)
            w.Key("avgDeposit30d").String(StaffMoney(f.Deposits30Amount / f.Deposits30));
    };
    JsonWriter w;
    w.BeginObject().Key("currentAdminId").String(staff.User->Id).Key("withdrawalApproval").String(broker.Office->Platform.WithdrawalApproval);
    // Cut at the server's row limit, as every long staff list is (the headers say so).
    const int limit = broker.Faults.RowLimit;
    // A limit of 0 or less means no cut. With a limit of 50 and 120 matching rows, 50 are written,
    // x-total-count says 120 and x-truncated says "true".
    const qsizetype shown = limit > 0 ? std::min<qsizetype>(limit, rows.size()) : rows.size();
    w.Key("rows").BeginArray();
    // The rows were built as JSON bytes, so each is parsed back to become an element of the array
    // and not a quoted string.
    for (qsizetype i = 0; i < shown; ++i)
        w.Element(ondel::io::ParseJson(rows[i]));
    w.EndArray().Key("kpis").BeginObject();
    pairs(w, all);
    w.Key("markedWithdrawals").Int(all.Marked).Key("rejectedAllTime").Int(all.Rejected);
    w.Key("kpisByCurrency").BeginArray();
    // QHash has no defined order, so a reader must find a currency by its "currency" key and not
    // by its position.
    for (auto it = byCurrency.cbegin(); it != byCurrency.cend(); ++it) {
        w.BeginObject().Key("currency").String(it.key());
        pairs(w, *it);
        w.EndObject();
    }
    // Names the range that really applied: "all" when neither bound is set, which includes an
    // unreadable range code, "custom" for explicit dates without a code, and otherwise the code
    // itself.
    w.EndArray().EndObject().Key("cards").BeginObject().Key("range").String(from || to ? (range.isEmpty() ? QStringLiteral("custom") : range)
                                                                           : QStringLiteral("all"));
    w.Key("byCurrency").BeginArray();
    for (auto it = byCurrency.cbegin(); it != byCurrency.cend(); ++it) {
        w.BeginObject().Key("currency").String(it.key()).Key("net").String(StaffMoney(it->Net));
        w.Key("deposits").String(StaffMoney(it->DepositsAll)).Key("withdrawals").String(StaffMoney(it->WithdrawalsAll));
        w.Key("rejected").String(StaffMoney(it->RejectedAmount));
        if (it->Deposits30 > 0)
            w.Key("avgDeposit").String(StaffMoney(it->Deposits30Amount / it->Deposits30));
        w.EndObject();
    }
    w.EndArray().EndObject().EndObject();
    Reply reply = Reply::Json(w.Take());
    // Counts the matching rows before the cut, so that a client can tell how many it does not see.
    reply.With("x-total-count", QByteArray::number(rows.size()));
    if (limit > 0)
        reply.With("x-row-limit", QByteArray::number(limit)).With("x-truncated", shown < rows.size() ? "true" : "false");
    return reply;
}

// Pays out or books a request; a withdrawal beyond the balance is refused and nothing moves.
std::optional<Reply> MoneyComplete(Broker& broker, ClientBook::FundsRequest& r) {
    // Looks the balance up again at this moment. A pending request reserves nothing, so the
    // balance may have fallen since the request was made or first approved.
    Account* a = broker.Accounts.Find(r.Account);
    if (!a)
        return ClientRefusal(404, "NOT_FOUND", "No such account");
    const bool deposit = r.Type == QLatin1String("DEPOSIT");
    // The small tolerance absorbs rounding in double sums: 0.1 + 0.7 is held as
    // 0.7999999999999999, and a withdrawal of 0.8 must still pass.
    if (!deposit && r.Amount > a->Balance + 1e-9)
        return ClientRefusal(400, "INSUFFICIENT_BALANCE", "The balance is too low for this withdrawal");
    // The request holds a positive amount for both types; the sign is set only here. A withdrawal
    // of 30 is booked as -30.
    broker.Book->AddTransaction(a->Number, r.Type, deposit ? r.Amount : -r.Amount, r.Note);
    r.Status = QStringLiteral("COMPLETED");
    // Must come after AddTransaction, so that the text records the balance with this movement in
    // it. It is stored on the request and does not change with later movements.
    r.BookedBalanceAfter = StaffMoney(a->Balance);
    return std::nullopt;
}

// Decides one pending request. REJECT closes it, UNMARK takes back a first approval, and APPROVE
// either marks it (a withdrawal in dual mode with no mark yet) or completes it through
// MoneyComplete. A marked request stays PENDING, which is what lets a second APPROVE reach it.
Reply MoneyAction(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    // Points into book.Funds, so the changes below act on the stored request itself and need no
    // write-back.
    ClientBook::FundsRequest* r = nullptr;
    for (ClientBook::FundsRequest& each : book.Funds)
        if (each.Id == staff.Arg())
            r = &each;
    if (!r)
        return ClientRefusal(404, "REQUEST_NOT_FOUND", "No such request");
    if (!StaffRouter::InScope(*staff.User, r->Account))
        return StaffOutOfScope(staff);
    // Keeps a request from being booked twice: once it is COMPLETED or REJECTED, every further
    // action gets 409.
    if (r->Status != QLatin1String("PENDING"))
        return ClientRefusal(409, "ALREADY_DECIDED", "The request was already decided");
    const QString action = staff.Http.Body["action"].String().toUpper();
    const QString note = staff.Http.Body["note"].String();
    const bool dual = broker.Office->Platform.WithdrawalApproval.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
    // False for a request without a mark, so an UNMARK of one that nobody approved ends in
    // NOT_MARKER too.
    const bool mine = r->MarkedById == staff.User->Id;
    if (action == QLatin1String("REJECT")) {
        r->Status = QStringLiteral("REJECTED");
        r->ReviewNote = note;
    } else if (action == QLatin1String("UNMARK")) {
        if (!mine)
            return ClientRefusal(403, "NOT_MARKER", "Only the staff member who approved it can withdraw the approval");
        // With the mark gone the request is back at its first step, and anyone allowed to approve,
        // the former marker included, can mark it again.
        r->MarkedById.clear();
        r->MarkedByEmail.clear();
    } else if (action == QLatin1String("APPROVE")) {
        const bool withdrawal = r->Type == QLatin1String("WITHDRAWAL");
        // Only requests without a Source are checked here. Entries from MoneyRecord carry "STAFF"
        // and had their KYC checked when they were recorded.
        if (withdrawal && r->Source.isEmpty() && !MoneyKycApproved(broker, r->Account))
            return ClientRefusal(400, "KYC_REQUIRED", "KYC not verified");
        // Holds in both modes. If the platform goes from dual to single approval while a
        // withdrawal is marked, its marker still cannot complete it.
        if (withdrawal && mine)
            return ClientRefusal(403, "OWN_REQUEST", "A second staff member completes this withdrawal");
        // First of two approvals: it only stores who approved, and no money moves. Example in dual
        // mode: A approves and becomes the marker, a second try by A gets OWN_REQUEST, and an
        // approval by B pays out.
        if (withdrawal && dual && r->MarkedById.isEmpty()) {
            r->MarkedById = staff.User->Id;
            r->MarkedByEmail = staff.User->Email;
        } else {
            // With single approval one person decides alone, so the role is checked. In dual mode
            // the second pair of eyes takes the place of this check, and deposits need neither.
            if (withdrawal && !dual && !staff.User->IsRole("BROKER_ADMIN"))
                return ClientRefusal(403, "FORBIDDEN", "Only a broker admin pays out a withdrawal");
            // On a refusal the request is left unchanged: still PENDING, with its mark, so it can
            // be approved again once the balance allows it.
            if (auto refusal = MoneyComplete(broker, *r))
                return *refusal;
            r->ReviewNote = note;
        }
    } else {
        return ClientRefusal(400, "ACTION_INVALID", "APPROVE, UNMARK or REJECT");
    }
    JsonWriter w;
    w.BeginObject().Key("id").String(r->Id).Key("status").String(r->Status).Key("marked").Bool(!r->MarkedById.isEmpty()).EndObject();
    return Reply::Json(w.Take());
}

// An empty MaxAmount means no upper limit and is written as null, the same form MoneySaveMethod
// accepts for it.
QByteArray MoneyMethodJson(const ClientBook::PaymentMethod& m) {
    JsonWriter w;
    w.BeginObject().Key("id").String(m.Id).Key("type").String(m.Type).Key("enabled").Bool(m.Enabled);
    w.Key("minAmount").String(m.MinAmount).Key("maxAmount");
    if (m.MaxAmount.isEmpty())
        w.Null();
    else
        w.String(m.MaxAmount);
    w.Key("feePercent").String(m.FeePercent).Key("feeFixed").String(m.FeeFixed).Key("instructions").String(m.Instructions);
    w.Key("walletAddress").String(m.WalletAddress).EndObject();
    return w.Take();
}

// Gives the entry form what it needs to predict the outcome of MoneyRecord: balance, margin, KYC,
// approval mode and the enabled payment methods. The account is used without a null check, so it
// must be reached through the staffFunds wrapper, which refuses unknown accounts.
Reply MoneyForm(Broker& broker, StaffCall& staff) {
    const Account* a = broker.Accounts.Find(staff.Arg());
    const TradingBook::Summary s = broker.Book->SummaryOf(*a);
    const StaffOps::AccountExtra& e = StaffOps::Of(broker).Extra(*a);
    int open = 0;
    for (const Position& p : broker.Book->AllPositions())
        open += p.Account == a->Number && p.Open;
    const bool dual = broker.Office->Platform.WithdrawalApproval.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
    JsonWriter w;
    w.BeginObject().Key("accountId").String(a->Number).Key("accountNumber").String(a->Number).Key("accountFullName").String(a->FullName);
    w.Key("currency").String(a->Currency).Key("status").String(e.Status).Key("balance").String(StaffMoney(a->Balance));
    w.Key("equity").String(StaffMoney(s.Equity)).Key("usedMargin").String(StaffMoney(s.Margin));
    w.Key("freeMargin").String(StaffMoney(s.FreeMargin));
    // Without used margin there is no meaningful level, so null is written. Otherwise it is
    // rounded to two decimals: 153.456 becomes 153.46.
    if (s.Margin > 0)
        w.Key("marginLevel").Double(std::round(s.MarginLevel * 100) / 100);
    else
        w.Key("marginLevel").Null();
    w.Key("marginCallLevel").Double(a->MarginCallLevel).Key("openPositions").Int(open);
    w.Key("kycApproved").Bool(MoneyKycApproved(broker, a->Number)).Key("withdrawalApproval").String(broker.Office->Platform.WithdrawalApproval);
    // Mirrors MoneyRecord: deposits are booked straight away in both modes, withdrawals only when
    // approval is not dual. The two must change together.
    w.Key("depositCompletesAtOnce").Bool(true).Key("withdrawalCompletesAtOnce").Bool(!dual).Key("paymentMethods").BeginArray();
    for (const ClientBook::PaymentMethod& m : ClientBook::Of(broker).Methods)
        if (m.Enabled)
            w.BeginObject().Key("id").String(m.Id).Key("name").String(m.Type).Key("minAmount").String(m.MinAmount)
                .Key("maxAmount").String(m.MaxAmount).EndObject();
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

// Checks, books or parks one staff entry. Withdrawals wait for a second staff member in dual mode.
Reply MoneyRecord(Broker& broker, StaffCall& staff) {
    ClientBook& book = ClientBook::Of(broker);
    const JsonElement& b = staff.Http.Body;
    Account* a = broker.Accounts.Find(staff.Arg());
    const QString key = b["idempotencyKey"].String().trimmed();
    if (key.isEmpty())
        return ClientRefusal(400, "IDEMPOTENCY_KEY_REQUIRED", "idempotencyKey is required");
    // The account is part of the key, so the same idempotency key on two accounts stands for two
    // separate entries.
    const QString doneKey = a->Number + QLatin1Char('|') + key;
    // Comes before all other checks, so a repeat gets the first answer even if its body differs or
    // the account has changed since. Without it, a resend after a lost reply would book the money
    // twice.
    if (const auto it = book.StaffFundsDone.constFind(doneKey); it != book.StaffFundsDone.cend())
        return Reply::Json(it->Body, it->Status);
    const QString type = b["type"].String();
    if (type != QLatin1String("DEPOSIT") && type != QLatin1String("WITHDRAWAL"))
        return ClientRefusal(400, "TYPE_INVALID", "DEPOSIT or WITHDRAWAL");
    const auto amount = ClientAmount(b["amount"], a->Currency);
    if (!amount)
        return ClientRefusal(400, "AMOUNT_INVALID", "a decimal text above zero with no more decimals than the account's currency has");
    const QString note = b["note"].String().trimmed();
    if (note.isEmpty())
        return ClientRefusal(400, "NOTE_REQUIRED", "note is required");
    if (note.size() > 500)
        return ClientRefusal(400, "NOTE_TOO_LONG", "note is 500 characters at most");
    const QString reference = b["reference"].String().trimmed();
    if (reference.size() > 100)
        return ClientRefusal(400, "REFERENCE_TOO_LONG", "reference is 100 characters at most");
    const QString status = StaffOps::Of(broker).Extra(*a).Status;
    const bool deposit = type == QLatin1String("DEPOSIT");
    // Deposits need an ACTIVE account. Withdrawals are also taken from SUSPENDED and CLOSED ones,
    // so that the remaining money can be paid out; any other status refuses both.
    if (status != QLatin1String("ACTIVE") && (deposit || (status != QLatin1String("SUSPENDED") && status != QLatin1String("CLOSED"))))
        return ClientRefusal(400, "ACCOUNT_NOT_ACTIVE", "The account is not active");
    const QString methodId = b["paymentMethodId"].String();
    const ClientBook::PaymentMethod* method = nullptr;
    for (const ClientBook::PaymentMethod& m : book.Methods)
        if (m.Id == methodId && m.Enabled)
            method = &m;
    // "MANUAL" stands for an entry without a configured method. A disabled method is refused just
    // like an unknown one.
    if (!method && methodId != QLatin1String("MANUAL"))
        return ClientRefusal(400, "METHOD_INVALID", "No such payment method");
    if (!deposit) {
        if (!MoneyKycApproved(broker, a->Number))
            return ClientRefusal(400, "KYC_REQUIRED", "KYC not verified");
        if (*amount > a->Balance + 1e-9)
            return ClientRefusal(400, "INSUFFICIENT_BALANCE", "The balance is too low for this withdrawal");
        // Checked as well as the balance, because open positions can tie up money: with a balance
        // of 1000 and a free margin of 400, a withdrawal of 600 is refused.
        if (*amount > broker.Book->SummaryOf(*a).FreeMargin + 1e-9)
            return ClientRefusal(400, "MARGIN_TOO_LOW", "The withdrawal would leave the margin at or below its call level");
    }
    // Limits of the payment method only warn and never stop a staff entry. An empty limit or one
    // of 0 counts as none.
    QStringList warnings;
    if (method && !method->MinAmount.isEmpty() && method->MinAmount.toDouble() > 0 && *amount < method->MinAmount.toDouble())
        warnings.append(QStringLiteral("BELOW_METHOD_MIN"));
    if (method && !method->MaxAmount.isEmpty() && method->MaxAmount.toDouble() > 0 && *amount > method->MaxAmount.toDouble())
        warnings.append(QStringLiteral("ABOVE_METHOD_MAX"));

    ClientBook::FundsRequest r;
    r.Id = book.NewId("fr-");
    r.Account = a->Number;
    r.Type = type;
    r.Amount = *amount;
    r.Note = note;
    r.Source = QStringLiteral("STAFF");
    r.Reference = reference;
    r.MethodName = method ? method->Type : QStringLiteral("MANUAL");
    r.CreatedById = staff.User->Id;
    r.CreatedByName = MoneyStaffName(*staff.User);
    r.CreatedMs = TradingBook::NowMs();
    const bool dual = broker.Office->Platform.WithdrawalApproval.compare(QLatin1String("DUAL"), Qt::CaseInsensitive) == 0;
    // Only a withdrawal in dual mode is parked. It enters the queue already marked, so a single
    // further approval in MoneyAction completes it.
    const bool waits = !deposit && dual;
    if (waits) {
        // The recorder counts as the first approver: only another staff member completes it.
        r.MarkedById = staff.User->Id;
        r.MarkedByEmail = staff.User->Email;
    } else if (auto refusal = MoneyComplete(broker, r)) {
        // The request is still a local value here, so returning now leaves the queue as it was.
        return *refusal;
    }
    // Added after MoneyComplete, because the list takes a copy: the status and booked balance must
    // already be set. New requests go to the front, which puts the latest first in the queue.
    book.Funds.prepend(r);
    broker.Office->AddAudit(staff.User->Email, deposit ? QStringLiteral("DEPOSIT_RECORDED") : QStringLiteral("WITHDRAWAL_RECORDED"),
                            deposit ? QStringLiteral("Deposit recorded") : QStringLiteral("Withdrawal recorded"),
                            QStringLiteral("ACCOUNT"), a->Number, a->Number, r.CreatedMs);
    JsonWriter w;
    w.BeginObject().Key("status").String(r.Status).Key("pending").Bool(waits).Key("transactionId").String(r.Id);
    w.Key("balanceAfter").String(ClientMoney(a->Balance, a->Currency)).Key("step").String(waits ? "SECOND_APPROVAL" : "DONE");
    w.Key("warnings").BeginArray();
    for (const QString& code : warnings)
        w.BeginObject().Key("code").String(code).EndObject();
    w.EndArray().EndObject();
    // 202 tells the client that the entry waits for its second approval, 201 that it is booked.
    const ClientBook::Answer answer{waits ? 202 : 201, w.Take()};
    // Only successful answers are remembered, so after a refusal the same key can be used again
    // with a corrected body. A parked withdrawal keeps its 202 answer here, even after it has been
    // completed.
    book.StaffFundsDone.insert(doneKey, answer);
    return Reply::Json(answer.Body, answer.Status);
}

// Lists one account's movements with the balance after each, then the totals by type. The balances
// are derived and not stored, so they depend on the transactions being in the order they were
// booked.
Reply MoneyHistory(Broker& broker, StaffCall& staff) {
    const Account* a = broker.Accounts.Find(staff.Arg());
    QList<const Transaction*> mine;
    for (const Transaction& t : broker.Book->AllTransactions())
        if (t.Account == a->Number)
            mine.append(&t);
    // The balance after each movement, walked back from today's balance.
    double after = a->Balance;
    QList<double> afters(mine.size());
    // Goes from the last movement to the first. With a balance of 100 and movements of +60, +50
    // and -10, the results are 100 after the last, 110 after the second and 60 after the first. A
    // movement that does not touch the balance gets the same figure as the one before it.
    for (qsizetype i = mine.size() - 1; i >= 0; --i) {
        afters[i] = after;
        after -= mine[i]->MovesBalance() ? mine[i]->Amount : 0;
    }
    QHash<QString, std::pair<double, int>> totals;
    // Remembers the types in the order they first appear, since the hash itself has no defined
    // order.
    QStringList order;
    JsonWriter w;
    w.BeginObject().Key("currency").String(a->Currency).Key("rows").BeginArray();
    // Oldest first, as a ledger reads.
    for (qsizetype i = 0; i < mine.size(); ++i) {
        const Transaction& t = *mine[i];
        const QString type = t.Type;
        w.BeginObject().Key("id").String(t.Id).Key("type").String(type).Key("status").String("COMPLETED");
        w.Key("amount").String(ClientMoney(t.Amount, a->Currency)).Key("balanceAfter").String(ClientMoney(afters[i], a->Currency));
        w.Key("note").String(t.Note).Key("at").String(TradingBook::IsoTime(t.CreatedMs)).Key("hiddenFromClient").Bool(false);
        w.Key("bookedBalanceAfter").String(ClientMoney(afters[i], a->Currency)).EndObject();
        // Has to be asked before totals[type] below, which creates the entry; afterwards every
        // type would look known.
        if (!totals.contains(type))
            order.append(type);
        auto& sum = totals[type];
        sum.first += t.Amount;
        sum.second += 1;
    }
    w.EndArray().Key("totals").BeginArray();
    for (const QString& type : order)
        w.BeginObject().Key("type").String(type).Key("amount").String(ClientMoney(totals[type].first, a->Currency)).Key("count").Int(totals[type].second)
            .EndObject();
    w.EndArray().EndObject();
    return Reply::Json(w.Take());
}

// Checks a transfer between two accounts, then either books it at once or files it for approval,
// depending on Faults.TransferAtOnce.
Reply MoneyTransfer(Broker& broker, StaffCall& staff) {
    const JsonElement& b = staff.Http.Body;
    Account* from = broker.Accounts.Find(b["fromAccountId"].String());
    Account* to = broker.Accounts.Find(b["toAccountId"].String());
    if (!from || !to)
        return ClientRefusal(404, "ACCOUNT_NOT_FOUND", "No such account");
    // Both sides must be in scope; access to the paying account alone is not enough.
    if (!StaffRouter::InScope(*staff.User, from->Number) || !StaffRouter::InScope(*staff.User, to->Number))
        return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(StaffFamily::Money));
    const auto amount = ClientAmount(b["amount"], from->Currency);
    // A bad amount is let through only when both accounts are the same, so that the answer is
    // SAME_ACCOUNT and not a complaint about the amount. MoneyTransferRefusal stops that case, so
    // *amount holds a value further down.
    if (from->Number != to->Number && !amount)
        return ClientRefusal(400, "AMOUNT_INVALID", "a decimal text above zero with no more decimals than the account's currency has");
    if (auto refusal = MoneyTransferRefusal(broker, *from, to->Number, amount.value_or(0)))
        return *refusal;
    const QString note = b["note"].String();
    if (broker.Faults.TransferAtOnce) {
        MoneyTransferBook(broker, staff, *from, *to, *amount, note);
        JsonWriter w;
        w.BeginObject().Key("ok").Bool(true).Key("pending").Bool(false).Key("fromBalance").String(ClientMoney(from->Balance, from->Currency));
        w.Key("toBalance").String(ClientMoney(to->Balance, to->Currency)).EndObject();
        return Reply::Json(w.Take(), 201);
    }
    // A second staff member approves it in the balance-adjustment queue; nothing moves before.
    StaffOps& ops = StaffOps::Of(broker);
    // Filed under the paying account, with the receiving one in ToAccount. The balances in the
    // answer are therefore the unchanged ones, and the status is 202.
    auto r = ops.NewRequest<StaffOps::MoneyRequest>("bar-", staff, from->Number);
    r.Kind = QStringLiteral("TRANSFER");
    r.Amount = *amount;
    r.Note = note;
    r.ToAccount = to->Number;
    ops.MoneyRequests.prepend(r);
    JsonWriter w;
    w.BeginObject().Key("ok").Bool(true).Key("pending").Bool(true).Key("requestId").String(r.Id).Key("status").String(r.Status);
    w.Key("fromBalance").String(ClientMoney(from->Balance, from->Currency)).Key("toBalance").String(ClientMoney(to->Balance, to->Currency)).EndObject();
    return Reply::Json(w.Take(), 202);
}

// Creates or updates a payment method, found by its type and not by an id: a type not seen before
// adds a new method. All fields are checked before the first write, so a refused request changes
// nothing.
Reply MoneySaveMethod(Broker& broker, StaffCall& staff) {
    const JsonElement& b = staff.Http.Body;
    const QString type = b["type"].String().trimmed();
    if (type.isEmpty())
        return StaffFieldError("type", "is required");
    if (!b["enabled"].IsBool())
        return StaffFieldError("enabled", "true or false");
    // These must be sent as text, and an empty text is allowed. Numbers are refused.
    for (const char* key : {"minAmount", "feePercent", "feeFixed"})
        if (!b[key].IsString() || (!b[key].String().isEmpty() && !ClientDecimalText(b[key].String())))
            return StaffFieldError(QLatin1String(key), "a decimal text");
    if (!b["maxAmount"].IsNull() && (!b["maxAmount"].IsString() || !ClientDecimalText(b["maxAmount"].String())))
        return StaffFieldError("maxAmount", "a decimal text or null");
    const QString min = b["minAmount"].String();
    // Null is stored as an empty text, meaning no upper limit.
    const QString max = b["maxAmount"].IsString() ? b["maxAmount"].String() : QString();
    // Compares as numbers, because as text "10" would sort before "9". Equal limits are accepted,
    // and an empty one on either side skips the check.
    if (!min.isEmpty() && !max.isEmpty() && min.toDouble() > max.toDouble())
        return StaffFieldError("maxAmount", "not below minAmount");
    ClientBook& book = ClientBook::Of(broker);
    ClientBook::PaymentMethod* m = nullptr;
    for (ClientBook::PaymentMethod& each : book.Methods)
        if (each.Type == type)
            m = &each;
    if (!m) {
        book.Methods.append(ClientBook::PaymentMethod());
        // Taken after the append, which may move the list's elements and would leave an earlier
        // pointer dangling.
        m = &book.Methods.last();
        m->Id = book.NewId("pm-");
        m->Type = type;
    }
    m->Enabled = b["enabled"].Bool().value_or(false);
    m->MinAmount = min;
    m->MaxAmount = max;
    m->FeePercent = b["feePercent"].String();
    m->FeeFixed = b["feeFixed"].String();
    m->Instructions = b["instructions"].String();
    m->WalletAddress = b["walletAddress"].String();
    broker.Office->AddAudit(staff.User->Email, QStringLiteral("PAYMENT_METHOD_CHANGED"), QStringLiteral("Payment method changed"),
                            QStringLiteral("PAYMENT_METHOD"), m->Id, m->Type, TradingBook::NowMs());
    return Reply::Json(MoneyMethodJson(*m));
}

}  // namespace

// Returns the reason a transfer is not allowed, or nothing if it may go ahead. It changes no
// state, so it can be asked again right before booking. The checks go from the accounts to the
// amount, and the first that fails decides the answer.
std::optional<Reply> MoneyTransferRefusal(Broker& broker, const Account& from, const QString& toNumber, double amount) {
    const Account* to = broker.Accounts.Find(toNumber);
    if (!to)
        return ClientRefusal(404, "ACCOUNT_NOT_FOUND", "No such account");
    if (from.Number == to->Number)
        return ClientRefusal(400, "SAME_ACCOUNT", "Pick two different accounts");
    // Money moves only between the accounts of one client.
    if (from.Owner.isEmpty() || from.Owner != to->Owner)
        return ClientRefusal(400, "NOT_SAME_CLIENT", "Transfers are only between accounts of the same client.");
    if (from.Mode != to->Mode)
        return ClientRefusal(400, "MODE_MISMATCH", "A demo account and a live account cannot transfer to each other.");
    if (from.Currency != to->Currency)
        return ClientRefusal(400, "CURRENCY_MISMATCH", QStringLiteral("Transfers between accounts in different currencies are not supported (") +
                                                           from.Currency + QStringLiteral(" to ") + to->Currency + QStringLiteral(")."));
    // Sending exactly the free margin is allowed; the tolerance covers rounding in doubles, as for
    // withdrawals.
    if (amount > broker.Book->SummaryOf(from).FreeMargin + 1e-9)
        return ClientRefusal(400, "INSUFFICIENT_FREE_MARGIN", "The amount is above the account's free margin");
    return std::nullopt;
}

// Books both sides of a transfer without any check, so the caller must have passed
// MoneyTransferRefusal with the same accounts and amount. The amount is positive; the minus sign
// for the paying side is added here.
void MoneyTransferBook(Broker& broker, const StaffCall& staff, Account& from, Account& to, double amount, const QString& note) {
    ClientBook& book = ClientBook::Of(broker);
    const QString id = book.NewId("trf-");
    const qint64 now = TradingBook::NowMs();
    broker.Book->AddTransaction(from.Number, QStringLiteral("TRANSFER_OUT"), -amount, note);
    broker.Book->AddTransaction(to.Number, QStringLiteral("TRANSFER_IN"), amount, note);
    // The transactions above feed the account's history; these legs feed the transfers list. Both
    // legs share one id and time: an id X gives "X-out" and "X-in", with -amount and +amount,
    // which makes them recognisable as a pair.
    book.Transfers.prepend({id + QStringLiteral("-out"), from.Number, QStringLiteral("TRANSFER_OUT"), -amount, note, from.Currency, now});
    book.Transfers.prepend({id + QStringLiteral("-in"), to.Number, QStringLiteral("TRANSFER_IN"), amount, note, to.Currency, now});
    broker.Office->AddAudit(staff.User->Email, QStringLiteral("TRANSFER_MADE"), QStringLiteral("Transfer made"), QStringLiteral("ACCOUNT"),
                            from.Number, from.Number, now);
}

// The handlers keep a reference to the broker, so it must outlive both the router and the HTTP
// server.
void RegisterMoneyRoutes(StaffRouter& router, QHttpServer& http, Broker& broker) {
    // Hands the router the account from the path. value(0) gives an empty text when there is no
    // argument, where indexing would be out of range.
    const auto pathAccount = [](const Call&, const QStringList& args) { return args.value(0); };
    // A server without the staff-funds route answers like any unknown route: 404 without a code. An unknown
    // account is refused with its code, so that a client never takes it for a missing route.
    const auto staffFunds = [&broker](Reply (*handle)(Broker&, StaffCall&)) {
        // The handler pointer is copied into the returned function, since the parameter no longer
        // exists when a request arrives. The order of checks matters: the switch first, so that a
        // turned-off route hides everything else, then the account, which MoneyForm and
        // MoneyRecord use without a null check, then the scope.
        return [&broker, handle](StaffCall& staff) {
            if (!ClientBook::Of(broker).StaffFundsOn)
                return Reply::Error(404, "NOT_FOUND");
            if (!broker.Accounts.Find(staff.Arg()))
                return ClientRefusal(404, "NOT_FOUND", "No such account");
            if (!StaffRouter::InScope(*staff.User, staff.Arg()))
                return StaffOutOfScope(staff);
            return handle(broker, staff);
        };
    };

    router.Add({Method::Get, "/api/manage/funds-requests", StaffFamily::Money, [&broker](StaffCall& staff) { return MoneyQueue(broker, staff); }});
    router.Add({Method::Patch, "/api/manage/funds-requests/*", StaffFamily::Money,
                [&broker](StaffCall& staff) { return MoneyAction(broker, staff); }});
    router.Add({Method::Get, "/api/manage/accounts/*/funds", StaffFamily::Money, staffFunds(&MoneyForm)});
    router.Add({Method::Post, "/api/manage/accounts/*/funds", StaffFamily::Money, staffFunds(&MoneyRecord)});
    router.Add({Method::Get, "/api/manage/accounts/*/funds-history", StaffFamily::Money,
                [&broker](StaffCall& staff) { return MoneyHistory(broker, staff); }, false, pathAccount});
    router.Add({Method::Get, "/api/manage/transfers", StaffFamily::Money, [&broker](StaffCall& staff) {
        QList<QByteArray> rows;
        // Scope is checked for each leg, so a staff member who covers only one of the two accounts
        // sees only that side of the transfer.
        for (const ClientBook::TransferLeg& t : ClientBook::Of(broker).Transfers)
            if (StaffRouter::InScope(*staff.User, t.Account)) {
                JsonWriter w;
                w.BeginObject().Key("id").String(t.Id).Key("accountNumber").String(t.Account).Key("type").String(t.Type)
                    .Key("amount").String(ClientMoney(t.Amount, t.Currency)).Key("note").String(t.Note).Key("createdAt").String(TradingBook::IsoTime(t.AtMs))
                    .Key("currency").String(t.Currency).EndObject();
                rows.append(w.Take());
            }
        return StaffList(broker, rows);
    }});
    router.Add({Method::Post, "/api/manage/transfers", StaffFamily::Money, [&broker](StaffCall& staff) { return MoneyTransfer(broker, staff); }});
    router.Add({Method::Get, "/api/manage/payment-methods", StaffFamily::Money, [&broker](StaffCall&) {
        QList<QByteArray> rows;
        // Lists disabled methods too, so that staff can turn them on again; MoneyForm offers only
        // the enabled ones.
        for (const ClientBook::PaymentMethod& m : ClientBook::Of(broker).Methods)
            rows.append(MoneyMethodJson(m));
        return Reply::Json("[" + rows.join(',') + "]");
    }});
    router.Add({Method::Patch, "/api/manage/payment-methods", StaffFamily::Money,
                [&broker](StaffCall& staff) { return MoneySaveMethod(broker, staff); }});

    // {"account", "type", "amount", "note"}: a client's own deposit or withdrawal request.
    AddRoute(http, broker, "/dev/funds-request", Method::Post, [&broker](const Call& call) {
        const QString account = call.Body["account"].String();
        const QString type = call.Body["type"].String();
        // No currency is passed here, unlike in the staff handlers, so the decimals are not
        // checked against the account's own currency.
        const auto amount = ClientAmount(call.Body["amount"]);
        if (!broker.Accounts.Find(account) || (type != QLatin1String("DEPOSIT") && type != QLatin1String("WITHDRAWAL")) || !amount)
            return Reply::Error(400, "INVALID_REQUEST", "account, type DEPOSIT or WITHDRAWAL, amount as a decimal text");
        ClientBook& book = ClientBook::Of(broker);
        // No Source is set, which is how MoneyAction tells a client's request from a staff entry
        // and applies the KYC check to it. The balance is not checked here either; that happens on
        // completion.
        ClientBook::FundsRequest r;
        r.Id = book.NewId("fr-");
        r.Account = account;
        r.Type = type;
        r.Amount = *amount;
        r.Note = call.Body["note"].String();
        r.MethodName = QStringLiteral("BANK_TRANSFER");
        r.CreatedMs = TradingBook::NowMs();
        book.Funds.prepend(r);
        return Reply::Json("{\"id\":\"" + r.Id.toUtf8() + "\"}");
    });
    // {"dual": false}: transfers between accounts are booked at once instead of waiting for a second staff member
    // (until /dev/reset).
    AddRoute(http, broker, "/dev/transfers", Method::Post, [&broker](const Call& call) {
        // The flag is the opposite of "dual": false turns booking at once on, while true or a
        // missing value brings back the second approval.
        broker.Faults.TransferAtOnce = !call.Body["dual"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"enabled": false}: the staff-funds route answers as if the server had none.
    AddRoute(http, broker, "/dev/staff-funds", Method::Post, [&broker](const Call& call) {
        // A missing "enabled" turns the route back on.
        ClientBook::Of(broker).StaffFundsOn = call.Body["enabled"].Bool().value_or(true);
        return Reply::Json("{\"ok\":true}");
    });
    // {"number", "owner", "balance", "mode", "currency"}: a trading account of a client (live unless "mode" says
    // "DEMO", USD unless "currency" says otherwise), linked to the client's other accounts.
    AddRoute(http, broker, "/dev/client-account", Method::Post, [&broker](const Call& call) {
        const QString number = call.Body["number"].String();
        QString error;
        // An existing number is reused, so the call also serves to change an account. A new one
        // gets a random token in its line and starts as LIVE; mode and currency are adjusted
        // below.
        if (!broker.Accounts.Find(number) && !broker.Accounts.AddFromLine(number + QStringLiteral(":") + RandomToken(12) + QStringLiteral(":LIVE"), error))
            return Reply::Error(400, "INVALID_REQUEST", error);
        Account* a = broker.Accounts.Find(number);
        // Accounts given the same owner text count as one client in MoneyTransferRefusal, which is
        // what allows transfers between them.
        a->Owner = call.Body["owner"].String();
        // Mode and currency are changed only when given, so a repeated call without them keeps the
        // earlier values.
        if (const QString mode = call.Body["mode"].String(); !mode.isEmpty())
            a->Mode = mode;
        if (const QString currency = call.Body["currency"].String(); !currency.isEmpty())
            a->Currency = currency;
        a->FullName = a->FullName.isEmpty() ? QStringLiteral("Client ") + a->Owner : a->FullName;
        // Sets the balance directly and books no transaction, so MoneyHistory shows no row for it
        // and walks back from the new figure.
        if (const auto balance = call.Body["balance"].Double())
            a->Balance = *balance;
        return Reply::Json("{\"ok\":true}");
    });
    // {"account", "approved"}: the account's KYC as approved or not.
    AddRoute(http, broker, "/dev/kyc-state", Method::Post, [&broker](const Call& call) {
        // A missing "approved" counts as not approved. The entry replaces an earlier one and takes
        // effect on the next withdrawal check.
        ClientBook::Of(broker).KycApproved.insert(call.Body["account"].String(), call.Body["approved"].Bool().value_or(false));
        return Reply::Json("{\"ok\":true}");
    });
    AddRoute(http, broker, "/dev/emails", Method::Get, [&broker](const Call&) {
        JsonWriter w;
        w.BeginObject().Key("emails").BeginArray();
        for (const ClientBook::Email& e : ClientBook::Of(broker).Emails)
            w.BeginObject().Key("to").String(e.To).Key("kind").String(e.Kind).Key("subject").String(e.Subject)
                .Key("at").String(TradingBook::IsoTime(e.AtMs)).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });
}
