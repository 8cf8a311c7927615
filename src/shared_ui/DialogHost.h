#pragma once

#include <QPoint>
#include <QWindow>

#include <QCoroTask>

#include <optional>

namespace ondel::ui {

// Centres a dialog over its owner (over the work area when the owner is minimised), kept inside
// the work area; all values in device pixels.
class DialogPlacement {
public:
    static QPoint Centre(double ownerX, double ownerY, double ownerWidth, double ownerHeight, double workX,
                         double workY, double workWidth, double workHeight, double dialogWidth, double dialogHeight,
                         bool overWorkArea);
};

// Real dialog windows (chart, drawing and indicator settings): resizable, not maximisable, capped
// to the screen and placed over the owner.
class DialogFit {
public:
    static void Apply(QWindow* window, double minHeight);
    static void CapToScreen(QWindow* window);
    // The minimum width a dialog of a given width gets.
    static double MinWidth(double width, double currentMinWidth);
    // The maximum height for a work area of so many pixels at a scaling; none when not capped.
    static std::optional<double> MaxHeight(double workHeightPx, double scaling);
};

enum class DialogResult { Accepted, Cancelled };

class DialogHost {
public:
    static void Hook(QWindow* dialog, QWindow* owner);
    static void Place(QWindow* dialog, QWindow* owner);
    // Shows the dialog modal to its owner, centred over it, and completes when it closes: Accepted
    // only when it was closed by Done(dialog, true); a caption close, Escape or Done(false) cancel.
    static QCoro::Task<DialogResult> ShowDialogCentred(QWindow* dialog, QWindow* owner);
    static void Done(QWindow* dialog, bool accepted);
};

}  // namespace ondel::ui
