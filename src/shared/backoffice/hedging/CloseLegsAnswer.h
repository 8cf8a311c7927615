#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// What the server did with one hedge leg asked to be closed.
struct CloseLegResult {
    QString PositionId;
    qint64 Ticket = 0;
    QString Symbol;
    QString Side;
    double Lots = 0;
    bool Closed = false;
    std::optional<QString> ClosePrice;
    std::optional<QString> RealizedPnl;
    std::optional<QString> Error;

    bool operator==(const CloseLegResult&) const = default;
};

// The answer to closing the hedge legs of one symbol (or all of them).
struct CloseLegsAnswer {
    QString CoverageAccountNumber;
    std::optional<QString> Symbol;
    int Requested = 0;
    int Successful = 0;
    int Failed = 0;
    QList<CloseLegResult> Legs;

    bool operator==(const CloseLegsAnswer&) const = default;
    // Never refuses: a missing or mistyped member keeps its default.
    static CloseLegsAnswer FromJson(const io::JsonElement& root);
    // A string as sent, a number with two decimals; none for anything else.
    static std::optional<QString> Str(const io::JsonElement& e, QStringView name);
};

}  // namespace ondel::backoffice
