#include "BaselineRatio.h"
#include "shared/api/ApiClient.h"
#include "shared/api/ClientInstance.h"
#include "shared/io/Json.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QDir>
#include <QProcess>
#include <QThread>

#include "BenchDevServer.h"

#include <benchmark/benchmark.h>
#include <curl/curl.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <coroutine>
#include <map>
#include <semaphore>
#include <string>
#include <thread>
#include <vector>
#include <memory>

using namespace ondel::api;

namespace {

// The dev server on a free loopback port, started once for the whole run.
struct Server : ondel::bench::DevServer {
    Server() : DevServer(App()) {}
    static QStringList App() {
        static int argc = 1;
        static char name[] = "ondel_bench_ApiClientBench";
        static char* argv[] = {name, nullptr};
        if (!QCoreApplication::instance())
            new QCoreApplication(argc, argv);
        return {};
    }
};

Server& TheServer() {
    static Server server;
    return server;
}

// False, and the benchmark skipped, when the dev server did not start.
bool ServerUp(benchmark::State& state) {
    if (TheServer().port != 0)
        return true;
    state.SkipWithError("the dev server did not start");
    return false;
}

QString Path(int bytes) { return QStringLiteral("/dev/answer?size=%1").arg(bytes); }

// Request built, sent, answer read and parsed into an ApiResult, over a pooled TLS connection.
void BM_ApiClientGet(benchmark::State& state) {
    if (!ServerUp(state))
        return;
    Server& server = TheServer();
    ApiClient client;
    client.SetHost(server.Host());
    const QString path = Path(int(state.range(0)));
    for (auto _ : state) {
        const auto result = QCoro::waitFor(client.GetJsonAsync(path));
        if (!result.Ok()) {
            state.SkipWithError(result.Error().toStdString().c_str());
            return;
        }
        benchmark::DoNotOptimize(result.Value());
    }
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The client's whole call awaited inside an event loop that already runs, as the UI thread calls it
// (`ApiClient::GetJsonAsync`): no loop is built and quit per call.
void BM_ApiClientGetInRunningLoop(benchmark::State& state) {
    if (!ServerUp(state))
        return;
    Server& server = TheServer();
    ApiClient client;
    client.SetHost(server.Host());
    const QString path = Path(int(state.range(0)));
    bool failed = false;
    QCoro::waitFor([&]() -> QCoro::Task<void> {
        for (auto _ : state) {
            const auto result = co_await client.GetJsonAsync(path);
            failed = failed || !result.Ok();
            benchmark::DoNotOptimize(result.Value());
        }
    }());
    if (failed)
        state.SkipWithError("a request failed");
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

// The transport alone, waited for without an event loop: how much of the overhead is the I/O thread.
void BM_TransportGet(benchmark::State& state) {
    if (!ServerUp(state))
        return;
    Server& server = TheServer();
    CookieJar jar;
    HttpTransport transport({20000, 5000, 300, 120, &jar, nullptr, {}});
    HttpRequest request;
    request.Url = QUrl("https://" + server.Host() + Path(int(state.range(0))));
    for (auto _ : state) {
        auto future = transport.Send(request, {});
        future.waitForFinished();
        if (future.result().Result != HttpResponse::Outcome::Answered) {
            state.SkipWithError(future.result().Error.toStdString().c_str());
            return;
        }
    }
}

size_t Collect(char* data, size_t size, size_t count, void* user) {
    static_cast<std::string*>(user)->append(data, size * count);
    return size * count;
}

// The header lines every request of the client carries (`ApiClient::MakeRequest`), for a bare call that writes
// the same request: libcurl formats each header byte by byte, about 80 instructions a byte.
curl_slist* ClientHeaderLines() {
    const QByteArray instance = "x-client-instance: " + ondel::api::ClientInstance::Id().toUtf8();
    curl_slist* list = curl_slist_append(nullptr, "X-Client-Platform: DESKTOP_NATIVE");
    list = curl_slist_append(list, "X-Client-Build: dev");
    list = curl_slist_append(list, instance.constData());
    return curl_slist_append(list, "Accept: application/json");
}

// The same request with a bare, reused libcurl handle: the floor the client's overhead is measured against.
// With parse set, the body is also read with the client's JSON reader, as the client does: the fair floor
// for a call that hands back a parsed answer. With sameHeaders, it also sends the client's header lines.
void BareCurlGet(benchmark::State& state, bool parse, bool sameHeaders = false) {
    if (!ServerUp(state))
        return;
    Server& server = TheServer();
    const QByteArray url = ("https://" + server.Host() + Path(int(state.range(0)))).toUtf8();
    const QByteArray ca = (server.certDir + "/ca.crt").toUtf8();
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_slist* headers = sameHeaders ? ClientHeaderLines() : nullptr;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    for (auto _ : state) {
        body.clear();
        const CURLcode code = curl_easy_perform(curl);
        if (code != CURLE_OK) {
            state.SkipWithError(curl_easy_strerror(code));
            break;
        }
        if (parse) {
            const auto doc = ondel::io::JsonDocument::Parse(QByteArray(body.data(), qsizetype(body.size())));
            if (!doc.IsValid()) {
                state.SkipWithError("the answer is not JSON");
                break;
            }
            benchmark::DoNotOptimize(doc.Root());
        }
        benchmark::DoNotOptimize(body.data());
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    state.SetBytesProcessed(state.iterations() * state.range(0));
}

void BM_BareCurlGet(benchmark::State& state) { BareCurlGet(state, false); }
void BM_BareCurlGetParsed(benchmark::State& state) { BareCurlGet(state, true); }
void BM_BareCurlGetParsedSameHeaders(benchmark::State& state) { BareCurlGet(state, true, true); }

// What runs beside the bare call: the client's whole call, or the transport with one layer of the client
// each, so that one run shows which layer the overhead sits in.
enum class Layer {
    Client,              // request built, sent, answer read into an ApiResult, caller resumed by its event loop
    Transport,           // the transport alone, waited for without an event loop
    TransportAwaited,    // the transport awaited by a coroutine: the hand-over to the caller's event loop
    TransportRead,       // the transport alone, then the answer read into an ApiResult
    ClientInRunningLoop, // the client's whole call awaited inside an event loop that already runs
    ClientInRunningLoopBesideRead,  // the same, beside a bare call that also reads the body with the client's reader
    ClientInRunningLoopBesideSameRequest,   // and beside a bare call that also sends the client's header lines
};

// The call and the bare libcurl call of the same size, in turns in one loop: a load that comes and goes on
// the machine falls on both alike, so the "ratio" counter holds up where separate runs drift. The goal's figure is
// layer 4: ApiClient::GetJsonAsync awaited inside a running event loop, the call under the terminal's REST reads,
// as its UI thread makes them (request built with the client's header lines, sent on the shared transport's thread,
// the answer read into an ApiResult, the caller resumed by its loop), beside a bare reused libcurl handle.
void BM_BesideBareCurl(benchmark::State& state) {
    if (!ServerUp(state))
        return;
    Server& server = TheServer();
    const auto layer = Layer(state.range(1));
    state.SetLabel(layer == Layer::Client             ? "client"
                   : layer == Layer::Transport        ? "transport"
                   : layer == Layer::TransportAwaited ? "transport awaited"
                   : layer == Layer::TransportRead    ? "transport + read"
                   : layer == Layer::ClientInRunningLoop ? "client, running loop"
                   : layer == Layer::ClientInRunningLoopBesideRead ? "client, running loop, beside bare + read"
                                                                   : "client, running loop, beside bare + read, same headers");
    const bool inRunningLoop = layer == Layer::ClientInRunningLoop || layer == Layer::ClientInRunningLoopBesideRead ||
                               layer == Layer::ClientInRunningLoopBesideSameRequest;
    const bool bareReads = layer == Layer::ClientInRunningLoopBesideRead || layer == Layer::ClientInRunningLoopBesideSameRequest;
    ApiClient client;
    client.SetHost(server.Host());
    CookieJar jar;
    HttpTransport transport({20000, 5000, 300, 120, &jar, nullptr, {}});
    const QString path = Path(int(state.range(0)));
    HttpRequest request;
    request.Url = QUrl("https://" + server.Host() + path);
    const QByteArray url = request.Url.toEncoded();
    const QByteArray ca = (server.certDir + "/ca.crt").toUtf8();
    CURL* curl = curl_easy_init();
    std::string body;
    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    curl_easy_setopt(curl, CURLOPT_CAINFO, ca.constData());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &body);
    curl_slist* headers = layer == Layer::ClientInRunningLoopBesideSameRequest ? ClientHeaderLines() : nullptr;
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    bool failed = false;
    auto call = [&] {
        switch (layer) {
        case Layer::Client: {
            const auto result = QCoro::waitFor(client.GetJsonAsync(path));
            failed = failed || !result.Ok();
            benchmark::DoNotOptimize(result.Value());
            break;
        }
        case Layer::Transport: {
            auto future = transport.Send(request, {});
            future.waitForFinished();
            failed = failed || future.result().Result != HttpResponse::Outcome::Answered;
            break;
        }
        case Layer::TransportAwaited: {
            const HttpResponse answer = QCoro::waitFor([&]() -> QCoro::Task<HttpResponse> {
                co_return co_await transport.Send(request, {});
            }());
            failed = failed || answer.Result != HttpResponse::Outcome::Answered;
            break;
        }
        case Layer::ClientInRunningLoop:
        case Layer::ClientInRunningLoopBesideRead:
        case Layer::ClientInRunningLoopBesideSameRequest:
            break;
        case Layer::TransportRead: {
            auto future = transport.Send(request, {});
            future.waitForFinished();
            const auto result = ApiClient::ReadResult(future.result());
            failed = failed || !result.Ok();
            benchmark::DoNotOptimize(result.Value());
            break;
        }
        }
    };
    const auto bare = [&] {
        body.clear();
        failed = failed || curl_easy_perform(curl) != CURLE_OK;
        if (bareReads) {
            const auto doc = ondel::io::JsonDocument::Parse(QByteArray(body.data(), qsizetype(body.size())));
            failed = failed || !doc.IsValid();
            benchmark::DoNotOptimize(doc.Root());
        }
        benchmark::DoNotOptimize(body.data());
    };
    if (inRunningLoop) {
        // As the UI thread calls it: the caller's event loop runs already and every call is awaited inside
        // it, so no loop is built and quit per call. The bare call runs in the same turns.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            using Clock = std::chrono::steady_clock;
            Clock::duration caseTime{}, baselineTime{};
            bool caseFirst = true;
            for (auto _ : state) {
                const auto t0 = Clock::now();
                if (!caseFirst)
                    bare();
                const auto t1 = Clock::now();
                const auto result = co_await client.GetJsonAsync(path);
                failed = failed || !result.Ok();
                const auto t2 = Clock::now();
                if (caseFirst)
                    bare();
                const auto t3 = Clock::now();
                caseTime += t2 - t1;
                baselineTime += caseFirst ? t3 - t2 : t1 - t0;
                caseFirst = !caseFirst;
            }
            const double n = double(state.iterations());
            state.counters["case_us"] = std::chrono::duration<double, std::micro>(caseTime).count() / n;
            state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baselineTime).count() / n;
            state.counters["ratio"] = double(caseTime.count()) / double(std::max<Clock::rep>(1, baselineTime.count()));
        }());
    } else {
        ondel::bench::BesideBaseline(state, call, bare);
    }
    curl_easy_cleanup(curl);
    curl_slist_free_all(headers);
    if (failed)
        state.SkipWithError("a request failed");
}

// The hand-over alone, with no request: a helper thread finishes the "call" and the caller goes on, resumed
// through its event loop with a posted call as the client's awaited end does, beside the same helper thread
// releasing a caller that blocks on a semaphore (as the bare transport's waited future). The ratio is what
// the event loop adds per call; the client cannot resume its caller on the caller's thread with less.
void BM_HandOverBesideBlockingWait(benchmark::State& state) {
    Server::App();
    const bool perCallLoop = state.range(0) == 1;
    state.SetLabel(perCallLoop ? "event loop per call (waitFor)" : "one running event loop");
    std::binary_semaphore go(0), back(0);
    std::atomic<bool> stop = false, viaLoop = false;
    std::coroutine_handle<> caller;
    QObject* dispatcher = QAbstractEventDispatcher::instance(QThread::currentThread());
    std::thread helper([&] {
        for (;;) {
            go.acquire();
            if (stop)
                return;
            if (viaLoop)
                QMetaObject::invokeMethod(dispatcher, [h = caller] { h.resume(); }, Qt::QueuedConnection);
            else
                back.release();
        }
    });
    struct Handed {
        std::binary_semaphore& go;
        std::coroutine_handle<>& caller;
        bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> h) {
            caller = h;
            go.release();
        }
        void await_resume() const noexcept {}
    };
    const auto blocking = [&] {
        viaLoop = false;
        go.release();
        back.acquire();
    };
    if (perCallLoop) {
        ondel::bench::BesideBaseline(state, [&] {
            viaLoop = true;
            QCoro::waitFor([&]() -> QCoro::Task<void> { co_await Handed{go, caller}; }());
        }, blocking);
    } else {
        // The caller's loop already runs, as the UI thread's does: each call is awaited inside it.
        QCoro::waitFor([&]() -> QCoro::Task<void> {
            using Clock = std::chrono::steady_clock;
            Clock::duration caseTime{}, baselineTime{};
            for (auto _ : state) {
                const auto t0 = Clock::now();
                viaLoop = true;
                co_await Handed{go, caller};
                const auto t1 = Clock::now();
                blocking();
                const auto t2 = Clock::now();
                caseTime += t1 - t0;
                baselineTime += t2 - t1;
            }
            const double n = double(state.iterations());
            state.counters["case_us"] = std::chrono::duration<double, std::micro>(caseTime).count() / n;
            state.counters["baseline_us"] = std::chrono::duration<double, std::micro>(baselineTime).count() / n;
            state.counters["ratio"] = double(caseTime.count()) / double(std::max<Clock::rep>(1, baselineTime.count()));
        }());
    }
    stop = true;
    go.release();
    helper.join();
}

// Prints each benchmark's real time beside the bare libcurl call of the same size, so one run shows the ratio.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred)
                continue;
            // One plain run, or the median and the fastest of repetitions (the fastest is the one a busy
            // machine disturbed least).
            const std::string name = run.run_name.function_name + '/' + run.run_name.args;
            if (run.run_type == Run::RT_Iteration && run.repetitions <= 1)
                _times[{"", name}] = run.GetAdjustedRealTime();
            else if (run.run_type == Run::RT_Aggregate && (run.aggregate_name == "median" || run.aggregate_name == "min"))
                _times[{run.aggregate_name, name}] = run.GetAdjustedRealTime();
        }
    }
    void Finalize() override {
        ConsoleReporter::Finalize();
        PrintRatios("BM_BareCurlGet", "Ratio to a bare libcurl call on a reused handle (goal: at most 1.30):");
        PrintRatios("BM_BareCurlGetParsed", "Ratio to the same bare call that also reads the body with the client's JSON reader:");
    }

private:
    void PrintRatios(const std::string& bareName, const char* title) const {
        std::printf("\n%s\n", title);
        for (const auto& [key, time] : _times) {
            const auto& [statistic, name] = key;
            // The side-by-side case prints its own ratio counter; its time is both calls together.
            if (name.rfind("BM_BareCurlGet", 0) == 0 || name.rfind("BM_BesideBareCurl", 0) == 0)
                continue;
            const std::string size = name.substr(name.find('/') + 1);
            const auto bare = _times.find({statistic, bareName + '/' + size});
            if (bare != _times.end() && bare->second > 0)
                std::printf("  %-24s %-7s %9.1f us  bare %9.1f us  ratio %.2f\n", name.c_str(), statistic.c_str(), time,
                            bare->second, time / bare->second);
        }
    }

    std::map<std::pair<std::string, std::string>, double> _times;    // (statistic, benchmark) -> real time
};

double Fastest(const std::vector<double>& v) { return v.empty() ? 0 : *std::min_element(v.begin(), v.end()); }

}  // namespace

BENCHMARK(BM_ApiClientGet)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_ApiClientGetInRunningLoop)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_TransportGet)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareCurlGet)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareCurlGetParsed)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BareCurlGetParsedSameHeaders)->Arg(256)->Arg(16384)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_HandOverBesideBlockingWait)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);
BENCHMARK(BM_BesideBareCurl)->ArgsProduct({{256, 16384}, {0, 1, 2, 3, 4, 5, 6}})->Unit(benchmark::kMicrosecond)->UseRealTime()->ComputeStatistics("min", Fastest);

int main(int argc, char** argv) {
    // ONDEL_BENCH_ITERATIONS=n: the client in a running loop and the bare call that reads its body run n requests
    // exactly, as "Counted/..." (for callgrind: the difference of two counts is the cost of the requests between).
    if (const int n = qEnvironmentVariableIntValue("ONDEL_BENCH_ITERATIONS"); n > 0) {
        for (const int size : {256, 16384}) {
            benchmark::RegisterBenchmark("Counted/ClientInRunningLoop", BM_ApiClientGetInRunningLoop)->Arg(size)->Iterations(n);
            benchmark::RegisterBenchmark("Counted/BareCurlGetParsed", BM_BareCurlGetParsed)->Arg(size)->Iterations(n);
            benchmark::RegisterBenchmark("Counted/BareCurlGetParsedSameHeaders", BM_BareCurlGetParsedSameHeaders)->Arg(size)->Iterations(n);
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    return 0;
}
