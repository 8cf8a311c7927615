#pragma once
#include <QDateTime>
#include <QHash>
#include <QString>
#include <array>
#include <optional>

namespace ondel::trading {

// Retry back-off of the smart rules per position and rule: a failed request waits 5 s, then 30 s,
// and the third failure stops the rule until the position is armed again. UI thread only.
class SmartRuleBackoff {
public:
    struct Failure {
        int Attempt = 0;
        bool Stopped = false;
        bool FirstOfStreak = false;
        std::optional<QDateTime> RetryAt;

        bool operator==(const Failure&) const = default;
    };

    static constexpr std::array<int, 2> DelaysSeconds{5, 30};
    static constexpr int MaxAttempts = 3;

    static QString Key(const QString& positionId, const QString& rule) { return positionId + u'|' + rule; }

    bool MaySend(const QString& positionId, const QString& rule, const QDateTime& now) const;
    bool IsStopped(const QString& positionId, const QString& rule) const;
    Failure RecordFailure(const QString& positionId, const QString& rule, const QDateTime& now);
    bool RecordSuccess(const QString& positionId, const QString& rule);
    void Clear(const QString& positionId);

private:
    struct Entry {
        int Count = 0;
        QDateTime RetryAt;
    };
    QHash<QString, Entry> _entries;
};

}  // namespace ondel::trading
