#include "app/window/PanelIncubation.h"

#include <QQmlEngine>
#include <QQuickWindow>

#include <atomic>

namespace ondel::app {

namespace {

// A slice builds for this long, then leaves the event loop a pause for input and the next frame.
constexpr int IncubationSliceMs = 8;
constexpr int IncubationPauseMs = 4;

}  // namespace

PanelIncubation::PanelIncubation(QQmlEngine& engine) : _engine(&engine) {
    _slices.setInterval(IncubationPauseMs);
    connect(&_slices, &QTimer::timeout, this, &PanelIncubation::Slice);
    engine.setIncubationController(this);
}

void PanelIncubation::StartAfterFirstFrame(QQuickWindow* window, std::function<void()> begin) {
    // The threaded render loop reports its frames from the render thread: the start is queued to this thread.
    connect(window, &QQuickWindow::frameSwapped, this, [this, begin = std::move(begin)] {
        _started = true;
        if (begin)
            begin();
        incubatingObjectCountChanged(incubatingObjectCount());
    }, static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::SingleShotConnection));
}

void PanelIncubation::Finish() {
    _slices.stop();
    _started = false;
    // A newer window's controller has taken over, and finishes what is still building. Asked of the engine: Qt's
    // own engine() reads through the link that taking over cleared.
    if (!_engine || _engine->incubationController() != this)
        return;
    // Nothing may wait for a controller that is gone.
    while (incubatingObjectCount() > 0)
        incubateFor(50);
    _engine->setIncubationController(nullptr);
}

void PanelIncubation::incubatingObjectCountChanged(int count) {
    if (_started && count > 0 && !_slices.isActive())
        _slices.start();
}

void PanelIncubation::HoldAfter(int steps) {
    _hold = steps;
    _taken = 0;
}

void PanelIncubation::Slice() {
    if (_hold >= 0) {
        // An interrupt asked for before the slice begins ends it after one step.
        while (_taken < _hold && incubatingObjectCount() > 0) {
            std::atomic<bool> go{false};
            incubateWhile(&go);
            ++_taken;
        }
        _slices.stop();
        return;
    }
    incubateFor(IncubationSliceMs);
    if (incubatingObjectCount() == 0)
        _slices.stop();
}

}  // namespace ondel::app
