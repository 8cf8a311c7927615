#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The feed statistics of one symbol.
struct FeedSymbolStat {
    QString Symbol;
    int Ticks60s = 0;
    double LastTickAgeMs = 0;
    QString Bid;
    QString Ask;
    QString MarketState;  // upper case by invariant rules
    QString NextOpenAt;

    bool MarketClosed() const { return MarketState == u"CLOSED"; }
    bool OffQuotes() const { return MarketState == u"OFF_QUOTES"; }

    BO_RECORD(FeedSymbolStat)
    static FeedSymbolStat FromJson(const io::JsonElement& row);
};

// One feed-health answer: the statistics objects of the feed core, the execution gateway and the alert
// service, each a copy of its own (valid after the answer is gone), and the per-symbol figures of the core.
struct FeedHealth {
    std::optional<io::JsonElement> FeedStats;
    std::optional<io::JsonElement> GatewayStats;
    std::optional<io::JsonElement> AlertStats;
    QList<FeedSymbolStat> PerSymbol;

    // A service that sent no statistics object counts as down.
    bool CoreUp() const { return FeedStats.has_value(); }
    bool GatewayUp() const { return GatewayStats.has_value(); }
    bool AlertsUp() const { return AlertStats.has_value(); }

    BO_RECORD(FeedHealth)
    // Never refuses.
    static FeedHealth FromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
