#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// What the server did for one symbol asked to be hedged.
struct HedgeSymbolResult {
    QString Symbol;
    QString Side;
    int Clients = 0;
    double Lots = 0;
    std::optional<qint64> LegTicket;
    std::optional<QString> Price;
    std::optional<QString> Error;

    bool Hedged() const { return !Error && LegTicket.has_value(); }
    bool IsFailed() const { return Error.has_value(); }
    bool operator==(const HedgeSymbolResult&) const = default;
};

// The answer to hedging the client net of chosen symbols (or of all).
struct HedgeSymbolsAnswer {
    int LegsCreated = 0;
    int Failed = 0;
    QList<HedgeSymbolResult> Results;

    bool operator==(const HedgeSymbolsAnswer&) const = default;
    // Never refuses: a missing or mistyped member keeps its default.
    static HedgeSymbolsAnswer FromJson(const io::JsonElement& root);
    // A price as sent: a string unchanged, a number in the shortest text that reads back to it; none otherwise.
    static std::optional<QString> PriceText(const io::JsonElement& e, QStringView name);
};

}  // namespace ondel::backoffice
