#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QString>

namespace ondel::backoffice {

// One deposit and withdrawal method; limits and fees are decimal texts as sent (a JSON number reads empty).
struct PaymentMethod {
    QString Id;
    QString Type;
    bool Enabled = false;
    QString MinAmount;
    QString MaxAmount;   // empty: no maximum
    QString FeePercent;
    QString FeeFixed;
    QString Instructions;
    QString WalletAddress;

    BO_RECORD(PaymentMethod)
    static PaymentMethod FromJson(const io::JsonElement& element);
};

// One movement of an internal transfer ("TRANSFER_OUT", "TRANSFER_IN"). No currency default.
struct TransferRow {
    QString Id;
    QString AccountNumber;
    QString Type;
    double Amount = 0;
    QString Note;
    QString CreatedAt;
    QString Currency;   // set by the reader

    BO_RECORD(TransferRow)
    static TransferRow FromJson(const io::JsonElement& element);
};

// One link between an introducing broker's account and a client account it brought.
struct IbRelationship {
    QString Id;
    QString IbAccountId;
    QString IbAccountNumber;
    QString IbAccountFullName;
    QString ClientAccountId;
    QString ClientAccountNumber;
    QString ClientAccountFullName;
    QString CommissionType;   // "PER_LOT", "PERCENTAGE", as sent
    QString CommissionRate;   // decimal text
    double PendingCommission = 0;
    QString LastPayoutAt;
    QString CreatedAt;
    // Set by the reader.
    QString Currency;
    QString PartnerSuspendedAt;
    QString PartnerAccountStatus;

    BO_RECORD(IbRelationship)
    static IbRelationship FromJson(const io::JsonElement& element);
};

}  // namespace ondel::backoffice
