#include "shared/backoffice/money/MoneyDecisions.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/money/FundsTransfer.h"

#include <cmath>

namespace ondel::backoffice {

namespace {

// Transfers out of one account with this note and amount, in the list as it is now.
QCoro::Task<std::optional<int>> CountTransfersAsync(BackOfficeClient& client, QString accountNumber, QString note, double amount) {
    const auto list = co_await client.FetchTransfersAsync();
    if (!list.Ok())
        co_return std::nullopt;
    int n = 0;
    for (const TransferRow& t : list.Value())
        if (t.AccountNumber == accountNumber && t.Type == u"TRANSFER_OUT" && t.Note == note && std::fabs(t.Amount + amount) < 0.005)
            ++n;
    co_return n;
}

}  // namespace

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
                                                    QString fromAccountNumber, QString toAccountId, QString amount, QString note) {
    const QString text = TransferRules::AmountText(amount);
    if (text.isEmpty())
        co_return MoneyRun{MoneyRun::Kind::Refused, {}, QStringLiteral("Amount must be greater than 0.")};
    if (!once.TryBegin(fromAccountId))
        co_return MoneyRun{MoneyRun::Kind::Busy, {}, {}};
    const double value = text.toDouble();
    // Counted before the send, so that a lost answer is told apart from an earlier transfer just like it.
    const std::optional<int> before = co_await CountTransfersAsync(client, fromAccountNumber, note, value);
    const auto sent = co_await client.CreateTransferAsync(fromAccountId, toAccountId, text, note);
    MoneyRun run;
    if (sent.Ok()) {
        run = {MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}};
    } else if (sent.OutcomeUnknown()) {
        run = {MoneyRun::Kind::Unknown, {}, sent.Error()};
        const std::optional<int> after = co_await CountTransfersAsync(client, fromAccountNumber, note, value);
        if (before && after && *after > *before)
            run = {MoneyRun::Kind::Done, QStringLiteral("COMPLETED"), {}};
    } else {
        run = {MoneyRun::Kind::Refused, {}, ServerRefusal::From(sent).Message};
    }
    once.End(fromAccountId);
    co_return run;
}

}  // namespace ondel::backoffice
