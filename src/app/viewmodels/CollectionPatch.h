#pragma once

#include <QList>

namespace ondel::app {

// Brings a bound list into line with a freshly computed one by single insertions and removals, so that
// rows still present keep their place, their object and their delegate.
class CollectionPatch {
public:
    // The target offers Count(), At(i), Insert(i, item) and RemoveAt(i). Returns the number of changes.
    template <typename Target, typename Item, typename Same>
    static int Sync(Target& target, const QList<Item>& items, Same same) {
        // Searching further would make one patch quadratic in the list's length.
        constexpr int LookAhead = 64;
        int n = 0;
        for (int i = 0; i < items.size(); ++i) {
            if (i < target.Count() && same(target.At(i), items.at(i)))
                continue;
            int found = -1;
            for (int j = i + 1; j < target.Count() && j < i + LookAhead; ++j) {
                if (same(target.At(j), items.at(i))) {
                    found = j;
                    break;
                }
            }
            if (found >= 0) {
                for (int k = found - 1; k >= i; --k) {
                    target.RemoveAt(k);
                    ++n;
                }
            } else {
                target.Insert(i, items.at(i));
                ++n;
            }
        }
        while (target.Count() > items.size()) {
            target.RemoveAt(target.Count() - 1);
            ++n;
        }
        return n;
    }

    // Without a test two items match only when they are the same object.
    template <typename Target, typename Item>
    static int Sync(Target& target, const QList<Item>& items) {
        return Sync(target, items, [](const Item& a, const Item& b) { return a == b; });
    }
};

}  // namespace ondel::app
