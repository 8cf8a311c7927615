/*
 * Turns a pointer position into a bar index and a candle into finished display texts. From picks
 * the basis for the change, ChangeText joins the two parts that ChangeParts formats, and the
 * prices go through PriceRounding. Texts are built with the C locale, so the user's locale does
 * not alter the change or the time.
 */
#include "shared/charting/HoverBar.h"

#include "shared/charting/PaneScale.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/PriceRounding.h"

#include <QDateTime>
#include <QLocale>

#include <cmath>

namespace ondel::charting {

int HoverBar::IndexAt(double x, double leftGlobal, double pitch, int candleCount, int bucketCount) {
    if (!(pitch > 0))
        return -1;
    // The bar whose centre lies nearest to x: the crosshair's bar, also while the view's left edge falls between two
    // bars.
    const double i = PaneScale{.LeftIndex = leftGlobal, .Pitch = pitch}.NearestIndex(x);
    // The negated test also turns away NaN. The index has to be valid in both the candles and the
    // buckets, so the shorter one sets the limit.
    if (!(i >= 0) || i >= candleCount || i >= bucketCount)
        return -1;
    return int(i);
}

std::optional<HoverBar::ChangeTexts> HoverBar::ChangeParts(double close, double basis, int digits) {
    if (!(basis > 0))
        return std::nullopt;
    const double diff = close - basis;
    const double pct = diff / basis * 100;
    // The sign is put in front by hand and the numbers are formatted as magnitudes. Close 0.95
    // against basis 1.00 with 2 digits gives "−0.05" and "−5.00%"; gains carry no plus sign.
    const QString sign = diff < 0 ? QStringLiteral("\u2212") : QString();
    const QLocale inv = QLocale::c();
    return ChangeTexts{sign + inv.toString(std::abs(diff), 'f', std::max(digits, 0)), sign + inv.toString(std::abs(pct), 'f', 2) + u'%',
                  diff >= 0};
}

std::pair<QString, bool> HoverBar::ChangeText(double close, double basis, int digits) {
    const auto c = ChangeParts(close, basis, digits);
    if (!c)
        return {QString(), true};
    return {c->Amount + QStringLiteral(" (") + c->Percent + u')', c->Up};
}

HoverBar HoverBar::From(const Candle& k, int digits, qint64 bucketStartMs, std::optional<double> prevClose) {
    // Without a positive previous close the bar is measured against its own open.
    const double basis = prevClose && *prevClose > 0 ? *prevClose : k.O;
    HoverBar h;
    std::tie(h.Change, h.Up) = ChangeText(k.C, basis, digits);
    const QDateTime t = core::DisplayTime::Of(QDateTime::fromMSecsSinceEpoch(bucketStartMs, Qt::UTC));
    h.Time = QLocale::c().toString(t, QStringLiteral("dd MMM HH:mm")).toUpper();
    h.Open = core::PriceRounding::Format(k.O, digits);
    h.High = core::PriceRounding::Format(k.H, digits);
    h.Low = core::PriceRounding::Format(k.L, digits);
    h.Close = core::PriceRounding::Format(k.C, digits);
    return h;
}

}  // namespace ondel::charting
