#pragma once

#include "shared/api/records/CandleRow.h"
#include "shared/charting/CandleSeries.h"
#include "shared/charting/ChartControl.h"

#include <QDateTime>
#include <QTimeZone>

#include <cmath>
#include <memory>

namespace ondel::chartui::test {

// The wall clock a screenshot of that scene is taken at: 20 minutes into its last bar, so the countdown and every
// other time-dependent text is the same on each run.
inline qint64 ControlSceneNowMs() {
    return QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch() + qint64(299) * 3600000 + 1200000;
}

// What the window tests and screenshots feed a chart control: 300 hourly bars swinging around 1.1 and a
// buy position at 1.1 whose stop-loss (1.098) and take-profit (1.102) lie inside the shown range.
inline std::shared_ptr<charting::CandleSeries> LoadControlScene(charting::ChartControl& chart) {
    auto series = std::make_shared<charting::CandleSeries>(QStringLiteral("EURUSD"), QStringLiteral("H1"));
    QList<api::CandleRow> rows;
    const qint64 t0 = QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()).toMSecsSinceEpoch();
    for (int i = 0; i < 300; ++i) {
        const double c = 1.1 + 0.004 * std::sin(i / 9.0);
        api::CandleRow r;
        r.BucketStartMs = t0 + qint64(i) * 3600000;
        r.Open = c - 0.0002;
        r.High = c + 0.0006;
        r.Low = c - 0.0006;
        r.Close = c;
        r.Volume = 10;
        rows.append(r);
    }
    series->Load(rows);
    chart.SetSeries(series, 5);
    chart.SetDrawings(std::make_shared<charting::DrawingList>());
    auto p = std::make_shared<charting::PositionOverlay>();
    p->PositionId = QStringLiteral("p1");
    p->IsBuy = true;
    p->Volume = 1;
    p->OpenPrice = 1.1;
    p->SlPrice = 1.098;
    p->TpPrice = 1.102;
    p->Digits = 5;
    p->ContractSize = 100000;
    chart.SetPosition(p);
    return series;
}

}  // namespace ondel::chartui::test
