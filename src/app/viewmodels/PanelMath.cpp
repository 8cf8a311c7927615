/*
 * Computes the numbers and short texts of the side panels: where a list is cut, how a gauge is
 * split, what the calendar filters show. The functions keep no state, and the toggles return a new
 * list instead of changing the one passed in, so the caller has to store the result. Impact
 * wording and parsing are left to CalendarView.
 */
#include "app/viewmodels/PanelMath.h"

#include "shared/core/NumberFormat.h"
#include "shared/trading/market/CalendarView.h"

#include <algorithm>
#include <cmath>

namespace ondel::app {

using trading::CalendarView;

std::optional<double> PanelMath::WholeRowsCut(const QList<double>& rowBottoms, double available) {
    if (rowBottoms.isEmpty())
        return std::nullopt;
    const double limit = available + 0.5;
    double largest = rowBottoms.first();
    std::optional<double> fitting;
    for (double b : rowBottoms) {
        largest = std::max(largest, b);
        if (b <= limit && (!fitting || b > *fitting))
            fitting = b;
    }
    if (largest <= limit)
        return std::nullopt;
    // Bottoms 20.2, 40.4 and 60.6 with 50 available give a limit of 50.5, so 40.4 fits and the cut
    // is 41. 0 means not even one row fits, unlike none, which wholeRowsCut turns into -1.
    return fitting ? std::ceil(*fitting) : 0.0;
}

QStringList PanelMath::GaugeWeights(double fraction) {
    // clamp would pass NaN through, because its comparisons with NaN are all false.
    const double f = std::isnan(fraction) ? 0 : std::clamp(fraction, 0.0, 1.0);
    const double p = f * 100;
    const QString pattern = QStringLiteral("0.##");
    return {core::NumberFormat::Pattern(p, pattern), core::NumberFormat::Pattern(100 - p, pattern)};
}

QVariantList PanelMath::gaugeWeights(double fraction) const {
    const QStringList w = GaugeWeights(fraction);
    return {w[0].toDouble(), w[1].toDouble()};
}

QString PanelMath::CountryChipText(const QStringList& countries) {
    if (countries.isEmpty())
        return QStringLiteral("ALL CCY");
    // USD and EUR give "USD,EUR"; a third country turns the text into "3 CCY".
    if (countries.size() <= 2)
        return countries.join(u',');
    return QString::number(countries.size()) + QStringLiteral(" CCY");
}

QString PanelMath::impactButton(const QString& setting) const { return CalendarView::ImpactButton(setting); }

QStringList PanelMath::impactChosen(const QString& setting) const {
    const auto set = CalendarView::ImpactSet(setting);
    QStringList out;
    for (const char* level : {"HIGH", "MED", "LOW"})
        if (set.contains(QLatin1String(level)))
            out << QLatin1String(level);
    return out;
}

QStringList PanelMath::ImpactToggle(const QStringList& chosen, const QString& level) {
    QStringList out = chosen;
    // Matching is case-sensitive here, unlike in CountryToggle.
    if (!out.contains(level))
        out.append(level);
    else if (out.size() > 1)
        out.removeAll(level);
    return out;
}

QString PanelMath::impactSetting(const QStringList& chosen) const { return CalendarView::ImpactSetting(chosen); }
QString PanelMath::impactName(const QString& level) const { return CalendarView::ImpactName(level); }

QStringList PanelMath::CountryMenu(const QStringList& countries, const QStringList& chosen) {
    QStringList out;
    // The offered countries go first, so their spelling wins: "USD" offered and "usd" chosen give
    // one "USD".
    for (const QStringList* list : {&countries, &chosen})
        for (const QString& c : *list)
            if (!c.isEmpty() && !out.contains(c, Qt::CaseInsensitive))
                out.append(c);
    std::sort(out.begin(), out.end());
    return out;
}

QStringList PanelMath::CountryToggle(const QStringList& chosen, const QString& code) {
    QStringList out;
    bool removed = false;
    for (const QString& c : chosen) {
        if (c.compare(code, Qt::CaseInsensitive) == 0)
            removed = true;
        else
            out.append(c);
    }
    // Removing the last code returns an empty list, which CountryChipText shows as "ALL CCY".
    if (!removed)
        out.append(code);
    return out;
}

double PanelMath::ecoValuesRoom(double width) const { return CalendarView::ValuesRoom(width, 186, 120, 36); }

}  // namespace ondel::app
