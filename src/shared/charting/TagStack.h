#pragma once

#include <QList>
#include <QString>

#include <utility>

namespace ondel::charting {

// Stacks at most MaxTags tags downwards from their wanted heights; the last slot then counts the rest.
class TagStack {
public:
    static constexpr int MaxTags = 8;
    static constexpr float HalfHeight = 7.0f;

    struct Result {
        QList<std::pair<float, int>> Placed;   // (y, position in the input)
        int Hidden = 0;
        float MoreY = 0;                        // 0 when nothing is hidden
        bool operator==(const Result&) const = default;
    };

    // Throws std::invalid_argument for maxTags below 1.
    static Result Layout(const QList<float>& wanted, int maxTags);
    static QString MoreText(int hidden) { return u'+' + QString::number(hidden) + QStringLiteral(" more"); }
};

}  // namespace ondel::charting
