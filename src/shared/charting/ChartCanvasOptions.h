#pragma once

#include "shared/io/Json.h"

#include <QByteArray>
#include <QString>

namespace ondel::charting {

// The canvas part of the chart's look: background, grid, crosshair, watermark, buttons, scales and margins.
struct ChartCanvasOptions {
    static constexpr double DefaultMarginTopPct = 10;
    static constexpr double DefaultMarginBottomPct = 8;

    bool BgFollowTheme = false;
    QString BgMode = QStringLiteral("solid");
    QString BgColor;
    QString BgColor2;
    bool GridV = false;
    bool GridH = true;
    QString GridVColor;
    QString GridHColor;
    QString PaneSepColor;
    QString CrossStyle = QStringLiteral("dashed");
    QString CrossColor;
    bool Watermark = false;
    QString WatermarkText = QStringLiteral("symbol");
    QString WatermarkColor;
    QString NavButtons = QStringLiteral("always");
    QString PaneButtons = QStringLiteral("hover");
    int ScaleTextSize = 10;
    QString ScaleTextColor;
    bool ScaleLines = false;
    QString ScaleLineColor;
    double MarginTopPct = DefaultMarginTopPct;
    double MarginBottomPct = DefaultMarginBottomPct;
    double RightBars = 0;

    QString EffectiveBgColor() const { return BgFollowTheme ? QString() : BgColor; }
    QString EffectiveBgColor2() const { return BgFollowTheme ? QString() : BgColor2; }

    ChartCanvasOptions Copy() const { return *this; }
    // The canonical form: known choices, normalised colours, numbers in range. This record is not changed.
    ChartCanvasOptions Normalized() const;

    // The form kept in the local settings file: an object keyed by the property names above. A value of the
    // wrong kind keeps that property's default; unknown keys are ignored.
    QByteArray ToJson() const;
    static ChartCanvasOptions FromJson(const io::JsonElement& json);
    // The same object, followed by the members of a read object that these options do not know, as they were.
    QByteArray ToJsonKeeping(const io::JsonElement& read) const;
    // The first known member of a stored object whose value is of the wrong kind (a switch that is not true or
    // false, a number that is not a JSON number, a whole number with a fraction, a text that is neither a string
    // nor null), with the reason; empty when every known member fits. Unknown members are not judged.
    static QString WrongKind(const io::JsonElement& json);

    bool operator==(const ChartCanvasOptions&) const = default;
};

}  // namespace ondel::charting
