/*
 * One shared pattern serves both directions: the timing is either cut out of a line or returned on
 * its own without the leading dot.
 */
#include "shared/trading/journal/LogText.h"

namespace ondel::trading {

const QRegularExpression& LogText::Timing() {
    static const QRegularExpression rx(QStringLiteral(" \u00B7 \\d+(?:\\.\\d+)? ?ms(?= \u00B7 |$)"));
    return rx;
}

QString LogText::WithoutTiming(const QString& text) {
    if (text.isEmpty())
        return text;
    return QString(text).remove(Timing());
}

QString LogText::TimingOf(const QString& text) {
    const auto m = Timing().match(text);
    if (!m.hasMatch())
        return QString();
    QString t = m.captured(0);
    qsizetype i = 0;
    while (i < t.size() && (t[i] == u' ' || t[i] == u'\u00B7'))
        ++i;
    t = t.mid(i).trimmed();
    // "12ms" becomes "12 ms" here, while "12 ms" gains a second space that the next line
    // collapses.
    t.replace(QStringLiteral("ms"), QStringLiteral(" ms"));
    t.replace(QStringLiteral("  "), QStringLiteral(" "));
    return t;
}

}  // namespace ondel::trading
