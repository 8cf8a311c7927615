// Ticks per second through the price-stream client, from the socket to a latest-tick map; and the terminal's
// receive path alone, from the server's text frames into the window service's tick buffer, beside RapidJSON's
// event reader. Goal of the receive path: 2 M messages a second on one core, and at most 0.5 times the event
// reader's instructions at 500 symbols.
#include "BaselineRatio.h"
#include "MachineLoad.h"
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
#include <QStringDecoder>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <atomic>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>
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

// The dev server's tick messages as a live market sends them, made as the run goes: 500 symbols in turn, prices
// moving, two bars each, and each symbol's source time ahead of its last one. (Messages read again from a fixed pool
// would come back with times the client has seen and be taken for heartbeats, a path a live market never takes.)
// Two feeds made alike give the same messages in the same order.
class LiveFeed {
public:
    static constexpr int Symbols = 500;

    // The next n messages' bytes, as a socket's read holds them.
    void Next(size_t n, std::vector<QByteArray>& out) {
        out.resize(n);
        for (size_t k = 0; k < n; ++k, ++_i)
            out[k] = Message();
    }

private:
    QByteArray Message() const {
        const int s = int(_i % Symbols);
        const qint64 round = _i / Symbols;
        // Up and down by a pip a round, 1,000 rounds each way.
        const qint64 phase = round % 2000;
        const double drift = double(phase < 1000 ? phase : 2000 - phase) * 1e-5;
        const double bid = std::round((1.0 + s * 0.01 + drift) * 1e5) / 1e5;
        const qint64 ms = _firstMs + _i * 2;
        char text[512];
        char* p = text;
        const auto put = [&](const char* literal) {
            const size_t n = std::strlen(literal);
            if (n > size_t(text + sizeof text - p))
                std::abort();
            std::memcpy(p, literal, n);
            p += n;
        };
        const auto num = [&](auto value) { p = std::to_chars(p, text + sizeof text, value).ptr; };
        const auto price = [&](double value) { num(std::round(value * 1e5) / 1e5); };
        put("{\"symbol\":\"LOAD");
        *p++ = char('0' + s / 100);
        *p++ = char('0' + s / 10 % 10);
        *p++ = char('0' + s % 10);
        put("\",\"bid\":");
        price(bid);
        put(",\"ask\":");
        price(bid + 0.00012);
        put(",\"tick_ms\":");
        num(ms);
        put(",\"bars\":[{\"tf\":\"M1\",\"t\":");
        num(ms / 60000 * 60000);
        put(",\"o\":");
        price(bid - 0.0003);
        put(",\"h\":");
        price(bid + 0.0004);
        put(",\"l\":");
        price(bid - 0.0005);
        put(",\"v\":");
        num(round + 1);
        put("},{\"tf\":\"H1\",\"t\":");
        num(ms / 3'600'000 * 3'600'000);
        put(",\"o\":");
        price(bid - 0.002);
        put(",\"h\":");
        price(bid + 0.003);
        put(",\"l\":");
        price(bid - 0.004);
        put(",\"v\":");
        num(_i / 50 + 1);
        put("}]}");
        return QByteArray(text, p - text);
    }

    qint64 _i = 0;
    // Two days back: the run's messages stay in the past, as a source clock behind ours.
    const qint64 _firstMs = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000 - 2 * 86'400'000LL;
};

// What the product does with one text frame's payload, as QWebSocket hands it on: its frame reader decodes the
// bytes to UTF-16 with its stateful UTF-8 decoder (a fresh text the payload's length, then cut to the characters
// made) and checks the decoder's error; the stream client reads that text and leaves its tick in the buffer; the
// text is freed when the call returns. (Left out, as the socket's own work: reading the frame's header and payload
// out of the socket's buffer and the signals that carry the text to the client.)
[[gnu::noinline]] void ReceiveFrame(PriceStreamClient& client, QStringDecoder& decoder, const QByteArray& payload) {
    const QString text = decoder.decode(payload);
    if (decoder.hasError()) [[unlikely]]
        std::abort();
    client.ReceiveText(text);
}

struct StreamChart : ondel::app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// A thread of its own pinned to one core, as the stream thread is the product's: each job runs there, the caller waiting.
class CoreThread {
public:
    explicit CoreThread(int core) : _thread([this, core] { Loop(core); }) {}
    ~CoreThread() {
        {
            std::lock_guard lock(_lock);
            _stop = true;
        }
        _wake.notify_all();
        _thread.join();
    }
    void Run(const std::function<void()>& job) {
        std::unique_lock lock(_lock);
        _job = &job;
        _wake.notify_all();
        _wake.wait(lock, [this] { return _job == nullptr; });
    }

private:
    void Loop(int core) {
        ondel::bench::PinThisThread(core);
        std::unique_lock lock(_lock);
        for (;;) {
            _wake.wait(lock, [this] { return _stop || _job != nullptr; });
            if (_stop)
                return;
            (*_job)();
            _job = nullptr;
            _wake.notify_all();
        }
    }
    std::mutex _lock;
    std::condition_variable _wake;
    const std::function<void()>* _job = nullptr;
    bool _stop = false;
    std::thread _thread;
};

// The terminal's receive path for text frames (what the server sends): the window service's own price-stream
// client reads each frame (PriceStreamClient::ReceiveText, as its socket hands it over), checks the tick against
// the symbol's last one and raises it, and the service's intake (TickPipeline::EnqueueTick) leaves it in the
// window's tick buffer (TickBuffer::Enqueue). Beside it RapidJSON's event reader over the same messages' bytes into
// its own map. What is timed is that work alone, as the stream thread meets it in a live market:
// - each frame is read while it is fresh: the feed makes 100 messages' bytes at a time (a read's worth), untimed;
//   the case decodes each payload to its text as the socket does and reads it (ReceiveFrame), the baseline reads
//   the bytes themselves;
// - the two sides take turns a round of 1,000 messages each, the same messages in the same order, so that neither
//   reads with the other's data in the core's caches and a changing load falls on both alike;
// - between the case's rounds, untimed, the UI thread's flush drains the buffer as its 16 ms timer does: a round is
//   one timer period of a feed of 62,500 messages a second (125 a second for each of the 500 symbols);
// - /0 runs it all on the one thread; /1 (pinned to two cores) reads on a thread of its own on the first core, the
//   stream thread's part, while the flush runs on the UI thread on the second, so that the flush's own memory does
//   not pass through the reading core's caches, as in the product.
// Under callgrind (instructions a message): the receive path is ReceiveFrame (the decode,
// QStringDecoder::decodeAsString, then PriceMessageReader::Read and PriceStreamClient::HandleMessage); the baseline
// is SaxBaseline::Read.
void BM_ReceivePathFromTextFrames(benchmark::State& state) {
    App();
    const bool ownCore = state.range(0) == 1;
    std::unique_ptr<CoreThread> stream;
    if (ownCore) {
        const std::vector<int>& cores = ondel::bench::OwnCores();
        if (cores.size() < 2) {
            state.SkipWithError("needs two cores: taskset -c A,B");
            return;
        }
        ondel::bench::PinThisThread(cores[1]);
        stream = std::make_unique<CoreThread>(cores[0]);
    }
    const auto onStream = [&](const std::function<void()>& job) { stream ? stream->Run(job) : job(); };
    StreamChart chart;
    ondel::app::MainViewModel vm{chart, ondel::app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                                 QDateTime::currentDateTimeUtc()};
    ondel::app::MarketDataService service{vm, {.Settings = ondel::settings::TerminalSettings{}}};
    ondel::app::ServiceState& s = service.State();
    s.IsLive = true;
    PriceStreamClient& client = *s.Stream;
    ondel::bench::SaxBaseline baseline;
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::ConvertInvalidToNull);
    constexpr size_t Round = 1000;
    constexpr size_t Read = 100;
    LiveFeed caseFeed, baselineFeed;
    std::vector<QByteArray> bytes;
    using Clock = std::chrono::steady_clock;
    Clock::duration caseTime{}, baselineTime{};
    std::vector<double> caseRounds, baselineRounds;   // each round's time, µs
    const std::function<void()> receive = [&] {
        const Clock::duration before = caseTime;
        for (size_t done = 0; done < Round; done += Read) {
            caseFeed.Next(Read, bytes);
            const auto t0 = Clock::now();
            for (size_t k = 0; k < Read; ++k)
                ReceiveFrame(client, decoder, bytes[k]);
            caseTime += Clock::now() - t0;
        }
        caseRounds.push_back(std::chrono::duration<double, std::micro>(caseTime - before).count());
    };
    const auto receiveRound = [&] {
        onStream(receive);
        service.Ticks().FlushTicks();
    };
    const std::function<void()> baselineSide = [&] {
        const Clock::duration before = baselineTime;
        for (size_t done = 0; done < Round; done += Read) {
            baselineFeed.Next(Read, bytes);
            const auto t0 = Clock::now();
            for (size_t k = 0; k < Read; ++k)
                baseline.Read(bytes[k].constData(), size_t(bytes[k].size()));
            baselineTime += Clock::now() - t0;
        }
        baselineRounds.push_back(std::chrono::duration<double, std::micro>(baselineTime - before).count());
    };
    const auto baselineRound = [&] { onStream(baselineSide); };
    bool caseFirst = true;
    for (auto _ : state) {
        caseFirst ? receiveRound() : baselineRound();
        caseFirst ? baselineRound() : receiveRound();
        caseFirst = !caseFirst;
    }
    if (s.TicksIn.load() != qint64(state.iterations() * Round) || baseline.Symbols() != size_t(LiveFeed::Symbols))
        state.SkipWithError("not every message reached the tick buffer");
    const double iterations = double(state.iterations());
    const double caseUs = std::chrono::duration<double, std::micro>(caseTime).count() / iterations;
    const double baselineUs = std::chrono::duration<double, std::micro>(baselineTime).count() / iterations;
    state.counters["case_us"] = caseUs;
    state.counters["baseline_us"] = baselineUs;
    state.counters["ratio"] = baselineUs > 0 ? caseUs / baselineUs : 0;
    state.counters["case_msgs_per_s"] = 1e6 * Round / caseUs;
    state.counters["baseline_msgs_per_s"] = 1e6 * Round / baselineUs;
    // The rounds' median on each side: the rate of a round the machine's other work left alone (the mean above
    // carries every round another process's turn on the core slowed).
    const auto median = [](std::vector<double> v) {
        std::sort(v.begin(), v.end());
        return v.empty() ? 0.0 : v[v.size() / 2];
    };
    const double caseMedian = median(caseRounds), baselineMedian = median(baselineRounds);
    state.counters["case_median_msgs_per_s"] = caseMedian > 0 ? 1e6 * Round / caseMedian : 0;
    state.counters["baseline_median_msgs_per_s"] = baselineMedian > 0 ? 1e6 * Round / baselineMedian : 0;
    state.counters["median_ratio"] = baselineMedian > 0 ? caseMedian / baselineMedian : 0;
    state.SetItemsProcessed(state.iterations() * Round);
}

}  // namespace

BENCHMARK(BM_TicksFromSocketToLatestMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

int main(int argc, char** argv) {
    // ONDEL_BENCH_ITERATIONS=n: the receive path runs n rounds exactly (for callgrind: n x 1000 messages each side).
    auto* receive = benchmark::RegisterBenchmark("BM_ReceivePathFromTextFrames", BM_ReceivePathFromTextFrames)
                        ->Arg(0)
                        ->Arg(1)
                        ->Unit(benchmark::kMillisecond);
    if (const int n = qEnvironmentVariableIntValue("ONDEL_BENCH_ITERATIONS"); n > 0)
        receive->Iterations(n);
    ondel::bench::OwnCores();  // read before a run pins the main thread
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
