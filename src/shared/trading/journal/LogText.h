#pragma once

#include <QRegularExpression>
#include <QString>

namespace ondel::trading {

// The timing part (" · 12 ms") of a journal line, shown in its own column.
class LogText {
public:
    static const QRegularExpression& Timing();
    static QString WithoutTiming(const QString& text);
    static QString TimingOf(const QString& text);
};

}  // namespace ondel::trading
