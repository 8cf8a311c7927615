#pragma once

#include <QList>

class QWindow;

namespace ondel::app {

// Ends the application once no window is visible any more.
class ShutdownGuard {
public:
    static bool ShouldExit(const QList<bool>& visible);
    static void Attach(QWindow* window);
};

}  // namespace ondel::app
