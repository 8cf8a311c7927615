#pragma once

namespace ondel::charting {

// Resize pointers shown over drawing handles.
enum class RectPointer { Move = 0, NorthSouth = 1, WestEast = 2, DiagonalDown = 3, DiagonalUp = 4, Text = 5 };

class RectCursor {
public:
    // The pointer over rectangle handle `handle` (corners clockwise from the top-left, then edge middles).
    static RectPointer ForHandle(int handle);
};

}  // namespace ondel::charting
