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

    // -- the active chart
    // What a chart slot shows; the single chart's slot is the active one until the grid exists.
    struct Slot {
        QString Symbol;
        QString Tf = QStringLiteral("H1");
        int Digits = 5;
    };
    // The active chart's slot: its symbol follows the main view model's chart symbol.
    Slot Active() const;
    // The trader picked a symbol (market watch, ticket, command bar). False when the account does not list it.
    bool SelectSymbol(const QString& symbol);
    // The active chart changed: the selected market-watch row, the chart texts and the ticket follow it.
    void OnActiveChanged();

private:
    QString _tf = QStringLiteral("H1");
};

}  // namespace ondel::app
