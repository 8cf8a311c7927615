/*
 * Spreads labels along one axis so that neighbours keep a gap while staying near their wishes.
 * Layout merges colliding labels into blocks; LayoutAround cuts the range into free rooms between
 * taken rows, deals the labels out to them and runs Layout inside each. Both work on a stable
 * order of indices and write back through it, so results line up with the input and equal wishes
 * keep their input order.
 */
#include "shared/charting/LabelStack.h"

#include <algorithm>
#include <cmath>
#include <limits>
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
    // Finds the y of a block's first row. Each label votes for the start that would put it on its
    // own wish: 10 and 14 with gap 12 vote 10 and 2, so the block starts at 6 with rows 6 and 18.
    // A block too tall for the range starts at top and runs past bottom.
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
        // A merged block gets a new mean and may now touch the block above, so merging repeats
        // backwards until there is room. The small tolerance keeps blocks exactly gap apart from
        // merging through rounding.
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

QList<float> LabelStack::LayoutAround(const QList<float>& wanted, float top, float bottom, float gap,
                                      const QList<float>& fixed, float clearance) {
    const int n = int(wanted.size());
    if (n == 0 || fixed.isEmpty())
        return Layout(wanted, top, bottom, gap);
    // The free rooms between the taken rows, top to bottom.
    QList<float> taken = fixed;
    std::sort(taken.begin(), taken.end());
    struct Room {
        float Lo, Hi;
        int Cap;
    };
    QList<Room> rooms;
    float from = top;
    const auto addRoom = [&](float lo, float hi) {
        // Cap counts rows with both ends included: 24 pixels at gap 12 hold 3. The division needs
        // a gap above 0.
        if (hi + 0.001f >= lo)
            rooms.append({lo, std::max(lo, hi), int(std::floor((std::max(lo, hi) - lo) / gap + 0.001f)) + 1});
    };
    for (const float t : taken) {
        addRoom(from, std::min(bottom, t - clearance));
        // The maximum keeps a taken row far above the range from pulling the next room above top.
        from = std::max(from, t + clearance);
    }
    addRoom(from, bottom);
    if (rooms.isEmpty())
        return Layout(wanted, top, bottom, gap);

    QList<int> order(n);
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return wanted[a] < wanted[b]; });
    // Each label in the room nearest to what it wants; then a full room hands its last labels down and, from the
    // bottom, its first ones up.
    const int m = int(rooms.size());
    QList<int> count(m, 0);
    QList<int> roomOf(n, 0);
    // roomOf is indexed by sorted rank, not input position. A tie goes to the upper room.
    for (int k = 0; k < n; ++k) {
        const float y = wanted[order[k]];
        int best = 0;
        float bestD = std::numeric_limits<float>::infinity();
        for (int r = 0; r < m; ++r) {
            const float d = y < rooms[r].Lo ? rooms[r].Lo - y : (y > rooms[r].Hi ? y - rooms[r].Hi : 0);
            if (d < bestD) {
                bestD = d;
                best = r;
            }
        }
        roomOf[k] = best;
        ++count[best];
    }
    for (int r = 0; r + 1 < m; ++r) {
        int surplus = count[r] - rooms[r].Cap;
        for (int k = n - 1; k >= 0 && surplus > 0; --k)
            if (roomOf[k] == r) {
                roomOf[k] = r + 1;
                --count[r];
                ++count[r + 1];
                --surplus;
            }
    }
    // Labels that piled up in the bottom room move back up, and what no room can hold ends in the
    // top one. Three labels wanting the upper of two one-row rooms give counts 3/0, then 1/2, then
    // 2/1.
    for (int r = m - 1; r > 0; --r) {
        int surplus = count[r] - rooms[r].Cap;
        for (int k = 0; k < n && surplus > 0; ++k)
            if (roomOf[k] == r) {
                roomOf[k] = r - 1;
                --count[r];
                ++count[r - 1];
                --surplus;
            }
    }
    QList<float> placed(n, 0.0f);
    for (int r = 0; r < m; ++r) {
        QList<float> in;
        QList<int> who;
        for (int k = 0; k < n; ++k)
            if (roomOf[k] == r) {
                // A label handed to another room now wants that room's nearest edge, so its
                // distant wish does not drag its block's mean.
                in.append(std::clamp(wanted[order[k]], rooms[r].Lo, rooms[r].Hi));
                who.append(order[k]);
            }
        const QList<float> rows = Layout(in, rooms[r].Lo, rooms[r].Hi, gap);
        for (int k = 0; k < who.size(); ++k)
            placed[who[k]] = rows[k];
    }
    return placed;
}

}  // namespace ondel::charting
