#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace ondel::client {

// Whether the prices on screen count as stale (the feed away for 5 s or more), since when, and its texts.
class FeedStaleness {
public:
    static constexpr qint64 GraceMs = 5000;

    bool Stale = false;
    std::optional<QDateTime> Since;

    // True when Stale changed.
    bool Update(bool live, const QDateTime& now, const std::optional<QDateTime>& newestData = std::nullopt);
    void Reset();
    QString SinceText() const;
    static QString Format(const QDateTime& time);
    static QString TradingPausedText(const QDateTime& time);

private:
    std::optional<QDateTime> _offlineSince;
    std::optional<QDateTime> _lastUp;
};

// When the disconnected sound is due: once per outage, after 10 s, never before the link was first live.
class ConnectionSoundPolicy {
public:
    static constexpr qint64 AfterMs = 10000;
    bool Update(bool live, const QDateTime& now);
    void Reset();
    bool Offline() const { return _offlineSince.has_value(); }

private:
    std::optional<QDateTime> _offlineSince;
    bool _played = false;
    bool _everLive = false;
};

}  // namespace ondel::client
