#pragma once

#include <QPoint>


namespace ondel::app {

// Where a dialog window opens: centred over its owner (or the work area), kept inside the work area.
class DialogPlacement {
public:
    enum class Size { Small = 380, Medium = 460, Large = 580 };
    static double Width(Size size) { return double(int(size)); }
    static QPoint Centre(double ownerLeft, double ownerTop, double ownerWidth, double ownerHeight, double areaLeft,
                         double areaTop, double areaWidth, double areaHeight, double dialogWidth, double dialogHeight,
                         bool onWorkArea);
};

}  // namespace ondel::app
