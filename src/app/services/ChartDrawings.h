#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/charting/DrawingsStore.h"

#include <QSet>
#include <QString>

#include <memory>

namespace ondel::app {

class ChartFeed;
struct ChartSlot;

// The drawings of every chart: one document per account, handed to the charts by symbol, saved and synced
// with the server on every edit, and pushed back to the charts when the server's copy replaces it.
class ChartDrawings : public ServiceConcern {
public:
    ChartDrawings(ServiceState& state, MarketDataService& service, ChartFeed& feed);
    ~ChartDrawings() override;

    charting::DrawingsStore& Store() { return *_store; }
    // A new single or correlated chart: its edits are saved and shown on the other charts.
    void HookDrawings(ChartSlot* slot);
    // The slot's chart shows the drawings of its symbol and timeframe.
    void BindSlotDrawings(ChartSlot* slot);
    void BindDrawings(const QString& symbol, const QString& tf);
    void BindGridDrawings(ChartSlot* slot);
    void RefreshGridDrawings();
    void BindCorrDrawings();
    // An edit on the main or the correlated chart: saved, noted for upload and shown on the other charts.
    void OnDrawingsChanged();
    void OnCorrDrawingsChanged();
    // A tool's default style changed on a chart: the drawings file is saved and the defaults are pushed.
    void NoteDefaultsChanged();
    void OnDrawingsSyncReplaced(const QString& key);
    // The account's drawings document replaces the previous one; every symbol is pulled again once.
    void UseChartAccount(const QString& host, const QString& account);
    bool DrawingsPulled(const QString& symbol) const { return _drawingsPulled.contains(symbol.toUpper()); }

private:
    void ShowDrawingsCount();
    void PullDrawingsOnce(const QString& symbol);
    void NoteDrawingsEdit(const QString& symbol);

    ChartFeed& _feed;
    std::unique_ptr<charting::DrawingsStore> _store;
    QSet<QString> _drawingsPulled;   // upper-case symbols pulled for the current account
};

}  // namespace ondel::app
