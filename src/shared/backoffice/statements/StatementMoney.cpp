/*
 * Brings server texts and record numbers to one exact decimal type, then formats and tones that
 * value.
 */
#include "shared/backoffice/statements/StatementMoney.h"

#include "shared/api/records/PeriodSummary.h"

namespace ondel::backoffice {

using core::ExactDecimal;

ExactDecimal StatementMoney::Of(const QString& text) {
    if (const auto d = ExactDecimal::Parse(text))
        return *d;
    // A text only the wider number reader takes (beyond the exact range) still counts as it reads.
    return Of(api::PeriodSummary::D(text));
}

ExactDecimal StatementMoney::Of(double value) { return ExactDecimal::FromDouble(value).value_or(ExactDecimal()); }

QString StatementMoney::M(const ExactDecimal& value) { return value.Format(u"#,##0.00", core::Decimal::Minus::True); }

QString StatementMoney::Plain(const ExactDecimal& value) { return value.Format(u"0.00", core::Decimal::Minus::Hyphen); }

// Both limits are strict: exactly 0.004 has no tone, 0.01 is "up" and -0.01 is "dn".
QString StatementMoney::Tone(const ExactDecimal& value) {
    static const ExactDecimal Up = *ExactDecimal::Parse(u"0.004");
    if (value > Up)
        return QStringLiteral("up");
    if (value < -Up)
        return QStringLiteral("dn");
    return QString();
}

}  // namespace ondel::backoffice
