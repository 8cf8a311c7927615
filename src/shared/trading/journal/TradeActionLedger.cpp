/*
 * Tracks the terminal's own requests from the click until both the answer and the stream event
 * have arrived. The Begin methods append an action to _own, the Match methods find the one an
 * incoming event belongs to, and ResponseArrived and EventArrived record the two halves and remove
 * the action once both are in. Matching does not claim an action, so the caller has to pass the
 * result to EventArrived before the next equal event is matched. A separate key table answers
 * whether an outcome was seen before. Stale entries are pruned along the way, using the times
 * callers pass in.
 */
#include "shared/trading/journal/TradeActionLedger.h"

#include <cmath>

namespace ondel::trading {

namespace {

constexpr double VolumeTolerance = 1e-9;
constexpr double LevelTolerance = 1e-7;

// Two absent levels are the same, one absent level differs from any number, and two numbers may
// differ by less than the tolerance.
bool SameLevel(const std::optional<double>& a, const std::optional<double>& b) {
    if (!a && !b)
        return true;
    return a && b && std::abs(*a - *b) < LevelTolerance;
}

}  // namespace

bool TradeActionLedger::MarkFirst(qint64 nowMs, const QStringList& keys) {
    Prune(nowMs);
    bool first = true;
    for (const QString& key : keys) {
        if (_keys.contains(key))
            first = false;
    }
    // Recording comes after the check, so a key listed twice in one call does not count as already
    // seen.
    Remember(nowMs, keys);
    return first;
}

void TradeActionLedger::Remember(qint64 nowMs, const QStringList& keys) {
    for (const QString& key : keys) {
        // A known key keeps its first time, so seeing it again does not extend its life.
        if (!_keys.contains(key))
            _keys.insert(key, nowMs);
    }
}

std::optional<qint64> TradeActionLedger::FirstSeenMs(const QString& key) const {
    const auto it = _keys.constFind(key);
    if (it == _keys.constEnd())
        return std::nullopt;
    return it.value();
}

OwnTradeActionPtr TradeActionLedger::BeginFill(const QString& symbol, bool isBuy, std::optional<double> volume, qint64 clickMs) {
    auto action = std::make_shared<OwnTradeAction>(TradeActionKind::Fill, clickMs);
    action->Symbol = symbol;
    action->IsBuy = isBuy;
    action->Volume = volume;
    return Add(action);
}

OwnTradeActionPtr TradeActionLedger::BeginClose(const QString& positionId, std::optional<double> volume, qint64 clickMs) {
    auto action = std::make_shared<OwnTradeAction>(TradeActionKind::Close, clickMs);
    action->PositionId = positionId;
    action->Volume = volume;
    return Add(action);
}

OwnTradeActionPtr TradeActionLedger::BeginModify(const QString& positionId, bool touchSl, std::optional<double> sl,
                                                 bool touchTp, std::optional<double> tp, qint64 clickMs) {
    auto action = std::make_shared<OwnTradeAction>(TradeActionKind::Modify, clickMs);
    action->PositionId = positionId;
    action->TouchSl = touchSl;
    action->Sl = sl;
    action->TouchTp = touchTp;
    action->Tp = tp;
    return Add(action);
}

OwnTradeActionPtr TradeActionLedger::Add(OwnTradeActionPtr action) {
    if (!action)
        return action;
    // Pruning before the append uses the new action's creation time as the current time, so the
    // action itself is not tested.
    Prune(action->CreatedMs);
    _own.append(action);
    return action;
}

bool TradeActionLedger::ResponseArrived(const OwnTradeActionPtr& action, qint64 nowMs) {
    if (!action)
        return false;
    // Only the earlier of answer and event sets FirstArrivalMs. With a click at 1000, an answer at
    // 1180 and an event at 1250, DoneInMs stays 180, and the event returns false and ends the
    // action.
    const bool first = !action->FirstArrivalMs.has_value();
    action->ResponseSeen = true;
    action->ResponseAtMs = nowMs;
    if (first)
        action->FirstArrivalMs = nowMs;
    if (action->EventSeen)
        End(action);
    return first;
}

bool TradeActionLedger::EventArrived(const OwnTradeActionPtr& action, qint64 nowMs) {
    if (!action)
        return false;
    const bool first = !action->FirstArrivalMs.has_value();
    action->EventSeen = true;
    if (first)
        action->FirstArrivalMs = nowMs;
    if (action->ResponseSeen)
        End(action);
    return first;
}

void TradeActionLedger::End(const OwnTradeActionPtr& action) {
    Drop(action);
}

bool TradeActionLedger::Drop(const OwnTradeActionPtr& action) {
    if (!action)
        return false;
    action->Ended = true;
    return Remove(action);
}

bool TradeActionLedger::Remove(const OwnTradeActionPtr& action) {
    return _own.removeOne(action);
}

OwnTradeActionPtr TradeActionLedger::MatchFill(const QString& symbol, bool isBuy, double volume, qint64 nowMs) {
    Prune(nowMs);
    for (const auto& a : std::as_const(_own)) {
        // The oldest waiting fill wins, so equal orders are used up in the order they were sent.
        // An action without a volume never matches.
        if (a->Kind == TradeActionKind::Fill && !a->EventSeen && a->IsBuy == isBuy
            && a->Symbol.compare(symbol, Qt::CaseInsensitive) == 0 && a->Volume
            && std::abs(*a->Volume - volume) <= VolumeTolerance)
            return a;
    }
    return nullptr;
}

OwnTradeActionPtr TradeActionLedger::MatchClose(const QString& positionId, std::optional<double> closeVolume, qint64 nowMs) {
    Prune(nowMs);
    for (const auto& a : std::as_const(_own)) {
        if (a->Kind != TradeActionKind::Close || a->EventSeen || a->PositionId != positionId)
            continue;
        // Volumes are compared only when both sides have one; otherwise the position id alone
        // decides.
        if (closeVolume && a->Volume && std::abs(*a->Volume - *closeVolume) > VolumeTolerance)
            continue;
        return a;
    }
    return nullptr;
}

OwnTradeActionPtr TradeActionLedger::MatchModify(const QString& positionId, std::optional<double> sl, std::optional<double> tp,
                                                 qint64 nowMs) {
    Prune(nowMs);
    // Searched from the newest back, so of several changes with the same levels the latest request
    // is taken.
    for (auto it = _own.crbegin(); it != _own.crend(); ++it) {
        const auto& a = *it;
        if (a->Kind != TradeActionKind::Modify || a->EventSeen || a->PositionId != positionId)
            continue;
        // A level the request did not touch is ignored, whatever value the event reports for it.
        if (a->TouchSl && !SameLevel(a->Sl, sl))
            continue;
        if (a->TouchTp && !SameLevel(a->Tp, tp))
            continue;
        return a;
    }
    return nullptr;
}

void TradeActionLedger::Prune(qint64 nowMs) {
    // Keys are swept only above the size threshold, so in a small table a key can outlive
    // KeyTtlMs.
    if (_keys.size() > KeyPruneThreshold) {
        for (auto it = _keys.begin(); it != _keys.end();) {
            if (nowMs - it.value() > KeyTtlMs)
                it = _keys.erase(it);
            else
                ++it;
        }
    }
    _own.removeIf([nowMs](const OwnTradeActionPtr& a) {
        // An answered action waits OwnTtlMs for its event, counted from the answer; an unanswered
        // one gets OwnMaxAgeMs from its creation. Answered at 5000, it survives a prune at 20000
        // and goes at 20001.
        return a->ResponseSeen ? nowMs - a->ResponseAtMs > OwnTtlMs : nowMs - a->CreatedMs > OwnMaxAgeMs;
    });
}

}  // namespace ondel::trading
