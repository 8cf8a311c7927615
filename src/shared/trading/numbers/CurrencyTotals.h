#pragma once

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

namespace ondel::trading {

// Sums of amounts kept apart by currency ("USD" first, then by code), and their texts.
class CurrencyTotals {
public:
    using Part = std::pair<QString, double>;

    template <class Rows, class CurrencyOf, class AmountOf>
    static CurrencyTotals Of(const Rows& rows, CurrencyOf currencyOf, AmountOf amountOf) {
        QList<Part> parts;
        QHash<QString, qsizetype> index;
        int unpriced = 0;
        for (const auto& row : rows) {
            const std::optional<double> amount = amountOf(row);
            if (!amount) {
                ++unpriced;
                continue;
            }
            const QString currency = Norm(currencyOf(row));
            const auto it = index.constFind(currency);
            if (it == index.constEnd()) {
                index.insert(currency, parts.size());
                parts.append({currency, *amount});
            } else {
                parts[*it].second += *amount;
            }
        }
        std::stable_sort(parts.begin(), parts.end(), [](const Part& a, const Part& b) {
            const QString ka = a.first == u"USD" ? QString() : a.first;
            const QString kb = b.first == u"USD" ? QString() : b.first;
            return ka < kb;
        });
        return CurrencyTotals(std::move(parts), unpriced);
    }

    static QString Norm(const QString& currency);

    const QList<Part>& Parts() const { return _parts; }
    int Unpriced() const { return _unpriced; }
    bool Mixed() const { return _parts.size() > 1; }
    QString Currency() const;
    double Amount() const { return _parts.isEmpty() ? 0 : _parts.first().second; }
    bool NonNegative() const;
    QString CcyCell() const { return Mixed() ? QStringLiteral("MIXED") : Currency(); }

    QString Text(const QString& pattern) const;
    QString TextCcy(const QString& pattern) const;
    static QString Signed(double amount, const QString& pattern);

private:
    CurrencyTotals(QList<Part> parts, int unpriced) : _parts(std::move(parts)), _unpriced(unpriced) {}
    QList<Part> _parts;
    int _unpriced = 0;
};

}  // namespace ondel::trading
