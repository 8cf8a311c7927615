#include "shared/backoffice/risk/MarginCloseRun.h"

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
            const auto r = co_await client.CloseBulkDetailedAsync(QStringLiteral("ALL"), {}, row.AccountId);
            out.append({row.AccountNumber, r.Ok(), r.Ok() ? QString() : r.Error()});
        } catch (const std::exception& e) {
            out.append({row.AccountNumber, false, QString::fromUtf8(e.what())});
        }
    }
    *busy = false;
    co_return out;
}

}  // namespace ondel::backoffice
