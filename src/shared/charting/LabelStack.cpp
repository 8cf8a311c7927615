#include "shared/charting/LabelStack.h"

#include <algorithm>
#include <numeric>

namespace ondel::charting {

QList<float> LabelStack::Layout(const QList<float>& wanted, float top, float bottom, float gap) {
    const int n = int(wanted.size());
    QList<float> placed(n, 0.0f);
    if (n == 0)
        return placed;
    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });

    struct Block {
        int Start;
        int Count;
        float Y;
    };
    const auto fit = [&](int start, int count) {
        double sum = 0;
        for (int k = 0; k < count; ++k)
            sum += double(wanted[order[start + k]]) - double(k) * gap;
        const float mean = float(sum / count);
        const float upper = bottom - float(count - 1) * gap;
        if (top > upper)
            return top;
        return std::clamp(mean, top, upper);
    };
    QList<Block> blocks;
    for (int i = 0; i < n; ++i) {
        blocks.append({i, 1, fit(i, 1)});
        while (blocks.size() >= 2) {
            const Block last = blocks.last();
            const Block prev = blocks[blocks.size() - 2];
            if (last.Y + 0.001f >= prev.Y + float(prev.Count) * gap)
                break;
            blocks.removeLast();
            blocks.last() = {prev.Start, prev.Count + last.Count, fit(prev.Start, prev.Count + last.Count)};
        }
    }
    for (const Block& b : blocks)
        for (int k = 0; k < b.Count; ++k)
            placed[order[b.Start + k]] = b.Y + float(k) * gap;
    return placed;
}

}  // namespace ondel::charting
