#include "shared/trading/numbers/NumberText.h"

namespace ondel::trading {

const QRegularExpression& NumberText::Western() {
    static const QRegularExpression rx(QStringLiteral("^[+-]?\\d{1,3}(,\\d{3})+(\\.\\d+)?$"));
    return rx;
}

const QRegularExpression& NumberText::Indian() {
    static const QRegularExpression rx(QStringLiteral("^[+-]?\\d{1,2}(,\\d{2})*,\\d{3}(\\.\\d+)?$"));
    return rx;
}

QString NumberText::NormalizeGrouping(const QString& text) {
    QString t = text.trimmed();
    if (t.isEmpty())
        return t;
    static const QRegularExpression between(QStringLiteral("(?<=\\d)[\\s_](?=\\d)"));
    t.replace(between, QString());
    if (Western().match(t).hasMatch() || Indian().match(t).hasMatch())
        t.remove(u',');
    return t;
}

}  // namespace ondel::trading
