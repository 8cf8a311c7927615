#pragma once

#include <QString>

namespace ondel::core {

// The one guard for cells of an exported list that a spreadsheet would run as a formula: a cell holding server
// or typed text that begins with "=", "+", "-", "@", a tab or a carriage return gets a leading "'". Numbers we
// format ourselves go out bare.
class FormulaGuard {
public:
    static QString Cell(const QString& text) {
        if (text.isEmpty())
            return text;
        const QChar c = text.front();
        if (c == u'=' || c == u'+' || c == u'-' || c == u'@' || c == u'\t' || c == u'\r')
            return QLatin1Char('\'') + text;
        return text;
    }
};

}  // namespace ondel::core
