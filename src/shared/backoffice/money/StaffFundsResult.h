#pragma once

#include "shared/io/Json.h"

#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// The server's answer to a recorded staff deposit or withdrawal: booked, or waiting for a second admin.
struct StaffFundsResult {
    bool Pending = false;
    QString Status;
    QString TransactionId;
    QString BalanceAfter;   // decimal text as sent; a number reads empty
    QString Step;
    QStringList Warnings;   // codes, or messages where a warning has no code

    bool Undone() const { return Status == u"REJECTED" || Status == u"CANCELLED"; }
    QStringList WarningWords() const;

    bool operator==(const StaffFundsResult&) const = default;
    static StaffFundsResult FromJson(const io::JsonElement& answer, int httpStatus);
};

}  // namespace ondel::backoffice
