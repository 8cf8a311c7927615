#pragma once

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>

#include <functional>

namespace ondel::client {

// Reconnect delays of the live streams and the category word of a drop reason.
class StreamBackoff {
public:
    static constexpr int InitialMs = 1000;
    static constexpr int MaxMs = 30000;
    static int Next(int ms);
    static int Jitter(int ms, double r);
    static QList<int> Sequence(int n);
    static QString Category(const QString& reason);
};

// Several live sources watched together: short gaps stay silent, an outage shows after 5 s, and when every
// source is back the owner is asked to resynchronise.
class LinkMonitor : public QObject {
    Q_OBJECT
public:
    static constexpr qint64 VisibleAfterMs = 5000;
    explicit LinkMonitor(std::function<qint64()> now = {}, QObject* parent = nullptr);

    void SourceUp(const QString& source);
    void SourceDown(const QString& source, const QString& reason);
    void Poll();
    void Resynced();
    void Reset();

    bool Visible() const { return _visible; }
    bool Resyncing() const { return _resyncing; }
    bool Down() const { return !_down.isEmpty(); }
    int Drops() const { return _drops; }
    int VisibleEpisodes() const { return _visibleEpisodes; }

signals:
    void VisibleChanged(bool visible, qint64 msDown);
    void ResyncRequested(qint64 msDown);
    void Trace(const QString& text, qint64 ms);

private:
    qint64 Since() const { return _now() - _downSince; }
    std::function<qint64()> _now;
    QSet<QString> _everUp;
    QHash<QString, QString> _down;
    qint64 _downSince = 0;
    bool _resyncing = false;
    bool _visible = false;
    int _drops = 0;
    int _visibleEpisodes = 0;
};

// The process-wide link-down flag.
class LinkGate : public QObject {
    Q_OBJECT
public:
    static inline const QString Reason = QStringLiteral("Disconnected: waiting for the server");
    static LinkGate& Instance();
    static bool Down();
    static void Set(bool down);
signals:
    void Changed(bool down);

private:
    bool _down = false;
};

}  // namespace ondel::client
