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
};

}  // namespace ondel::charting
