// Ticks per second through the price-stream client, from the socket to a latest-tick map; and the receive path
// alone, from the server's text frames to that map, beside RapidJSON's event reader. Goal of the receive path:
// 2 M messages a second on one core.
#include "BaselineRatio.h"
#include "PriceSax.h"

#include "shared/api/PriceStreamClient.h"

#include <QCoreApplication>
#include <QHash>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <atomic>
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
    static QCoreApplication app(argc, argv);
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

// The client's receive path for text frames (what the server sends): the frame's text read, the tick checked
// against the symbol's last one and handed to the receiver, which keeps the latest tick per symbol as the
// terminal's intake does. Beside it RapidJSON's event reader over the same messages' bytes into its own map.
void BM_ReceivePathFromTextFrames(benchmark::State& state) {
    App();
    const auto& bytes = ServerMessages();
    std::vector<QString> frames;
    frames.reserve(bytes.size());
    for (const QByteArray& m : bytes)
        frames.push_back(QString::fromUtf8(m));
    PriceStreamClient client(nullptr);
    std::mutex lock;
    QHash<QString, PriceTickEvent> latest;
    QObject::connect(&client, &PriceStreamClient::TickReceived, &client, [&](const PriceTickEvent& t) {
        std::lock_guard g(lock);
        latest.insert(t.Symbol, t);
    }, Qt::DirectConnection);
    std::unordered_map<std::string, ondel::bench::FlatTick> flat;
    rapidjson::Reader reader;
    constexpr size_t Batch = 1000;
    size_t next = 0;
    ondel::bench::BesideBaseline(
        state,
        [&] {
            for (size_t k = 0; k < Batch; ++k)
                client.ReceiveText(frames[(next + k) % frames.size()]);
        },
        [&] {
            for (size_t k = 0; k < Batch; ++k) {
                const QByteArray& m = bytes[(next + k) % bytes.size()];
                ondel::bench::FlatTick tick;
                ondel::bench::TickHandler handler;
                handler.Tick = &tick;
                rapidjson::MemoryStream stream(m.constData(), size_t(m.size()));
                reader.Parse<rapidjson::kParseValidateEncodingFlag>(stream, handler);
                flat[tick.Symbol] = std::move(tick);
            }
            next = (next + Batch) % frames.size();
        });
    if (latest.size() != 500 || flat.size() != 500)
        state.SkipWithError("not every symbol reached its map");
    state.counters["case_msgs_per_s"] = 1e6 * Batch / state.counters["case_us"];
    state.counters["baseline_msgs_per_s"] = 1e6 * Batch / state.counters["baseline_us"];
    state.SetItemsProcessed(state.iterations() * Batch);
}

}  // namespace

BENCHMARK(BM_ReceivePathFromTextFrames)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_TicksFromSocketToLatestMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
