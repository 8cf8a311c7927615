// Ticks per second through the price-stream client, from the socket to a latest-tick map.
#include "shared/api/PriceStreamClient.h"

#include <QCoreApplication>
#include <QHash>
#include <QWebSocket>
#include <QWebSocketServer>

#include <benchmark/benchmark.h>

#include <atomic>
#include <mutex>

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

}  // namespace

BENCHMARK(BM_TicksFromSocketToLatestMap)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->UseRealTime();

BENCHMARK_MAIN();
