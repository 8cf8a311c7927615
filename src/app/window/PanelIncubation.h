#pragma once

#include <QObject>
#include <QPointer>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QTimer>

#include <functional>

class QQuickWindow;

namespace ondel::app {

// Paces what a window's loaders build asynchronously (its panels): nothing before the window's first frame, so the
// sign-in card over it shows at once, then short slices with the event loop and frames in between.
class PanelIncubation final : public QObject, public QQmlIncubationController {
public:
    // Paces the engine's builds from now on; a newer window's controller takes over from it.
    explicit PanelIncubation(QQmlEngine& engine);
    // Once the window has shown its first frame: begin (which starts the loaders), then the slices.
    void StartAfterFirstFrame(QQuickWindow* window, std::function<void()> begin);
    // Once the panels are there: builds what is still pending at once and leaves the engine, so that the views' own
    // lists create their rows at once again, as they do without a controller.
    void Finish();
    // Test seam: the build takes `steps` steps and waits there (a step: one part's objects made, or one of their
    // bindings or completions run), so that a test stops it at the same point on every run.
    void HoldAfter(int steps);
    // The steps taken since HoldAfter.
    int StepsTaken() const { return _taken; }

protected:
    void incubatingObjectCountChanged(int count) override;

private:
    void Slice();

    QPointer<QQmlEngine> _engine;
    QTimer _slices;
    bool _started = false;
    int _hold = -1;
    int _taken = 0;
};

}  // namespace ondel::app
