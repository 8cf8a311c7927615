#pragma once

#include <QList>
#include <QString>

#include <memory>
#include <optional>
#include <utility>

namespace ondel::charting {

// The enumeration name is the kind's display name.
enum class IndicatorKind : qint32 { MA = 0, EMA = 1, BOLL = 2, SAR = 3, RSI = 4, MACD = 5, KDJ = 6, ATR = 7, CCI = 8, WR = 9, VOL = 10 };

// An indicator's parameters: text keys compared exactly, kept in insertion order, every value a double.
class IndicatorParams {
public:
    IndicatorParams() = default;
    IndicatorParams(std::initializer_list<std::pair<QString, double>> items) {
        for (const auto& [k, v] : items)
            Set(k, v);
    }

    bool Contains(const QString& key) const { return Find(key) >= 0; }
    std::optional<double> Get(const QString& key) const {
        const qsizetype i = Find(key);
        return i < 0 ? std::nullopt : std::optional<double>(_items[i].second);
    }
    double Value(const QString& key, double fallback) const { return Get(key).value_or(fallback); }
    void Set(const QString& key, double value) {
        const qsizetype i = Find(key);
        if (i < 0)
            _items.append({key, value});
        else
            _items[i].second = value;
    }
    void Remove(const QString& key) {
        const qsizetype i = Find(key);
        if (i >= 0)
            _items.removeAt(i);
    }
    const QList<std::pair<QString, double>>& Items() const { return _items; }
    qsizetype Size() const { return _items.size(); }
    bool operator==(const IndicatorParams&) const = default;

private:
    qsizetype Find(const QString& key) const {
        for (qsizetype i = 0; i < _items.size(); ++i)
            if (_items[i].first == key)
                return i;
        return -1;
    }
    QList<std::pair<QString, double>> _items;
};

// Shared and compared by identity: whoever edits parameters builds a new map.
using IndicatorParamsPtr = std::shared_ptr<IndicatorParams>;

}  // namespace ondel::charting
