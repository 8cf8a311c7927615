/*
 * Counts failures in a row for each position and rule, and answers whether the next request may go
 * out. Callers ask MaySend first and then report the outcome: RecordFailure raises the count and
 * sets the next allowed time, while RecordSuccess drops the entry so a later failure starts again
 * at one. A missing entry therefore means no restriction.
 */
#include "shared/trading/smartrules/SmartRuleBackoff.h"

#include <algorithm>

namespace ondel::trading {

bool SmartRuleBackoff::MaySend(const QString& positionId, const QString& rule, const QDateTime& now) const {
    const auto it = _entries.constFind(Key(positionId, rule));
    if (it == _entries.constEnd())
        return true;
    return it->Count <= 2 && now.toUTC() >= it->RetryAt;
}

bool SmartRuleBackoff::IsStopped(const QString& positionId, const QString& rule) const {
    const auto it = _entries.constFind(Key(positionId, rule));
    return it != _entries.constEnd() && it->Count > 2;
}

SmartRuleBackoff::Failure SmartRuleBackoff::RecordFailure(const QString& positionId, const QString& rule,
                                                          const QDateTime& now) {
    const QString key = Key(positionId, rule);
    const int attempt = _entries.value(key).Count + 1;
    const bool stopped = attempt >= MaxAttempts;
    Entry entry{attempt, {}};
    if (stopped) {
        entry.RetryAt = QDateTime(QDate(9999, 12, 31), QTime(23, 59, 59, 999), Qt::UTC);
    } else {
        // The first failure picks index 0 (5 s) and the second index 1 (30 s); a third never gets
        // here because it stops the rule.
        const int delay = DelaysSeconds[static_cast<size_t>(std::min(attempt - 1, 1))];
        entry.RetryAt = now.toUTC().addSecs(delay);
    }
    _entries.insert(key, entry);
    // RetryAt stays empty for a stopped rule, so the far-future date kept in the entry does not
    // reach the caller.
    Failure failure{attempt, stopped, attempt == 1, std::nullopt};
    if (!stopped)
        failure.RetryAt = entry.RetryAt;
    return failure;
}

bool SmartRuleBackoff::RecordSuccess(const QString& positionId, const QString& rule) {
    return _entries.remove(Key(positionId, rule)) > 0;
}

void SmartRuleBackoff::Clear(const QString& positionId) {
    // The separator is part of the prefix, so clearing position 12 leaves the entries of position
    // 123 alone.
    const QString prefix = positionId + u'|';
    for (auto it = _entries.begin(); it != _entries.end();) {
        if (it.key().startsWith(prefix))
            it = _entries.erase(it);
        else
            ++it;
    }
}

}  // namespace ondel::trading
