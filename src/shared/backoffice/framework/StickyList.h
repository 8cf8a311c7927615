#pragma once

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::backoffice {

// A live list that keeps the order it last showed, so that rows do not jump under the pointer: it reorders
// on the first call, when forced, or at the first call 30 s after the last reorder while the pointer is not
// over the list. Between reorders it refreshes the rows it shows, drops those that went away (at once or at the
// next reorder) and holds new rows back; Waiting() counts those, so a view can show "+N new". Rows new at a
// reorder count as new for 1.5 s. One per list view.
template <typename Row>
class StickyList {
public:
    static constexpr qint64 IntervalMs = 30'000;
    static constexpr qint64 HighlightMs = 1'500;
    using Key = std::function<QString(const Row&)>;
    using Sort = std::function<QList<Row>(const QList<Row>&)>;
    using Drop = std::function<bool(const Row&)>;

    bool Hover() const { return _hover; }
    void SetHover(bool hover) { _hover = hover; }
    void Force() { _force = true; }
    int OrderCount() const { return _order ? int(_order->size()) : 0; }
    // Rows of the last input held back until the next reorder.
    int Waiting() const { return _waiting; }

    bool Due(const QDateTime& now) const {
        if (!_order || _order->isEmpty() || _force)
            return true;
        return !_hover && _last.msecsTo(now) >= IntervalMs;
    }

    QList<Row> Arrange(const QList<Row>& rows, const Key& key, const Sort& sort, const QDateTime& now, const Drop& dropNow = {},
                       bool goneLeavesAtOnce = false) {
        QHash<QString, qsizetype> incoming;
        incoming.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i)
            incoming.insert(key(rows[i]), i);

        if (Due(now)) {
            QList<Row> result = sort(rows);
            QList<QString> order;
            order.reserve(result.size());
            QHash<QString, Row> known;
            known.reserve(result.size());
            const bool marks = _order && !_order->isEmpty();
            const QSet<QString> before = marks ? QSet<QString>(_order->cbegin(), _order->cend()) : QSet<QString>();
            const QDateTime until = now.addMSecs(HighlightMs);
            for (const Row& r : result) {
                const QString k = key(r);
                order.append(k);
                known.insert(k, r);
                if (marks && !before.contains(k))
                    _newUntil.insert(k, until);
            }
            _order = std::move(order);
            _known = std::move(known);
            _last = now;
            _force = false;
            _waiting = 0;
            return result;
        }

        QList<Row> kept;
        kept.reserve(_order->size());
        QList<QString> order;
        order.reserve(_order->size());
        int shownIncoming = 0;
        for (const QString& k : std::as_const(*_order)) {
            const auto in = incoming.constFind(k);
            const Row* row = nullptr;
            if (in != incoming.cend()) {
                row = &rows[*in];
                ++shownIncoming;
            } else if (!goneLeavesAtOnce) {
                const auto old = _known.constFind(k);
                if (old != _known.cend())
                    row = &*old;
            }
            if (!row || (dropNow && dropNow(*row)))
                continue;
            kept.append(*row);
            order.append(k);
        }
        QHash<QString, Row> known;
        known.reserve(kept.size());
        for (qsizetype i = 0; i < kept.size(); ++i)
            known.insert(order[i], kept[i]);
        _known = std::move(known);
        _order = std::move(order);
        _waiting = int(incoming.size()) - shownIncoming;
        return kept;
    }

    bool IsNew(const QString& key, const QDateTime& now) const { return NewUntil(key, now).has_value(); }
    std::optional<QDateTime> NewUntil(const QString& key, const QDateTime& now) const {
        const auto it = _newUntil.constFind(key);
        if (it == _newUntil.cend() || now >= *it)
            return std::nullopt;
        return *it;
    }

private:
    std::optional<QList<QString>> _order;
    QDateTime _last;
    bool _force = false;
    QHash<QString, Row> _known;
    QHash<QString, QDateTime> _newUntil;
    bool _hover = false;
    int _waiting = 0;
};

}  // namespace ondel::backoffice
