#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QSet>
#include <QString>

#include <utility>

namespace ondel::trading {

// The answer of a bulk close: what was tried, closed and not closed, with each failure's position and error.
class BulkCloseResult {
public:
    int Requested = 0;
    int Successful = 0;
    int Failed = 0;
    QList<std::pair<QString, QString>> Failures;

    bool operator==(const BulkCloseResult&) const = default;

    // Counts half to even; Failed is at least the number of results not closed.
    static BulkCloseResult Parse(const io::JsonElement& body);
    // Which positions a bulk-close answer reports as closed.
    static QSet<QString> ClosedIds(const io::JsonElement& answer);
};

}  // namespace ondel::trading
