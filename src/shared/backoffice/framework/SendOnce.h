#pragma once

#include <QSet>
#include <QString>

namespace ondel::backoffice {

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

}  // namespace ondel::backoffice
