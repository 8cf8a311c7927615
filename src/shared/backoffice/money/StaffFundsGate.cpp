/*
 * Decides whether staff may record an entry and returns the reason when they may not. Reason looks
 * at the staff member and the server, the other checks at the account's status, and MenuReason
 * joins both in that order.
 */
#include "shared/backoffice/money/StaffFundsGate.h"

#include "shared/backoffice/money/StaffFundsForm.h"

namespace ondel::backoffice {

QString StaffFundsGate::Reason(bool readOnly, bool hasRight, std::optional<bool> supported) {
    if (readOnly)
        return QStringLiteral("read-only role");
    if (!hasRight)
        return StaffFundsText::NoRightReason;
    // True only for a known false; an empty optional does not equal false.
    if (supported == false)
        return StaffFundsText::ServerUpdateReason;
    return {};
}

QString StaffFundsGate::AccountReason(const ManageAccount& account, const QString& type) {
    return Allowed(account.Status, type) ? QString() : StaffFundsText::NotActiveReason;
}

QString StaffFundsGate::MenuReason(bool readOnly, bool hasRight, std::optional<bool> supported,
                                   const ManageAccount& account) {
    const QString reason = Reason(readOnly, hasRight, supported);
    if (!reason.isEmpty())
        return reason;
    // The menu entry leads to both types, so an account that can only withdraw keeps it.
    return IsOpen(account.Status) || WithdrawOnly(account.Status) ? QString() : StaffFundsText::NotActiveReason;
}

QString StaffFundsGate::TabBlock(const StaffFundsFormData& data, const QString& type) {
    if (Allowed(data.Status, type))
        return {};
    // Reached by a suspended or closed account only for a deposit, as Allowed has already let its
    // withdrawals through.
    if (WithdrawOnly(data.Status))
        return StaffFundsText::DepositRefused(data.Status);
    return StaffFundsText::NotActiveBlock;
}

QString StaffFundsGate::FormReason(const StaffFundsFormData& data, const QString& type) {
    return Allowed(data.Status, type) ? QString() : StaffFundsText::NotActiveReason;
}

QString StaffFundsGate::OpeningTab(const QString& status, const QString& requestedType) {
    // A deposit requested on a "CLOSED" account therefore opens on the withdrawal tab.
    return requestedType == u"WITHDRAWAL" || WithdrawOnly(status) ? QStringLiteral("WITHDRAWAL") : QStringLiteral("DEPOSIT");
}

}  // namespace ondel::backoffice
