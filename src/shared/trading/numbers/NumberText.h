#pragma once

#include <QRegularExpression>
#include <QString>

namespace ondel::trading {

// Clean-up of numbers typed by the user before they are read with the invariant culture.
class NumberText {
public:
    static const QRegularExpression& Western();
    static const QRegularExpression& Indian();
    // Removes blanks and "_" between digits, and "," when the text is grouped in Western or Indian style.
    static QString NormalizeGrouping(const QString& text);
};

}  // namespace ondel::trading
