#pragma once

// A desk of open positions for the dock benchmarks: `symbols` symbols with `rowsPerSymbol` positions each,
// buys and sells mixed, around a mid price per symbol.
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"

#include <QList>
#include <QString>

#include <memory>

namespace ondel::bench {

inline void FillDesk(app::DockViewModel& dock, int symbols, int rowsPerSymbol, QList<double>& mid,
                     QList<QList<app::PositionRowViewModel*>>& bySymbol) {
    bySymbol.resize(symbols);
    for (int s = 0; s < symbols; ++s) {
        mid.append(1.0 + s * 0.01);
        for (int r = 0; r < rowsPerSymbol; ++r) {
            api::PositionInfo p;
            p.Id = QStringLiteral("p%1-%2").arg(s).arg(r);
            p.Ticket = 100000 + s * rowsPerSymbol + r;
            p.Symbol = QStringLiteral("SYM%1").arg(s, 2, 10, QLatin1Char('0'));
            p.IsBuy = r % 3 != 0;
            p.Volume = 0.1 * (1 + r % 5);
            p.OpenPrice = mid.last() + (r - 10) * 0.0003;
            p.ContractSize = 100000;
            p.Digits = 5;
            p.OpenedAt = QStringLiteral("2026-03-05T10:00:00Z");
            auto row = std::make_shared<app::PositionRowViewModel>(p);
            row->SetLayout(dock.PositionsLayout());
            dock.Positions().Append(row);
            bySymbol[s].append(row.get());
        }
    }
    dock.SyncGroups();
}

}  // namespace ondel::bench
