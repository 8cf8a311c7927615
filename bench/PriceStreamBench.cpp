// Ticks per second through the price-stream client, from the socket to a latest-tick map; and the terminal's
// receive path alone, from the server's text frames into the window service's tick buffer, beside RapidJSON's
// event reader. Goal of the receive path: 2 M messages a second on one core, and at most 0.6 times the event
// reader's instructions.
#include "BaselineRatio.h"
#include "PriceSax.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/api/PriceStreamClient.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QHash>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

using namespace ondel::api;

namespace {

QCoreApplication& App() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static const bool offscreen = (qputenv("QT_QPA_PLATFORM", "offscreen"), true);
    (void)offscreen;
    static QGuiApplication app(argc, argv);
    return app;
}

// A local feed: a plain ws:// server whose one client is the stream client under test.
struct Feed {
    QWebSocketServer server{QStringLiteral("bench"), QWebSocketServer::NonSecureMode};
    QWebSocket* socket = nullptr;
    Feed() {
        server.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server, &QWebSocketServer::newConnection, [this] { socket = server.nextPendingConnection(); });
    }
};

void WaitUntil(const std::function<bool()>& done) {
    while (!done())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
}

void BM_TicksFromSocketToLatestMap(benchmark::State& state) {
    App();
    Feed feed;
    PriceStreamClient client(nullptr);
    client.SetEndpointOverride(QUrl(QStringLiteral("ws://127.0.0.1:%1/v1/prices/stream").arg(feed.server.serverPort())));
    std::mutex lock;
    QHash<QString, PriceTickEvent> latest;
    std::atomic<qint64> received{0};
    QObject::connect(&client, &PriceStreamClient::TickReceived, &client, [&](const PriceTickEvent& t) {
        {
            std::lock_guard g(lock);
            latest.insert(t.Symbol, t);
        }
        ++received;
    }, Qt::DirectConnection);
    client.Start(QStringLiteral("bench.local"));
    WaitUntil([&] { return feed.socket && client.State() == StreamState::Connected; });

    const int batch = int(state.range(0));
    const char* symbols[] = {"EURUSD", "GBPUSD", "USDJPY", "AUDUSD", "XAUUSD", "US500", "BTCUSD"};
    QStringList messages;
    for (int i = 0; i < batch; ++i)
        messages.append(QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3,"tick_ms":%4,"bars":[{"tf":"M1","t":60000,"o":1.1,"h":1.2,"l":1.0,"v":%5}]})")
                            .arg(symbols[i % 7])
                            .arg(1.1 + i * 1e-5, 0, 'f', 5)
                            .arg(1.1002 + i * 1e-5, 0, 'f', 5)
                            .arg(1'700'000'000'000LL + i)
                            .arg(i));
    qint64 target = received.load();
    for (auto _ : state) {
        for (const QString& m : messages)
            feed.socket->sendTextMessage(m);
        target += batch;
        WaitUntil([&] { return received.load() >= target; });
    }
    state.SetItemsProcessed(state.iterations() * batch);
    client.Stop();
}

// 100,000 distinct messages in the dev server's shape: 500 symbols in turn, prices and bars moving, two bars each.
const std::vector<QByteArray>& ServerMessages() {
    static const std::vector<QByteArray> messages = [] {
        std::vector<QByteArray> out;
        out.reserve(100'000);
        for (int i = 0; i < 100'000; ++i) {
            const int s = i % 500;
            const double bid = 1.0 + s * 0.01 + (i / 500) * 1e-5;
            const qint64 ms = 1'790'000'000'000LL + i * 2;
            out.push_back(QStringLiteral(R"({"symbol":"LOAD%1","bid":%2,"ask":%3,"tick_ms":%4,"bars":[)"
                                         R"({"tf":"M1","t":%5,"o":%6,"h":%7,"l":%8,"v":%9},)"
                                         R"({"tf":"H1","t":%10,"o":%11,"h":%12,"l":%13,"v":%14}]})")
                              .arg(s, 3, 10, QChar(u'0'))
                              .arg(bid, 0, 'g', 15)
                              .arg(bid + 0.00012, 0, 'g', 15)
                              .arg(ms)
                              .arg(ms / 60000 * 60000)
                              .arg(bid - 0.0003, 0, 'g', 15)
                              .arg(bid + 0.0004, 0, 'g', 15)
                              .arg(bid - 0.0005, 0, 'g', 15)
                              .arg(i / 500 + 1)
                              .arg(ms / 3'600'000 * 3'600'000)
                              .arg(bid - 0.002, 0, 'g', 15)
                              .arg(bid + 0.003, 0, 'g', 15)
                              .arg(bid - 0.004, 0, 'g', 15)
                              .arg(i / 50 + 1)
                              .toUtf8());
        }
        return out;
    }();
    return messages;
}

// The baseline's one message: RapidJSON's event reader over the bytes into a flat record, kept in a map by symbol.
[[gnu::noinline]] void SaxOne(rapidjson::Reader& reader, const QByteArray& m, std::unordered_map<std::string, ondel::bench::FlatTick>& flat) {
    ondel::bench::FlatTick tick;
    ondel::bench::TickHandler handler;
    handler.Tick = &tick;
    rapidjson::MemoryStream stream(m.constData(), size_t(m.size()));
    reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler);
    flat[tick.Symbol] = std::move(tick);
}

struct StreamChart : ondel::app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The terminal's receive path for text frames (what the server sends): the window service's own price-stream
// client reads each frame (PriceStreamClient::ReceiveText, as its socket hands it over), checks the tick against
// the symbol's last one and raises it, and the service's intake (TickPipeline::EnqueueTick) leaves it in the
// window's tick buffer (TickBuffer::Enqueue). Between batches, untimed, the UI thread's flush drains the buffer
// as its 16 ms timer does. Beside it RapidJSON's event reader over the same messages' bytes into its own map.
// Under callgrind (instructions a message): the receive path is ReceiveText's two calls, PriceMessageReader::Read
// and PriceStreamClient::HandleMessage; the baseline is SaxOne.
void BM_ReceivePathFromTextFrames(benchmark::State& state) {
    App();
    const auto& bytes = ServerMessages();
    std::vector<QString> frames;
    frames.reserve(bytes.size());
    for (const QByteArray& m : bytes)
        frames.push_back(QString::fromUtf8(m));
    StreamChart chart;
    ondel::app::MainViewModel vm{chart, ondel::app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                                 QDateTime::currentDateTimeUtc()};
    ondel::app::MarketDataService service{vm, {.Settings = ondel::settings::TerminalSettings{}}};
    ondel::app::ServiceState& s = service.State();
    s.IsLive = true;
    PriceStreamClient& client = *s.Stream;
    std::unordered_map<std::string, ondel::bench::FlatTick> flat;
    rapidjson::Reader reader;
    constexpr size_t Batch = 1000;
    size_t next = 0;
    using Clock = std::chrono::steady_clock;
    Clock::duration caseTime{}, baselineTime{};
    bool caseFirst = true;
    for (auto _ : state) {
        const auto receive = [&] {
            for (size_t k = 0; k < Batch; ++k)
                client.ReceiveText(frames[(next + k) % frames.size()]);
        };
        const auto sax = [&] {
            for (size_t k = 0; k < Batch; ++k)
                SaxOne(reader, bytes[(next + k) % bytes.size()], flat);
        };
        const auto t0 = Clock::now();
        caseFirst ? receive() : sax();
        const auto t1 = Clock::now();
        caseFirst ? sax() : receive();
        const auto t2 = Clock::now();
        caseTime += caseFirst ? t1 - t0 : t2 - t1;
        baselineTime += caseFirst ? t2 - t1 : t1 - t0;
        caseFirst = !caseFirst;
        next = (next + Batch) % frames.size();
        state.PauseTiming();
        service.Ticks().FlushTicks();
        state.ResumeTiming();
    }
    if (s.TicksIn.load() != qint64(state.iterations() * Batch) || flat.size() != 500)
        state.SkipWithError("not every message reached the tick buffer");
    const double iterations = double(state.iterations());
    const double caseUs = std::chrono::duration<double, std::micro>(caseTime).count() / iterations;
    const double baselineUs = std::chrono::duration<double, std::micro>(baselineTime).count() / iterations;
    state.counters["case_us"] = caseUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = baselineUs > 0 ? caseUs / baselineUs : 0;
    state.counters["case_msgs_per_s"] = 1e6 * Batch / caseUs;
    state.counters["baseline_msgs_per_s"] = 1e6 * Batch / baselineUs;
    state.SetItemsProcessed(state.iterations() * Batch);
}

}  // namespace

BENCHMARK(BM_TicksFromSocketToLatestMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // ONDEL_BENCH_ITERATIONS=n: the receive path runs n batches exactly (for callgrind: n x 1000 messages each side).
    auto* receive = benchmark::RegisterBenchmark("BM_ReceivePathFromTextFrames", BM_ReceivePathFromTextFrames)->Unit(benchmark::kMillisecond);
    if (const int n = qEnvironmentVariableIntValue("ONDEL_BENCH_ITERATIONS"); n > 0)
        receive->Iterations(n);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
