#pragma once

#include "shared/io/Json.h"

#include <QSet>
#include <QString>

namespace ondel::trading {

// The market-watch search, the collapsed categories of the saved watchlist and a failed load's text.
class WatchSearch {
public:
    static bool Matches(const QString& name, const QString& query);
    // Upper-cased, so callers compare ignoring case by upper-casing what they look up.
    static QSet<QString> CollapsedCategories(const io::JsonElement& answer);
    static QString LoadFailed(const QString& error);
};

}  // namespace ondel::trading
