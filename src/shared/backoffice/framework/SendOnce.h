#pragma once

#include <QHash>
#include <QSet>
#include <QString>

namespace ondel::backoffice {

// What pressing a decision button did: sent and answered, refused, held back by a send already in flight, sent
// with the answer lost (then the list was read again to learn the status, never sent again), or overtaken: the
// item was decided otherwise meanwhile (by another staff member, by the client, by its running out), which Status
// names and Error words.
struct DecisionRun {
    enum class Kind { Done, Busy, Refused, Unknown, Overtaken };
    Kind Outcome = Kind::Refused;
    QString Status;   // the item's status after the answer or the re-read, when known
    QString Error;
    QString RequestId;   // the request that holds the change for a second staff member, when one does

    bool operator==(const DecisionRun&) const = default;
};

// What the second press of a double click is told: whatever the first was told, this one sent nothing.
inline const QString JustSentText = QStringLiteral("The same change was just sent, so this press sent nothing.");

// One send in flight per item (a decision, an approval, a payout, a dealing close): a second press before the answer sends
// nothing, and the item's button stays off while Busy.
class SendOnce {
public:
    // False when a send for the item is already in flight.
    bool TryBegin(const QString& id) {
        if (_busy.contains(id))
            return false;
        _busy.insert(id);
        return true;
    }
    void End(const QString& id) { _busy.remove(id); }
    bool Busy(const QString& id) const { return _busy.contains(id); }

private:
    QSet<QString> _busy;
};

// SendOnce, and each send whose answer was lost kept by the same key, with what the server showed before it left,
// until a read settles it: while one is kept, a press of that key reads before it may send.
template <class Lost>
class SettleOnce {
public:
    bool Busy(const QString& key) const { return Sends.Busy(key); }
    bool Unsettled(const QString& key) const { return Kept.contains(key); }

    SendOnce Sends;
    QHash<QString, Lost> Kept;
};

}  // namespace ondel::backoffice
