#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One currency tile of the funds queue.
struct FundsCardCcy {
    QString Currency;
    double Net = 0;
    double Deposits = 0;
    double Withdrawals = 0;
    double Rejected = 0;
    std::optional<double> AvgDeposit;

    bool operator==(const FundsCardCcy&) const = default;
};

// The per-currency cards of the funds answer and the range they cover, as the server words it.
struct FundsCards {
    QString Range;
    QList<FundsCardCcy> ByCurrency;

    bool operator==(const FundsCards&) const = default;
    // The root's "cards"; none when the root has no "cards" object.
    static std::optional<FundsCards> FromJson(const io::JsonElement& root);
};

}  // namespace ondel::backoffice
