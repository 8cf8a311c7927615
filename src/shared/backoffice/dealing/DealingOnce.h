#pragma once

#include "shared/backoffice/framework/SendOnce.h"

#include <QElapsedTimer>
#include <QHash>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The desk's guard of one kind of press (a decision on an order, a close): one send in flight per key; a send whose
// outcome stayed unknown kept by its key until a read settles it (a press of that key reads before it may send);
// and a press repeated within the double-click interval of one that acted is that press: nothing is sent, and it is
// told what the first was told. Outlives every call made with it.
template <class Told, class Lost>
class DealingPresses : public SettleOnce<Lost> {
public:
    explicit DealingPresses(int doubleClickMs = PlatformDoubleClickMs()) : DoubleClickMs(doubleClickMs) {}

    // The platform's double-click interval: the style hints' where a GUI runs, else 400 ms.
    static int PlatformDoubleClickMs();

    // What the same press was told, when it acted within the double-click interval.
    std::optional<Told> Repeated(const QString& key, const QString& press) const {
        const auto last = _acted.constFind(key);
        if (last == _acted.constEnd() || last->Press != press || last->Since.hasExpired(DoubleClickMs))
            return std::nullopt;
        return last->Was;
    }
    // A press that acted (its outcome known and something done), or none to forget the last one.
    void Acted(const QString& key, const QString& press, std::optional<Told> told) {
        if (!told) {
            _acted.remove(key);
            return;
        }
        Last& last = _acted[key];
        last = {press, {}, std::move(*told)};
        last.Since.start();
    }

    int DoubleClickMs;

private:
    struct Last {
        QString Press;
        QElapsedTimer Since;
        Told Was;
    };
    QHash<QString, Last> _acted;
};

int DealingDoubleClickMs();

template <class Told, class Lost>
int DealingPresses<Told, Lost>::PlatformDoubleClickMs() {
    return DealingDoubleClickMs();
}

}  // namespace ondel::backoffice
