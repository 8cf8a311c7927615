#pragma once

#include <QList>
#include <QMetaType>
#include <QString>

#include <optional>

namespace ondel::api {

// One bar of a tick message; it carries no close, the tick's price is the bar's current close.
struct BrokerBar {
    QString Tf;
    qint64 StartMs = 0;
    double O = 0;
    double H = 0;
    double L = 0;
    qint64 V = 0;

    bool IsPlausible() const { return O > 0 && L > 0 && L <= H; }
    bool operator==(const BrokerBar&) const = default;
};

// One price tick as the price stream parsed it.
struct PriceTickEvent {
    QString Symbol;
    double Bid = 0;
    double Ask = 0;
    qint64 ReceivedAtMs = 0;
    qint64 TickMs = 0;                           // the source's time, 0 when unknown
    std::optional<QList<BrokerBar>> Bars;        // none, never an empty list
    bool IsHeartbeat = false;

    qint64 CandleTimeMs() const { return TickMs > 0 ? TickMs : ReceivedAtMs; }
    qint64 TimeMs() const { return CandleTimeMs(); }
    std::optional<BrokerBar> BarFor(const QString& tf, qint64 startMs) const;
    QString ToString() const;

    bool operator==(const PriceTickEvent&) const = default;
};

}  // namespace ondel::api

Q_DECLARE_METATYPE(ondel::api::PriceTickEvent)
