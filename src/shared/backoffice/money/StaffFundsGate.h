#pragma once

#include "shared/backoffice/money/StaffFundsFormData.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// Whether staff may record a deposit or withdrawal, and why not. An empty text means allowed.
class StaffFundsGate {
public:
    // Read-only role, then the approval right, then a server known to lack the route (unknown never blocks).
    static QString Reason(bool readOnly, bool hasRight, std::optional<bool> supported);
    static bool IsOpen(const QString& status) { return status.isEmpty() || status == u"ACTIVE"; }
    // A suspended or closed account still pays out, but takes no deposits.
    static bool WithdrawOnly(const QString& status) { return status == u"SUSPENDED" || status == u"CLOSED"; }
    static bool Allowed(const QString& status, const QString& type) {
        return IsOpen(status) || (type == u"WITHDRAWAL" && WithdrawOnly(status));
    }
    static QString AccountReason(const ManageAccount& account, const QString& type);
    static QString MenuReason(bool readOnly, bool hasRight, std::optional<bool> supported, const ManageAccount& account);
    static QString TabBlock(const StaffFundsFormData& data, const QString& type);
    static QString FormReason(const StaffFundsFormData& data, const QString& type);
    static QString OpeningTab(const QString& status, const QString& requestedType);
};

}  // namespace ondel::backoffice
