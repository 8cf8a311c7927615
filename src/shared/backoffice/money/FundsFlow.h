#pragma once

#include "shared/backoffice/records/FundsRequest.h"
#include "shared/core/ExactDecimal.h"

#include <QMap>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

enum class WithdrawalMode { Unknown = 0, Single = 1, Dual = 2 };

// The next step of one funds request for the signed-in staff user.
enum class FundsStep {
    None = 0,
    ApproveDeposit = 1,
    PayOut = 2,
    PayOutBrokerAdminOnly = 3,
    ApproveNeutral = 4,
    Mark = 5,
    Confirm = 6,
    CancelMark = 7,
    KycBlocked = 8,
    KycBlockedMine = 9,
    KycBlockedSingle = 10,
    KycBlockedNeutral = 11,
};

// Which approval step a request waits for. A display hint: the server decides who may approve.
class FundsFlow {
public:
    static inline const QString KycReason = QStringLiteral("KYC not approved");
    static inline const QString MarkedByYouReason = QStringLiteral("you approved it");

    // Upper-cased, not trimmed: " DUAL" is not recognised.
    static WithdrawalMode ModeOf(const QString& mode);
    static bool TwoStep(WithdrawalMode mode) { return mode == WithdrawalMode::Dual; }
    static FundsStep StepOf(const FundsRequest& request, const QString& currentUserId, const QString& mode,
                            bool brokerAdmin, bool kycBlocks);
    // The approval-step column's text and its status kind.
    static std::pair<QString, QString> StepText(const FundsRequest& request, FundsStep step);
};

// The money, currency and status wording shared by the funds screens.
class FundsText {
public:
    static inline const QString Headers_Ccy = QStringLiteral("CCY");
    static inline const QString DecidedReason = QStringLiteral("already decided");
    static inline const QString OwnRequestReason = QStringLiteral("your own request: another admin decides");

    // The decimal a money double stands for, to add without binary rounding; a value that is not finite (no
    // reader lets one through) counts as 0.
    static core::ExactDecimal Exact(double amount) { return core::ExactDecimal::FromDouble(amount).value_or(core::ExactDecimal()); }
    // Two decimals, grouped, "−" before a negative amount, never "+".
    static QString Money(double amount);
    static QString Money(const core::ExactDecimal& amount);
    static QString Signed(double amount) { return Money(amount); }
    static QString Ccy(const QString& currency) { return currency; }
    static QString WithCcy(const QString& text, const QString& currency) {
        return currency.isEmpty() ? text : text + u' ' + currency;
    }
    static QString Status(const QString& status);
    static QString StatusKind(const QString& status);
    // The figure tone of a status: "ok", "dn" for a refusal, "am" while waiting, else plain.
    static QString StatusTone(const QString& status);

    // Exact totals per currency, the empty code first and then by code, joined by " · "; nothing gives "0.00".
    template <class Items, class CurrencyOf, class AmountOf>
    static QString PerCurrency(const Items& items, CurrencyOf currencyOf, AmountOf amountOf, bool /*signed*/ = false) {
        QMap<QString, core::ExactDecimal> totals;
        for (const auto& item : items) {
            const double amount = amountOf(item);
            totals[QString(currencyOf(item))] += core::ExactDecimal::FromDouble(amount).value_or(core::ExactDecimal());
        }
        return JoinTotals(totals);
    }
    static QString JoinTotals(const QMap<QString, core::ExactDecimal>& totals);
};

}  // namespace ondel::backoffice
