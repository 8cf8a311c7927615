#pragma once

#include "app/services/ServiceConcern.h"
#include "shared/api/records/HistoryRow.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/charting/CandleChartControl.h"
#include "shared/charting/PositionOverlay.h"
#include "shared/charting/TradeMarker.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::app {

class ChartFeed;
struct ChartSlot;

// The position overlays last handed to a slot's chart, kept so that a tick only patches live profits.
struct OverlayCache {
    api::PositionInfo Primary;
    QList<api::PositionInfo> OtherInfos;
    charting::CandleChartControl::PositionPtr PrimaryOverlay;
    charting::CandleChartControl::PositionListPtr OtherOverlays;
    std::optional<double> Rate;
    QString Currency;
};

// The account's trading state on the charts: positions, pending orders, past trades, alerts and a shown trade.
class ChartOverlays : public ServiceConcern {
public:
    ChartOverlays(ServiceState& state, MarketDataService& service, ChartFeed& feed);

    void BindPositions();
    void PushPositionOverlay(ChartSlot* slot);
    void PushPendingOverlay(ChartSlot* slot);
    void PushTradeHistoryAll();
    // The position and pending-order overlays of every slot again, after repricing.
    void PushAllOverlays();
    // The symbol's stop level in points; 0 when the symbol is not listed.
    int StopLevelFor(const QString& symbol) const;
    QCoro::Task<void> ShowTradeOnChartAsync(api::HistoryRow row, std::optional<api::HistoryClose> close);
    void ClearTradeOnChart();
    std::optional<charting::TradeMarker> ShownTrade() const;
    // The triggered-alert markers every chart shows; the alerts feed replaces the list.
    void SetAlertMarkers(QList<charting::AlertMarker> markers);

private:
    void PushTradeHistory(ChartSlot* slot);
    double OverlayPnl(const api::PositionInfo& p, const api::PositionInfo& primary, bool hasQuote, double bid,
                      double closeAsk, std::optional<double> rate) const;
    charting::PositionOverlay BuildOverlay(const api::PositionInfo& p, const api::PositionInfo& primary, bool hasQuote,
                                           double bid, double closeAsk, std::optional<double> rate,
                                           const QString& currency) const;

    // What a chart's trade history marks were built from; the same key builds them again for nothing.
    struct HistoryKey {
        QString Symbol;
        quint32 HistoryVersion = 0;
        quint32 PositionsApplied = 0;
        qsizetype Count = 0;
        QString Currency;
        bool operator==(const HistoryKey&) const = default;
    };

    ChartFeed& _feed;
    QHash<const charting::CandleChartControl*, HistoryKey> _tradeHistoryKeys;
    charting::CandleChartControl::TradeMarkerPtr _tradeMarker;
    charting::CandleChartControl::AlertListPtr _alertMarkers = std::make_shared<const QList<charting::AlertMarker>>();
    std::shared_ptr<int> _life = std::make_shared<int>(0);
};

}  // namespace ondel::app
