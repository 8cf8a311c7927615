#pragma once

#include "shared/charting/ChartControl.h"
#include "shared_ui/charting/ChartHostItem.h"

#include <QDateTime>
#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <functional>

namespace ondel::chartui {

// Joins a chart control to the host item that shows it: the control's state becomes each frame's input, a
// painted frame's view and hit lists go back to the control as new lists, input events become the control's
// pointer, wheel and key calls, and its requests (repaints, animation frames, capture, cursor) reach the item.
// Everything runs on the UI thread: the frame is read when the thread is about to idle after a request, or in the item's polish step,
// and the answer is delivered after the paint, so the control never sees a half-written frame. The paint reads
// the control's model and callbacks (its range easing among them) on the item's worker while the UI thread runs no
// event; a signal the control raises there reaches this object queued.
class ChartControlHost : public QObject, public ChartHostLogic {
    Q_OBJECT
public:
    // Neither is owned; the item must not outlive this object with it set as its logic.
    ChartControlHost(charting::ChartControl& control, ChartHostItem& item, QObject* parent = nullptr);
    ~ChartControlHost() override;

    ChartFrameInput TakeFrame(QSizeF size, bool frame) override;
    void FramePainted(const ChartFrameOutputPtr& output) override;
    bool OnPointer(const ChartPointerInput& input) override;
    bool OnKey(const ChartKeyInput& input) override;
    void OnResized(QSizeF size) override;
    void OnCaptureLost() override;

    // The frame's answer as the control keeps it: view and hit lists (each a new list).
    static std::pair<charting::ChartControl::FrameLayout, charting::ChartControl::FrameHits> HitsOf(
        const ChartFrameOutput& out, const QList<charting::ActiveIndicator>& studies);
    static Qt::CursorShape CursorShapeOf(charting::ChartControl::CursorKind kind);

    // The wall clock (Unix ms) the bar countdown reads; a scene shown at a fixed time sets its own.
    void SetWallClock(std::function<qint64()> nowMs) { _wallClock = std::move(nowMs); }

private:
    void OnAnimationFrameRequested();
    // A press maps through the view of the last painted frame; after a change not painted yet (bars loaded,
    // a zoom) that view is stale, and the press is mapped through the view the next frame will show.
    void FreshenView();
    void OnCaptureChanged(bool captured);

    charting::ChartControl& _control;
    QPointer<ChartHostItem> _item;
    qint64 _version = 0;
    bool _animationPending = false;
    bool _painted = false;   // the last frame taken has been painted and its view published
    QMetaObject::Connection _afterAnimating;
    int _paletteSubscription = -1;
    std::function<qint64()> _wallClock = [] { return QDateTime::currentMSecsSinceEpoch(); };
};

}  // namespace ondel::chartui
