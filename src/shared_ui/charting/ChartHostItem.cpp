#include "shared_ui/charting/ChartHostItem.h"

#include <QHash>
#include <QSet>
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
    const int w = image.width(), h = image.height();
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        quint32 all = 0xFF000000u;
        for (int x = 0; x < w; ++x)
            all &= row[x];
        if (all < 0xFF000000u)
            return false;
    }
    return true;
}

bool HostTileEmpty(const QImage& image, const QRect& t) {
    const int w = t.width();
    for (int y = t.top(); y <= t.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + t.left();
        for (int x = 0; x < w; ++x)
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

// The smallest rectangle holding every pixel of the image that is not transparent.
QRect HostUsedRect(const QImage& image) {
    if (image.depth() != 32)
        return image.rect();
    const int w = image.width(), h = image.height();
    int top = h, bottom = -1, left = w, right = -1;
    for (int y = 0; y < h; ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y));
        int x = 0;
        while (x < w && row[x] == 0)
            ++x;
        if (x == w)
            continue;
        int r = w - 1;
        while (row[r] == 0)
            --r;
        top = std::min(top, y);
        bottom = y;
        left = std::min(left, x);
        right = std::max(right, r);
    }
    return bottom < 0 ? QRect() : QRect(QPoint(left, top), QPoint(right, bottom));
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
    // own, written in place (a tick writes its changed tiles and uploads nothing). Other renderers upload a texture
    // when it is made: each changed tile becomes a small texture of its own.
    bool Software = false;
    HostTextureNode* Static = nullptr;     // software with an opaque static layer: the composed frame
    HostTextureNode* Drawings = nullptr;   // absent while the frame is composed
    QSGNode* Dynamic = nullptr;
    QSGNode* Overlay = nullptr;
    QHash<quint64, QSGSimpleTextureNode*> Tiles;   // by tile origin
    // Software, opaque static layer: the three layers composed into one opaque frame, which the renderer copies where
    // anything changed. A tick composes its changed tiles again in place; each gets a patch, an opaque node showing
    // that tile of the same frame, which (added or marked) has the renderer repaint just that tile. The tiles are
    // then patches, with nothing of their own.
    std::shared_ptr<QImage> Frame;
    QImage Base;   // the static layer with the drawings over it, which the tiles of the frame are composed on
    bool TilesArePatches = false;
    std::shared_ptr<QImage> TileImage;       // software, translucent static layer: the dynamic layer as shown
    QSGTexture* TileTexture = nullptr;       // shared by its tiles
    // The crosshair pieces shown, in their order: a piece painted as it was keeps its node.
    QList<ChartOverlayPiece> OverlayShown;
    QList<HostTextureNode*> OverlayNodes;   // one per piece shown, none for a piece without pixels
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
        // its node: the renderer repaints only the pieces that changed. A node shows only the part of its piece that
        // holds pixels (a line, not the strip around it; a plate, not the whole axis): the renderer repaints what
        // lies under a node's rectangle when it moves.
        const QList<ChartOverlayPiece>& pieces = _renderer.Overlay();
        QList<HostTextureNode*> shown(pieces.size(), nullptr);
        HostTextureNode* after = nullptr;
        for (qsizetype k = 0; k < pieces.size(); ++k) {
            const ChartOverlayPiece& piece = pieces[k];
            HostTextureNode* node = k < nodes->OverlayNodes.size() ? std::exchange(nodes->OverlayNodes[k], nullptr) : nullptr;
            const bool same = node && nodes->OverlayShown[k].Rect == piece.Rect && nodes->OverlayShown[k].Image == piece.Image;
            if (!same) {
                const QRect used = HostUsedRect(piece.Image);
                if (used.isEmpty()) {
                    delete node;
                    continue;
                }
                const QPoint origin(qRound(piece.Rect.x() * dpr), qRound(piece.Rect.y() * dpr));
                const bool fresh = !node;
                if (fresh)
                    node = new HostTextureNode;
                place(node, piece.Image.copy(used), QRectF(QPointF(origin + used.topLeft()) / dpr, QSizeF(used.size()) / dpr));
                if (fresh) {
                    if (after)
                        nodes->Overlay->insertChildNodeAfter(node, after);
                    else
                        nodes->Overlay->prependChildNode(node);
                }
            }
            shown[k] = node;
            after = node;
        }
        for (HostTextureNode* gone : std::as_const(nodes->OverlayNodes))
            delete gone;
        nodes->OverlayNodes = std::move(shown);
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
    const auto tileRect = [dpr](const QRect& t) { return QRectF(t.x() / dpr, t.y() / dpr, t.width() / dpr, t.height() / dpr); };
    const auto tileKey = [](const QRect& t) { return (quint64(quint32(t.x())) << 32) | quint32(t.y()); };
    const auto dropTiles = [&] {
        qDeleteAll(nodes->Tiles);
        nodes->Tiles.clear();
        delete nodes->TileTexture;
        nodes->TileTexture = nullptr;
        nodes->TileImage.reset();
        nodes->TilesArePatches = false;
    };
    // Layer nodes join the tree only with a texture: the software renderer reads it at once.
    const auto layer = [&](HostTextureNode*& node, QSGTexture* texture, bool first) {
        ++uploads;
        const bool fresh = !node;
        if (fresh)
            node = new HostTextureNode;
        node->setTexture(texture);
        node->setRect(whole);
        node->setFiltering(QSGTexture::Nearest);
        if (fresh && first)
            nodes->prependChildNode(node);
        else if (fresh)
            nodes->insertChildNodeAfter(node, nodes->Static);
    };
    const bool staticChanged = nodes->StaticRevision != stat.Revision;
    const bool drawingsChanged = nodes->DrawingsRevision != draw.Revision;
    const bool dynamicWhole = dyn.Whole || nodes->DynamicRevision < 0;
    nodes->StaticRevision = stat.Revision;
    nodes->DrawingsRevision = draw.Revision;
    nodes->DynamicRevision = dyn.Revision;
    // At a fractional scale a patch's edges fall between control units, and the renderer's rounding of them may leave
    // a row of a piece above unpainted: the frame is composed at whole scales only.
    const bool wholeScale = dpr == std::floor(dpr);
    const bool opaque = nodes->Software && wholeScale && (staticChanged ? HostImageOpaque(stat.Image) : nodes->Frame != nullptr);

    if (opaque) {
        const bool fresh = !nodes->Frame || nodes->Frame->size() != stat.Image.size();
        if (fresh || staticChanged || drawingsChanged || dynamicWhole || !nodes->TilesArePatches) {
            // The whole frame: the renderer repaints the window, which the patches would only add to.
            dropTiles();
            nodes->TilesArePatches = true;
            delete nodes->Drawings;
            nodes->Drawings = nullptr;
            if (fresh)
                nodes->Frame = std::make_shared<QImage>(stat.Image.size(), QImage::Format_ARGB32_Premultiplied);
            QImage& frame = *nodes->Frame;
            if (nodes->Base.size() != frame.size())
                nodes->Base = QImage(frame.size(), QImage::Format_ARGB32_Premultiplied);
            HostCopyRect(nodes->Base, stat.Image, frame.rect());
            if (draw.Image.size() == frame.size()) {
                QPainter p(&nodes->Base);
                p.drawImage(0, 0, draw.Image);
            }
            HostCopyRect(frame, nodes->Base, frame.rect());
            if (dyn.Image.size() == frame.size()) {
                QPainter p(&frame);
                p.drawImage(0, 0, dyn.Image);
            }
            if (fresh || !nodes->Static) {
                layer(nodes->Static, HostSharedTexture(win, nodes->Frame, true), true);
            } else {
                ++uploads;
                nodes->Static->markDirty(QSGNode::DirtyMaterial);
            }
            return;
        }
        QImage& frame = *nodes->Frame;
        QPainter p(&frame);
        for (const QRect& t : dyn.Dirty) {
            HostCopyRect(frame, nodes->Base, t);
            p.drawImage(t.topLeft(), dyn.Image, t);
            ++uploads;
            const quint64 key = tileKey(t);
            if (QSGSimpleTextureNode* patch = nodes->Tiles.value(key)) {
                patch->markDirty(QSGNode::DirtyMaterial);
                continue;
            }
            auto* patch = new QSGSimpleTextureNode;
            patch->setOwnsTexture(false);
            patch->setTexture(nodes->Static->texture());
            patch->setFiltering(QSGTexture::Nearest);
            patch->setSourceRect(QRectF(t));
            patch->setRect(tileRect(t));
            nodes->Dynamic->appendChildNode(patch);
            nodes->Tiles.insert(key, patch);
        }
        // Every node costs the renderer a little in each frame: when many tiles changed over time, the patches
        // of the tiles that did not change now go (the renderer repaints their tiles once, from the same frame).
        constexpr qsizetype MostPatches = 96;
        if (nodes->Tiles.size() > MostPatches) {
            QSet<quint64> now;
            for (const QRect& t : dyn.Dirty)
                now.insert(tileKey(t));
            for (auto it = nodes->Tiles.begin(); it != nodes->Tiles.end();) {
                if (now.contains(it.key())) {
                    ++it;
                    continue;
                }
                delete it.value();
                it = nodes->Tiles.erase(it);
            }
        }
        return;
    }

    const bool all = dynamicWhole || nodes->TilesArePatches ||
                     (nodes->Software && (!nodes->TileImage || nodes->TileImage->size() != dyn.Image.size()));
    if (all)
        dropTiles();   // patches first: they show the frame's texture, which goes now
    const bool wasFrame = nodes->Frame != nullptr;
    nodes->Frame.reset();
    nodes->Base = QImage();
    if (staticChanged || wasFrame || !nodes->Static)
        layer(nodes->Static, win->createTextureFromImage(stat.Image), true);
    if (drawingsChanged || !nodes->Drawings)
        layer(nodes->Drawings, win->createTextureFromImage(draw.Image), false);
    if (all) {
        if (nodes->Software) {
            nodes->TileImage = std::make_shared<QImage>(dyn.Image.size(), QImage::Format_ARGB32_Premultiplied);
            nodes->TileImage->fill(Qt::transparent);
            nodes->TileTexture = HostSharedTexture(win, nodes->TileImage, false);
        }
    }
    for (const QRect& t : all ? _renderer.DynamicTiles() : dyn.Dirty) {
        const quint64 key = tileKey(t);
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
            node->setRect(tileRect(t));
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
