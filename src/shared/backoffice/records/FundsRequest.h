#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The balance after booking of a money row: a string as sent, a number as written (1.25e3 stays 1.25e3).
class BookedBalance {
public:
    static QString Of(const io::JsonElement& element);
    // An invariant number as "#,##0.00" with "-"; any other text (one with group separators too) unchanged.
    static QString Text(const QString& text);
};

// One deposit or withdrawal request of one account. No currency default.
struct FundsRequest {
    QString Id;
    QString Type;     // "DEPOSIT", "WITHDRAWAL"
    QString Status;   // "PENDING", "APPROVED", "COMPLETED", "REJECTED", "CANCELLED"
    double Amount = 0;
    QString Note;
    QString AccountId;
    QString AccountNumber;
    QString AccountFullName;
    double CurrentBalance = 0;
    QString MarkedByAdminId;   // the first approver of a two-step approval
    QString MarkedByAdminEmail;
    QString CreatedAt;
    // Set by the reader.
    QString BookedBalanceAfter;
    QString Currency;
    QString Source;
    QString CreatedByAdminName;
    QString PaymentMethodName;
    QString Reference;

    // Display hints only: whether a second approval is due, and who may give it, is the server's decision.
    bool IsMarked() const { return !MarkedByAdminId.isEmpty(); }
    bool IsStaff() const { return Source == u"STAFF"; }

    BO_RECORD(FundsRequest)
    static FundsRequest FromJson(const io::JsonElement& element);
};

// The funds queue's answer. WithdrawalApproval is "SINGLE" or "DUAL" (compared without regard to case).
// CurrentAdminId lets the screens tell a viewer who gave the first approval; the server enforces the four eyes.
struct FundsRequests {
    QString CurrentAdminId;
    QList<FundsRequest> Rows;
    QString WithdrawalApproval;

    BO_RECORD(FundsRequests)
    // The rows of an array answer, or of an object's "rows"; the two texts only from an object.
    static FundsRequests FromJson(const io::JsonElement& answer);
};

}  // namespace ondel::backoffice
