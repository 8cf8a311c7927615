/*
 * Orders currency amounts by size and splits them into a main text and a list of the others.
 */
#include "shared/backoffice/money/CcyTile.h"

#include "shared/core/NumberFormat.h"

#include <QStringList>

#include <algorithm>
#include <cmath>

namespace ondel::backoffice {

std::pair<QString, QString> CcyTile::Of(const QList<std::pair<QString, double>>& amounts) {
    QList<std::pair<QString, double>> shown;
    for (const auto& a : amounts)
        if (a.second != 0)
            shown.append(a);
    // Must come before the sort result is used, because shown[0] needs at least one entry.
    if (shown.isEmpty())
        return {QStringLiteral("0.00"), QString()};
    std::stable_sort(shown.begin(), shown.end(),
                     [](const auto& a, const auto& b) { return std::abs(a.second) > std::abs(b.second); });
    const QString main = core::NumberFormat::Unsigned(shown[0].second, 2, true) + u' ' + shown[0].first;
    QStringList rest;
    // EUR 50, USD 0, GBP 200 and CHF 50 give "200.00 GBP" and then "+50.00 EUR · +50.00 CHF".
    for (qsizetype i = 1; i < shown.size(); ++i)
        rest.append(u'+' + core::NumberFormat::Unsigned(std::abs(shown[i].second), 2, true) + u' ' + shown[i].first);
    return {main, rest.join(QStringLiteral(" \u00B7 "))};
}

}  // namespace ondel::backoffice
