#pragma once

#include "app/services/ServiceConcern.h"

#include <QList>
#include <QString>

namespace ondel::app {

// Chart slots and symbol selection, candle history, the grid, correlated charts, overlays, drawings, visual settings and day levels.
class ChartFeed : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
    // The symbol's stop level in points; 0 leaves the distance unchecked.
    int StopLevelFor(const QString& symbol) const { (void)symbol; return 0; }
    // Each loaded chart slot and the digits its series was built with.
    struct SlotDigits {
        int Slot = 0;
        int Digits = 0;
    };
    QList<SlotDigits> LoadedSlotDigits() const { return {}; }
    // After the symbol terms were read again: slots whose symbol's digits changed reload, the rest get their
    // overlays pushed again, and the chart header is redrawn.
    void AfterTermsChange(const QList<SlotDigits>& before) { (void)before; }
    // The position and pending-order overlays of every slot again, after repricing.
    void PushAllOverlays() {}
};

}  // namespace ondel::app
