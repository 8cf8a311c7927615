#pragma once

#include <QList>

namespace ondel::charting {

// Moves left-edge labels vertically as little as possible so that no two overlap: overlapping labels form
// blocks exactly gap apart, each block centred on what its labels want and kept inside [top, bottom].
class LabelStack {
public:
    static constexpr float Gap = 12.0f;
    static constexpr float LeaderAfterPx = 1.0f;

    // One placed y per input, at the input's position.
    static QList<float> Layout(const QList<float>& wanted, float top, float bottom, float gap);
    // The same around rows that are already taken: no placed row comes closer than `clearance` to one of `fixed`.
    // Labels keep their order; where the free room is too small for them all, the last room takes the rest.
    static QList<float> LayoutAround(const QList<float>& wanted, float top, float bottom, float gap,
                                     const QList<float>& fixed, float clearance);
};

}  // namespace ondel::charting
