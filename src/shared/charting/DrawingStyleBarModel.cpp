/*
 * Translates between one drawing and the controls that edit its style. Refresh reads the drawing
 * into a new View each time and nothing is stored here, so a view goes stale once the drawing
 * changes. In the other direction, ApplyLots passes typed text through ParseLots and hands an
 * accepted result to the chart's selection.
 */
#include "shared/charting/DrawingStyleBarModel.h"

#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/DrawingCatalog.h"

#include <QLocale>

#include <algorithm>
#include <cmath>

namespace ondel::charting {

double DrawingStyleBarModel::WidthButtonFor(double width) {
    // NaN also fails this test and counts as 1.
    const double w = width > 0 ? width : 1;
    double best = Widths[0];
    for (double b : Widths)
        if (std::abs(b - w) < std::abs(best - w))
            best = b;
    return best;
}

// Clamping comes first, so 0 shows as 10 and 0.456 as 46.
int DrawingStyleBarModel::OpacityPercent(double opacity) { return int(std::lround(std::clamp(opacity, 0.1, 1.0) * 100)); }

DrawingStyleBarModel::View DrawingStyleBarModel::Refresh(const ChartDrawing& d, bool sendOffered) {
    View v;
    const DrawingKind k = d.Kind();
    v.Color = d.Color();
    v.OpacityPercent = OpacityPercent(d.Opacity());
    v.WidthOn = WidthButtonFor(d.Width());
    v.Style = d.Style();
    v.ExtLeftShown = DrawingCatalog::CanExtend(k);
    v.ExtRightShown = v.ExtLeftShown && k != DrawingKind::Ray && k != DrawingKind::HorizontalRay;
    v.ExtSepShown = v.ExtLeftShown || v.ExtRightShown;
    v.ExtLeftOn = d.ExtendLeft();
    v.ExtRightOn = d.ExtendRight();
    v.TextBoxShown = DrawingCatalog::HasText(k);
    if (v.TextBoxShown)
        v.Text = d.Text().value_or(QString());
    v.LotsShown = DrawingCatalog::IsPosition(k);
    if (v.LotsShown && d.Lots()) {
        v.LotsText = QLocale::c().toString(*d.Lots(), 'f', 2);
        // Trailing zeros go, then the point: "1.50" becomes "1.5" and "10.00" becomes "10".
        // Without the check for a point, "10" would shrink to "1".
        while (v.LotsText.contains(QLatin1Char('.')) && (v.LotsText.endsWith(QLatin1Char('0')) || v.LotsText.endsWith(QLatin1Char('.'))))
            v.LotsText.chop(1);
    }
    v.TextSepShown = v.TextBoxShown || v.LotsShown;
    v.SendShown = v.LotsShown && sendOffered;
    v.LockOn = d.Locked();
    v.LockIcon = d.Locked() ? QStringLiteral("lock") : QStringLiteral("unlock");
    v.LockTip = d.Locked() ? QStringLiteral("Unlock") : QStringLiteral("Lock");
    return v;
}

std::optional<std::optional<double>> DrawingStyleBarModel::ParseLots(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::optional<double>();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    // Written as a negation so that NaN is refused too; 10000 itself is accepted.
    if (!ok || !(v > 0) || v > 10000)
        return std::nullopt;
    return std::optional<double>(v);
}

void DrawingStyleBarModel::ApplyLots(ChartControl& chart, const QString& text) {
    const auto lots = ParseLots(text);
    if (!lots)
        return;
    // The lambda holds lots by reference, so it has to run before this function returns.
    chart.StyleSelected([&lots](const ChartDrawing& d) { return d.WithLots(*lots); });
}

}  // namespace ondel::charting
