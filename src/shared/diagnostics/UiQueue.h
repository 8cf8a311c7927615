#pragma once

#include <exception>
#include <functional>

namespace ondel::diagnostics {

// The one door from other threads to the UI thread; counts the posted actions that have not started yet.
class UiQueue {
public:
    // priority: a Qt event priority (Qt::NormalEventPriority by default).
    static void Post(std::function<void()> action, int priority = 0);
    static int Depth();
    // Where an action that throws is reported (the crash guard's non-fatal path); it never ends the process.
    static void SetErrorSink(std::function<void(std::exception_ptr)> sink);
};

}  // namespace ondel::diagnostics
