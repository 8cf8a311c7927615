#pragma once

#include <QList>
#include <QSet>

#include <functional>

namespace ondel::backoffice {

// Brings the rows a live grid shows in line with a fresh list by removals, moves and insertions, leaving rows
// already in place untouched; a large reshuffle is one clear and refill. Rows are handles compared by identity
// (pointers or shared pointers), so the same values in a new object count as a new row.
class LiveRowSync {
public:
    struct Result {
        int Removed = 0;
        int Moved = 0;
        int Inserted = 0;
        bool Reset = false;

        bool Unchanged() const { return Removed == 0 && Moved == 0 && Inserted == 0 && !Reset; }
        bool operator==(const Result&) const = default;
    };

    static constexpr qsizetype ResetAbove = 200;

    // view: count, at, insert, removeAt, append and clear (a QList or a model's list); move(from, to) moves a row
    // inside the view when the collection has a native move.
    template <typename View, typename Row>
    static Result Apply(View& view, const QList<Row>& target, const std::function<void(qsizetype from, qsizetype to)>& move = {},
                        const std::function<void()>& resetFill = {}) {
        Result r;
        if (view.size() == target.size()) {
            bool same = true;
            for (qsizetype i = 0; i < target.size() && same; ++i)
                same = view.at(i) == target.at(i);
            if (same)
                return r;
        }
        QSet<Row> wanted;
        wanted.reserve(target.size());
        for (const Row& row : target)
            wanted.insert(row);
        if (target.size() > ResetAbove) {
            qsizetype misplaced = 0;
            for (qsizetype i = 0; i < target.size(); ++i)
                if (i >= view.size() || !(view.at(i) == target.at(i)))
                    ++misplaced;
            if (misplaced > target.size() / 2) {
                view.clear();
                for (const Row& row : target)
                    view.append(row);
                if (resetFill)
                    resetFill();
                r.Reset = true;
                return r;
            }
        }
        for (qsizetype i = view.size() - 1; i >= 0; --i)
            if (!wanted.contains(view.at(i))) {
                view.removeAt(i);
                ++r.Removed;
            }
        for (qsizetype i = 0; i < target.size(); ++i) {
            const Row& row = target.at(i);
            if (i < view.size() && view.at(i) == row)
                continue;
            qsizetype found = -1;
            for (qsizetype c = i + 1; c < view.size(); ++c)
                if (view.at(c) == row) {
                    found = c;
                    break;
                }
            if (found < 0) {
                view.insert(i, row);
                ++r.Inserted;
            } else {
                if (move) {
                    move(found, i);
                } else {
                    view.removeAt(found);
                    view.insert(i, row);
                }
                ++r.Moved;
            }
        }
        return r;
    }

    // Keys whose rows are new or changed (in the after map's order), then keys removed (in the before map's order).
    template <typename Map, typename Same>
    static QList<typename Map::key_type> ChangedKeys(const Map& before, const Map& after, Same&& same) {
        QList<typename Map::key_type> keys;
        for (auto it = after.cbegin(); it != after.cend(); ++it) {
            const auto old = before.constFind(it.key());
            if (old == before.cend() || !same(old.value(), it.value()))
                keys.append(it.key());
        }
        for (auto it = before.cbegin(); it != before.cend(); ++it)
            if (!after.contains(it.key()))
                keys.append(it.key());
        return keys;
    }
    template <typename Map>
    static QList<typename Map::key_type> ChangedKeys(const Map& before, const Map& after) {
        return ChangedKeys(before, after, [](const auto& a, const auto& b) { return a == b; });
    }
};

}  // namespace ondel::backoffice
