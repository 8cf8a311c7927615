// Market orders through the terminal service against a loopback dev server: from "send" to the position row
// in the book (median and 99th percentile), and the same order sent by the bare server client, so that the
// difference is the service's own work per send.
#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/OrderSend.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/io/Json.h"

#include <QCoroTask>
#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QTemporaryDir>

#include "BenchDevServer.h"
#include "../tests/support/RawWrites.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <csignal>
#include <memory>
#include <vector>

using namespace ondel;

namespace {

struct Chart : app::ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The dev server with one funded account and a still market, started once for the whole run.
struct Server : bench::DevServer {
    explicit Server(const QString& seed) : DevServer({"--seed", seed, "--tick-ms", "0", "--always-open"}) {}
};

Server& TheServer() {
    static QTemporaryDir dir;
    static Server server(bench::SeedWithOneAccount(dir, 100000000));
    return server;
}

// The market stands still at the prices the orders are sent at.
void HoldMarket(api::ApiClient& client) {
    QCoro::waitFor(ondel::api::Raw(client).PostJsonAsync(QStringLiteral("/dev/market"),
                                        io::ParseJson(QByteArray(R"({"symbol":"EURUSD","bid":1.08500,"ask":1.08510})"))));
}

app::PreparedOrder Order() {
    app::PreparedOrder o;
    o.Symbol = QStringLiteral("EURUSD");
    o.Side = QStringLiteral("BUY");
    o.Volume = 0.01;
    o.Digits = 5;
    o.Reference = 1.08510;
    return o;
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[std::min(v.size() - 1, size_t(p * double(v.size() - 1) + 0.5))];
}

void Report(benchmark::State& state, const std::vector<double>& ms) {
    state.counters["median_ms"] = Percentile(ms, 0.5);
    state.counters["p99_ms"] = Percentile(ms, 0.99);
}

void BM_SendToPositionRow(benchmark::State& state) {
    Server& server = TheServer();
    if (server.port == 0) {
        state.SkipWithError("the dev server did not start");
        return;
    }
    Chart chart;
    app::MainViewModel vm(chart, app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                          QDateTime::currentDateTimeUtc());
    app::MarketDataService service(vm, {.Settings = settings::TerminalSettings{}});
    auto& s = service.State();
    // Live as the window goes live: the ticket's price comes from the price stream, which starts at the held market.
    s.Api->SetHost(server.Host());
    HoldMarket(*s.Api);
    if (const auto refused = QCoro::waitFor(service.Session().LoginAndGoLiveAsync(server.Host(), "100200", "pass-100200"))) {
        state.SkipWithError(refused->toStdString().c_str());
        return;
    }
    QElapsedTimer settle;
    settle.start();
    while (settle.elapsed() < 1500)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    std::vector<double> ms;
    for (auto _ : state) {
        const auto rows = service.Book().Positions().size();
        QElapsedTimer t;
        t.start();
        const auto out = QCoro::waitFor(service.Send().PlaceTicketOrderAsync(Order()));
        const double elapsed = double(t.nsecsElapsed()) / 1e6;
        if (!out.second || service.Book().Positions().size() != rows + 1) {
            state.SkipWithError(out.first.toStdString().c_str());
            return;
        }
        ms.push_back(elapsed);
    }
    Report(state, ms);
}

void BM_BareClientOrder(benchmark::State& state) {
    Server& server = TheServer();
    api::ApiClient client;
    client.SetHost(server.Host());
    if (!QCoro::waitFor(client.LoginAsync("100200", "pass-100200", false)).Ok()) {
        state.SkipWithError("sign-in failed");
        return;
    }
    HoldMarket(client);
    std::vector<double> ms;
    for (auto _ : state) {
        QElapsedTimer t;
        t.start();
        const auto r = QCoro::waitFor(client.PlaceMarketOrderAsync("EURUSD", "BUY", "0.01", "1.08510", {}, {},
                                                                   app::OrderSend::NewIdempotencyKey()));
        ms.push_back(double(t.nsecsElapsed()) / 1e6);
        if (!r.Ok()) {
            state.SkipWithError(r.Error().toStdString().c_str());
            return;
        }
    }
    Report(state, ms);
}

BENCHMARK(BM_SendToPositionRow)->Iterations(500)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BareClientOrder)->Iterations(500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
