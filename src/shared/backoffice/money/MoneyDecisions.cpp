#include "shared/backoffice/money/MoneyDecisions.h"

#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/FundsTransfer.h"
#include "shared/backoffice/money/StaffFundsForm.h"

namespace ondel::backoffice {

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

// The approval requests that hold a change like the press; false when the queue cannot be read whole.
QCoro::Task<bool> MoneySeeHeldAsync(BackOfficeClient& client, MoneyPress press, MoneySeen& seen, QString* refusal) {
    const auto queue = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
    MoneyReadRefusal(queue, refusal);
    if (!queue.Ok() || queue.Truncated())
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

// What the server shows now of changes like the press; none when a list cannot be read, or is cut at the server's
// row limit (an entry could drop out of it between two reads: not a count to compare).
QCoro::Task<std::optional<MoneySeen>> MoneySeeAsync(BackOfficeClient& client, MoneyPress press, QString* refusal = nullptr) {
    MoneySeen seen;
    const QString note = press.Note.trimmed();
    if (press.Kind == MoneyDecisions::Credit) {
        const auto slice = co_await client.FetchAccountSliceAsync(press.AccountId);
        MoneyReadRefusal(slice, refusal);
        if (!slice.Ok())
            co_return std::nullopt;
        // An account the staff member cannot see holds nothing of theirs to book twice: the send's own refusal says why.
        if (!slice.Value().Account)
            co_return seen;
        const auto credit = core::ExactDecimal::FromDouble(slice.Value().Account->Credit);
        if (!credit)
            co_return std::nullopt;
        seen.Credit = *credit;
    } else if (press.Kind == MoneyDecisions::Adjustment) {
        const auto ledger = co_await client.FetchAccountActivityAsync(press.AccountId);
        MoneyReadRefusal(ledger, refusal);
        if (!ledger.Ok() || ledger.Truncated())
            co_return std::nullopt;
        for (const AccountTimelineRow& row : ledger.Value()) {
            const auto booked = core::ExactDecimal::Parse(row.Amount);
            if (row.TxType == MoneyDecisions::Adjustment && booked && *booked == press.Amount && row.Note.trimmed() == note)
                ++seen.Booked;
        }
    } else if (press.Kind == MoneyDecisions::Transfer) {
        const auto legs = co_await client.FetchTransfersAsync();
        MoneyReadRefusal(legs, refusal);
        if (!legs.Ok() || legs.Truncated())
            co_return std::nullopt;
        for (const TransferRow& t : legs.Value())
            if (t.AccountNumber == press.AccountNumber && t.Type == u"TRANSFER_OUT" && t.Note.trimmed() == note && SameMoney(t.Amount, -press.Amount))
                ++seen.Booked;
    } else {
        // A staff deposit or withdrawal is its own entry in the funds list, held or booked.
        const auto funds = co_await client.FetchFundsRequestsAsync();
        MoneyReadRefusal(funds, refusal);
        if (!funds.Ok() || funds.Truncated())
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

// The press as the server shows it after before, when it does: booked, or held (recorded) in a row that was not there.
std::optional<MoneyRun> MoneyShown(const MoneyPress& press, const MoneySeen& before, const MoneySeen& now) {
    for (auto it = now.Rows.cbegin(); it != now.Rows.cend(); ++it)
        if (!before.Rows.contains(it.key())) {
            const QString status = !MoneyIsFunds(press) || it.value().isEmpty() ? QStringLiteral("PENDING") : it.value();
            return MoneyRun{MoneyRun::Kind::Done, status, {}, status == u"PENDING" ? it.key() : QString()};
        }
    const bool booked = press.Kind == MoneyDecisions::Credit ? now.Credit == before.Credit + press.Amount : now.Booked > before.Booked;
    if (booked && !MoneyIsFunds(press))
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
// the answer told nothing.
QCoro::Task<MoneyRun> MoneySettledAsync(BackOfficeClient& client, MoneyOnce& once, QString key, MoneyPress press) {
    if (const auto lost = once.Kept.constFind(key); lost != once.Kept.constEnd()) {
        const MoneyLost earlier = *lost;
        const auto now = co_await MoneySeeAsync(client, earlier.Press);
        if (!now)
            co_return MoneyRun{MoneyRun::Kind::Unknown, {}, MoneyDecisions::StillChecking, {}};
        once.Kept.remove(key);
        if (auto shown = MoneyShown(earlier.Press, earlier.Before, *now)) {
            if (MoneySamePress(earlier.Press, press))
                co_return *shown;
            shown->Outcome = MoneyRun::Kind::Refused;
            shown->Error = MoneyDecisions::EarlierWentThrough;
            co_return *shown;
        }
        // The server does not show it: it did not happen, and this press may send.
    }
    QString refusal;
    const std::optional<MoneySeen> before = co_await MoneySeeAsync(client, press, &refusal);
    if (!before)
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, refusal.isEmpty() ? MoneyDecisions::NotRead : refusal, {}};
    MoneyRun run = co_await MoneySendAsync(client, press);
    if (run.Outcome != MoneyRun::Kind::Unknown)
        co_return run;
    if (const auto after = co_await MoneySeeAsync(client, press))
        if (const auto shown = MoneyShown(press, *before, *after))
            co_return *shown;
    once.Kept.insert(key, MoneyLost{press, *before});
    co_return run;
}

QCoro::Task<MoneyRun> MoneyPressAsync(BackOfficeClient& client, MoneyOnce& once, MoneyPress press) {
    const QString key = MoneyOnce::Key(press.AccountId, press.Kind);
    if (!once.Sends.TryBegin(key))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}, {}};
    MoneyRun run;
    try {
        run = co_await MoneySettledAsync(client, once, key, std::move(press));
    } catch (...) {
        once.Sends.End(key);
        throw;
    }
    once.Sends.End(key);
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
