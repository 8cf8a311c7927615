#include "shared/charting/drawings/RectCursor.h"

namespace ondel::charting {

RectPointer RectCursor::ForHandle(int handle) {
    switch (handle) {
    case 0: case 2: return RectPointer::DiagonalDown;
    case 1: case 3: return RectPointer::DiagonalUp;
    case 4: case 6: return RectPointer::NorthSouth;
    case 5: case 7: return RectPointer::WestEast;
    default: return RectPointer::Move;
    }
}

}  // namespace ondel::charting
