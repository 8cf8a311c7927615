#pragma once

#include "shared/backoffice/framework/SendOnce.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The desk's guard of one kind of press (a decision on an order, a close): one send in flight per key; a send whose
// outcome stayed unknown kept by its key until a read settles it (a press of that key reads before it may send);
// and a press repeated within the double-click interval of one that acted is that press: nothing is sent, and it
// says so (JustSentText), never what the first was told, which the book may have outgrown. Outlives every call
// made with it.
template <class Lost>
class DealingPresses : public SettleOnce<Lost> {
public:
    explicit DealingPresses(int doubleClickMs = PlatformDoubleClickMs()) : DoubleClickMs(doubleClickMs) {}

    // The platform's double-click interval: the style hints' where a GUI runs, else 400 ms.
    static int PlatformDoubleClickMs();

    // Whether the same press acted within the double-click interval.
    bool Repeated(const QString& key, const QString& press) const {
        const auto last = _acted.constFind(key);
        return last != _acted.constEnd() && last->Press == press && !last->Since.hasExpired(DoubleClickMs);
    }
    // A press that acted (its outcome known and something done), or not, to forget the last one.
    void Acted(const QString& key, const QString& press, bool acted) {
        if (!acted) {
            _acted.remove(key);
            return;
        }
        Last& last = _acted[key];
        last.Press = press;
        last.Since.start();
    }

    int DoubleClickMs;

private:
    struct Last {
        QString Press;
        QElapsedTimer Since;
    };
    QHash<QString, Last> _acted;
};

int DealingDoubleClickMs();

template <class Lost>
int DealingPresses<Lost>::PlatformDoubleClickMs() {
    return DealingDoubleClickMs();
}

}  // namespace ondel::backoffice
