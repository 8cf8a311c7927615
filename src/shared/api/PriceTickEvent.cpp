#include "shared/api/PriceTickEvent.h"

#include "shared/api/StreamState.h"

namespace ondel::api {

QString StreamStateName(StreamState state) {
    switch (state) {
    case StreamState::Stopped: return QStringLiteral("Stopped");
    case StreamState::Connecting: return QStringLiteral("Connecting");
    case StreamState::Connected: return QStringLiteral("Connected");
    case StreamState::Reconnecting: return QStringLiteral("Reconnecting");
    }
    return QString::number(int(state));
}

std::optional<BrokerBar> PriceTickEvent::BarFor(const QString& tf, qint64 startMs) const {
    if (!Bars)
        return std::nullopt;
    for (const BrokerBar& bar : *Bars)
        if (bar.StartMs == startMs && bar.IsPlausible() && bar.Tf == tf)
            return bar;
    return std::nullopt;
}

QString PriceTickEvent::ToString() const {
    return QStringLiteral("PriceTickEvent { Symbol = %1, Bid = %2, Ask = %3, ReceivedAtMs = %4, TickMs = %5, Bars = %6, "
                          "IsHeartbeat = %7, CandleTimeMs = %8, TimeMs = %9 }")
        .arg(Symbol)
        .arg(Bid)
        .arg(Ask)
        .arg(ReceivedAtMs)
        .arg(TickMs)
        .arg(Bars ? QString::number(Bars->size()) + QStringLiteral(" bars") : QStringLiteral("none"))
        .arg(IsHeartbeat ? QStringLiteral("True") : QStringLiteral("False"))
        .arg(CandleTimeMs())
        .arg(TimeMs());
}

}  // namespace ondel::api
