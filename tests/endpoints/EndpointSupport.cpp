/*
 * Writes a seed file with two accounts, runs the dev server on it and hands out clients for that
 * server. Start must succeed before the other calls, as Host reads the running server's port and
 * NewClient takes its address from Host. The control calls and the gateway lookup go through a
 * fresh client, not a test's signed-in one.
 */
#include "EndpointSupport.h"


#include <QFile>
#include "support/RawWrites.h"

namespace ondel::test {

using api::ApiClient;

bool EndpointBroker::Start(QString* error) {
    if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
        qputenv("SSL_CERT_FILE", DevCaFile().toUtf8());
    const QString seed = _dir.filePath(QStringLiteral("seed.json"));
    QFile f(seed);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","balance":10000},
        {"accountNumber":"%3","password":"%4","accountMode":"LIVE","twoFactorCode":"%5"}]})")
                .arg(Trader, TraderPassword, SecondTrader, SecondPassword, SecondCode)
                .toUtf8());
    // Closing flushes the seed before the server process starts and reads it.
    f.close();
    _server = std::make_unique<DevServerProcess>(QStringList{"--seed", seed, "--always-open"});
    return _server->Start(error);
}

QString EndpointBroker::Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(_server->Port()); }

std::unique_ptr<ApiClient> EndpointBroker::NewClient() const {
    auto client = std::make_unique<ApiClient>();
    client->SetHost(Host());
    return client;
}

std::unique_ptr<ApiClient> EndpointBroker::SignedIn() const {
    auto client = NewClient();
    const auto r = Await(client->LoginAsync(Trader, TraderPassword, false));
    // An answer that still wants a second factor counts as a failure too.
    return r.Ok() && !r.Value().RequiresTwoFactor ? std::move(client) : nullptr;
}

int EndpointBroker::Control(const QString& path, const QString& json) {
    auto client = NewClient();
    return Await(ondel::api::Raw(*client).PostJsonAsync(path, io::ParseJson(json.toUtf8()))).Status();
}

// Zero stands for not known yet, so an answer without a port is asked for again next time.
quint16 EndpointBroker::GatewayPort() {
    if (_gatewayPort == 0) {
        auto client = NewClient();
        const auto r = Await(client->GetJsonAsync(QStringLiteral("/dev/gateway")));
        _gatewayPort = quint16(r.Value().Get(u"port").Int64().value_or(0));
    }
    return _gatewayPort;
}

// A call that returns a failed result gives false, and other exceptions pass on to the awaiter.
QCoro::Task<bool> EndsCancelled(QCoro::Task<api::ApiResult<io::JsonElement>> call) {
    try {
        co_await std::move(call);
    } catch (const api::RequestCancelled&) {
        co_return true;
    }
    co_return false;
}

}  // namespace ondel::test
