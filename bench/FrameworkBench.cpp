// Back-office screen framework: a dealer's live list of 10,000 rows.
// Goals: StickyList.Arrange keeping the order ≤ 2 ms, reordering ≤ 8 ms; NtfGrouping.Build of 5,000 rows ≤ 15 ms;
// CoverageBook.FromJson of 20,000 client positions (tree given) ≤ 20 ms; DashAttention.Build of 10,000 accounts ≤ 10 ms.
#include "shared/backoffice/framework/DashAttention.h"
#include "shared/backoffice/framework/NtfGrouping.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/io/Json.h"
#include "shared/backoffice/framework/StickyList.h"

#include <benchmark/benchmark.h>


#include <algorithm>

using ondel::backoffice::ManageNotification;
using ondel::backoffice::NtfGrouping;
using ondel::backoffice::StickyList;

namespace {

struct BenchRow {
    QString Id;
    double Pnl = 0;
};

QList<BenchRow> BenchRows(int n, int shift) {
    QList<BenchRow> rows;
    rows.reserve(n);
    for (int i = 0; i < n; ++i)
        rows.append({QStringLiteral("pos-%1").arg(i + shift), double((i * 7919) % 10007) - 5000.0});
    return rows;
}

QString BenchKey(const BenchRow& r) { return r.Id; }

QList<BenchRow> BenchSort(const QList<BenchRow>& rows) {
    QList<BenchRow> out = rows;
    std::stable_sort(out.begin(), out.end(), [](const BenchRow& a, const BenchRow& b) { return a.Pnl < b.Pnl; });
    return out;
}

const QDateTime BenchT0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

void StickyListKeptOrder(benchmark::State& state) {
    StickyList<BenchRow> list;
    list.Arrange(BenchRows(10'000, 0), &BenchKey, &BenchSort, BenchT0);
    const QList<BenchRow> update = BenchRows(10'000, 5);   // five gone, five waiting
    qint64 ms = 1;
    for (auto _ : state)
        benchmark::DoNotOptimize(list.Arrange(update, &BenchKey, &BenchSort, BenchT0.addMSecs(ms++ % 20'000)));
}
BENCHMARK(StickyListKeptOrder)->Unit(benchmark::kMillisecond);

void StickyListReorder(benchmark::State& state) {
    StickyList<BenchRow> list;
    list.Arrange(BenchRows(10'000, 0), &BenchKey, &BenchSort, BenchT0);
    const QList<BenchRow> update = BenchRows(10'000, 5);
    for (auto _ : state) {
        list.Force();
        benchmark::DoNotOptimize(list.Arrange(update, &BenchKey, &BenchSort, BenchT0.addMSecs(1)));
    }
}
BENCHMARK(StickyListReorder)->Unit(benchmark::kMillisecond);

// A risk flood: margin-call runs on 200 accounts, stop-out bursts, price outages and plain notifications.
QList<ManageNotification> BenchNotifications(int n) {
    QList<ManageNotification> rows;
    rows.reserve(n);
    const QDateTime t0 = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    for (int i = 0; i < n; ++i) {
        ManageNotification r;
        r.Id = QStringLiteral("n%1").arg(i);
        r.CreatedAt = t0.addSecs(i * 7).toString(Qt::ISODate);
        const int account = 5000 + i % 200;
        switch (i % 5) {
        case 0:
        case 1:
            r.Type = QStringLiteral("MARGIN_CALL");
            r.Title = QStringLiteral("Margin call");
            r.Body = QStringLiteral("Account %1's margin level is %2.5%").arg(account).arg(90 - i % 40);
            break;
        case 2:
            r.Type = QStringLiteral("STOP_OUT");
            r.Title = QStringLiteral("Stop-out: %1 #%2").arg(account).arg(100000 + i);
            r.Body = QStringLiteral("Account %1 hit stop-out: BUY 1.00 EURUSD #%2 was force-closed").arg(account).arg(100000 + i);
            break;
        case 3:
            r.Type = i % 10 == 3 ? QStringLiteral("PRICE_SOURCE_DOWN") : QStringLiteral("PRICE_SOURCE_BACK");
            r.Title = QStringLiteral("Price engine alert");
            break;
        default:
            r.Type = QStringLiteral("FUNDS_REQUEST");
            r.Title = QStringLiteral("Deposit of the coverage leg");
            break;
        }
        rows.append(r);
    }
    return rows;
}

void NtfGroupingBuild(benchmark::State& state) {
    const QList<ManageNotification> rows = BenchNotifications(5'000);
    for (auto _ : state)
        benchmark::DoNotOptimize(NtfGrouping::Build(rows));
}
BENCHMARK(NtfGroupingBuild)->Unit(benchmark::kMillisecond);

// 40 symbols of 500 client positions each, with their legs.
QByteArray BenchBookJson() {
    QByteArray out = R"({"asOf":"2026-12-18T08:00:00Z","hedgeAccountId":"hedge-1","positions":20000,"legs":400,"symbols":[)";
    for (int s = 0; s < 40; ++s) {
        out += (s ? "," : "") + QStringLiteral(R"({"symbol":"SYM%1","positions":500,"buyLots":120.5,"sellLots":80.25,"netLots":40.25,)"
                                               R"("unhedged":{"count":3,"buyLots":1,"sellLots":0},"bookFloating":[{"currency":"USD","amount":"-125.40"}],)"
                                               R"("clientPositions":[)").arg(s).toUtf8();
        for (int p = 0; p < 500; ++p)
            out += (p ? "," : "") + QStringLiteral(R"({"positionId":"pos-%1-%2","ticket":%3,"accountNumber":"5%2","name":"Client %2","side":"BUY",)"
                                                   R"("lots":0.5,"openPrice":1.08512,"currency":"USD","floatingPnl":"12.30","covered":true,"legTicket":%4})")
                                       .arg(s).arg(p).arg(100000 + s * 500 + p).arg(900000 + s * 10 + p % 10).toUtf8();
        out += R"(],"hedgeAccount":{"buyLots":100,"sellLots":60,"netLots":40,"legs":[)";
        for (int l = 0; l < 10; ++l)
            out += (l ? "," : "") + QStringLiteral(R"({"positionId":"leg-%1-%2","ticket":%3,"side":"BUY","lots":10,"openPrice":1.085,"currency":"USD","floatingPnl":5.5,"clients":50})")
                                       .arg(s).arg(l).arg(900000 + s * 10 + l).toUtf8();
        out += R"(],"avgOpenPrice":{"buy":"1.08500","sell":1.086},"floatingPnl":[{"currency":"USD","amount":55}],"unpriced":0}})";
    }
    out += R"(],"dealerPnl":{"range":{"key":"1D","from":"a","to":"b"},"byCurrency":[{"currency":"USD","dealerPnl":"10.00","bookPnl":"4.00","hedgeAccountPnl":"6.00","closedClientTrades":12}],"unpriced":0}})";
    return out;
}

void CoverageBookFromJson(benchmark::State& state) {
    const ondel::io::JsonElement tree = ondel::io::ParseJson(BenchBookJson());
    for (auto _ : state)
        benchmark::DoNotOptimize(ondel::backoffice::CoverageBook::FromJson(tree));
}
BENCHMARK(CoverageBookFromJson)->Unit(benchmark::kMillisecond);

// 10,000 accounts, a margin row each, a fifth with risk flags, some pending documents and new ones; a tracker kept.
void DashAttentionBuild(benchmark::State& state) {
    using namespace ondel::backoffice;
    const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
    QList<ManageAccount> accounts;
    QHash<QString, MarginRow> margins;
    QList<RiskRadarRow> risk;
    for (int i = 0; i < 10'000; ++i) {
        ManageAccount a;
        a.Id = QStringLiteral("acc-%1").arg(i);
        a.AccountNumber = QString::number(500000 + i);
        a.AccountMode = QStringLiteral("LIVE");
        a.KycStatus = i % 9 == 0 ? QStringLiteral("PENDING") : QStringLiteral("VERIFIED");
        a.CreatedAt = now.addDays(-(i % 30)).toString(Qt::ISODate);
        accounts.append(a);
        MarginRow m;
        m.AccountId = a.Id;
        m.MarginLevel = 40.0 + (i % 400);
        m.MarginCallLevel = 100;
        m.StopOutLevel = 50;
        m.Exposure = double(i % 977);
        margins.insert(a.Id, m);
        if (i % 5 == 0) {
            RiskRadarRow r;
            r.AccountId = a.Id;
            r.ScalpFlag = true;
            r.NewsVurizeFlag = i % 10 == 0;
            risk.append(r);
        }
    }
    MarginFlagTracker tracker;
    const std::optional<QList<RiskRadarRow>> riskRows = risk;
    for (auto _ : state)
        benchmark::DoNotOptimize(DashAttention::Build(accounts, margins, riskRows, now, DashScope::Live, &tracker, std::nullopt));
}
BENCHMARK(DashAttentionBuild)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
