#pragma once

#include <QString>

namespace ondel::app {

// What the main view model needs of the chart panel's model: the live flag, the chart sub-title and the
// margin banner. The chart panel's model implements it; tests use a small fake.
class ChartPanelSurface {
public:
    virtual ~ChartPanelSurface() = default;
    virtual bool IsLive() const = 0;
    virtual void SetChartSub(const QString& text) = 0;
    virtual void SetMarginZone(int zone) = 0;
    // The header's drawings count: "(3)", or empty without drawings.
    virtual void SetDrawingsCount(const QString& text) { Q_UNUSED(text); }
};

}  // namespace ondel::app
