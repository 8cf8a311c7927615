#pragma once

#include "shared/io/Json.h"

#include <QString>

namespace ondel::api {

// One movement of the account's balance or credit.
struct TransactionRow {
    QString Id;
    QString Type;
    double Amount = 0;      // read only from decimal text; a JSON number gives 0
    QString Note;
    QString Status;
    QString CreatedAt;

    // The user wording of Type.
    QString Label() const;

    bool operator==(const TransactionRow&) const = default;

    static TransactionRow FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
