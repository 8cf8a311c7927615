#pragma once

#include "shared/charting/IndicatorKind.h"
#include "shared/charting/IndicatorStyle.h"

#include <QList>
#include <QString>

#include <array>

namespace ondel::charting {

// One indicator placed on one chart. Params compare by identity; a copy with changes shares them.
struct ActiveIndicator {
    IndicatorKind Kind = IndicatorKind::MA;
    IndicatorParamsPtr Params;
    IndicatorStyle Style;
    QString Id;
    bool Visible = true;

    // Holds the given map itself, not a copy; a new random Id.
    ActiveIndicator(IndicatorKind kind, IndicatorParamsPtr params);
    ActiveIndicator(IndicatorKind kind, IndicatorParamsPtr params, IndicatorStyle style, QString id, bool visible)
        : Kind(kind), Params(std::move(params)), Style(std::move(style)), Id(std::move(id)), Visible(visible) {}

    static const std::array<quint32, 10> Palette;
    static const std::array<int, 10> NextPeriods;

    static ActiveIndicator WithDefaults(IndicatorKind kind);
    static ActiveIndicator CreateNew(IndicatorKind kind, const QList<ActiveIndicator>& existing);
    static QString NewId();

    QString Label() const;
    QString LegendLabel() const;
    bool IsOverlay() const;

    ActiveIndicator WithVisible(bool visible) const {
        ActiveIndicator copy = *this;
        copy.Visible = visible;
        return copy;
    }
    bool operator==(const ActiveIndicator&) const = default;
};

}  // namespace ondel::charting
