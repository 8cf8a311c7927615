#pragma once

#include "shared/io/Json.h"

#include <QSet>
#include <QString>

namespace ondel::trading {

// Which positions a bulk-close answer reports as closed.
class BulkCloseResult {
public:
    static QSet<QString> ClosedIds(const io::JsonElement& answer);
};

}  // namespace ondel::trading
