#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A payment method offered to staff; limits stay decimal texts (a JSON number reads as no limit).
struct StaffFundsMethod {
    QString Id;
    QString Name;
    QString MinAmount;
    QString MaxAmount;

    bool operator==(const StaffFundsMethod&) const = default;
};

// Everything the staff deposit and withdrawal form needs of one account.
struct StaffFundsFormData {
    QString AccountId;
    QString AccountNumber;
    QString AccountFullName;
    QString Currency;
    QString Status;
    double Balance = 0;
    std::optional<double> Equity;
    std::optional<double> UsedMargin;
    std::optional<double> FreeMargin;
    std::optional<double> MarginLevel;
    std::optional<double> MarginCallLevel;
    int OpenPositions = 0;
    bool KycApproved = false;
    QString WithdrawalApproval;
    bool DepositCompletesAtOnce = false;
    bool WithdrawalCompletesAtOnce = false;
    QList<StaffFundsMethod> Methods;

    bool CompletesAtOnce(const QString& type) const {
        return type == u"WITHDRAWAL" ? WithdrawalCompletesAtOnce : DepositCompletesAtOnce;
    }

    bool operator==(const StaffFundsFormData&) const = default;
    // Never fails: an answer that is no object, or members of the wrong kind, give the defaults.
    static StaffFundsFormData FromJson(const io::JsonElement& answer);
    // A JSON number, or a string holding an invariant number; none otherwise.
    static std::optional<double> Num(const io::JsonElement& answer, QStringView key);
};

}  // namespace ondel::backoffice
