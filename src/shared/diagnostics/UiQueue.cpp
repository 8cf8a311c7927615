/*
 * Wraps each action in an event for one Runner object on the application's thread, where the event
 * loop runs it and an exception goes to the error sink.
 */
#include "shared/diagnostics/UiQueue.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>
#include <mutex>

namespace ondel::diagnostics {

namespace {

std::atomic<int> depth{0};
std::mutex sinkLock;
std::function<void(std::exception_ptr)> errorSink;

void ReportError(std::exception_ptr error) {
    std::function<void(std::exception_ptr)> sink;
    {
        std::lock_guard lock(sinkLock);
        // Copied so that the sink runs without the lock and may itself set another.
        sink = errorSink;
    }
    if (sink) {
        try {
            sink(error);
        } catch (...) {
        }
    }
}

class ActionEvent : public QEvent {
public:
    explicit ActionEvent(std::function<void()> action) : QEvent(Type()), _action(std::move(action)) {}
    static QEvent::Type Type() {
        static const auto type = QEvent::Type(QEvent::registerEventType());
        return type;
    }
    std::function<void()> _action;
};

// Lives on the application's thread; runs each posted action there.
class Runner : public QObject {
public:
    bool event(QEvent* e) override {
        if (e->type() != ActionEvent::Type())
            return QObject::event(e);
        // Subtracted before the call, so an action that asks for Depth does not count itself.
        depth.fetch_sub(1);
        // Qt does not support exceptions that leave an event handler, so they stop here.
        try {
            static_cast<ActionEvent*>(e)->_action();
        } catch (...) {
            ReportError(std::current_exception());
        }
        return true;
    }
};

Runner* TheRunner() {
    static Runner* runner = [] {
        auto* r = new Runner;
        // The first Post may come from any thread, and the runner is created on that one, so it
        // has to be moved.
        if (QCoreApplication::instance())
            r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return runner;
}

}  // namespace

void UiQueue::Post(std::function<void()> action, int priority) {
    // Counted before the event is posted; otherwise Runner could subtract first and Depth show -1.
    depth.fetch_add(1);
    QCoreApplication::postEvent(TheRunner(), new ActionEvent(std::move(action)), priority);
}

int UiQueue::Depth() { return depth.load(); }

void UiQueue::SetErrorSink(std::function<void(std::exception_ptr)> sink) {
    std::lock_guard lock(sinkLock);
    errorSink = std::move(sink);
}

}  // namespace ondel::diagnostics
