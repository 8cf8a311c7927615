#pragma once

#include "shared/charting/drawings/ChartDrawing.h"

#include <QString>

#include <array>
#include <optional>

namespace ondel::charting {

class ChartControl;

// What the floating style bar shows for the selected drawing and how its typed lots reach the chart; the bar
// itself is a view over this. Every change goes through the chart's recorded operations.
class DrawingStyleBarModel {
public:
    static constexpr std::array<double, 4> Widths{1, 2, 3, 4};

    struct View {
        quint32 Color = 0;            // 0: the theme's colour
        int OpacityPercent = 100;
        double WidthOn = 1;           // the lit width button
        DrawingLineStyle Style = DrawingLineStyle::Solid;
        bool ExtLeftShown = false, ExtRightShown = false, ExtSepShown = false;
        bool ExtLeftOn = false, ExtRightOn = false;
        bool TextBoxShown = false;    // text kinds; otherwise the text button reveals the box
        QString Text;
        bool LotsShown = false;
        QString LotsText;
        bool TextSepShown = false;
        bool SendShown = false;       // "SEND TO TICKET" and "PLACE ORDER" together
        QString LockIcon, LockTip;
        bool LockOn = false;
    };

    static View Refresh(const ChartDrawing& d, bool sendOffered);
    // The nearest width button; on equal distances the thinner; 1 for a width of 0 or less.
    static double WidthButtonFor(double width);
    static int OpacityPercent(double opacity);
    // Typed lots: none changes nothing; a value of none clears them.
    static std::optional<std::optional<double>> ParseLots(const QString& text);
    static void ApplyLots(ChartControl& chart, const QString& text);
};

}  // namespace ondel::charting
