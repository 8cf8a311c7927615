#include "shared/backoffice/risk/MarginCloseRun.h"

#include "shared/backoffice/dealing/DealingCloses.h"
#include "shared/backoffice/framework/ServerRefusal.h"

namespace ondel::backoffice {

QCoro::Task<std::optional<QList<MarginCloseRun::Outcome>>> MarginCloseRun::RunAsync(BackOfficeClient& client, QList<MarginRow> rows) {
    const std::shared_ptr<bool> busy = _busy;   // the run's own handle: `this` may be gone when it resumes
    if (*busy)
        co_return std::nullopt;
    *busy = true;
    QList<Outcome> out;
    out.reserve(rows.size());
    for (const MarginRow& row : rows) {
        // An empty account id would ask the server to close every account's positions.
        if (row.AccountId.trimmed().isEmpty()) {
            out.append({row.AccountNumber, false, NoAccountId});
            continue;
        }
        try {
            // A failure never stops the run: each account says what closed and what did not.
            const auto r = co_await DealingCloses::BulkAsync(client, row.AccountId, QStringLiteral("ALL"), {});
            if (!r.Ok()) {
                out.append({row.AccountNumber, false, r.OutcomeUnknown() ? r.Error() : ServerRefusal::From(r).Message, 0, row.PositionCount});
                continue;
            }
            const BulkCloseResult& result = r.Value();
            const int notClosed = result.NotClosed();
            out.append({row.AccountNumber, notClosed == 0, notClosed == 0 ? QString() : result.ShortMessage(row.AccountNumber, {}).first,
                        result.Successful, notClosed});
        } catch (const std::exception& e) {
            out.append({row.AccountNumber, false, QString::fromUtf8(e.what()), 0, row.PositionCount});
        }
    }
    *busy = false;
    co_return out;
}

}  // namespace ondel::backoffice
