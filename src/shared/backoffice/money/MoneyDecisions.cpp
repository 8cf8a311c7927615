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

// A transfer out of one account with this note and exactly this amount, as the server shows it now: its booked
// legs, and the requests that hold one for a second staff member.
struct TransfersSeen {
    int Booked = 0;
    QSet<QString> Held;
};

QCoro::Task<std::optional<TransfersSeen>> SeeTransfersAsync(BackOfficeClient& client, QString accountNumber, QString note,
                                                            core::ExactDecimal amount) {
    TransfersSeen seen;
    const auto list = co_await client.FetchTransfersAsync();
    if (!list.Ok())
        co_return std::nullopt;
    for (const TransferRow& t : list.Value())
        if (t.AccountNumber == accountNumber && t.Type == u"TRANSFER_OUT" && t.Note == note && SameMoney(t.Amount, -amount))
            ++seen.Booked;
    const auto queue = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
    if (!queue.Ok() || queue.Truncated())
        co_return std::nullopt;
    for (const BalanceAdjustmentRequest& r : queue.Value())
        if (r.AccountNumber == accountNumber && r.KindLabel() == u"TRANSFER" && SameMoney(r.Amount, amount) && r.Note == note)
            seen.Held.insert(r.Id);
    co_return seen;
}

// The account's adjustments of this amount and note as the server shows them now; none when a list cannot be read.
QCoro::Task<std::optional<AdjustSeen>> SeeAdjustmentsAsync(BackOfficeClient& client, QString accountId, QString kind,
                                                          core::ExactDecimal amount, QString note) {
    AdjustSeen seen;
    const QString trimmed = note.trimmed();
    if (kind == MoneyDecisions::Credit) {
        const auto slice = co_await client.FetchAccountSliceAsync(accountId);
        if (!slice.Ok() || !slice.Value().Account)
            co_return std::nullopt;
        const auto credit = core::ExactDecimal::FromDouble(slice.Value().Account->Credit);
        if (!credit)
            co_return std::nullopt;
        seen.Credit = *credit;
    } else {
        const auto ledger = co_await client.FetchAccountActivityAsync(accountId);
        // A list cut at the server's row limit could drop an entry between two reads: not a count to compare.
        if (!ledger.Ok() || ledger.Truncated())
            co_return std::nullopt;
        for (const AccountTimelineRow& row : ledger.Value()) {
            const auto booked = core::ExactDecimal::Parse(row.Amount);
            if (row.TxType == MoneyDecisions::Adjustment && booked && *booked == amount && row.Note.trimmed() == trimmed)
                ++seen.Booked;
        }
    }
    const auto queue = co_await client.FetchBalanceAdjustmentRequestsAsync(true);
    if (!queue.Ok() || queue.Truncated())
        co_return std::nullopt;
    for (const BalanceAdjustmentRequest& r : queue.Value())
        if ((r.AccountId == accountId || r.AccountNumber == accountId) && r.Kind == kind && SameMoney(r.Amount, amount) &&
            r.Note.trimmed() == trimmed)
            seen.Held.insert(r.Id);
    co_return seen;
}

// The change as the server shows it after before, when it does: booked, or held by a request that was not there.
std::optional<MoneyRun> AdjustShown(const QString& kind, const core::ExactDecimal& amount, const AdjustSeen& before, const AdjustSeen& now) {
    for (const QString& id : now.Held)
        if (!before.Held.contains(id))
            return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, id};
    const bool booked = kind == MoneyDecisions::Credit ? now.Credit == before.Credit + amount : now.Booked > before.Booked;
    if (booked)
        return MoneyRun{MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}, {}};
    return std::nullopt;
}

}  // namespace

QCoro::Task<MoneyRun> MoneyDecisions::AdjustAsync(BackOfficeClient& client, AdjustOnce& once, QString accountId, QString kind,
                                                  QString amount, QString currency, QString note) {
    const bool credit = kind == Credit;
    const StaffAmount::Checked checked = StaffAmount::Check(amount, currency, credit ? u"0.##" : u"0.00");
    if (!checked.Ok())
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, checked.Error};
    const core::ExactDecimal value = *core::ExactDecimal::Parse(checked.Text);
    const QString key = AdjustOnce::Key(accountId, kind);
    if (!once.Sends.TryBegin(key))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}};
    MoneyRun run;
    // An earlier send whose answer was lost is settled first: if the server shows it now, the same press is not sent again.
    if (const auto lost = once.Unsettled.constFind(key); lost != once.Unsettled.constEnd()) {
        const AdjustOnce::Lost earlier = *lost;
        const auto now = co_await SeeAdjustmentsAsync(client, accountId, kind, earlier.Amount, earlier.Note);
        if (!now) {
            once.Sends.End(key);
            co_return MoneyRun{MoneyRun::Kind::Unknown, {}, api::ApiResult<int>::OutcomeUnknownText()};
        }
        once.Unsettled.remove(key);
        if (const auto shown = AdjustShown(kind, earlier.Amount, earlier.Before, *now);
            shown && earlier.Amount == value && earlier.Note.trimmed() == note.trimmed()) {
            once.Sends.End(key);
            co_return *shown;
        }
    }
    // Read before the send, so that a lost answer is told apart from an earlier change just like it.
    const std::optional<AdjustSeen> before = co_await SeeAdjustmentsAsync(client, accountId, kind, value, note);
    auto call = credit ? client.AdjustCreditAsync(accountId, amount, currency, note) : client.AdjustBalanceAsync(accountId, amount, currency, note);
    const auto sent = co_await std::move(call);
    if (sent.Ok()) {
        const MoneyChange& change = sent.Value();
        run = {MoneyRun::Kind::Done, change.Pending ? QStringLiteral("PENDING") : QStringLiteral("COMPLETED"), {}, change.RequestId};
    } else if (sent.OutcomeUnknown()) {
        run = {MoneyRun::Kind::Unknown, {}, sent.Error()};
        std::optional<AdjustSeen> after;
        if (before)
            after = co_await SeeAdjustmentsAsync(client, accountId, kind, value, note);
        if (const auto shown = before && after ? AdjustShown(kind, value, *before, *after) : std::nullopt)
            run = *shown;
        else if (before)
            once.Unsettled.insert(key, {value, note, *before});
    } else {
        run = {MoneyRun::Kind::Refused, {}, sent.NotSent() ? sent.Error() : ServerRefusal::From(sent).Message};
    }
    once.Sends.End(key);
    co_return run;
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

QCoro::Task<MoneyRun> MoneyDecisions::TransferAsync(BackOfficeClient& client, SendOnce& once, QString fromAccountId,
                                                    QString fromAccountNumber, QString toAccountId, QString amount, QString currency,
                                                    QString note) {
    const QString text = TransferRules::AmountText(amount, currency);
    if (text.isEmpty())
        co_return MoneyRun{MoneyRun::Kind::Refused, {},
                           StaffFundsForm::TryAmount(amount) ? StaffAmount::TooManyDecimals(currency) : QStringLiteral("Amount must be greater than 0.")};
    if (!once.TryBegin(fromAccountId))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}};
    const core::ExactDecimal value = *core::ExactDecimal::Parse(text);
    // Seen before the send, so that a lost answer is told apart from an earlier transfer just like it.
    const std::optional<TransfersSeen> before = co_await SeeTransfersAsync(client, fromAccountNumber, note, value);
    const auto sent = co_await client.CreateTransferAsync(fromAccountId, toAccountId, text, note);
    MoneyRun run;
    if (sent.Ok()) {
        // A transfer that waits for a second staff member has moved nothing yet.
        if (sent.Value()[u"pending"].Bool().value_or(false))
            run = {MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, sent.Value()[u"requestId"].String()};
        else
            run = {MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {MoneyRun::Kind::Unknown, {}, sent.Error()};
        const std::optional<TransfersSeen> after = co_await SeeTransfersAsync(client, fromAccountNumber, note, value);
        if (before && after) {
            if (after->Booked > before->Booked) {
                run = {MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}};
            } else {
                for (const QString& id : after->Held)
                    if (!before->Held.contains(id))
                        run = {MoneyRun::Kind::Done, QStringLiteral("PENDING"), {}, id};
            }
        }
    } else {
        run = {MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(fromAccountId);
    co_return run;
}

}  // namespace ondel::backoffice
