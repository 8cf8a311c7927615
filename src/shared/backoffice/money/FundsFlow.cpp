/*
 * Works out the next step for a funds request and words steps, statuses and amounts for display.
 * StepOf picks the step from the request, the withdrawal mode, the user and the KYC state;
 * StepText then needs that step together with the same request. The FundsText helpers are the
 * common source of status wording and tones.
 */
#include "shared/backoffice/money/FundsFlow.h"

#include "shared/core/NumberFormat.h"

#include <QStringList>

namespace ondel::backoffice {

// Letter case is ignored. Empty or unfamiliar text gives Unknown, which StepOf answers with
// neutral steps rather than assuming one or two admins.
WithdrawalMode FundsFlow::ModeOf(const QString& mode) {
    const QString upper = mode.toUpper();
    if (upper == u"SINGLE")
        return WithdrawalMode::Single;
    if (upper == u"DUAL")
        return WithdrawalMode::Dual;
    return WithdrawalMode::Unknown;
}

FundsStep FundsFlow::StepOf(const FundsRequest& request, const QString& currentUserId, const QString& mode,
                            bool brokerAdmin, bool kycBlocks) {
    // The order matters: a decided request has no step whatever else holds, and a pending deposit
    // returns before the KYC and mode checks, so neither affects it.
    if (request.Status != u"PENDING")
        return FundsStep::None;
    if (request.Type == u"DEPOSIT")
        return FundsStep::ApproveDeposit;
    // Single and Unknown return inside the switch; only Dual goes on to the marking steps below.
    switch (ModeOf(mode)) {
    case WithdrawalMode::Single:
        // KYC is tested before the role, so a blocked withdrawal says so to a broker admin as
        // well.
        if (kycBlocks)
            return FundsStep::KycBlockedSingle;
        return brokerAdmin ? FundsStep::PayOut : FundsStep::PayOutBrokerAdminOnly;
    case WithdrawalMode::Unknown:
        return kycBlocks ? FundsStep::KycBlockedNeutral : FundsStep::ApproveNeutral;
    case WithdrawalMode::Dual:
        break;
    }
    // Without the empty check, an unmarked request would count as the user's own mark if the user
    // id were empty too.
    const bool mine = !request.MarkedByAdminId.isEmpty() && request.MarkedByAdminId == currentUserId;
    if (kycBlocks)
        return mine ? FundsStep::KycBlockedMine : FundsStep::KycBlocked;
    if (request.MarkedByAdminId.isEmpty())
        return FundsStep::Mark;
    // If "a1" marked the request, "a1" gets CancelMark and "a2" gets Confirm, so the admin who
    // marked it is not offered the second approval.
    return mine ? FundsStep::CancelMark : FundsStep::Confirm;
}

std::pair<QString, QString> FundsFlow::StepText(const FundsRequest& request, FundsStep step) {
    // There is no default case: a step without its own case would end at the KYC text below.
    switch (step) {
    case FundsStep::None:
        return {FundsText::Status(request.Status), FundsText::StatusKind(request.Status)};
    case FundsStep::ApproveDeposit:
    case FundsStep::PayOut:
    case FundsStep::PayOutBrokerAdminOnly:
    case FundsStep::ApproveNeutral:
        return {QStringLiteral("WAITING FOR APPROVAL"), QStringLiteral("wait")};
    case FundsStep::Mark:
        return {QStringLiteral("FIRST ADMIN APPROVES"), QStringLiteral("wait")};
    case FundsStep::Confirm:
        return {QStringLiteral("SECOND ADMIN CONFIRMS"), QStringLiteral("info")};
    case FundsStep::CancelMark:
        return {QStringLiteral("APPROVED BY YOU \u00B7 SECOND ADMIN NEEDED"), QStringLiteral("info")};
    case FundsStep::KycBlocked:
    case FundsStep::KycBlockedMine:
    case FundsStep::KycBlockedSingle:
    case FundsStep::KycBlockedNeutral:
        break;
    }
    return {QStringLiteral("KYC NOT APPROVED"), QStringLiteral("bad")};
}

QString FundsText::Money(double amount) { return core::NumberFormat::Unsigned(amount, 2, true); }

// Formats the decimal directly, without a detour through double that could change its digits.
QString FundsText::Money(const core::ExactDecimal& amount) {
    return amount.Format(core::NumberFormat::MoneyPattern, core::Decimal::Minus::True);
}

QString FundsText::Status(const QString& status) { return status == u"PENDING" ? QStringLiteral("WAITING") : status; }

// Builds on StatusKind, so the grouping of statuses is kept in one place: "CANCELLED" is of kind
// "bad" and gets the tone "dn". An unfamiliar status gets no tone.
QString FundsText::StatusTone(const QString& status) {
    const QString kind = StatusKind(status);
    return kind == u"ok" ? QStringLiteral("ok") : kind == u"bad" ? QStringLiteral("dn") : kind == u"wait" ? QStringLiteral("am") : QString();
}

// The comparison is case-sensitive, and a status outside the three groups gives "b".
QString FundsText::StatusKind(const QString& status) {
    if (status == u"PENDING")
        return QStringLiteral("wait");
    if (status == u"APPROVED" || status == u"COMPLETED")
        return QStringLiteral("ok");
    if (status == u"REJECTED" || status == u"CANCELLED")
        return QStringLiteral("bad");
    return QStringLiteral("b");
}

// Amounts in different currencies are listed, never added together. QMap iterates in key order, so
// EUR comes before USD however the map was filled. An empty map gives "0.00" without a currency.
QString FundsText::JoinTotals(const QMap<QString, core::ExactDecimal>& totals) {
    if (totals.isEmpty())
        return QStringLiteral("0.00");
    QStringList parts;
    for (auto it = totals.cbegin(); it != totals.cend(); ++it)
        parts.append(WithCcy(Money(it.value()), it.key()));
    return parts.join(QStringLiteral(" \u00B7 "));
}

}  // namespace ondel::backoffice
