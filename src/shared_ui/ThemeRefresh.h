#pragma once

#include <QList>
#include <QPointer>
#include <QWindow>

namespace ondel::ui {

// Repaints every open window after a theme switch; chart controls are told to drop their cached frames.
class ThemeRefresh {
public:
    // A window that is not among the application's top-level windows but should follow switches.
    static void Track(QWindow* topLevel);
    static QList<QWindow*> Tops();
    // One pass: the number of windows and items touched.
    static int Pass();
    // Pass now and once more after pending work; the count of the first pass.
    static int All();
};

}  // namespace ondel::ui
