#pragma once

#include <QString>
#include <QStringList>

namespace ondel::charting {

// Look of an indicator's lines and its price source. LineStyle: 0 solid, 1 dashed, 2 dotted.
struct IndicatorStyle {
    QString Source = QStringLiteral("close");
    quint32 Color = 0;          // ARGB of the first line; 0: the renderer's default
    double Width = 0;           // 0 or less: the renderer's default
    qint32 LineStyle = 0;

    IndicatorStyle() = default;
    IndicatorStyle(QString source, quint32 color, double width, qint32 lineStyle)
        : Source(std::move(source)), Color(color), Width(width), LineStyle(lineStyle) {}

    static IndicatorStyle Default() { return {}; }
    static const QStringList& Sources() {
        static const QStringList s{"close", "open", "high", "low", "hl2", "hlc3", "ohlc4"};
        return s;
    }
    bool operator==(const IndicatorStyle&) const = default;
};

}  // namespace ondel::charting
