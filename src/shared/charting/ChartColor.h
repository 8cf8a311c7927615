#pragma once

#include <QString>

#include <optional>

namespace ondel::charting {

struct ChartCanvasOptions;

// Colour texts of the chart settings: "#RRGGBB" or "#AARRGGBB".
class ChartColor {
public:
    static inline const QString Rule = QStringLiteral("Colours are hex: #RRGGBB or #AARRGGBB (e.g. #26A69A).");
    // "#" and the digits in upper case, or a null text for anything else.
    static QString Normalize(const QString& text);
};

// Reads colour texts as ARGB values.
class ChartInk {
public:
    static std::optional<quint32> Parse(const QString& text);
    static double Luma(quint32 argb);
    // Absent: follow the application theme.
    static std::optional<bool> DarkBackground(const ChartCanvasOptions* canvas);
};

}  // namespace ondel::charting
