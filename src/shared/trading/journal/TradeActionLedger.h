#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ondel::trading {

enum class TradeActionKind { Fill = 0, Close = 1, Modify = 2 };

// One request the terminal sent and has not yet seen complete (its answer and its event).
class OwnTradeAction {
public:
    OwnTradeAction(TradeActionKind kind, qint64 clickMs) : Kind(kind), ClickMs(clickMs), CreatedMs(clickMs) {}

    const TradeActionKind Kind;
    QString PositionId;
    QString Symbol;
    bool IsBuy = false;
    std::optional<double> Volume;
    bool TouchSl = false;
    std::optional<double> Sl;
    bool TouchTp = false;
    std::optional<double> Tp;
    QString ClientKey;
    const qint64 ClickMs;
    const qint64 CreatedMs;
    std::optional<qint64> FirstArrivalMs;
    bool ResponseSeen = false;
    qint64 ResponseAtMs = 0;
    bool EventSeen = false;
    bool Ended = false;

    std::optional<qint64> DoneInMs() const {
        if (!FirstArrivalMs)
            return std::nullopt;
        return *FirstArrivalMs - ClickMs;
    }
};

using OwnTradeActionPtr = std::shared_ptr<OwnTradeAction>;

// Makes every trading outcome count once, whichever of the answer and the stream event comes first,
// and tells the terminal's own fills, closes and level changes apart from everyone else's.
// Times are milliseconds of the caller's monotonic clock; the ledger never reads a clock.
class TradeActionLedger {
public:
    static constexpr qint64 KeyTtlMs = 120000;
    static constexpr qint64 OwnTtlMs = 15000;
    static constexpr qint64 OwnMaxAgeMs = 120000;
    static constexpr int KeyPruneThreshold = 256;

    int OpenActions() const { return static_cast<int>(_own.size()); }

    // True when none of the keys was seen before; every new key is recorded either way.
    bool MarkFirst(qint64 nowMs, const QStringList& keys);
    void Remember(qint64 nowMs, const QStringList& keys);
    bool Seen(const QString& key) const { return _keys.contains(key); }
    std::optional<qint64> FirstSeenMs(const QString& key) const;

    OwnTradeActionPtr BeginFill(const QString& symbol, bool isBuy, std::optional<double> volume, qint64 clickMs);
    OwnTradeActionPtr BeginClose(const QString& positionId, std::optional<double> volume, qint64 clickMs);
    OwnTradeActionPtr BeginModify(const QString& positionId, bool touchSl, std::optional<double> sl, bool touchTp,
                                  std::optional<double> tp, qint64 clickMs);
    OwnTradeActionPtr Add(OwnTradeActionPtr action);

    // Each returns true when this was the action's first arrival.
    bool ResponseArrived(const OwnTradeActionPtr& action, qint64 nowMs);
    bool EventArrived(const OwnTradeActionPtr& action, qint64 nowMs);
    void End(const OwnTradeActionPtr& action);
    bool Drop(const OwnTradeActionPtr& action);

    OwnTradeActionPtr MatchFill(const QString& symbol, bool isBuy, double volume, qint64 nowMs);
    OwnTradeActionPtr MatchClose(const QString& positionId, std::optional<double> closeVolume, qint64 nowMs);
    OwnTradeActionPtr MatchModify(const QString& positionId, std::optional<double> sl, std::optional<double> tp, qint64 nowMs);

private:
    void Prune(qint64 nowMs);
    bool Remove(const OwnTradeActionPtr& action);

    QHash<QString, qint64> _keys;
    QList<OwnTradeActionPtr> _own;
};

}  // namespace ondel::trading
