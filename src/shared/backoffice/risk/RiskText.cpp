/*
 * Turns amounts, levels, limits and counts into the texts of the risk and margin screens. The
 * overloads that take a currency call the plain ones and append the code, so sign and digits are
 * decided in one place for each number type. Absent or non-positive limits become words instead of
 * numbers.
 */
#include "shared/backoffice/risk/RiskText.h"

#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"

namespace ondel::backoffice {

using core::Decimal;
using core::ExactDecimal;

// The sign is decided after formatting, so a tiny loss does not show as minus zero: -0.004 formats
// to "0.00" and stays unsigned, while -1234.5 gives "−1,234.50".
QString RiskText::SignedMoney(double amount) {
    const QString digits = Decimal::Format(std::abs(amount), u"#,##0.00");
    return amount < 0 && digits != QLatin1String("0.00") ? QChar(Decimal::TrueMinus) + digits : digits;
}

QString RiskText::SignedMoney(const ExactDecimal& amount) {
    return amount.Format(u"#,##0.00", Decimal::Minus::True);
}

QString RiskText::SignedMoney(double amount, const QString& currency) {
    return currency.isEmpty() ? SignedMoney(amount) : SignedMoney(amount) + u' ' + currency;
}

QString RiskText::SignedMoney(const ExactDecimal& amount, const QString& currency) {
    return currency.isEmpty() ? SignedMoney(amount) : SignedMoney(amount) + u' ' + currency;
}

QString RiskText::Money(double amount) { return core::NumberFormat::Unsigned(amount, 2, true); }

QString RiskText::LotsText(double amount) { return Decimal::Format(amount, u"#,##0.00"); }

QString RiskText::LevelText(std::optional<double> level) { return level ? Decimal::Format(*level, u"#,##0.0") : QString(); }

QString RiskText::Pct(const QString& text) { return text.isEmpty() ? QStringLiteral("not set") : text + QStringLiteral(" %"); }

// Trailing zeros are dropped by the pattern: a stored "1500.50" becomes "1,500.5 lots".
QString RiskText::Lots(const QString& text) {
    const auto n = ExactDecimal::Parse(text);
    if (!n)
        return QStringLiteral("no limit");
    return n->Format(u"#,##0.##") + QStringLiteral(" lots");
}

QString RiskText::MaxPositions(int count) {
    return count <= 0 ? QStringLiteral("no limit") : Decimal::Format(double(count), u"#,##0");
}

// Only a count of exactly 1 takes the singular title; 0 goes through the plural wording.
QString RiskText::CloseManyTitle(int count) {
    return count == 1 ? CloseAllTitle : QStringLiteral("CLOSE ALL POSITIONS IN ") + QString::number(count) + QStringLiteral(" ACCOUNTS");
}

QString RiskText::WatchStat(int withPositions, int atCall) {
    return QString::number(withPositions) + QStringLiteral(" WITH POSITIONS · ") + QString::number(atCall) + QStringLiteral(" AT MARGIN CALL");
}

QString RiskText::MarginStat(int accounts, int atCall) {
    return QString::number(accounts) + QStringLiteral(" ACCOUNTS · ") + QString::number(atCall) + QStringLiteral(" AT MARGIN CALL");
}

}  // namespace ondel::backoffice
