// Reading whole server answers into records: a 1,000-row positions answer and a 10,000-row history answer;
// the back office's records in the included files.
#include "BaselineRatio.h"
#include "HistoryAnswer.h"
#include "RecordsIIAnswers.h"
#include "StaffRecordsBenchI.h"
#include "shared/api/ApiClient.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/io/Json.h"

#include <benchmark/benchmark.h>

#include <QByteArray>

#include <chrono>
#include <ctime>

using namespace ondel;

namespace {

QByteArray PositionsAnswer(int rows) {
    QByteArray out = R"({"positions":[)";
    for (int i = 0; i < rows; ++i) {
        if (i)
            out += ',';
        out += QStringLiteral(
                   R"({"id":"pos-%1","ticket":%2,"side":"%3","volume":"%4","openPrice":1.0%5,"slPrice":1.0%6,)"
                   R"("tpPrice":null,"symbol":{"name":"EURUSD","digits":5,"contractSize":100000},"swap":-0.%7,)"
                   R"("commission":"-3.50","openedAt":"2024-03-01T10:00:%8Z","originOrder":{"source":"DESKTOP_NATIVE"},)"
                   R"("slAmount":12.50,"closePendingOrder":null})")
                   .arg(i).arg(100000 + i).arg(i % 2 ? "BUY" : "SELL").arg(0.01 * (i % 100 + 1), 0, 'f', 2)
                   .arg(8500 + i % 400).arg(8000 + i % 300).arg(i % 97).arg(i % 60, 2, 10, QLatin1Char('0'))
                   .toUtf8();
    }
    return out + "]}";
}

QList<api::PositionInfo> ReadPositions(const io::JsonElement& root, int rows) {
    QList<api::PositionInfo> positions;
    positions.reserve(rows);
    for (const io::JsonElement& row : root[u"positions"].Items())
        positions.append(api::PositionInfo::FromJson(row));
    return positions;
}

QList<api::HistoryRow> ReadHistory(const io::JsonElement& root, int rows) {
    QList<api::HistoryRow> out;
    out.reserve(rows);
    for (const io::JsonElement& row : root[u"rows"].Items())
        if (!api::HistoryRow::ReadPositionRow(row, out.emplaceBack()))
            out.removeLast();
    return out;
}

void BM_PositionsAnswer1000(benchmark::State& state) {
    const QByteArray answer = PositionsAnswer(1000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadPositions(io::ParseJson(answer), 1000));
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
    state.SetItemsProcessed(state.iterations() * 1000);
}

void BM_HistoryAnswer10000(benchmark::State& state) {
    const QByteArray answer = HistoryAnswer(10000);
    for (auto _ : state) {
        benchmark::DoNotOptimize(ReadHistory(io::ParseJson(answer), 10000));
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The reading alone, over an answer parsed once.
void BM_HistoryRecordsOnly10000(benchmark::State& state) {
    const io::JsonElement root = io::ParseJson(HistoryAnswer(10000));
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadHistory(root, 10000));
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The records part beside the parse of the same bytes, in one program (the counter "ratio": records / parse).
void BM_History10000BesideParse(benchmark::State& state) {
    const QByteArray answer = HistoryAnswer(10000);
    const io::JsonElement root = io::ParseJson(answer);
    bench::BesideBaseline(
        state,
        [&] { benchmark::DoNotOptimize(ReadHistory(root, 10000)); },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The client's own readers of an answer (what its fetch runs once the answer is parsed) beside the parse of the
// same bytes, in turns: the records as ApiClient::FetchHistoryAsync makes them (ApiClient::HistoryRowsFrom) and
// as ApiClient::FetchPositionsAsync makes them (ApiClient::PositionsFrom). What each side made is let go inside
// its timing: the records are released when the books take the next answer, as the parse's document is once
// read. Goal: records within 1.2 times the parse ("ratio"; "cpu_ratio" by the thread's own time).
template <typename Read>
void RecordsBesideParse(benchmark::State& state, const QByteArray& answer, Read&& read) {
    using Clock = std::chrono::steady_clock;
    const auto cpuNow = [] {
        timespec t{};
        clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
        return double(t.tv_sec) * 1e6 + double(t.tv_nsec) / 1e3;
    };
    const io::JsonElement root = io::ParseJson(answer);
    Clock::duration readTime{}, parseTime{};
    double readCpu = 0, parseCpu = 0;
    bool readFirst = true;
    for (auto _ : state) {
        for (int turn = 0; turn < 2; ++turn) {
            const bool reading = (turn == 0) == readFirst;
            const double c0 = cpuNow();
            const auto t0 = Clock::now();
            if (reading) {
                {
                    auto records = read(root);
                    benchmark::DoNotOptimize(records);
                }
                const auto t1 = Clock::now();
                readCpu += cpuNow() - c0;
                readTime += t1 - t0;
            } else {
                {
                    io::JsonElement parsed = io::ParseJson(answer);
                    benchmark::DoNotOptimize(parsed);
                }
                const auto t1 = Clock::now();
                parseCpu += cpuNow() - c0;
                parseTime += t1 - t0;
            }
        }
        readFirst = !readFirst;
    }
    const double iterations = double(state.iterations());
    state.counters["case_us"] = std::chrono::duration<double, std::micro>(readTime).count() / iterations;
    state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(parseTime).count() / iterations;
    state.counters["ratio"] = parseTime.count() > 0 ? double(readTime.count()) / double(parseTime.count()) : 0;
    state.counters["cpu_ratio"] = parseCpu > 0 ? readCpu / parseCpu : 0;
}

void BM_ClientHistoryRows10000BesideParse(benchmark::State& state) {
    const QByteArray answer = HistoryAnswer(10000);
    RecordsBesideParse(state, answer, [](const io::JsonElement& root) { return api::ApiClient::HistoryRowsFrom(root[u"rows"]); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

void BM_ClientPositions10000BesideParse(benchmark::State& state) {
    const QByteArray answer = PositionsAnswer(10000);
    RecordsBesideParse(state, answer, [](const io::JsonElement& root) { return api::ApiClient::PositionsFrom(root); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

// The whole book's staff positions with their conversion quotes: the rows and the rate book's reload.
void BM_ManagePositionsWithFx10000BesideParse(benchmark::State& state) {
    QByteArray answer = bench::staff_i::StaffPositionsAnswer(10000);
    answer.chop(1);
    answer += R"(,"fx":{"accountCurrency":"USD","quotes":[)";
    const char* const pairs[] = {"EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "USDCHF", "USDCAD", "NZDUSD", "EURGBP"};
    for (int i = 0; i < 8; ++i)
        answer += QByteArray(i ? "," : "") + R"({"symbol":")" + pairs[i] + R"(","bid":1.1,"ask":1.2,"tickAt":1700000000000})";
    answer += "]}}";
    const io::JsonElement root = io::ParseJson(answer);
    trading::FxRateBook book;
    bench::BesideBaseline(
        state,
        [&] { benchmark::DoNotOptimize(backoffice::BackOfficeClient::ParseManagePositions(root, &book)); },
        [&] { benchmark::DoNotOptimize(io::ParseJson(answer)); });
    state.SetItemsProcessed(state.iterations() * 10000);
}

}  // namespace

BENCHMARK(BM_ManagePositionsWithFx10000BesideParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_History10000BesideParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientHistoryRows10000BesideParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ClientPositions10000BesideParse)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PositionsAnswer1000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryAnswer10000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryRecordsOnly10000)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
