#pragma once

#include "shared_ui/charting/ChartFrameInput.h"
#include "shared_ui/charting/ChartFrameOutput.h"
#include "shared_ui/charting/ChartRenderer.h"

#include <QList>
#include <QMetaObject>
#include <QPointF>
#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QRect>
#include <QTimer>
#include <QSizeF>

#include <atomic>
#include <memory>
#include <mutex>

namespace ondel::chartui {

// Pointer input as the chart control sees it, in control units.
struct ChartPointerInput {
    enum class Kind { Press = 0, Move = 1, Release = 2, DoubleClick = 3, Leave = 4, Wheel = 5 };
    Kind Type = Kind::Move;
    QPointF Pos;
    Qt::MouseButton Button = Qt::NoButton;
    Qt::MouseButtons Buttons;
    Qt::KeyboardModifiers Modifiers;
    QPoint WheelAngle;   // eighths of a degree, as Qt gives them
};

// Key input as the chart control sees it.
struct ChartKeyInput {
    int Key = 0;
    Qt::KeyboardModifiers Modifiers;
    QString Text;
    bool Press = true;
    bool AutoRepeat = false;
};

// The chart control's side of the host item. The host calls it on the UI thread only.
class ChartHostLogic {
public:
    virtual ~ChartHostLogic() = default;
    // The frame to paint now, for a control of `size`; called when the UI thread is about to idle after a frame
    // was requested (the frame is then painted ahead), or just before the scene graph synchronises, whenever a frame or
    // the crosshair was requested and not taken since. `frame` is false when only the crosshair will be painted: the
    // layers keep the last frame, so nothing that only they show may be consumed. The input's pointers and callbacks
    // are read by the paint on another thread, while the UI thread runs no event (see ChartHostItem).
    virtual ChartFrameInput TakeFrame(QSizeF size, bool frame) = 0;
    // The answer of a painted frame (not of a frame served as it stood), delivered after the paint.
    virtual void FramePainted(const ChartFrameOutputPtr& output) = 0;
    // Input; true when the control took it.
    virtual bool OnPointer(const ChartPointerInput& input) = 0;
    virtual bool OnKey(const ChartKeyInput& input) = 0;
    virtual void OnResized(QSizeF size) = 0;
    // The item lost the mouse grab it held (another item or a popup took it).
    virtual void OnCaptureLost() {}
};

// The scene-graph item that shows one chart: its frame is built from texture nodes (static layer, drawings
// layer, the changed tiles of the dynamic layer, the crosshair pieces), so a tick uploads only what moved
// and a pointer move repaints only the crosshair. On the software renderer the dynamic layer is one node over the
// renderer's own image, and a tick marks its changed tiles for repainting instead of making textures of them. It
// forwards pointer, wheel and key input to its logic.
//
// A frame is painted ahead: when the UI thread is about to idle after a request (one take per burst), the item takes
// the frame from its logic and a worker thread paints it while Qt waits to start the frame; the sync step then only
// places its layers. A request made after that take makes the frame taken and painted anew in the sync step (the
// paint ahead was a warm start), so a frame always shows the latest state. While the worker paints, the UI thread
// runs no event and no frame of the window renders: the first event of the UI thread (an application event filter),
// the polish and sync steps, and everything that drops the renderer's state wait for the paint first.
class ChartHostItem : public QQuickItem {
    Q_OBJECT
    QML_NAMED_ELEMENT(ChartHost)
public:
    explicit ChartHostItem(QQuickItem* parent = nullptr);
    ~ChartHostItem() override;

    // Not owned; must outlive the item or be unset first.
    void SetLogic(ChartHostLogic* logic);
    ChartHostLogic* Logic() const { return _logic; }

    // A new frame (after any change of what the frame shows).
    void RequestFrame();
    // Only the crosshair or the hover note changed; many requests before a paint make one repaint.
    void RequestCrosshair();

    // The last painted frame's answer (also delivered to the logic).
    ChartFrameOutputPtr LastOutput() const;
    ChartRenderCounters Counters() const;
    qint64 CrosshairInvalidations() const { return _crossInvalidations; }
    qint64 CrosshairRenders() const { return _crossRenders.load(); }
    // Pieces handed to the scene graph so far: each changed tile, layer and crosshair piece counts once (on the
    // software renderer a tile is marked for repainting, not made a texture of its own).
    qint64 Uploads() const;

signals:
    void FramePainted();

protected:
    QSGNode* updatePaintNode(QSGNode* old, UpdatePaintNodeData* data) override;
    void updatePolish() override;
    bool event(QEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    void itemChange(ItemChange change, const ItemChangeData& value) override;
    void geometryChange(const QRectF& now, const QRectF& before) override;
    void releaseResources() override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void hoverMoveEvent(QHoverEvent* e) override;
    void hoverLeaveEvent(QHoverEvent* e) override;
    void wheelEvent(QWheelEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void keyReleaseEvent(QKeyEvent* e) override;
    void mouseUngrabEvent() override;

private:
    struct Nodes;
    bool Forward(const ChartPointerInput& input);
    // Lay the renderer's layers and its crosshair pieces into the nodes (render thread, in the sync step).
    // `dirty` and `dynWhole` tell what of the dynamic layer changed since its last placing.
    void PlaceLayers(Nodes& nodes, QQuickWindow* win, qreal dpr, qint64& uploads, const QList<QRect>& dirty, bool dynWhole);
    void PlaceOverlay(Nodes& nodes, QQuickWindow* win, qreal dpr, qint64& uploads);
    static void DropMarks(Nodes& nodes);
    // Takes the frame (and the crosshair) into _pending, keeping the static rebuild of a frame taken and not painted.
    void TakePending(bool frame, bool cross);
    void FollowCountdown(const ChartFrameInput& in);
    // The UI thread is about to idle after a request: takes the frame and hands its paint to the worker.
    void PaintAhead();
    // Waits for the paint ahead, if one runs (any thread; on the UI thread the wait is counted).
    void JoinAhead();
    // _pending stops being the input painted ahead; a paint of it is kept as unplaced.
    void StashAhead();
    // Adds the dynamic layer's last change to the unplaced one.
    void NoteUnplaced();

    ChartHostLogic* _logic = nullptr;
    // The last hover passed on, so that one repeated at the same place is not.
    bool _hoverShown = false;
    bool _hoverTaken = false;
    QPointF _hoverPos;
    Qt::KeyboardModifiers _hoverModifiers;
    bool _frameWanted = true;
    bool _crossWanted = false;
    // Taken on the UI thread (ahead, or in updatePolish), placed (painted first unless painted ahead) in
    // updatePaintNode while the UI thread waits.
    std::unique_ptr<ChartFrameInput> _pending;
    bool _pendingFrame = false;
    bool _pendingCross = false;
    // The crosshair taken after a frame painted ahead, which stays the latest: the overlay is painted from it.
    std::unique_ptr<ChartFrameInput> _pendingOverlay;
    // The paint ahead: the worker's job until joined (0: none), whether _pending is the input it paints, at which
    // size and scale, and Render's answer.
    quint64 _aheadJob = 0;
    bool _aheadPosted = false;           // the turn after a request is posted
    QMetaObject::Connection _idleTake;   // from that turn to the UI thread's dispatcher, until it is about to idle
    bool _aheadFiltering = false;   // installed as the application's event filter
    bool _aheadInput = false;
    bool _aheadPainted = false;
    QSizeF _aheadSize;
    qreal _aheadDpr = 0;
    // A frame painted ahead and then painted over before it was placed: the dynamic layer's change it made.
    bool _unplaced = false;
    QList<QRect> _unplacedDirty;
    bool _unplacedWhole = false;
    // Whether the scene graph may render while the worker paints: its nodes hold copies of the layers, or it renders
    // on the UI thread (after the sync step, which waits for the paint). Learnt in the first sync.
    bool _aheadSafe = false;
    qint64 _aheadFrames = 0;
    qint64 _aheadWaitNs = 0;
    QMetaObject::Connection _syncJoin;   // to _syncWindow's beforeSynchronizing
    QPointer<QQuickWindow> _syncWindow;
    ChartRenderer _renderer;
    mutable std::mutex _mutex;   // guards _output, _counters and _uploads for readers on the UI thread
    ChartFrameOutputPtr _output;
    ChartRenderCounters _counters;
    qint64 _uploads = 0;
    qint64 _crossInvalidations = 0;
    // While a countdown shows, a frame once a second: its plate moves with the clock, not with ticks.
    QTimer _countdownTimer;
    std::atomic<qint64> _crossRenders = 0;
};

}  // namespace ondel::chartui
