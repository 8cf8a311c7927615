/*
 * Passes the owner, work-area and dialog rectangles unchanged to the shared UI placement, so the
 * position is computed there and callers here need only this class's header.
 */
#include "app/app/DialogPlacement.h"

#include "shared_ui/DialogHost.h"

namespace ondel::app {

QPoint DialogPlacement::Centre(double ownerLeft, double ownerTop, double ownerWidth, double ownerHeight, double areaLeft,
                               double areaTop, double areaWidth, double areaHeight, double dialogWidth,
                               double dialogHeight, bool onWorkArea) {
    return ui::DialogPlacement::Centre(ownerLeft, ownerTop, ownerWidth, ownerHeight, areaLeft, areaTop, areaWidth,
                                       areaHeight, dialogWidth, dialogHeight, onWorkArea);
}

}  // namespace ondel::app
