#pragma once

#include "app/viewmodels/ChartPanelSurface.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"

#include <memory>

namespace ondel::app::test {

// The chart panel as the main view model needs it; the dock does not look at it.
struct StillChart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The main window's view model, which the dock takes as its context.
struct MainModel {
    StillChart chart;
    MainViewModel vm{chart, {"Ondel", "OND> ", "Ondel Markets", false}, QDateTime::fromString("2026-03-05T12:00:00Z", Qt::ISODate)};
};

inline std::shared_ptr<PositionRowViewModel> AddPosition(DockViewModel& dock, const QString& id, qint64 ticket, const QString& symbol,
                                                         bool buy, double lots = 0.1, double open = 1.1) {
    api::PositionInfo p;
    p.Id = id;
    p.Ticket = ticket;
    p.Symbol = symbol;
    p.IsBuy = buy;
    p.Volume = lots;
    p.OpenPrice = open;
    p.Digits = 5;
    p.ContractSize = 100000;
    p.OpenedAt = QStringLiteral("2026-03-05T10:00:00Z");
    auto row = std::make_shared<PositionRowViewModel>(p);
    row->SetLayout(dock.PositionsLayout());
    row->SetMinLot(0.01);
    dock.Positions().Append(row);
    dock.SyncGroups();
    return row;
}

}  // namespace ondel::app::test
