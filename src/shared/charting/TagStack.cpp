/*
 * Spreads tags so that neighbours do not overlap, moving them only downwards and from the topmost
 * on.
 */
#include "shared/charting/TagStack.h"

#include <algorithm>
#include <limits>
#include <numeric>
#include <stdexcept>

namespace ondel::charting {

TagStack::Result TagStack::Layout(const QList<float>& wanted, int maxTags) {
    if (maxTags < 1)
        throw std::invalid_argument("maxTags: at least 1");
    const int n = int(wanted.size());
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });
    // When there are too many, one slot goes to the "more" tag: 9 tags with a limit of 8 show 7
    // and hide 2.
    const int shown = n > maxTags ? maxTags - 1 : n;
    Result r;
    float prev = -std::numeric_limits<float>::infinity();
    for (int i = 0; i < shown; ++i) {
        // prev is the lower edge of the tag above. Heights 10 and 12 become 10 and 24, since the
        // first ends at 17 and the second needs 7 more above its centre.
        const float y = std::max(wanted[order[i]], prev + HalfHeight);
        r.Placed.append({y, order[i]});
        prev = y + HalfHeight;
    }
    r.Hidden = n - shown;
    if (r.Hidden > 0)
        r.MoreY = std::max(wanted[order[shown]], prev + HalfHeight);
    return r;
}

}  // namespace ondel::charting
