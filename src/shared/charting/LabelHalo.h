#pragma once

#include <QtGlobal>

namespace ondel::charting {

// The halo that keeps label text readable over candles, and the order that never paints a halo over text.
class LabelHalo {
public:
    static constexpr float Width = 1.5f;
    static constexpr int Alpha = 150;

    static quint32 Color(quint32 argb) { return (argb & 0x00FFFFFFu) | (quint32(Alpha) << 24); }

    // Every item's first pass, then every item's second pass; the count is read anew on each step.
    template <typename List, typename First, typename Second>
    static void TwoPass(const List& items, First first, Second second) {
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
            first(items[i]);
        for (qsizetype i = 0; i < qsizetype(items.size()); ++i)
            second(items[i]);
    }
};

}  // namespace ondel::charting
