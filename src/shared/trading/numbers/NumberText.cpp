/*
 * Reads a typed number in stages: NormalizeGrouping strips separators, ReadDecimal refuses a comma
 * that survived and parses the rest exactly, and ReadNumber converts that decimal to double as its
 * last step.
 */
#include "shared/trading/numbers/NumberText.h"

namespace ondel::trading {

const QRegularExpression& NumberText::Western() {
    static const QRegularExpression rx(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    return rx;
}

const QRegularExpression& NumberText::Indian() {
    // The last group has three digits and those before it two, as in "12,34,567".
    static const QRegularExpression rx(QStringLiteral("^[+-]?\\d{1,2}(,\\d{2})*,\\d{3}(\\.\\d+)?$"));
    return rx;
}

QString NumberText::NormalizeGrouping(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    // The digits are only looked at, not consumed, so both blanks of "1 2 3" are matched.
    static const QRegularExpression between(QStringLiteral("(?<=\\d)[\\s_](?=\\d)"));
    t.replace(between, QString());
    if (Western().match(t).hasMatch() || Indian().match(t).hasMatch())
        t.remove(u',');
    return t;
}

std::optional<core::ExactDecimal> NumberText::ReadDecimal(const QString& text) {
    const QString t = NormalizeGrouping(text);
    if (t.contains(u','))
        return std::nullopt;
    return core::ExactDecimal::Parse(t);
}

std::optional<double> NumberText::ReadNumber(const QString& text) {
    const auto d = ReadDecimal(text);
    return d ? std::optional<double>(d->ToDouble()) : std::nullopt;
}

}  // namespace ondel::trading
