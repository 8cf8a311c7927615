#include "shared/trading/positions/BulkCloseResult.h"

namespace ondel::trading {

QSet<QString> BulkCloseResult::ClosedIds(const io::JsonElement& answer) {
    QSet<QString> ids;
    const io::JsonElement results = answer.IsObject() ? answer[u"results"] : io::JsonElement();
    if (!results.IsArray())
        return ids;
    for (const io::JsonElement& r : results.Items()) {
        if (!r.IsObject() || r[u"closed"].Kind() != io::JsonKind::True)
            continue;
        const io::JsonElement id = r[u"positionId"];
        if (id.IsString() && !id.String().isEmpty())
            ids.insert(id.String());
    }
    return ids;
}

}  // namespace ondel::trading
