/*
 * Settles on a pool thread whether connections go direct or through the configured proxy, then
 * answers for each host from that result. A query starts the work if nothing has yet and waits for
 * it up to the time limit; if it is still not done, the query reads the environment itself. The
 * results are written together under one mutex, and the done flag tells readers whether they may
 * use them.
 */
#include "shared/api/ProxyDecision.h"

#include <QThreadPool>
#include <QtGlobal>

namespace ondel::api {

namespace {

// A variable that is unset or holds only blanks is passed over, so the next name gets its turn.
QString FirstSet(std::initializer_list<const char*> names) {
    for (const char* name : names) {
        const QString value = qEnvironmentVariable(name).trimmed();
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

}  // namespace

// Never deleted, as the pool task keeps a plain pointer to the object.
ProxyDecision& ProxyDecision::Instance() {
    static ProxyDecision* instance = new ProxyDecision(&ProxyDecision::ReadEnvironment);
    return *instance;
}

ProxyDecision::ProxyDecision(std::function<std::optional<Config>()> reader) : _reader(std::move(reader)) {}

std::optional<ProxyDecision::Config> ProxyDecision::ReadEnvironment() {
    return Config{FirstSet({"https_proxy", "HTTPS_PROXY", "all_proxy", "ALL_PROXY"}), FirstSet({"no_proxy", "NO_PROXY"})};
}

void ProxyDecision::StartCore() {
    if (_started.exchange(1) == 1)
        return;
    QThreadPool::globalInstance()->start([this] {
        bool direct = false;
        std::optional<Config> read;
        try {
            read = _reader ? _reader() : std::nullopt;
        } catch (...) {
            read.reset();
        }
        // Direct only when nothing is configured; an unreadable configuration means the user's proxy.
        if (read)
            direct = read->Proxy.isEmpty();
        const Config config = read ? *read : ReadEnvironment().value_or(Config{});
        {
            std::lock_guard lock(_gate);
            _config = config;
            _direct = direct;
            _done = true;
        }
        _doneSignal.notify_all();
    });
}

bool ProxyDecision::Wait() {
    std::unique_lock lock(_gate);
    if (_done)
        return true;
    lock.unlock();
    StartCore();
    lock.lock();
    // The predicate is checked before sleeping, so a decision that ended while the lock was free
    // is not missed.
    return _doneSignal.wait_for(lock, std::chrono::milliseconds(MaxWaitMs), [this] { return _done; });
}

bool ProxyDecision::Decided() {
    std::lock_guard lock(_gate);
    return _done;
}

std::optional<QString> ProxyDecision::GetProxy(const QString& host) {
    if (IsBypassed(host))
        return std::nullopt;
    // Locked only after IsBypassed has returned: it takes the same non-recursive mutex.
    std::lock_guard lock(_gate);
    const Config config = _done ? _config : ReadEnvironment().value_or(Config{});
    if (config.Proxy.isEmpty())
        return std::nullopt;
    return config.Proxy;
}

bool ProxyDecision::IsBypassed(const QString& host) {
    const bool decided = Wait();
    std::lock_guard lock(_gate);
    if (decided && _direct)
        return true;
    const Config config = _done ? _config : ReadEnvironment().value_or(Config{});
    return config.Proxy.isEmpty() || Covers(config.NoProxy, host);
}

bool ProxyDecision::Covers(const QString& noProxy, const QString& host) {
    const QString h = host.trimmed().toLower();
    for (QString entry : noProxy.split(u',', Qt::SkipEmptyParts)) {
        entry = entry.trimmed().toLower();
        if (entry == u"*")
            return true;
        if (entry.startsWith(u'.'))
            entry.remove(0, 1);
        if (entry.isEmpty())
            continue;
        // The added dot keeps matches to whole labels: "example.com" covers "api.example.com" but
        // not "myexample.com".
        if (h == entry || h.endsWith(u'.' + entry))
            return true;
    }
    return false;
}

}  // namespace ondel::api
