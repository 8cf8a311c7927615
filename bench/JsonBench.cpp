// The JSON reader and the price-message path, each beside RapidJSON doing the same work in this program:
// a 10,000-row history answer read into a document (UTF-8 checked, numbers kept as text), and one price
// message read into the latest-price map. The ratios print after the table.
#include "HistoryAnswer.h"
#include "PriceSax.h"
#include "shared/api/PriceTickEvent.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QHash>
#include <QString>

#include <benchmark/benchmark.h>
#include <rapidjson/document.h>
#include <rapidjson/reader.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <unordered_map>

using namespace ondel;

namespace {

const QByteArray& History() {
    // Built on the first call and kept. Both document benchmarks call this ahead of their timed
    // loop, so building the text is not measured and both parse the same bytes.
    static const QByteArray answer = HistoryAnswer(10000);
    return answer;
}

void BM_HistoryDom_Ours(benchmark::State& state) {
    const QByteArray& answer = History();
    for (auto _ : state) {
        // The document lives for one pass, so freeing it is part of the measured time, as it is
        // for the RapidJSON document below.
        const io::JsonElement root = io::ParseJson(answer);
        benchmark::DoNotOptimize(root.Size());
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
}

void BM_HistoryDom_RapidJson(benchmark::State& state) {
    const QByteArray& answer = History();
    // These two flags make RapidJSON check the UTF-8 and hand numbers over as text; without them
    // the two sides would do different work and the ratio would mean little.
    constexpr unsigned flags = rapidjson::kParseValidateEncodingFlag | rapidjson::kParseNumbersAsStringsFlag;
    for (auto _ : state) {
        rapidjson::Document doc;
        doc.Parse<flags>(answer.constData(), size_t(answer.size()));
        if (doc.HasParseError())
            state.SkipWithError("RapidJSON refused the answer");
        benchmark::DoNotOptimize(doc.MemberCount());
    }
    state.SetBytesProcessed(state.iterations() * answer.size());
}

// Seven symbols in turn, prices moving, one bar each: the shape the feed sends.
const std::vector<QByteArray>& PriceMessages() {
    // Message 8, for example, is GBPUSD with bid 1.10008, ask 1.10028 and volume 8. 700 is a
    // multiple of 7, so the turn of symbols carries on unbroken when a run starts over.
    static const std::vector<QByteArray> messages = [] {
        std::vector<QByteArray> out;
        const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "XAUUSD", "US500", "BTCUSD"};
        for (int i = 0; i < 700; ++i)
            out.push_back(QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3,"tick_ms":%4,"bars":[{"tf":"M1","t":60000,"o":1.1,"h":1.2,"l":1.0,"v":%5}]})")
                              .arg(QLatin1String(symbols[i % 7]))
                              .arg(1.1 + i * 1e-5, 0, 'f', 5)
                              .arg(1.1002 + i * 1e-5, 0, 'f', 5)
                              .arg(1'700'000'000'000LL + i)
                              .arg(i)
                              .toUtf8());
        return out;
    }();
    return messages;
}

// Each tick goes into the latest-price map, as the stream's receiver keeps it.
template <typename Read>
void TicksIntoLatestMap(benchmark::State& state, Read read) {
    const auto& messages = PriceMessages();
    // Holds seven entries at most, one per symbol: after the first seven messages an insert
    // replaces an existing value, and the map stops growing.
    QHash<QString, api::PriceMessage> latest;
    size_t i = 0;
    for (auto _ : state) {
        api::PriceMessage tick = read(messages[i]);
        latest.insert(tick.Symbol, std::move(tick));
        if (++i == messages.size())
            i = 0;
    }
    benchmark::DoNotOptimize(latest.size());
    state.SetItemsProcessed(state.iterations());
}

// From the message's bytes (binary frames) and from its decoded text (text frames).
void BM_PriceTick_Ours(benchmark::State& state) {
    // One reader serves the whole run, so its construction is not timed and anything it keeps
    // between messages carries over.
    api::PriceMessageReader reader;
    TicksIntoLatestMap(state, [&](const QByteArray& m) { return reader.Read(QByteArrayView(m)); });
}

void BM_PriceTick_OursFromText(benchmark::State& state) {
    // Decoded ahead of the loop, so the run measures reading the text and not the conversion from
    // UTF-8.
    std::vector<QString> texts;
    for (const QByteArray& m : PriceMessages())
        texts.push_back(QString::fromUtf8(m));
    api::PriceMessageReader reader;
    size_t i = 0;
    // The bytes passed in are ignored. This index starts at 0, moves once per call and wraps at
    // the same length as the caller's, so both stay on the same message.
    TicksIntoLatestMap(state, [&](const QByteArray&) {
        const QString& text = texts[i];
        i = (i + 1) % texts.size();
        return reader.Read(QStringView(text));
    });
}

// The path it replaced: the whole message into a document, then the tick read from that.
void BM_PriceTick_Document(benchmark::State& state) {
    TicksIntoLatestMap(state, [](const QByteArray& m) { return api::PriceMessageReader::FromDocument(io::ParseJson(m)); });
}

void BM_PriceTick_RapidJson(benchmark::State& state) {
    const auto& messages = PriceMessages();
    std::unordered_map<std::string, bench::FlatTick> latest;
    rapidjson::Reader reader;
    size_t i = 0;
    for (auto _ : state) {
        // Tick and handler are made anew for each message, so no field carries over from the one
        // before. The handler writes through a pointer to the local tick, which therefore has to
        // outlive the parse.
        bench::FlatTick tick;
        bench::TickHandler handler;
        handler.Tick = &tick;
        rapidjson::MemoryStream stream(messages[i].constData(), size_t(messages[i].size()));
        // Numbers are not kept as text here, unlike in the history run: the handler receives them
        // already converted.
        reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler);
        // The move only takes place in the assignment, after the symbol has been used to find the
        // entry, so the key is still intact.
        latest[tick.Symbol] = std::move(tick);
        if (++i == messages.size())
            i = 0;
    }
    benchmark::DoNotOptimize(latest.size());
    state.SetItemsProcessed(state.iterations());
}

// Keeps each run's time per iteration so the ratios can follow the table.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    // Keyed by benchmark name, each time in that benchmark's own unit. The two sides of a ratio
    // must therefore be registered with the same unit.
    std::map<std::string, double> Times, Medians;
    void ReportRuns(const std::vector<Run>& runs) override {
        // The median when the runs are repeated, else the single run.
        for (const Run& run : runs) {
            // A run that ended in an error has no usable time; leaving it out means its ratio is
            // not printed.
            if (run.error_occurred)
                continue;
            // The run name carries no "_median" suffix, so the median lands under the same key as
            // the single runs.
            if (run.run_type == Run::RT_Aggregate && run.aggregate_name == "median")
                Medians[run.run_name.str()] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Iteration)
                Times[run.benchmark_name()] = run.GetAdjustedRealTime();
        }
        // Copied last so that a median overrides the single runs, of which the map otherwise keeps
        // the latest.
        for (const auto& [name, time] : Medians)
            Times[name] = time;
        // The base class still prints the usual table.
        ConsoleReporter::ReportRuns(runs);
    }
};

}  // namespace

BENCHMARK(BM_HistoryDom_Ours)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_HistoryDom_RapidJson)->Unit(benchmark::kMillisecond);
// The price benchmarks keep the default unit, nanoseconds, which the closing line of main relies
// on.
BENCHMARK(BM_PriceTick_Ours);
BENCHMARK(BM_PriceTick_OursFromText);
BENCHMARK(BM_PriceTick_Document);
BENCHMARK(BM_PriceTick_RapidJson);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    // Initialize has removed the flags it knows from argv; whatever is left is reported and ends
    // the program before anything runs.
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // The names must match the registered functions exactly, as they are the lookup keys. A goal
    // of 0 means none is set and prints as "-".
    const struct { const char* ours; const char* baseline; double goal; } pairs[] = {
        {"BM_HistoryDom_Ours", "BM_HistoryDom_RapidJson", 1.3},
        {"BM_PriceTick_Ours", "BM_PriceTick_RapidJson", 0},
        {"BM_PriceTick_OursFromText", "BM_PriceTick_RapidJson", 0},
        {"BM_PriceTick_Document", "BM_PriceTick_RapidJson", 0},
    };
    std::printf("\n%-26s %-26s %8s %8s\n", "ours", "beside", "ratio", "goal");
    for (const auto& p : pairs) {
        const auto a = reporter.Times.find(p.ours), b = reporter.Times.find(p.baseline);
        // A benchmark left out by a filter or skipped has no entry, so its pair is passed over;
        // the last test avoids dividing by zero.
        if (a == reporter.Times.end() || b == reporter.Times.end() || b->second <= 0)
            continue;
        // Below 1 means ours is faster. The goal 1.3 becomes "1.300000", is cut to three
        // characters and prints as "1.3x". It is only shown: missing it does not change the exit
        // code.
        std::printf("%-26s %-26s %7.2fx %7s\n", p.ours, p.baseline, a->second / b->second,
                    p.goal > 0 ? (std::to_string(p.goal).substr(0, 3) + "x").c_str() : "-");
    }
    if (const auto t = reporter.Times.find("BM_PriceTick_Ours"); t != reporter.Times.end())
        std::printf("a price tick from its bytes: %.0f ns (goal: 1000 ns at most)\n", t->second);
    benchmark::Shutdown();
    return 0;
}
