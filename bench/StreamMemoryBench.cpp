// The dev server's memory through 1,000 price streams: opened 200 at a time and closed (what they held must go back
// once they are gone), open with each snapshot (500 symbols) waiting unread in the server's queue, and open with the
// terminal's own stream client reading every frame.
#include "ProcessMemory.h"
#include "BenchDevServer.h"

#include "shared/api/ApiClient.h"
#include "shared/api/PriceStreamClient.h"

#include <QCoreApplication>
#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslSocket>
#include <QThread>

#include <benchmark/benchmark.h>

#include <atomic>
#include <memory>
#include <vector>

namespace {

QCoreApplication& App() { return ondel::bench::CoreApp(); }

using ondel::bench::RssMb;

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

// The dev server with 500 symbols on a still market, and a REST client signed in to it.
struct StreamServer {
    QTemporaryDir dir;
    ondel::bench::DevServer server{{"--seed", ondel::bench::SeedWithOneAccount(dir, 10000), "--load-symbols", "500", "--tick-ms", "0"}};
    ondel::api::ApiClient client;
    bool signedIn = false;

    StreamServer() {
        // The dev authority alone, set once: a socket that read the system's store each time would take longer than
        // the server does.
        QSslConfiguration tls = QSslConfiguration::defaultConfiguration();
        tls.setCaCertificates(QSslCertificate::fromPath(server.certDir + QStringLiteral("/ca.crt")));
        QSslConfiguration::setDefaultConfiguration(tls);
        client.SetHost(server.Host());
        signedIn = QCoro::waitFor(client.LoginAsync(QStringLiteral("100200"), QStringLiteral("pass-100200"), false)).Ok();
    }
};

// Opens n streams, one after the other; each takes its upgrade answer and reads no more, so that its snapshot
// stays in the server's queue.
std::vector<std::unique_ptr<QSslSocket>> OpenStreams(ondel::api::ApiClient& client, quint16 port, int n) {
    std::vector<std::unique_ptr<QSslSocket>> streams;
    for (int i = 0; i < n; ++i) {
        const auto ticket = QCoro::waitFor(client.FetchWsTicketAsync({}));
        auto s = std::make_unique<QSslSocket>();
        s->setReadBufferSize(4096);
        s->connectToHostEncrypted(QStringLiteral("127.0.0.1"), port, QStringLiteral("trade.ondel.localhost"));
        s->write(QStringLiteral("GET /v1/prices/stream?ticket=%1 HTTP/1.1\r\nHost: trade.ondel.localhost:%2\r\nUpgrade: websocket\r\n"
                                "Connection: Upgrade\r\nSec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                     .arg(ticket.Value())
                     .arg(port)
                     .toLatin1());
        QElapsedTimer clock;
        clock.start();
        while (s->bytesAvailable() == 0 && clock.elapsed() < 5000)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        streams.push_back(std::move(s));
    }
    return streams;
}

void BM_ThousandStreamsOpenedAndClosed(benchmark::State& state) {
    App();
    StreamServer dev;
    if (!dev.signedIn) {
        state.SkipWithError("no sign-in");
        return;
    }
    const qint64 pid = dev.server.process->processId();
    double start = 0, peak = 0, after = 0;
    for (auto _ : state) {
        // The server's own first-use growth is not the streams'.
        OpenStreams(dev.client, dev.server.port, 10).clear();
        Settle(1000);
        start = RssMb(pid);
        for (int round = 0; round < 5; ++round) {
            auto streams = OpenStreams(dev.client, dev.server.port, 200);
            Settle(300);
            peak = std::max(peak, RssMb(pid));
            streams.clear();
            Settle(1000);
        }
        after = RssMb(pid);
    }
    state.counters["rss_start_mb"] = start;
    state.counters["rss_peak_mb"] = peak;
    state.counters["rss_after_mb"] = after;
}
BENCHMARK(BM_ThousandStreamsOpenedAndClosed)->Iterations(1)->Unit(benchmark::kSecond);

// 1,000 price streams open at once, each with its snapshot unread: what the server holds per open stream.
void BM_ThousandStreamsOpen(benchmark::State& state) {
    App();
    StreamServer dev;
    if (!dev.signedIn) {
        state.SkipWithError("no sign-in");
        return;
    }
    const qint64 pid = dev.server.process->processId();
    double start = 0, open = 0;
    for (auto _ : state) {
        OpenStreams(dev.client, dev.server.port, 10).clear();
        Settle(1000);
        start = RssMb(pid);
        auto streams = OpenStreams(dev.client, dev.server.port, 1000);
        Settle(1000);
        open = RssMb(pid);
    }
    state.counters["rss_start_mb"] = start;
    state.counters["rss_open_mb"] = open;
    state.counters["mb_per_stream"] = (open - start) / 1000;
    state.counters["goal_mb_per_stream"] = 0.3;
}
BENCHMARK(BM_ThousandStreamsOpen)->Iterations(1)->Unit(benchmark::kSecond);

// 1,000 price streams held open by the terminal's own stream client (PriceStreamClient: a stream thread each, its
// ticket from the signed-in REST client, every frame read and handled as it comes, pings on its own schedule), the
// market still: what the server holds per stream a terminal reads. The 500 symbols' snapshot of each is read in
// full before the figure is taken.
void BM_ThousandStreamsRead(benchmark::State& state) {
    App();
    StreamServer dev;
    if (!dev.signedIn) {
        state.SkipWithError("no sign-in");
        return;
    }
    const qint64 pid = dev.server.process->processId();
    std::atomic<qint64> ticks{0};
    std::vector<std::unique_ptr<ondel::api::PriceStreamClient>> streams;
    qint64 snapshot = 0;   // ticks in one stream's snapshot, learnt from the first stream
    // Opens n more, a hundred at a time as terminals come, each read to the end of its snapshot.
    const auto open = [&](int n) {
        for (int done = 0; done < n;) {
            const int group = std::min(100, n - done);
            for (int i = 0; i < group; ++i) {
                auto s = std::make_unique<ondel::api::PriceStreamClient>(&dev.client);
                s->SetTickSink([&ticks](ondel::api::PriceTickEvent&&, ondel::api::TickBuffer::Place&) { ticks.fetch_add(1, std::memory_order_relaxed); });
                s->Start(dev.server.Host());
                streams.push_back(std::move(s));
            }
            done += group;
            // Until every snapshot is in: the count stands still for half a second (the first time) or is whole.
            QElapsedTimer clock, still;
            clock.start();
            still.start();
            qint64 seen = -1;
            while (clock.elapsed() < 60000) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
                const qint64 now = ticks.load();
                if (now != seen) {
                    seen = now;
                    still.restart();
                }
                if (snapshot > 0 ? now >= qint64(streams.size()) * snapshot : now > 0 && still.elapsed() > 500)
                    break;
            }
        }
    };
    double start = 0, open1000 = 0;
    qint64 read = 0;
    for (auto _ : state) {
        open(1);
        snapshot = ticks.load();
        open(9);
        streams.clear();
        ticks = 0;
        Settle(1000);
        start = RssMb(pid);
        open(1000);
        Settle(1000);
        open1000 = RssMb(pid);
        read = ticks.load();
        streams.clear();
    }
    // A stream that did not read its whole snapshot would flatter the figure.
    if (snapshot == 0 || read < 1000 * snapshot)
        state.SkipWithError("not every stream read its snapshot");
    state.counters["rss_start_mb"] = start;
    state.counters["rss_open_mb"] = open1000;
    state.counters["mb_per_stream"] = (open1000 - start) / 1000;
    state.counters["snapshot_ticks"] = double(snapshot);
    state.counters["ticks_read"] = double(read);
    state.counters["goal_mb_per_stream"] = 0.15;
}
BENCHMARK(BM_ThousandStreamsRead)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
