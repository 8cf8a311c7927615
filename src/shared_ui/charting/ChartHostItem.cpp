#include "shared_ui/charting/ChartHostItem.h"

#include <QHash>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include <cmath>

namespace ondel::chartui {

namespace {

// Node tree: root → static, drawings, dynamic tiles (one node per tile), crosshair pieces.
class HostTextureNode : public QSGSimpleTextureNode {
public:
    HostTextureNode() { setOwnsTexture(true); }
};

}  // namespace

struct ChartHostItem::Nodes : QSGNode {
    HostTextureNode* Static = nullptr;
    HostTextureNode* Drawings = nullptr;
    QSGNode* Dynamic = nullptr;
    QSGNode* Overlay = nullptr;
    QHash<quint64, HostTextureNode*> Tiles;   // by tile origin
    qint64 StaticRevision = -1;
    qint64 DrawingsRevision = -1;
    qint64 DynamicRevision = -1;
    qreal Dpr = 0;
};

ChartHostItem::ChartHostItem(QQuickItem* parent) : QQuickItem(parent) {
    setFlag(ItemHasContents, true);
    setAcceptedMouseButtons(Qt::AllButtons);
    setAcceptHoverEvents(true);
    setFlag(ItemIsFocusScope, false);
    setActiveFocusOnTab(true);
    setClip(true);
    _countdownTimer.setInterval(1000);
    connect(&_countdownTimer, &QTimer::timeout, this, &ChartHostItem::RequestFrame);
}

ChartHostItem::~ChartHostItem() = default;

void ChartHostItem::SetLogic(ChartHostLogic* logic) {
    _logic = logic;
    RequestFrame();
}

void ChartHostItem::RequestFrame() {
    _frameWanted = true;
    polish();
    update();
}

void ChartHostItem::RequestCrosshair() {
    ++_crossInvalidations;
    if (_crossWanted)
        return;
    _crossWanted = true;
    polish();
    update();
}

ChartFrameOutputPtr ChartHostItem::LastOutput() const {
    std::lock_guard lock(_mutex);
    return _output;
}

ChartRenderCounters ChartHostItem::Counters() const {
    std::lock_guard lock(_mutex);
    return _counters;
}

qint64 ChartHostItem::Uploads() const {
    std::lock_guard lock(_mutex);
    return _uploads;
}

void ChartHostItem::updatePolish() {
    if (!_logic || (!_frameWanted && !_crossWanted))
        return;
    // A second polish before the scene graph synced replaces the input it took: a frame taken then still has to be
    // painted, and its static rebuild must not be lost (the control's dirty mark was consumed by the first take).
    const bool unpainted = _pending && _pendingFrame;
    const bool frame = _frameWanted || unpainted;
    const bool staticDirty = unpainted && _pending->StaticDirty;
    const bool cross = _crossWanted || (_pending && _pendingCross);
    _pending = std::make_unique<ChartFrameInput>(_logic->TakeFrame(size(), frame));
    _pending->StaticDirty = _pending->StaticDirty || staticDirty;
    if (_pending->ShowCountdown != _countdownTimer.isActive()) {
        if (_pending->ShowCountdown)
            _countdownTimer.start();
        else
            _countdownTimer.stop();
    }
    _pendingFrame = frame;
    _pendingCross = cross || frame;
    _frameWanted = false;
    _crossWanted = false;
}

void ChartHostItem::geometryChange(const QRectF& now, const QRectF& before) {
    QQuickItem::geometryChange(now, before);
    if (now.size() == before.size())
        return;
    if (_logic)
        _logic->OnResized(now.size());
    RequestFrame();
}

void ChartHostItem::releaseResources() {
    // The window's scene graph goes away: the next frame makes every texture anew.
    _renderer.Invalidate();
    _frameWanted = true;
}

QSGNode* ChartHostItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    auto* nodes = static_cast<Nodes*>(old);
    QQuickWindow* win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete nodes;
        return nullptr;
    }
    if (!nodes) {
        nodes = new Nodes;
        nodes->Dynamic = new QSGNode;
        nodes->Overlay = new QSGNode;
        nodes->appendChildNode(nodes->Dynamic);
        nodes->appendChildNode(nodes->Overlay);
        _renderer.Invalidate();
    }
    const std::unique_ptr<ChartFrameInput> in = std::move(_pending);
    const qreal dpr = win->effectiveDevicePixelRatio();
    if (nodes->Dpr != dpr) {
        nodes->Dpr = dpr;
        _renderer.Invalidate();
    }
    if (!in)
        return nodes;
    qint64 uploads = 0;
    const auto texture = [&](const QImage& image) {
        ++uploads;
        return win->createTextureFromImage(image);
    };
    const auto place = [&](HostTextureNode* node, const QImage& image, const QRectF& rect) {
        node->setTexture(texture(image));
        node->setRect(rect);
        node->setFiltering(QSGTexture::Nearest);
    };
    bool painted = false;
    if (_pendingFrame) {
        painted = _renderer.Render(*in, size(), dpr);
        const QRectF whole(0, 0, _renderer.StaticLayer().Image.width() / dpr,
                           _renderer.StaticLayer().Image.height() / dpr);
        if (painted) {
            // Layer nodes join the tree only with a texture: the software renderer reads it at once.
            if (nodes->StaticRevision != _renderer.StaticLayer().Revision) {
                const bool fresh = !nodes->Static;
                if (fresh)
                    nodes->Static = new HostTextureNode;
                place(nodes->Static, _renderer.StaticLayer().Image, whole);
                if (fresh)
                    nodes->prependChildNode(nodes->Static);
                nodes->StaticRevision = _renderer.StaticLayer().Revision;
            }
            if (nodes->DrawingsRevision != _renderer.DrawingsLayer().Revision) {
                const bool fresh = !nodes->Drawings;
                if (fresh)
                    nodes->Drawings = new HostTextureNode;
                place(nodes->Drawings, _renderer.DrawingsLayer().Image, whole);
                if (fresh)
                    nodes->insertChildNodeAfter(nodes->Drawings, nodes->Static);
                nodes->DrawingsRevision = _renderer.DrawingsLayer().Revision;
            }
            const ChartLayer& dyn = _renderer.DynamicLayer();
            const bool whole = dyn.Whole || nodes->DynamicRevision < 0;
            if (whole) {
                qDeleteAll(nodes->Tiles);
                nodes->Tiles.clear();
            }
            for (const QRect& t : whole ? _renderer.DynamicTiles() : dyn.Dirty) {
                const quint64 key = (quint64(quint32(t.x())) << 32) | quint32(t.y());
                HostTextureNode* node = nodes->Tiles.value(key);
                const QImage tile = dyn.Image.copy(t);
                // A tile that holds nothing any more is dropped rather than uploaded empty.
                bool any = false;
                for (int y = 0; y < tile.height() && !any; ++y) {
                    const auto* row = reinterpret_cast<const quint32*>(tile.constScanLine(y));
                    for (int x = 0; x < tile.width(); ++x)
                        if (row[x] != 0) {
                            any = true;
                            break;
                        }
                }
                if (!any) {
                    if (node) {
                        nodes->Tiles.remove(key);
                        delete node;
                    }
                    continue;
                }
                const QRectF rect(t.x() / dpr, t.y() / dpr, t.width() / dpr, t.height() / dpr);
                if (node) {
                    place(node, tile, rect);
                    continue;
                }
                // A node joins the tree only with its texture: the software renderer reads it at once.
                node = new HostTextureNode;
                place(node, tile, rect);
                nodes->Dynamic->appendChildNode(node);
                nodes->Tiles.insert(key, node);
            }
            nodes->DynamicRevision = dyn.Revision;
            QMetaObject::invokeMethod(this, [this, out = _renderer.Output()] {
                emit FramePainted();
                if (_logic)
                    _logic->FramePainted(out);
            }, Qt::QueuedConnection);
        }
    }
    if (_pendingCross) {
        _renderer.RenderOverlay(*in, size(), dpr);
        ++_crossRenders;
        while (QSGNode* child = nodes->Overlay->firstChild()) {
            nodes->Overlay->removeChildNode(child);
            delete child;
        }
        for (const auto& piece : _renderer.Overlay()) {
            auto* node = new HostTextureNode;
            place(node, piece.Image, piece.Rect);
            nodes->Overlay->appendChildNode(node);
        }
    }
    {
        std::lock_guard lock(_mutex);
        _output = _renderer.Output();
        _counters = _renderer.Counters();
        _uploads += uploads;
    }
    // Each changed node marked itself (a new texture or rect, a node added or removed): marking the whole tree would
    // have the software renderer repaint the window.
    return nodes;
}

bool ChartHostItem::Forward(const ChartPointerInput& input) { return _logic && _logic->OnPointer(input); }

namespace {

ChartPointerInput PointerOf(ChartPointerInput::Kind kind, const QSinglePointEvent* e) {
    ChartPointerInput p;
    p.Type = kind;
    p.Pos = e->position();
    p.Button = e->button();
    p.Buttons = e->buttons();
    p.Modifiers = e->modifiers();
    return p;
}

}  // namespace

void ChartHostItem::mousePressEvent(QMouseEvent* e) {
    if (activeFocusOnTab())
        forceActiveFocus(Qt::MouseFocusReason);
    e->setAccepted(Forward(PointerOf(ChartPointerInput::Kind::Press, e)));
}

void ChartHostItem::mouseMoveEvent(QMouseEvent* e) { e->setAccepted(Forward(PointerOf(ChartPointerInput::Kind::Move, e))); }

void ChartHostItem::mouseReleaseEvent(QMouseEvent* e) {
    e->setAccepted(Forward(PointerOf(ChartPointerInput::Kind::Release, e)));
}

void ChartHostItem::mouseDoubleClickEvent(QMouseEvent* e) {
    e->setAccepted(Forward(PointerOf(ChartPointerInput::Kind::DoubleClick, e)));
}

void ChartHostItem::hoverMoveEvent(QHoverEvent* e) {
    ChartPointerInput p;
    p.Type = ChartPointerInput::Kind::Move;
    p.Pos = e->position();
    p.Modifiers = e->modifiers();
    e->setAccepted(Forward(p));
}

void ChartHostItem::hoverLeaveEvent(QHoverEvent* e) {
    ChartPointerInput p;
    p.Type = ChartPointerInput::Kind::Leave;
    p.Pos = e->position();
    p.Modifiers = e->modifiers();
    Forward(p);
    e->accept();
}

void ChartHostItem::wheelEvent(QWheelEvent* e) {
    ChartPointerInput p;
    p.Type = ChartPointerInput::Kind::Wheel;
    p.Pos = e->position();
    p.Buttons = e->buttons();
    p.Modifiers = e->modifiers();
    p.WheelAngle = e->angleDelta();
    e->setAccepted(Forward(p));
}

void ChartHostItem::keyPressEvent(QKeyEvent* e) {
    e->setAccepted(_logic && _logic->OnKey({e->key(), e->modifiers(), e->text(), true, e->isAutoRepeat()}));
}

void ChartHostItem::mouseUngrabEvent() {
    if (_logic)
        _logic->OnCaptureLost();
}

void ChartHostItem::keyReleaseEvent(QKeyEvent* e) {
    e->setAccepted(_logic && _logic->OnKey({e->key(), e->modifiers(), e->text(), false, e->isAutoRepeat()}));
}

}  // namespace ondel::chartui
