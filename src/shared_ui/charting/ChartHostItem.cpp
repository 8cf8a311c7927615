#include "shared_ui/charting/ChartHostItem.h"

#include <QHash>
#include <QPainter>
#include <QSGRendererInterface>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>

#include <cmath>
#include <cstring>
#include <memory>
#include <utility>

namespace ondel::chartui {

namespace {

// Node tree: root → static (or base), drawings, dynamic tiles (one node per tile), crosshair pieces.
class HostTextureNode : public QSGSimpleTextureNode {
public:
    HostTextureNode() { setOwnsTexture(true); }
};

// Whether every pixel of the image is opaque. Premultiplied: the alpha byte of each pixel is the top one.
bool HostImageOpaque(const QImage& image) {
    if (image.format() != QImage::Format_ARGB32_Premultiplied)
        return !image.hasAlphaChannel();
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32 all = 0xFF000000u;
        for (int x = 0; x < image.width(); ++x)
            all &= row[x];
        if (all < 0xFF000000u)
            return false;
    }
    return true;
}

bool HostTileEmpty(const QImage& image, const QRect& t) {
    for (int y = t.top(); y <= t.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + t.left();
        for (int x = 0; x < t.width(); ++x)
            if (row[x] != 0)
                return false;
    }
    return true;
}

// A texture over the pixels of an image the host keeps and writes in place, in the sync step only: the software
// renderer draws a texture's pixmap from the image it was made of, as it stands then (no copy, no upload). The
// texture keeps the image alive. An opaque image is shown as RGB32 (its alpha bytes are all 0xFF): the renderer
// then copies it instead of blending it, and needs not paint what it covers.
QSGTexture* HostSharedTexture(QQuickWindow* win, const std::shared_ptr<QImage>& image, bool opaque) {
    auto* held = new std::shared_ptr<QImage>(image);
    const QImage& shared = *image;
    const QImage view(shared.constBits(), shared.width(), shared.height(), shared.bytesPerLine(),
                      opaque ? QImage::Format_RGB32 : QImage::Format_ARGB32_Premultiplied,
                      [](void* p) { delete static_cast<std::shared_ptr<QImage>*>(p); }, held);
    QSGTexture* texture = win->createTextureFromImage(view, opaque ? QQuickWindow::TextureIsOpaque : QQuickWindow::CreateTextureOptions());
    texture->setFiltering(QSGTexture::Nearest);
    return texture;
}

void HostCopyRect(QImage& to, const QImage& from, const QRect& r) {
    uchar* const bits = to.bits();   // the host's own image: never shared, written in place
    const qsizetype stride = to.bytesPerLine();
    for (int y = r.top(); y <= r.bottom(); ++y)
        std::memcpy(bits + y * stride + qsizetype(r.left()) * 4, from.constScanLine(y) + qsizetype(r.left()) * 4, size_t(r.width()) * 4);
}

}  // namespace

struct ChartHostItem::Nodes : QSGNode {
    ~Nodes() override {
        // The tiles go before the texture they may share.
        qDeleteAll(Tiles);
        Tiles.clear();
        delete TileTexture;
    }
    // The software renderer reads textures as they stand when it draws: the host shows its layers from images of its
    // own, written in place (a tick copies its changed tiles and uploads nothing). Other renderers upload a texture
    // when it is made: each changed tile becomes a small texture of its own.
    bool Software = false;
    HostTextureNode* Static = nullptr;     // software with an opaque static layer: the base, the drawings laid over it
    HostTextureNode* Drawings = nullptr;   // absent while the base holds the drawings
    QSGNode* Dynamic = nullptr;
    QSGNode* Overlay = nullptr;
    QHash<quint64, QSGSimpleTextureNode*> Tiles;   // by tile origin
    std::shared_ptr<QImage> Base;            // software, opaque static layer: the static layer with the drawings over it
    std::shared_ptr<QImage> TileImage;       // software: the dynamic layer as shown, its tiles sharing one texture
    QSGTexture* TileTexture = nullptr;
    // The crosshair pieces shown, in their order: a piece painted as it was keeps its node.
    QList<ChartOverlayPiece> OverlayShown;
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
    _pending = std::make_unique<ChartFrameInput>(_logic->TakeFrame(size(), _frameWanted));
    if (_pending->ShowCountdown != _countdownTimer.isActive()) {
        if (_pending->ShowCountdown)
            _countdownTimer.start();
        else
            _countdownTimer.stop();
    }
    _pendingFrame = _frameWanted;
    _pendingCross = _crossWanted || _frameWanted;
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
        nodes->Software = win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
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
    const auto place = [&](HostTextureNode* node, const QImage& image, const QRectF& rect) {
        ++uploads;
        node->setTexture(win->createTextureFromImage(image));
        node->setRect(rect);
        node->setFiltering(QSGTexture::Nearest);
    };
    bool painted = false;
    if (_pendingFrame) {
        painted = _renderer.Render(*in, size(), dpr);
        if (painted) {
            PlaceLayers(nodes, win, dpr, uploads);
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
        // A piece painted as it was (the crosshair over a new frame, the plate of a line that did not move) keeps
        // its node: the renderer repaints only the pieces that changed.
        const QList<ChartOverlayPiece>& pieces = _renderer.Overlay();
        QSGNode* child = nodes->Overlay->firstChild();
        qsizetype k = 0;
        for (; k < pieces.size(); ++k) {
            const ChartOverlayPiece& piece = pieces[k];
            if (!child) {
                auto* node = new HostTextureNode;
                place(node, piece.Image, piece.Rect);
                nodes->Overlay->appendChildNode(node);
                continue;
            }
            const ChartOverlayPiece& was = nodes->OverlayShown[k];
            if (was.Rect != piece.Rect || was.Image != piece.Image)
                place(static_cast<HostTextureNode*>(child), piece.Image, piece.Rect);
            child = child->nextSibling();
        }
        while (child) {
            QSGNode* next = child->nextSibling();
            nodes->Overlay->removeChildNode(child);
            delete child;
            child = next;
        }
        nodes->OverlayShown = pieces;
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

void ChartHostItem::PlaceLayers(Nodes* nodes, QQuickWindow* win, qreal dpr, qint64& uploads) {
    const ChartLayer& stat = _renderer.StaticLayer();
    const ChartLayer& draw = _renderer.DrawingsLayer();
    const ChartLayer& dyn = _renderer.DynamicLayer();
    const QRectF whole(0, 0, stat.Image.width() / dpr, stat.Image.height() / dpr);
    // Layer nodes join the tree only with a texture: the software renderer reads it at once.
    const auto ensure = [&](HostTextureNode*& node) {
        if (node)
            return false;
        node = new HostTextureNode;
        node->setRect(whole);
        node->setFiltering(QSGTexture::Nearest);
        return true;
    };
    const auto join = [&](HostTextureNode* node, bool first) {
        if (first)
            nodes->prependChildNode(node);
        else
            nodes->insertChildNodeAfter(node, nodes->Static);
    };
    const bool staticChanged = nodes->StaticRevision != stat.Revision;
    const bool drawingsChanged = nodes->DrawingsRevision != draw.Revision;
    nodes->StaticRevision = stat.Revision;
    nodes->DrawingsRevision = draw.Revision;
    const bool opaque = nodes->Software && (staticChanged ? HostImageOpaque(stat.Image) : nodes->Base != nullptr);
    if (opaque && (staticChanged || drawingsChanged)) {
        // One opaque base: the renderer copies it where anything changed, instead of filling the background and
        // blending two window-sized layers there.
        if (nodes->Drawings) {
            delete nodes->Drawings;
            nodes->Drawings = nullptr;
        }
        const bool fresh = !nodes->Base || nodes->Base->size() != stat.Image.size();
        if (fresh)
            nodes->Base = std::make_shared<QImage>(stat.Image.size(), QImage::Format_ARGB32_Premultiplied);
        QImage& base = *nodes->Base;
        HostCopyRect(base, stat.Image, base.rect());
        if (draw.Image.size() == base.size()) {
            QPainter p(&base);
            p.drawImage(0, 0, draw.Image);
        }
        ++uploads;
        const bool first = ensure(nodes->Static);
        if (fresh || first)
            nodes->Static->setTexture(HostSharedTexture(win, nodes->Base, true));
        else
            nodes->Static->markDirty(QSGNode::DirtyMaterial);
        nodes->Static->setRect(whole);
        if (first)
            join(nodes->Static, true);
    } else if (!opaque) {
        nodes->Base.reset();
        if (staticChanged || !nodes->Static) {
            const bool first = ensure(nodes->Static);
            ++uploads;
            nodes->Static->setTexture(win->createTextureFromImage(stat.Image));
            nodes->Static->setRect(whole);
            if (first)
                join(nodes->Static, true);
        }
        if (drawingsChanged || !nodes->Drawings) {
            const bool first = ensure(nodes->Drawings);
            ++uploads;
            nodes->Drawings->setTexture(win->createTextureFromImage(draw.Image));
            nodes->Drawings->setRect(whole);
            if (first)
                join(nodes->Drawings, false);
        }
    }

    const bool all = dyn.Whole || nodes->DynamicRevision < 0 ||
                     (nodes->Software && (!nodes->TileImage || nodes->TileImage->size() != dyn.Image.size()));
    nodes->DynamicRevision = dyn.Revision;
    if (all) {
        qDeleteAll(nodes->Tiles);
        nodes->Tiles.clear();
        delete nodes->TileTexture;
        nodes->TileTexture = nullptr;
        nodes->TileImage.reset();
        if (nodes->Software) {
            nodes->TileImage = std::make_shared<QImage>(dyn.Image.size(), QImage::Format_ARGB32_Premultiplied);
            nodes->TileImage->fill(Qt::transparent);
            nodes->TileTexture = HostSharedTexture(win, nodes->TileImage, false);
        }
    }
    for (const QRect& t : all ? _renderer.DynamicTiles() : dyn.Dirty) {
        const quint64 key = (quint64(quint32(t.x())) << 32) | quint32(t.y());
        QSGSimpleTextureNode* node = nodes->Tiles.value(key);
        // A tile that holds nothing any more is dropped rather than shown empty.
        if (HostTileEmpty(dyn.Image, t)) {
            if (node) {
                nodes->Tiles.remove(key);
                delete node;
            }
            continue;
        }
        ++uploads;
        const bool fresh = !node;
        if (fresh) {
            node = new QSGSimpleTextureNode;
            node->setFiltering(QSGTexture::Nearest);
            node->setRect(QRectF(t.x() / dpr, t.y() / dpr, t.width() / dpr, t.height() / dpr));
        }
        if (nodes->Software) {
            HostCopyRect(*nodes->TileImage, dyn.Image, t);
            if (fresh) {
                node->setOwnsTexture(false);
                node->setTexture(nodes->TileTexture);
                node->setSourceRect(QRectF(t));
            } else {
                node->markDirty(QSGNode::DirtyMaterial);
            }
        } else {
            node->setOwnsTexture(true);
            node->setTexture(win->createTextureFromImage(dyn.Image.copy(t)));
        }
        // A node joins the tree only with its texture: the software renderer reads it at once.
        if (fresh) {
            nodes->Dynamic->appendChildNode(node);
            nodes->Tiles.insert(key, node);
        }
    }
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
