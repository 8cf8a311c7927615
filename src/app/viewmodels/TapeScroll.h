#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The seamless scroll of the price tape: the strip moves left at 38 px/s and jumps back by one copy
// width when it has moved that far, which looks the same. Time comes in from outside (the tape's timer,
// or a test), so the position is a function of the time stepped through.
class TapeScroll : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(double offset READ Offset NOTIFY OffsetChanged FINAL)
    Q_PROPERTY(double shift READ Shift NOTIFY OffsetChanged FINAL)
    Q_PROPERTY(bool paused READ Paused WRITE SetPaused NOTIFY PausedChanged FINAL)
    Q_PROPERTY(bool live READ Live WRITE SetLive NOTIFY LiveChanged FINAL)
    Q_PROPERTY(double copyWidth READ CopyWidth WRITE SetCopyWidth NOTIFY CopyWidthChanged FINAL)
public:
    static constexpr double PxPerSecond = 38;
    static constexpr double MaxStepSeconds = 0.25;

    using QObject::QObject;

    // One timer tick at `nowMs` (a monotonic clock): moves by the time since the last tick, at most 0.25 s.
    Q_INVOKABLE void step(double nowMs);
    // Starts measuring from `nowMs` (timer (re)started, pause ended).
    Q_INVOKABLE void resetClock(double nowMs) { _lastMs = nowMs; }
    Q_INVOKABLE void restart();
    // The viewport was laid out at `width`: a change of more than half a pixel starts the scroll again.
    Q_INVOKABLE void viewportResized(double width);
    // Copies of the item run that cover the viewport and one more, 2 to 12.
    Q_INVOKABLE static int copiesNeeded(double copyWidth, double viewWidth);
    void Advance(double seconds);

    double Offset() const { return _offset; }
    // The translation on whole pixels (ties to even), while the offset keeps its fraction.
    double Shift() const;
    bool Paused() const { return _paused; }
    void SetPaused(bool v);
    bool Live() const { return _live; }
    void SetLive(bool v);
    double CopyWidth() const { return _copyWidth; }
    void SetCopyWidth(double v);
    void SetOffset(double v);

signals:
    void OffsetChanged();
    void PausedChanged();
    void LiveChanged();
    void CopyWidthChanged();

private:
    double _offset = 0;
    double _lastMs = -1;
    bool _paused = false;
    bool _live = false;
    double _copyWidth = 0;
    double _lastViewportWidth = 0;
};

}  // namespace ondel::app
