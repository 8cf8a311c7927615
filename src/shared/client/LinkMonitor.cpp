/*
 * Computes reconnect delays, tracks outages over several sources and holds a process-wide link
 * flag. In LinkMonitor an outage runs from the first SourceDown to the last SourceUp, which
 * requests a resync; Resynced then ends the episode. Poll must be called regularly, since it alone
 * makes an outage visible.
 */
#include "shared/client/LinkMonitor.h"

#include <QElapsedTimer>

#include <algorithm>
#include <cmath>

namespace ondel::client {

int StreamBackoff::Next(int ms) { return std::min(2 * ms, MaxMs); }

int StreamBackoff::Jitter(int ms, double r) { return int(std::nearbyint((1 + (2 * r - 1) * 0.2) * ms)); }

QList<int> StreamBackoff::Sequence(int n) {
    QList<int> out;
    for (int i = 0, d = InitialMs; i < n; ++i, d = Next(d))
        out << d;
    return out;
}

QString StreamBackoff::Category(const QString& reason) {
    static const std::pair<const char*, const char*> table[] = {
        {"dropped after", "short-lived"},       {"stream ticket", "auth"},
        {"connect timed out", "connect-timeout"}, {"watchdog", "watchdog"},
        {"server closed", "server-closed"},     {"after the window came back", "restore"},
        {"ping failed", "ping"},                {"network error", "network"},
    };
    const QString lower = reason.toLower();
    // The first match wins, so order matters: a reason with both "stream ticket" and "network
    // error" is "auth". Entries must be lower case, like the text searched.
    for (const auto& [text, word] : table) {
        if (lower.contains(QLatin1String(text)))
            return QLatin1String(word);
    }
    return QStringLiteral("other");
}

LinkMonitor::LinkMonitor(std::function<qint64()> now, QObject* parent) : QObject(parent), _now(std::move(now)) {
    if (!_now) {
        _now = [] {
            static QElapsedTimer clock = [] {
                QElapsedTimer t;
                t.start();
                return t;
            }();
            return clock.elapsed();
        };
    }
}

void LinkMonitor::SourceDown(const QString& source, const QString& reason) {
    // A source that was never up can't drop, and a repeated drop keeps the first reason.
    if (!_everUp.contains(source) || _down.contains(source))
        return;
    if (_down.isEmpty()) {
        _downSince = _now();
        ++_drops;
    }
    _down.insert(source, reason);
    _resyncing = false;
    emit Trace(source + QStringLiteral(" dropped: ") + reason, -1);
}

void LinkMonitor::SourceUp(const QString& source) {
    _everUp.insert(source);
    if (!_down.remove(source))
        return;
    emit Trace(source + QStringLiteral(" back"), Since());
    if (!_down.isEmpty())
        return;
    // Set before the signal, so a directly connected handler may call Resynced at once.
    _resyncing = true;
    emit ResyncRequested(Since());
}

void LinkMonitor::Poll() {
    if (_visible || _down.isEmpty() || Since() < VisibleAfterMs)
        return;
    _visible = true;
    ++_visibleEpisodes;
    emit VisibleChanged(true, Since());
}

void LinkMonitor::Resynced() {
    // A source that dropped again during the resync cancels it; the next full recovery asks anew.
    if (!_resyncing || !_down.isEmpty())
        return;
    _resyncing = false;
    if (_visible) {
        _visible = false;
        emit VisibleChanged(false, Since());
    } else {
        emit Trace(QStringLiteral("gap under 5 s: silent"), Since());
    }
}

void LinkMonitor::Reset() {
    _everUp.clear();
    _down.clear();
    _visible = false;
    _resyncing = false;
}

LinkGate& LinkGate::Instance() {
    static LinkGate* gate = new LinkGate;
    return *gate;
}

bool LinkGate::Down() { return Instance()._down; }

void LinkGate::Set(bool down) {
    auto& g = Instance();
    if (g._down == down)
        return;
    // Stored before the signal so that handlers calling Down() see the new value.
    g._down = down;
    emit g.Changed(down);
}

}  // namespace ondel::client
