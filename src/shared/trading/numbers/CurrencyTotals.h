#pragma once

#include "shared/core/ExactDecimal.h"

#include <QHash>
#include <QList>
#include <QString>
#include <algorithm>
#include <optional>
#include <utility>

namespace ondel::trading {

// Sums of amounts kept apart by currency ("USD" first, then by code), and their texts. Each amount is taken as the
// decimal it stands for and summed exactly, so that a thousand cents never drift from ten dollars; a text rounds once.
class CurrencyTotals {
public:
    using Part = std::pair<QString, core::ExactDecimal>;

    template <class Rows, class CurrencyOf, class AmountOf>
    static CurrencyTotals Of(const Rows& rows, CurrencyOf currencyOf, AmountOf amountOf) {
        QList<Part> parts;
        QHash<QString, qsizetype> index;
        int unpriced = 0;
        for (const auto& row : rows) {
            const std::optional<core::ExactDecimal> amount = Exact(amountOf(row));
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
    core::ExactDecimal Amount() const { return _parts.isEmpty() ? core::ExactDecimal() : _parts.first().second; }
    bool NonNegative() const;
    QString CcyCell() const { return Mixed() ? QStringLiteral("MIXED") : Currency(); }

    QString Text(const QString& pattern) const;
    QString TextCcy(const QString& pattern) const;
    static QString Signed(double amount, const QString& pattern);

private:
    // A missing or not finite amount is unpriced, never zero.
    static std::optional<core::ExactDecimal> Exact(const std::optional<double>& v) { return v ? core::ExactDecimal::FromDouble(*v) : std::nullopt; }
    static std::optional<core::ExactDecimal> Exact(const std::optional<core::ExactDecimal>& v) {
        return v && v->IsValid() ? v : std::nullopt;
    }
    static QString Figure(const core::ExactDecimal& amount, const QString& pattern);
    CurrencyTotals(QList<Part> parts, int unpriced) : _parts(std::move(parts)), _unpriced(unpriced) {}
    QList<Part> _parts;
    int _unpriced = 0;
};

}  // namespace ondel::trading
