/*
 * Filters names by a query, reads collapsed categories from a JSON answer and words a load error.
 */
#include "shared/trading/market/WatchSearch.h"

namespace ondel::trading {

bool WatchSearch::Matches(const QString& name, const QString& query) {
    const QString q = query.trimmed();
    // A blank query matches every name.
    return q.isEmpty() || name.contains(q, Qt::CaseInsensitive);
}

QSet<QString> WatchSearch::CollapsedCategories(const io::JsonElement& answer) {
    QSet<QString> set;
    // An answer of another shape gives an empty set, and unusable items are skipped, so bad data
    // collapses nothing.
    const io::JsonElement list = answer.IsObject() ? answer[u"collapsedCategories"] : io::JsonElement();
    if (!list.IsArray())
        return set;
    for (const io::JsonElement& item : list.Items()) {
        if (item.IsString() && !item.String().isEmpty())
            set.insert(item.String().toUpper());
    }
    return set;
}

QString WatchSearch::LoadFailed(const QString& error) {
    return QStringLiteral("Watchlist not loaded: ") + error + QStringLiteral(". Retrying with the next refresh.");
}

}  // namespace ondel::trading
