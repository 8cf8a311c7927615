#pragma once

#include <functional>

namespace ondel::diagnostics {

// The one door from other threads to the UI thread; counts the posted actions that have not started yet.
class UiQueue {
public:
    // priority: a Qt event priority (Qt::NormalEventPriority by default).
    static void Post(std::function<void()> action, int priority = 0);
    static int Depth();
};

}  // namespace ondel::diagnostics
