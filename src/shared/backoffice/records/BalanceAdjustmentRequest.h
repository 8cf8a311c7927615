#pragma once

#include "shared/backoffice/records/BoFields.h"

#include <QString>

namespace ondel::backoffice {

// A balance change waiting for, or past, a second staff member's approval: an adjustment, a transfer
// or an IB commission payout.
struct BalanceAdjustmentRequest {
    QString Id;
    QString Status;  // "PENDING", "APPROVED" or "REJECTED"
    double Amount = 0;
    QString Note;
    QString CreatedAt;
    QString RequestedBy;
    QString ReviewedBy;
    QString ReviewNote;
    QString AccountId;
    QString AccountNumber;
    QString AccountFullName;
    double AccountBalance = 0;
    QString Kind = QStringLiteral("ADJUSTMENT");
    QString ToAccountNumber;
    QString IbClientAccountNumber;
    QString Currency;  // no default

    // "TRANSFER", "IB PAYOUT", else "ADJUSTMENT".
    QString KindLabel() const;

    BO_RECORD(BalanceAdjustmentRequest)
    static ReadResult<BalanceAdjustmentRequest> FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
