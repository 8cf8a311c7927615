/*
 * Chooses the amount the order ticket shows as margin: each side offers its priced gate
 * requirement or else its gross margin, and Build reduces the two sides to one text with its
 * flags.
 */
#include "shared/trading/account/MarginReadout.h"

#include "shared/core/Decimal.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

std::optional<double> MarginReadout::Side::Charged() const {
    if (Gate && Gate->Priced)
        return Gate->Required;
    return Gross;
}

bool MarginReadout::Side::Hedged() const {
    // Needs both a gross figure and a priced gate: 100.00 against 99.99 counts as hedged, while a
    // difference of 0.005 or less is taken as rounding noise.
    return Gate && Gate->Priced && Gross && *Gross - 0.005 > Gate->Required;
}

MarginReadout::Readout MarginReadout::Build(const Side& buy, const Side& sell) {
    const auto b = buy.Charged();
    const auto s = sell.Charged();
    const bool hedged = buy.Hedged() || sell.Hedged();
    if (!b && !s)
        return {QString(), false, true};
    // With both sides known the larger charge is shown, so 120 and 80 read 120.00; a side without
    // a figure leaves the choice to the other.
    if (b && s) {
        if (std::fabs(*b - *s) < 0.005)
            return {Money(*b), hedged, false};
        return {Money(std::max(*b, *s)), hedged, false};
    }
    return {Money(b ? *b : *s), hedged, false};
}

QString MarginReadout::Label(bool hedged, bool bothSides) {
    if (bothSides)
        return QStringLiteral("MARGIN");
    return hedged ? QStringLiteral("MARGIN \u00B7 HEDGED") : QStringLiteral("MARGIN NEEDED");
}

bool MarginReadout::IsBothSides(const QString& text) {
    return text.contains(QStringLiteral(" \u00B7 S "));
}

QString MarginReadout::Money(double amount) {
    return Decimal::Format(amount, u"0.00");
}

}  // namespace ondel::trading
