#pragma once

#include <QString>
#include <QStringList>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <optional>

namespace ondel::api {

// Decides once per process whether the server is reached directly or through the user's proxy, and answers
// the transport's proxy question for each destination. The user's proxy here is the one the standard
// environment variables name (https_proxy, HTTPS_PROXY, all_proxy, ALL_PROXY, with no_proxy / NO_PROXY).
class ProxyDecision {
public:
    static constexpr int MaxWaitMs = 1500;

    struct Config {
        QString Proxy;       // empty: none configured
        QString NoProxy;     // comma-separated hosts or domains, "*" for all
        bool operator==(const Config&) const = default;
    };

    // The process-wide decision reading the real environment.
    static ProxyDecision& Instance();

    // reader gives the proxy configuration; it runs once, on a pool thread.
    explicit ProxyDecision(std::function<std::optional<Config>()> reader);

    // Starts the decision unless it was started before; returns at once.
    void StartCore();
    // Whether the decision has ended, waiting at most MaxWaitMs.
    bool Wait();
    // Whether the decision has ended, without waiting.
    bool Decided();
    // The proxy to use for a destination host, or none for a direct connection.
    std::optional<QString> GetProxy(const QString& host);
    bool IsBypassed(const QString& host);

    static std::optional<Config> ReadEnvironment();
    // Whether a no_proxy list covers a host.
    static bool Covers(const QString& noProxy, const QString& host);

private:
    std::function<std::optional<Config>()> _reader;
    std::atomic<int> _started{0};
    std::mutex _gate;
    std::condition_variable _doneSignal;
    bool _done = false;
    bool _direct = false;
    Config _config;    // the user's proxy; read again when the decision did not end in time
};

}  // namespace ondel::api
