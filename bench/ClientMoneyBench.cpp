// Client money: the deposit and withdrawal queue with 50,000 requests.
// Goal: FundsFilter95.Passes over every request within one 16 ms frame; the key figures from the rows and the
// list export are shown for scale.
#include "shared/backoffice/money/FundsKpis.h"
#include "shared/backoffice/money/FundsQueue.h"

#include <benchmark/benchmark.h>

#include <QDateTime>
#include <QTimeZone>

using ondel::backoffice::FundsCsv;
using ondel::backoffice::FundsFilter95;
using ondel::backoffice::FundsKpis;
using ondel::backoffice::FundsRequest;
using ondel::backoffice::ManageAccount;

namespace {

// Spread over the accounts, 50,000 requests come to 25 for each of the 2,000.
constexpr int QueueSize = 50'000;
constexpr int QueueAccounts = 2'000;

// Read once at program start, so the ages of the rows and the moment handed to FundsKpis::FromRows
// come from the same clock reading, however long the benchmarks run.
const QDateTime QueueNow = QDateTime::currentDateTimeUtc();

// Built on the first call and shared by reference afterwards. Each benchmark calls it ahead of its
// timing loop, so the cost of building 50,000 rows stays out of the figures.
const QList<FundsRequest>& QueueRows() {
    static const QList<FundsRequest> rows = [] {
        QList<FundsRequest> out;
        out.reserve(QueueSize);
        for (int i = 0; i < QueueSize; ++i) {
            FundsRequest r;
            r.Id = QStringLiteral("fr-%1").arg(i);
            r.Type = i % 3 ? QStringLiteral("DEPOSIT") : QStringLiteral("WITHDRAWAL");
            // The cycle of four gives one pending, one rejected and two completed requests. The
            // type runs in a cycle of three, so every type occurs with every status.
            r.Status = i % 4 == 0 ? QStringLiteral("PENDING") : i % 4 == 1 ? QStringLiteral("REJECTED") : QStringLiteral("COMPLETED");
            r.Amount = (i % 1000) * 12.34 + 0.01;
            // Id and number must follow the same pattern as in QueueFilter, or the rows would
            // belong to no account the filter knows: row 2,003 gets acc-3 and number 50003.
            r.AccountId = QStringLiteral("acc-%1").arg(i % QueueAccounts);
            r.AccountNumber = QString::number(50'000 + i % QueueAccounts);
            r.AccountFullName = QStringLiteral("Client %1").arg(i % QueueAccounts);
            r.CurrentBalance = (i % 777) * 3.5;
            // One row in ten carries a comma in its text, so the list export also meets a field
            // that holds its own separator.
            r.Note = i % 10 ? QString() : QStringLiteral("note, with a comma");
            // Rows run from newest to oldest, 97 s apart. The last is about 56 days old, and rows
            // 0 to 6,235 lie within seven days of QueueNow, so a week's range splits the queue.
            r.CreatedAt = QueueNow.addSecs(-qint64(i) * 97).toString(Qt::ISODateWithMs);
            r.Currency = i % 5 ? QStringLiteral("USD") : QStringLiteral("EUR");
            out.append(r);
        }
        return out;
    }();
    return rows;
}

// Odd accounts are Gold and even ones Silver, and each account with a number divisible by three is
// B_BOOK. Both a date range and a group scope are set, so Passes is measured with the two
// conditions in force.
FundsFilter95 QueueFilter() {
    QList<ManageAccount> accounts;
    for (int i = 0; i < QueueAccounts; ++i) {
        ManageAccount a;
        a.Id = QStringLiteral("acc-%1").arg(i);
        a.AccountNumber = QString::number(50'000 + i);
        a.GroupName = i % 2 ? QStringLiteral("Gold") : QStringLiteral("Silver");
        a.GroupCategory = i % 3 ? QStringLiteral("A_BOOK") : QStringLiteral("B_BOOK");
        accounts.append(a);
    }
    FundsFilter95 f;
    f.SetAccounts(accounts);
    f.RangeKey = QStringLiteral("7D");
    f.ScopeKey = QStringLiteral("G:gold");
    return f;
}

// One iteration is a pass over the whole queue, so the reported time compares directly with the 16
// ms frame.
void FundsFilterPasses(benchmark::State& state) {
    const QList<FundsRequest>& rows = QueueRows();
    const FundsFilter95 filter = QueueFilter();
    for (auto _ : state) {
        int kept = 0;
        for (const FundsRequest& r : rows)
            kept += filter.Passes(r.CreatedAt, r.AccountId, r.AccountNumber) ? 1 : 0;
        // Without a use of the count the compiler could drop the loop that is being measured.
        benchmark::DoNotOptimize(kept);
    }
}
BENCHMARK(FundsFilterPasses)->Unit(benchmark::kMillisecond);

void FundsKpisFromRows(benchmark::State& state) {
    const QList<FundsRequest>& rows = QueueRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(FundsKpis::FromRows(rows, QueueNow));
}
BENCHMARK(FundsKpisFromRows)->Unit(benchmark::kMillisecond);

// The currency comes through a callback, so its call for the rows is part of the measured time.
void FundsCsvBuild(benchmark::State& state) {
    const QList<FundsRequest>& rows = QueueRows();
    for (auto _ : state)
        benchmark::DoNotOptimize(FundsCsv::Build(rows, [](const FundsRequest& r) { return r.Currency; }));
}
BENCHMARK(FundsCsvBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
