#include "shared/backoffice/money/StaffFundsGate.h"

namespace ondel::backoffice {

namespace {
const QString GateNotActive = QStringLiteral("account not active");
}  // namespace

QString StaffFundsGate::Reason(bool readOnly, bool hasRight, std::optional<bool> supported) {
    if (readOnly)
        return QStringLiteral("read-only role");
    if (!hasRight)
        return QStringLiteral("needs Deposit & withdrawal approval right");
    if (supported == false)
        return QStringLiteral("server update needed");
    return {};
}

QString StaffFundsGate::AccountReason(const ManageAccount& account, const QString& type) {
    return Allowed(account.Status, type) ? QString() : GateNotActive;
}

QString StaffFundsGate::MenuReason(bool readOnly, bool hasRight, std::optional<bool> supported,
                                   const ManageAccount& account) {
    const QString reason = Reason(readOnly, hasRight, supported);
    if (!reason.isEmpty())
        return reason;
    return IsOpen(account.Status) || WithdrawOnly(account.Status) ? QString() : GateNotActive;
}

QString StaffFundsGate::TabBlock(const StaffFundsFormData& data, const QString& type) {
    if (Allowed(data.Status, type))
        return {};
    if (WithdrawOnly(data.Status))
        return QStringLiteral("Deposits are not accepted on a ") + data.Status.toLower() + QStringLiteral(" account.");
    return QStringLiteral("Account not active");
}

QString StaffFundsGate::FormReason(const StaffFundsFormData& data, const QString& type) {
    return Allowed(data.Status, type) ? QString() : GateNotActive;
}

QString StaffFundsGate::OpeningTab(const QString& status, const QString& requestedType) {
    return requestedType == u"WITHDRAWAL" || WithdrawOnly(status) ? QStringLiteral("WITHDRAWAL") : QStringLiteral("DEPOSIT");
}

}  // namespace ondel::backoffice
