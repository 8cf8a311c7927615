#include "shared/backoffice/money/MoneyDecisions.h"

#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/FundsTransfer.h"
#include "shared/backoffice/money/StaffFundsForm.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QStyleHints>

namespace ondel::backoffice {

int MoneyOnce::PlatformDoubleClickMs() {
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return QGuiApplication::styleHints()->mouseDoubleClickInterval();
    return 400;
}

namespace {

bool SameMoney(double a, const core::ExactDecimal& b) {
    const auto exact = core::ExactDecimal::FromDouble(a);
    return exact && *exact == b;
}

bool MoneySamePress(const MoneyPress& a, const MoneyPress& b) {
    return a.Kind == b.Kind && a.AccountId == b.AccountId && a.ToAccountId == b.ToAccountId && a.Amount == b.Amount &&
           a.Note.trimmed() == b.Note.trimmed();
}

// A staff deposit or withdrawal: the press's kind is the funds type.
bool MoneyIsFunds(const MoneyPress& p) {
    return p.Kind != MoneyDecisions::Adjustment && p.Kind != MoneyDecisions::Credit && p.Kind != MoneyDecisions::Transfer;
}

// A read the server refused for the account itself (out of scope, not found) would refuse the send alike: its words
// tell the staff member more than "could not be read".
template <typename R>
void MoneyReadRefusal(const R& read, QString* refusal) {
    if (refusal && !read.Ok() && (read.Status() == 403 || read.Status() == 404))
        *refusal = ServerRefusal::From(read).Message;
}

// A list the server cut at its row limit, or one that fills it, may hide the very entry looked for: not a list to
// settle money by.
template <typename R>
bool MoneyListWhole(const R& list, qsizetype rows) {
    const std::optional<int> limit = list.RowLimit();
    return !list.Truncated() && !(limit && *limit > 0 && rows >= *limit);
}

// The approval requests that hold a change like the press; false when the queue cannot be read whole.
QCoro::Task<bool> MoneySeeHeldAsync(BackOfficeClient& client, MoneyPress press, MoneySeen& seen, QString* refusal) {
    const auto queue = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
    MoneyReadRefusal(queue, refusal);
    if (!queue.Ok() || !MoneyListWhole(queue, queue.Value().size()))
        co_return false;
    const QString note = press.Note.trimmed();
    for (const BalanceAdjustmentRequest& r : queue.Value()) {
        const bool account = press.Kind == MoneyDecisions::Transfer ? r.AccountNumber == press.AccountNumber
                                                                    : r.AccountId == press.AccountId || r.AccountNumber == press.AccountId;
        const bool kind = press.Kind == MoneyDecisions::Transfer ? r.KindLabel() == u"TRANSFER" : r.Kind == press.Kind;
        if (account && kind && SameMoney(r.Amount, press.Amount) && r.Note.trimmed() == note)
            seen.Rows.insert(r.Id, r.Status);
    }
    co_return true;
}

// What the server shows now of changes like the press, each by its own booking: a ledger entry of the kind, amount
// and note (balance and credit alike), a transfer leg, a held request, a staff funds entry. None when a list cannot
// be read or is cut at the server's row limit.
QCoro::Task<std::optional<MoneySeen>> MoneySeeAsync(BackOfficeClient& client, MoneyPress press, QString* refusal = nullptr) {
    MoneySeen seen;
    const QString note = press.Note.trimmed();
    if (press.Kind == MoneyDecisions::Credit || press.Kind == MoneyDecisions::Adjustment) {
        const auto ledger = co_await client.FetchAccountActivityAsync(press.AccountId);
        MoneyReadRefusal(ledger, refusal);
        if (!ledger.Ok() || !MoneyListWhole(ledger, ledger.Value().size()))
            co_return std::nullopt;
        for (const AccountTimelineRow& row : ledger.Value()) {
            const auto booked = core::ExactDecimal::Parse(row.Amount);
            if (row.TxType == press.Kind && booked && *booked == press.Amount && row.Note.trimmed() == note)
                ++seen.Booked;
        }
    } else if (press.Kind == MoneyDecisions::Transfer) {
        const auto legs = co_await client.FetchTransfersAsync();
        MoneyReadRefusal(legs, refusal);
        if (!legs.Ok() || !MoneyListWhole(legs, legs.Value().size()))
            co_return std::nullopt;
        for (const TransferRow& t : legs.Value())
            if (t.AccountNumber == press.AccountNumber && t.Type == u"TRANSFER_OUT" && t.Note.trimmed() == note && SameMoney(t.Amount, -press.Amount))
                ++seen.Booked;
    } else {
        // A staff deposit or withdrawal is its own entry in the funds list, held or booked.
        const auto funds = co_await client.FetchFundsRequestsAsync();
        MoneyReadRefusal(funds, refusal);
        if (!funds.Ok() || !MoneyListWhole(funds, funds.Value().Rows.size()))
            co_return std::nullopt;
        for (const FundsRequest& r : funds.Value().Rows)
            if ((r.AccountId == press.AccountId || r.AccountNumber == press.AccountNumber) && r.IsStaff() && r.Type == press.Kind &&
                SameMoney(r.Amount, press.Amount) && r.Note.trimmed() == note)
                seen.Rows.insert(r.Id, r.Status);
        co_return seen;
    }
    if (!co_await MoneySeeHeldAsync(client, press, seen, refusal))
        co_return std::nullopt;
    co_return seen;
}

// The press as the server shows it after before, when it does: booked, held in a row that was not there, or held and
// reviewed since by another staff member (approved and booked, or rejected).
std::optional<MoneyRun> MoneyShown(const MoneyPress& press, const MoneySeen& before, const MoneySeen& now) {
    for (auto it = now.Rows.cbegin(); it != now.Rows.cend(); ++it) {
        if (before.Rows.contains(it.key()))
            continue;
        const QString& status = it.value();
        if (status == u"REJECTED" || status == u"CANCELLED")
            return MoneyRun{MoneyRun::Kind::Overtaken, status, MoneyDecisions::RejectedMeanwhile, it.key()};
        if (status == u"APPROVED")
            return MoneyRun{MoneyRun::Kind::Done, status, {}, it.key()};
        if (MoneyIsFunds(press) && !status.isEmpty() && status != u"PENDING")
            return MoneyRun{MoneyRun::Kind::Done, status, {}, {}};
        return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, it.key()};
    }
    if (now.Booked > before.Booked && !MoneyIsFunds(press))
        return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}, {}};
    return std::nullopt;
}

// The press sent once: Done, Refused, or Unknown when no answer told what became of it.
QCoro::Task<MoneyRun> MoneySendAsync(BackOfficeClient& client, MoneyPress press) {
    if (MoneyIsFunds(press)) {
        const auto [entry, error] = co_await client.RecordStaffFundsAsync(press.AccountId, press.Funds);
        if (entry) {
            if (entry->Undone())
                co_return MoneyRun{MoneyRun::Kind::Refused, entry->Status, {}, entry->TransactionId};
            const QString status = entry->Pending ? QStringLiteral("PENDING") : entry->Status.isEmpty() ? QStringLiteral("COMPLETED") : entry->Status;
            co_return MoneyRun{MoneyRun::Kind::Done, status, {}, entry->Pending ? entry->TransactionId : QString()};
        }
        co_return MoneyRun{error->OutcomeUnknown ? MoneyRun::Kind::Unknown : MoneyRun::Kind::Refused, {}, error->Message, {}};
    }
    if (press.Kind == MoneyDecisions::Transfer) {
        const auto sent = co_await client.CreateTransferAsync(press.AccountId, press.ToAccountId, press.Text, press.Note);
        if (sent.Ok()) {
            // A transfer that waits for a second staff member has moved nothing yet.
            if (sent.Value()[u"pending"].Bool().value_or(false) || sent.Status() == 202)
                co_return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, sent.Value()[u"requestId"].String()};
            co_return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}, {}};
        }
        if (sent.OutcomeUnknown())
            co_return MoneyRun{MoneyRun::Kind::Unknown, {}, sent.Error(), {}};
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message, {}};
    }
    auto call = press.Kind == MoneyDecisions::Credit ? client.AdjustCreditAsync(press.AccountId, press.Text, press.Currency, press.Note)
                                                     : client.AdjustBalanceAsync(press.AccountId, press.Text, press.Currency, press.Note);
    const auto sent = co_await std::move(call);
    if (sent.Ok()) {
        const MoneyChange& change = sent.Value();
        co_return MoneyRun{MoneyRun::Kind::Done, change.Pending ? QStringLiteral("PENDING") : QStringLiteral("COMPLETED"), {}, change.RequestId};
    }
    if (sent.OutcomeUnknown())
        co_return MoneyRun{MoneyRun::Kind::Unknown, {}, sent.Error(), {}};
    co_return MoneyRun{MoneyRun::Kind::Refused, {}, sent.NotSent() ? sent.Error() : ServerRefusal::From(sent).Message, {}};
}

// The press behind its guard: the last change of its key settled first, then read, sent once, and read again when
// the answer told nothing. Known is set when what became of this very change is known.
QCoro::Task<MoneyRun> MoneySettledAsync(BackOfficeClient& client, MoneyOnce& once, QString key, MoneyPress press, bool& known) {
    known = false;
    if (const auto lost = once.Kept.constFind(key); lost != once.Kept.constEnd()) {
        const MoneyLost earlier = *lost;
        const auto now = co_await MoneySeeAsync(client, earlier.Press);
        if (!now)
            co_return MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::StillChecking, {}};
        once.Kept.remove(key);
        if (auto shown = MoneyShown(earlier.Press, earlier.Before, *now)) {
            if (MoneySamePress(earlier.Press, press)) {
                known = true;
                co_return *shown;
            }
            if (shown->Outcome == MoneyRun::Kind::Done) {
                shown->Outcome = MoneyRun::Kind::Refused;
                shown->Error = MoneyDecisions::EarlierWentThrough;
                co_return *shown;
            }
        }
        // The server does not show it booked: it did not happen, and this press may send.
    }
    QString refusal;
    const std::optional<MoneySeen> before = co_await MoneySeeAsync(client, press, &refusal);
    if (!before)
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, refusal.isEmpty() ? MoneyDecisions::NotRead : refusal, {}};
    MoneyRun run = co_await MoneySendAsync(client, press);
    if (run.Outcome != MoneyRun::Kind::Unknown) {
        known = true;
        co_return run;
    }
    if (const auto after = co_await MoneySeeAsync(client, press))
        if (const auto shown = MoneyShown(press, *before, *after)) {
            known = true;
            co_return *shown;
        }
    once.Kept.insert(key, MoneyLost{press, *before});
    co_return run;
}

QCoro::Task<MoneyRun> MoneyPressAsync(BackOfficeClient& client, MoneyOnce& once, MoneyPress press) {
    const QString key = MoneyOnce::Key(press.AccountId, press.Kind);
    // A double click: the same change pressed again within the interval of a press that sent is that press. It waits
    // for the first one's answer when that is still out, and sends only when the first one told nothing.
    if (const auto last = once.Pressed.constFind(key);
        last != once.Pressed.constEnd() && MoneySamePress(last->Press, press) && !last->Since.hasExpired(once.DoubleClickMs)) {
        const QElapsedTimer first = last->Since;
        for (;;) {
            const auto now = once.Pressed.constFind(key);
            if (now == once.Pressed.constEnd() || now->Since != first)
                break;
            if (now->Told)
                co_return *now->Told;
            co_await qCoro(&once, &MoneyOnce::PressEnded);
        }
    }
    if (!once.Sends.TryBegin(key))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}, {}};
    MoneyOnce::Sent& pressed = once.Pressed[key];
    pressed = MoneyOnce::Sent{press, {}, std::nullopt};
    pressed.Since.start();
    const QElapsedTimer since = pressed.Since;
    const auto ended = [&once, &key, &since](const std::optional<MoneyRun>& told) {
        once.Sends.End(key);
        if (const auto it = once.Pressed.find(key); it != once.Pressed.end() && it->Since == since) {
            if (told)
                it->Told = told;
            else
                once.Pressed.erase(it);
        }
        emit once.PressEnded(key);
    };
    MoneyRun run;
    bool known = false;
    try {
        run = co_await MoneySettledAsync(client, once, key, std::move(press), known);
    } catch (...) {
        ended(std::nullopt);
        throw;
    }
    ended(known ? std::optional<MoneyRun>(run) : std::nullopt);
    co_return run;
}

}  // namespace

QCoro::Task<MoneyRun> MoneyDecisions::AdjustAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString kind,
                                                  QString amount, QString currency, QString note) {
    const bool credit = kind == Credit;
    const StaffAmount::Checked checked = StaffAmount::Check(amount, currency, credit ? u"0.##" : u"0.00");
    if (!checked.Ok())
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, checked.Error};
    MoneyPress press;
    press.Kind = credit ? Credit : Adjustment;
    press.AccountId = accountId;
    press.AccountNumber = accountId;
    press.Amount = *core::ExactDecimal::Parse(checked.Text);
    press.Text = amount;
    press.Currency = currency;
    press.Note = note;
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

QCoro::Task<MoneyRun> MoneyDecisions::RecordFundsAsync(BackOfficeClient& client, MoneyOnce& once, QString accountId, QString accountNumber,
                                                       StaffFundsRequest request) {
    // What the client refuses before sending is refused here the same way, with nothing read.
    if (auto refusal = ClientAnswers::StaffFundsRefusal(request))
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, refusal->Message};
    MoneyPress press;
    press.Kind = request.Type;
    press.AccountId = accountId;
    press.AccountNumber = accountNumber;
    press.Amount = request.Amount;
    press.Currency = request.Currency;
    press.Note = request.Note;
    press.Funds = std::move(request);
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

QCoro::Task<MoneyRun> MoneyDecisions::DecideAsync(BackOfficeClient& client, SendOnce& once, QString requestId, QString action,
                                                  QString note) {
    if (!once.TryBegin(requestId))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}};
    const auto sent = co_await client.FundsRequestActionAsync(requestId, action, note);
    MoneyRun run;
    if (sent.Ok()) {
        run = {MoneyRun::Kind::Done, sent.Value().second, {}};
    } else if (sent.OutcomeUnknown()) {
        run = {MoneyRun::Kind::Unknown, {}, sent.Error()};
        const auto list = co_await client.FetchFundsRequestsAsync();
        if (list.Ok())
            for (const FundsRequest& r : list.Value().Rows)
                if (r.Id == requestId) {
                    run.Status = r.Status;
                    // Decided, or this user's first approval of a two-step one is on record.
                    if (r.Status != u"PENDING" ||
                        (action == u"APPROVE" && r.IsMarked() && r.MarkedByAdminId == list.Value().CurrentAdminId))
                        run = {MoneyRun::Kind::Done, r.Status, {}};
                }
    } else {
        run = {MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(requestId);
    co_return run;
}

QCoro::Task<MoneyRun> MoneyDecisions::ReviewAsync(BackOfficeClient& client, SendOnce& once, QString requestId, bool approve, QString note) {
    if (!once.TryBegin(requestId))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}};
    const auto sent = co_await client.ReviewBalanceAdjustmentAsync(requestId, approve, note);
    MoneyRun run;
    if (sent.Ok()) {
        run = {MoneyRun::Kind::Done, approve ? QStringLiteral("APPROVED") : QStringLiteral("REJECTED"), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {MoneyRun::Kind::Unknown, {}, sent.Error()};
        const auto list = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
        if (list.Ok())
            for (const BalanceAdjustmentRequest& r : list.Value())
                if (r.Id == requestId) {
                    run.Status = r.Status;
                    if (r.Status != u"PENDING")
                        run = {MoneyRun::Kind::Done, r.Status, {}};
                }
    } else {
        run = {MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(requestId);
    co_return run;
}

QCoro::Task<MoneyRun> MoneyDecisions::TransferAsync(BackOfficeClient& client, MoneyOnce& once, QString fromAccountId,
                                                    QString fromAccountNumber, QString toAccountId, QString amount, QString currency,
                                                    QString note) {
    const QString text = TransferRules::AmountText(amount, currency);
    if (text.isEmpty())
        co_return MoneyRun{MoneyRun::Kind::Refused, {},
                           StaffFundsForm::TryAmount(amount) ? StaffAmount::TooManyDecimals(currency) : QStringLiteral("Amount must be greater than 0.")};
    MoneyPress press;
    press.Kind = Transfer;
    press.AccountId = fromAccountId;
    press.AccountNumber = fromAccountNumber;
    press.ToAccountId = toAccountId;
    press.Amount = *core::ExactDecimal::Parse(text);
    press.Text = text;
    press.Currency = currency;
    press.Note = note;
    co_return co_await MoneyPressAsync(client, once, std::move(press));
}

}  // namespace ondel::backoffice
