/*
 * Reads one bulk-close answer in two separate ways: Parse collects the counts and the failures,
 * ClosedIds the positions that did close. Both take a result as closed only when its "closed" is
 * JSON true, so a missing value or the text "true" means not closed.
 */
#include "shared/trading/positions/BulkCloseResult.h"

#include <algorithm>
#include <cmath>

namespace ondel::trading {

BulkCloseResult BulkCloseResult::Parse(const io::JsonElement& body) {
    BulkCloseResult r;
    if (!body.IsObject())
        return r;
    const auto count = [&body](const char* key) {
        const auto d = body[key].IsNumber() ? body[key].Double() : std::nullopt;
        if (!d || !std::isfinite(*d))
            return 0;
        // In the default rounding mode 2.5 becomes 2. The clamp comes before the cast because
        // converting a double outside the range of int is undefined.
        const double n = std::nearbyint(*d);
        return n > 2147483647.0 ? 2147483647 : n < -2147483647.0 ? -2147483647 : int(n);
    };
    r.Requested = count("requested");
    r.Successful = count("successful");
    r.Failed = count("failed");
    const io::JsonElement results = body[u"results"];
    if (results.IsArray())
        for (const io::JsonElement& e : results.Items())
            if (e[u"closed"].Kind() != io::JsonKind::True)
                r.Failures.append({e[u"positionId"].IsString() ? e[u"positionId"].String() : QString(),
                                   e[u"error"].IsString() ? e[u"error"].String() : QString()});
    // With "failed" at 1 and three results not closed, Failed becomes 3; a reported count above
    // the list's size stands.
    r.Failed = std::max(r.Failed, int(r.Failures.size()));
    return r;
}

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
