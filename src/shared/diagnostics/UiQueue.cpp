#include "shared/diagnostics/UiQueue.h"

#include <QCoreApplication>
#include <QEvent>

#include <atomic>

namespace ondel::diagnostics {

namespace {

std::atomic<int> depth{0};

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
        depth.fetch_sub(1);
        static_cast<ActionEvent*>(e)->_action();
        return true;
    }
};

Runner* TheRunner() {
    static Runner* runner = [] {
        auto* r = new Runner;
        if (QCoreApplication::instance())
            r->moveToThread(QCoreApplication::instance()->thread());
        return r;
    }();
    return runner;
}

}  // namespace

void UiQueue::Post(std::function<void()> action, int priority) {
    depth.fetch_add(1);
    QCoreApplication::postEvent(TheRunner(), new ActionEvent(std::move(action)), priority);
}

int UiQueue::Depth() { return depth.load(); }

}  // namespace ondel::diagnostics
