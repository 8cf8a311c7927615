#pragma once

#include <QString>

namespace ondel::trading {

// The source column of a journal line.
class LogSource {
public:
    static inline const QString Network = QStringLiteral("Network");
    static inline const QString Trade = QStringLiteral("Trade");
    static inline const QString Terminal = QStringLiteral("Terminal");

    static QString Label(const QString& source, const QString& message);
};

}  // namespace ondel::trading
