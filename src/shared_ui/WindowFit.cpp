/*
 * Shrinks a window to the work area of its screen and centres it there, with sizes in
 * device-independent units and positions in pixels. ApplyToWorkArea gathers the screen's values,
 * lets Compute decide, and converts the position back for Qt. The taskbar filter at the end is
 * independent of this.
 */
#include "shared_ui/WindowFit.h"

#include <QGuiApplication>
#include <QList>
#include <QScreen>
#include <QString>
#include <QWindow>

#include <algorithm>
#include <cmath>

namespace ondel::ui {

WindowFit::Fit WindowFit::Compute(const QRect& work, double scaling, double width, double height, double minWidth,
                                  double minHeight, double margin) {
    if (!(scaling > 0))
        scaling = 1;
    const double workW = work.width() / scaling;
    const double workH = work.height() / scaling;
    // A work area of 1920x1040 at scaling 2 is 960x520 units, and a margin of 8 leaves 944x504. A
    // wish of 1200x400 becomes 944x400, or 1888x800 pixels, placed 16 and 120 pixels in. The floor
    // of 1 keeps the size positive when the margins use up the area.
    const double maxW = std::max(1.0, workW - 2 * margin);
    const double maxH = std::max(1.0, workH - 2 * margin);
    width = std::min(width, maxW);
    height = std::min(height, maxH);
    // A window's minimum wins over the margin but never over the whole work area.
    if (minWidth > width)
        width = std::min(minWidth, workW);
    if (minHeight > height)
        height = std::min(minHeight, workH);
    const int pxW = static_cast<int>(std::ceil(width * scaling));
    const int pxH = static_cast<int>(std::ceil(height * scaling));
    const int x = (work.width() - pxW) / 2;
    const int y = (work.height() - pxH) / 2;
    // With no space left to centre in, the window starts at the work area's own corner, which
    // keeps its top left visible.
    return {width, height, QPoint(x > 0 ? work.x() + x : work.x(), y > 0 ? work.y() + y : work.y())};
}

void WindowFit::ApplyToWorkArea(QWindow* window, double width, double height) {
    if (!window || !qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;
    // A window without a screen is fitted to the primary one.
    QScreen* screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    // Qt's available geometry is in device-independent units; the rule works in pixels.
    const double scaling = screen->devicePixelRatio();
    const QRect avail = screen->availableGeometry();
    const QRect work(std::lround(avail.x() * scaling), std::lround(avail.y() * scaling),
                     std::lround(avail.width() * scaling), std::lround(avail.height() * scaling));
    if (work.width() <= 0 || work.height() <= 0)
        return;
    const Fit fit = Compute(work, scaling, width, height, window->minimumWidth(), window->minimumHeight(), 8);
    // Lowered before the resize, since a minimum above the fitted size would hold the window
    // larger. The cast cuts fractions off, so the minimum never exceeds the fit.
    if (fit.Width < window->minimumWidth())
        window->setMinimumWidth(static_cast<int>(fit.Width));
    if (fit.Height < window->minimumHeight())
        window->setMinimumHeight(static_cast<int>(fit.Height));
    window->resize(static_cast<int>(std::lround(fit.Width)), static_cast<int>(std::lround(fit.Height)));
    window->setPosition(std::lround(fit.Position.x() / scaling), std::lround(fit.Position.y() / scaling));
}

QList<NativeWindowInfo> WindowPolicy::TaskbarButtons(const QList<NativeWindowInfo>& windows) {
    QList<NativeWindowInfo> out;
    for (const auto& w : windows)
        if (HasTaskbarButton(w))
            out.append(w);
    return out;
}

}  // namespace ondel::ui
