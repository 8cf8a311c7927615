#include "shared_ui/charting/ChartHostItem.h"
#include "shared_ui/charting/ChartJobThread.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSGNode>
#include <QSGRendererInterface>
#include <QSGSimpleRectNode>
#include <QSGSimpleTextureNode>
#include <QSet>
#include <QThread>

#include <cmath>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ondel::chartui {

namespace {

// Node tree: root → static, drawings, dynamic (its tiles, or on the software renderer the whole layer and the marks of
// its changed tiles), crosshair pieces. The root and the two groups are transform nodes that never move: the software
// renderer places a node added later by its parent's state, which it keeps for transform, clip and opacity nodes only
// (under a plain node a later tile or crosshair piece would be painted at the window's origin, unclipped).
class HostTextureNode : public QSGSimpleTextureNode {
public:
    HostTextureNode() { setOwnsTexture(true); }
};

// Whether a tile of the image holds no pixel.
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

// A texture over the pixels of an image the host keeps and writes in place, in the sync step only: the software
// renderer draws a texture's pixmap from the image it was made of, as it stands then (no copy, no upload). The
// texture keeps the image alive. It is shown as RGB32 (its alpha bytes are all 0xFF where it is shown): the renderer
// then copies it instead of blending it, and needs not paint what it covers.
QSGTexture* HostOpaqueTexture(QQuickWindow* win, const std::shared_ptr<QImage>& image) {
    auto* held = new std::shared_ptr<QImage>(image);
    const QImage view(image->constBits(), image->width(), image->height(), image->bytesPerLine(), QImage::Format_RGB32,
                      [](void* p) { delete static_cast<std::shared_ptr<QImage>*>(p); }, held);
    QSGTexture* texture = win->createTextureFromImage(view, QQuickWindow::TextureIsOpaque);
    texture->setFiltering(QSGTexture::Nearest);
    return texture;
}

// Whether every pixel of the image's tile is opaque (premultiplied: the alpha byte of each pixel is the top one).
bool HostTileOpaque(const QImage& image, const QRect& t) {
    const int w = t.width();
    for (int y = t.top(); y <= t.bottom(); ++y) {
        const auto* row = reinterpret_cast<const quint32*>(image.constScanLine(y)) + t.left();
        quint32 all = 0xFF000000u;
        for (int x = 0; x < w; ++x)
            all &= row[x];
        if (all < 0xFF000000u)
            return false;
    }
    return true;
}

// A dynamic tile's key: its top left corner.
quint64 HostTileKey(const QRect& t) { return (quint64(quint32(t.x())) << 32) | quint32(t.y()); }

// The thread that paints the frames of every host item ahead (a host waits only for its own job, and those before it).
// Each job uses one host's renderer, which nothing else uses until the host has waited for it; the renderer's
// per-thread state (its static-layer worker, the canvas's memos and sprites) is this thread's, used by one job at a
// time, as the UI thread's serves every chart it paints. Kept for the life of the process.
ChartJobThread& HostAheadWorker() {
    static auto* worker = new ChartJobThread;
    return *worker;
}

const QEvent::Type HostAheadTurn = QEvent::Type(QEvent::registerEventType());

}  // namespace

struct ChartHostItem::Nodes : QSGTransformNode {
    ~Nodes() override {
        // The patches go before the texture they share.
        for (const Mark& mark : std::as_const(Marks))
            delete mark.Node;
        Marks.clear();
        delete PatchTexture;
    }
    // The software renderer draws a texture's pixels as they stand when it paints, and repaints only where a node
    // changed: there the dynamic layer is one node over the renderer's own image (no copy, no upload), and each tile
    // that changed gets a mark, an invisible node whose change has the renderer repaint that tile. Other renderers
    // upload a texture when it is made: each tile of the dynamic layer that holds pixels is a node of its own.
    bool Software = false;
    HostTextureNode* Static = nullptr;
    HostTextureNode* Drawings = nullptr;
    QSGTransformNode* Dynamic = nullptr;
    QSGTransformNode* Overlay = nullptr;
    QHash<quint64, HostTextureNode*> Tiles;   // by tile origin
    // Software: the dynamic layer as it stands, over the pixels of the renderer's image at DynamicBits (a view that
    // holds no reference, so the renderer's writes into its image do not copy it).
    HostTextureNode* DynamicShown = nullptr;
    const uchar* DynamicBits = nullptr;
    QSize DynamicPixels;
    // Software: the marks of changed tiles, by tile origin, with the frame that last changed each. At whole scales, a
    // tile whose static layer is opaque there is composed (static, drawings, dynamic layer, as the renderer lays them)
    // into a slot of Patches, and its mark is a patch, an opaque node showing that slot: the renderer copies it and
    // paints nothing under it. Other tiles get an invisible node, whose change has the renderer repaint the tile from
    // the layers. A patch stays right while the static and drawings layers stay and its tile does not change.
    struct Mark {
        QSGNode* Node = nullptr;
        qint64 Frame = 0;
        int Slot = -1;   // a patch's slot, -1 for an invisible mark
    };
    static constexpr qsizetype MostMarks = 64;
    static constexpr int Slots = 96;
    QHash<quint64, Mark> Marks;
    qint64 Frames = 0;
    // Per tile, the static layer with the drawings over it (TileW wide, its rows together), made when the tile is
    // first composed after those layers changed; empty where the static layer is not opaque.
    std::vector<std::vector<quint32>> Base;
    std::vector<qint64> BaseLayers;   // per tile: the Layers count its base was made at
    qint64 Layers = 1;                // grows whenever the static or drawings layer changes
    std::shared_ptr<QImage> Patches;  // the patches' pixels: TileW × TileH slots stacked, each slot's rows together
    QSGTexture* PatchTexture = nullptr;
    std::vector<int> FreeSlots;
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

ChartHostItem::~ChartHostItem() {
    // The paint ahead uses this item's renderer and input.
    JoinAhead();
    disconnect(_syncJoin);
}

void ChartHostItem::SetLogic(ChartHostLogic* logic) {
    // The paint ahead reads the logic's state through its input, which no frame may show once the logic goes.
    JoinAhead();
    if (_pending) {
        StashAhead();
        _pending.reset();
        _pendingOverlay.reset();
    }
    _logic = logic;
    _hoverShown = false;
    RequestFrame();
}

void ChartHostItem::RequestFrame() {
    _frameWanted = true;
    polish();
    update();
    // The frame is taken when the UI thread is about to idle: never inside the caller's own call, after the events
    // already waiting (a burst of requests makes one take), and not when the loop that ran them exits, since the
    // code after it may change what the paint reads. A turn after those events waits for the loop to block again.
    if (!_aheadPosted && !_idleTake && !_aheadInput && _aheadSafe && QThread::currentThread() == thread()) {
        _aheadPosted = true;
        QCoreApplication::postEvent(this, new QEvent(HostAheadTurn), Qt::LowEventPriority);
    }
}

bool ChartHostItem::event(QEvent* e) {
    if (e->type() != HostAheadTurn)
        return QQuickItem::event(e);
    _aheadPosted = false;
    if (!_idleTake)
        if (QAbstractEventDispatcher* d = QAbstractEventDispatcher::instance(thread()))
            _idleTake = connect(d, &QAbstractEventDispatcher::aboutToBlock, this, [this] {
                disconnect(_idleTake);
                _idleTake = {};
                PaintAhead();
            }, Qt::DirectConnection);
    return true;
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

bool ChartHostItem::eventFilter(QObject* watched, QEvent* e) {
    // Installed on the application while a paint ahead runs: no event of the UI thread starts before it ends.
    if (_aheadFiltering)
        JoinAhead();
    return QQuickItem::eventFilter(watched, e);
}

void ChartHostItem::itemChange(ItemChange change, const ItemChangeData& value) {
    if (change == ItemSceneChange) {
        JoinAhead();
        disconnect(_syncJoin);
        _syncJoin = {};
        _syncWindow = nullptr;
    }
    QQuickItem::itemChange(change, value);
}

void ChartHostItem::PaintAhead() {
    QQuickWindow* win = window();
    if (!_logic || !_frameWanted || _aheadInput || !_aheadSafe || !win || !(width() > 0) || !(height() > 0))
        return;
    JoinAhead();
    // Every frame of the window, its grabs included, waits for the paint before it syncs: the software renderer shows
    // the renderer's own image.
    if (_syncWindow != win) {
        disconnect(_syncJoin);
        _syncJoin = connect(win, &QQuickWindow::beforeSynchronizing, this, [this] { JoinAhead(); }, Qt::DirectConnection);
        _syncWindow = win;
    }
    TakePending(true, _crossWanted);
    _aheadInput = true;
    _aheadPainted = false;
    _aheadSize = size();
    _aheadDpr = win->effectiveDevicePixelRatio();
    if (!_aheadFiltering) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->installEventFilter(this);
        _aheadFiltering = true;
    }
    _aheadJob = HostAheadWorker().Start([this, in = _pending.get(), size = _aheadSize, dpr = _aheadDpr] {
        _aheadPainted = _renderer.Render(*in, size, dpr);
    });
}

void ChartHostItem::JoinAhead() {
    const bool ui = QThread::currentThread() == thread();
    if (_aheadJob) {
        QElapsedTimer waited;
        waited.start();
        HostAheadWorker().Wait(_aheadJob);
        _aheadJob = 0;
        if (ui)
            _aheadWaitNs += waited.nsecsElapsed();
    }
    if (_aheadFiltering && ui) {
        if (QCoreApplication* app = QCoreApplication::instance())
            app->removeEventFilter(this);
        _aheadFiltering = false;
    }
}

void ChartHostItem::StashAhead() {
    // A frame painted ahead and not placed: what it changed of the dynamic layer is placed with the next paint.
    if (_aheadInput && _aheadPainted)
        NoteUnplaced();
    _aheadInput = false;
    _aheadPainted = false;
}

void ChartHostItem::NoteUnplaced() {
    const ChartLayer& dyn = _renderer.DynamicLayer();
    QSet<quint64> have;
    for (const QRect& t : std::as_const(_unplacedDirty))
        have.insert(HostTileKey(t));
    for (const QRect& t : dyn.Dirty)
        if (!have.contains(HostTileKey(t)))
            _unplacedDirty.append(t);
    _unplacedWhole = _unplacedWhole || dyn.Whole;
    _unplaced = true;
}

void ChartHostItem::FollowCountdown(const ChartFrameInput& in) {
    // Only a drawn countdown needs its second: a chart without candles (the shell behind the sign-in card) draws none,
    // and each tick of the timer would be a frame of its own.
    const bool drawn = in.ShowCountdown && in.Model && in.Model->Candles && !in.Model->Candles->isEmpty();
    if (drawn != _countdownTimer.isActive()) {
        if (drawn)
            _countdownTimer.start();
        else
            _countdownTimer.stop();
    }
}

void ChartHostItem::TakePending(bool frameWanted, bool crossWanted) {
    // A second take before the scene graph synced replaces the input taken: a frame taken then still has to be
    // painted, and its static rebuild must not be lost (the control's dirty mark was consumed by the first take),
    // unless it was painted ahead (the renderer holds that rebuild).
    const bool unpainted = _pending && _pendingFrame;
    const bool frame = frameWanted || unpainted;
    const bool staticDirty = unpainted && _pending->StaticDirty && !(_aheadInput && _aheadPainted);
    const bool cross = crossWanted || (_pending && _pendingCross);
    StashAhead();
    _pendingOverlay.reset();
    _pending = std::make_unique<ChartFrameInput>(_logic->TakeFrame(size(), frame));
    _pending->StaticDirty = _pending->StaticDirty || staticDirty;
    FollowCountdown(*_pending);
    _pendingFrame = frame;
    _pendingCross = cross || frame;
    _frameWanted = false;
    _crossWanted = false;
}

void ChartHostItem::updatePolish() {
    JoinAhead();
    if (!_logic || (!_frameWanted && !_crossWanted))
        return;
    if (_aheadInput && !_frameWanted) {
        // The frame painted ahead is still the latest: only the crosshair moved since it was taken.
        _pendingOverlay = std::make_unique<ChartFrameInput>(_logic->TakeFrame(size(), false));
        FollowCountdown(*_pendingOverlay);
        _crossWanted = false;
        return;
    }
    TakePending(_frameWanted, _crossWanted);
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
    JoinAhead();
    _renderer.Invalidate();
    _frameWanted = true;
}

QSGNode* ChartHostItem::updatePaintNode(QSGNode* old, UpdatePaintNodeData*) {
    JoinAhead();
    auto* nodes = static_cast<Nodes*>(old);
    QQuickWindow* win = window();
    if (!win || width() <= 0 || height() <= 0) {
        delete nodes;
        return nullptr;
    }
    bool remade = false;
    if (!nodes) {
        nodes = new Nodes;
        nodes->Software = win->rendererInterface()->graphicsApi() == QSGRendererInterface::Software;
        nodes->Dynamic = new QSGTransformNode;
        nodes->Overlay = new QSGTransformNode;
        nodes->appendChildNode(nodes->Dynamic);
        nodes->appendChildNode(nodes->Overlay);
        _renderer.Invalidate();
        remade = true;
    }
    // The software renderer shows the renderer's own image: it must not render while the worker paints, which only
    // a renderer on this thread (after this step) ensures.
    _aheadSafe = !nodes->Software || QThread::currentThread() == thread();
    const qreal dpr = win->effectiveDevicePixelRatio();
    if (nodes->Dpr != dpr) {
        nodes->Dpr = dpr;
        _renderer.Invalidate();
        remade = true;
    }
    const std::unique_ptr<ChartFrameInput> in = std::move(_pending);
    const std::unique_ptr<ChartFrameInput> overlay = std::move(_pendingOverlay);
    bool painted = false;
    if (in && _pendingFrame) {
        if (_aheadInput && !remade && size() == _aheadSize && dpr == _aheadDpr) {
            painted = _aheadPainted;
            _aheadFrames += painted ? 1 : 0;
        } else {
            StashAhead();
            painted = _renderer.Render(*in, size(), dpr);
        }
    }
    _aheadInput = false;
    _aheadPainted = false;
    qint64 uploads = 0;
    if (painted || _unplaced) {
        const ChartLayer& dyn = _renderer.DynamicLayer();
        if (_unplaced && painted)
            NoteUnplaced();
        PlaceLayers(*nodes, win, dpr, uploads, _unplaced ? _unplacedDirty : dyn.Dirty, _unplaced ? _unplacedWhole : dyn.Whole);
        if (in && _pendingFrame)
            QMetaObject::invokeMethod(this, [this, out = _renderer.Output()] {
                emit FramePainted();
                if (_logic)
                    _logic->FramePainted(out);
            }, Qt::QueuedConnection);
    }
    _unplaced = false;
    _unplacedDirty.clear();
    _unplacedWhole = false;
    if (in && _pendingCross) {
        _renderer.RenderOverlay(overlay ? *overlay : *in, size(), dpr);
        ++_crossRenders;
        PlaceOverlay(*nodes, win, dpr, uploads);
    }
    {
        std::lock_guard lock(_mutex);
        _output = _renderer.Output();
        _counters = _renderer.Counters();
        _counters.AheadFrames = _aheadFrames;
        _counters.AheadWaitNs = _aheadWaitNs;
        _uploads += uploads;
    }
    // Each changed node marked itself (a new texture or rect, a node added or removed): marking the whole tree would
    // have the software renderer repaint the window.
    return nodes;
}

void ChartHostItem::PlaceLayers(Nodes& nodes, QQuickWindow* win, qreal dpr, qint64& uploads, const QList<QRect>& dirty,
                                bool dynWhole) {
    const ChartLayer& stat = _renderer.StaticLayer();
    const ChartLayer& draw = _renderer.DrawingsLayer();
    const ChartLayer& dyn = _renderer.DynamicLayer();
    const QRectF whole(0, 0, stat.Image.width() / dpr, stat.Image.height() / dpr);
    const auto tileRect = [dpr](const QRect& t) { return QRectF(t.x() / dpr, t.y() / dpr, t.width() / dpr, t.height() / dpr); };
    const auto place = [&](HostTextureNode* node, const QImage& image, const QRectF& rect) {
        ++uploads;
        node->setTexture(win->createTextureFromImage(image));
        node->setRect(rect);
        node->setFiltering(QSGTexture::Nearest);
    };
    // A layer node joins the tree only with a texture: the software renderer reads it at once. It goes after `after`,
    // or first without one.
    const auto placeLayer = [&](HostTextureNode*& node, qint64& shown, const ChartLayer& layer, QSGNode* after) {
        if (shown == layer.Revision)
            return false;
        const bool fresh = !node;
        if (fresh)
            node = new HostTextureNode;
        place(node, layer.Image, whole);
        if (fresh && after)
            nodes.insertChildNodeAfter(node, after);
        else if (fresh)
            nodes.prependChildNode(node);
        shown = layer.Revision;
        return true;
    };
    const bool staticChanged = placeLayer(nodes.Static, nodes.StaticRevision, stat, nullptr);
    const bool drawingsChanged = placeLayer(nodes.Drawings, nodes.DrawingsRevision, draw, nodes.Static);
    const bool first = nodes.DynamicRevision < 0;
    nodes.DynamicRevision = dyn.Revision;

    if (!nodes.Software) {
        const bool all = dynWhole || first;
        if (all) {
            qDeleteAll(nodes.Tiles);
            nodes.Tiles.clear();
        }
        for (const QRect& t : all ? _renderer.DynamicTiles() : dirty) {
            const quint64 key = HostTileKey(t);
            HostTextureNode* node = nodes.Tiles.value(key);
            // A tile that holds nothing any more is dropped rather than uploaded empty.
            if (HostTileEmpty(dyn.Image, t)) {
                if (node) {
                    nodes.Tiles.remove(key);
                    delete node;
                }
                continue;
            }
            if (node) {
                place(node, dyn.Image.copy(t), tileRect(t));
                continue;
            }
            // A node joins the tree only with its texture.
            node = new HostTextureNode;
            place(node, dyn.Image.copy(t), tileRect(t));
            nodes.Dynamic->appendChildNode(node);
            nodes.Tiles.insert(key, node);
        }
        return;
    }

    // Software: the layer's node shows the renderer's image itself, which the renderer writes in place from frame to
    // frame; a new image (a new size, or one the renderer had to copy) gets a new view.
    const QRectF dynRect(0, 0, dyn.Image.width() / dpr, dyn.Image.height() / dpr);
    const bool remade = first || dynWhole || !nodes.DynamicShown || dyn.Image.constBits() != nodes.DynamicBits ||
                        dyn.Image.size() != nodes.DynamicPixels;
    if (remade) {
        const QImage view(dyn.Image.constBits(), dyn.Image.width(), dyn.Image.height(), dyn.Image.bytesPerLine(),
                          dyn.Image.format());
        const bool fresh = !nodes.DynamicShown;
        if (fresh)
            nodes.DynamicShown = new HostTextureNode;
        place(nodes.DynamicShown, view, dynRect);
        if (fresh)
            nodes.Dynamic->prependChildNode(nodes.DynamicShown);
        nodes.DynamicBits = dyn.Image.constBits();
        nodes.DynamicPixels = dyn.Image.size();
    } else if (nodes.DynamicShown->rect() != dynRect) {
        nodes.DynamicShown->setRect(dynRect);
    }
    ++nodes.Frames;
    const int tilesX = (dyn.Image.width() + ChartRenderer::TileW - 1) / ChartRenderer::TileW;
    const size_t tiles = size_t(tilesX) * size_t((dyn.Image.height() + ChartRenderer::TileH - 1) / ChartRenderer::TileH);
    if (remade || staticChanged || drawingsChanged || nodes.BaseLayers.size() != tiles) {
        ++nodes.Layers;
        if (nodes.BaseLayers.size() != tiles) {
            nodes.Base.assign(tiles, {});
            nodes.BaseLayers.assign(tiles, 0);
        }
    }
    // A new texture on a layer node repaints the whole window: the marks would only add to it.
    if (remade || staticChanged || drawingsChanged) {
        DropMarks(nodes);
        return;
    }
    // At a fractional scale a patch's edges fall between control units, and the renderer's rounding of them may leave
    // a row of a piece above unpainted: tiles are composed at whole scales only.
    const bool compose = dpr == std::floor(dpr) && !dirty.isEmpty() && stat.Image.size() == dyn.Image.size() &&
                         draw.Image.size() == dyn.Image.size() && stat.Image.format() == QImage::Format_ARGB32_Premultiplied &&
                         draw.Image.format() == QImage::Format_ARGB32_Premultiplied;
    constexpr int W = ChartRenderer::TileW, H = ChartRenderer::TileH;
    if (compose && !nodes.Patches) {
        nodes.Patches = std::make_shared<QImage>(W, H * Nodes::Slots, QImage::Format_ARGB32_Premultiplied);
        nodes.PatchTexture = HostOpaqueTexture(win, nodes.Patches);
        nodes.FreeSlots.clear();
        for (int i = Nodes::Slots - 1; i >= 0; --i)
            nodes.FreeSlots.push_back(i);
    }
    std::optional<QPainter> painter;
    for (const QRect& t : dirty) {
        ++uploads;
        const quint64 key = HostTileKey(t);
        const auto it = nodes.Marks.find(key);
        int slot = it != nodes.Marks.end() ? it->Slot : -1;
        bool patched = false;
        if (compose) {
            // The tile's base (the static layer, opaque there, with the drawings over it) is made once per layers.
            const size_t k = size_t(t.y() / H) * size_t(tilesX) + size_t(t.x() / W);
            std::vector<quint32>& base = nodes.Base[k];
            if (nodes.BaseLayers[k] != nodes.Layers) {
                nodes.BaseLayers[k] = nodes.Layers;
                base.clear();
                if (HostTileOpaque(stat.Image, t)) {
                    base.resize(size_t(W) * H);
                    QImage view(reinterpret_cast<uchar*>(base.data()), t.width(), t.height(), W * 4,
                                QImage::Format_ARGB32_Premultiplied);
                    for (int y = 0; y < t.height(); ++y)
                        std::memcpy(view.scanLine(y), stat.Image.constScanLine(t.top() + y) + qsizetype(t.left()) * 4,
                                    size_t(t.width()) * 4);
                    QPainter p(&view);
                    p.drawImage(0, 0, draw.Image, t.x(), t.y(), t.width(), t.height());
                }
            }
            if (slot < 0 && !base.empty() && !nodes.FreeSlots.empty()) {
                slot = nodes.FreeSlots.back();
                nodes.FreeSlots.pop_back();
            }
            patched = slot >= 0 && !base.empty();
            if (patched) {
                // The patch's rows lie together: its base is copied at once, the dynamic layer blended over it.
                uchar* const to = nodes.Patches->bits() + qsizetype(slot) * H * nodes.Patches->bytesPerLine();
                std::memcpy(to, base.data(), base.size() * 4);
                if (!painter)
                    painter.emplace(nodes.Patches.get());
                painter->drawImage(0, slot * H, dyn.Image, t.x(), t.y(), t.width(), t.height());
            }
        }
        if (it != nodes.Marks.end()) {
            if ((it->Slot >= 0) == patched) {
                it->Frame = nodes.Frames;
                it->Node->markDirty(QSGNode::DirtyMaterial);
                continue;
            }
            if (it->Slot >= 0 && it->Slot != slot)
                nodes.FreeSlots.push_back(it->Slot);
            delete it->Node;
            nodes.Marks.erase(it);
        }
        QSGNode* mark = nullptr;
        if (patched) {
            auto* patch = new QSGSimpleTextureNode;
            patch->setOwnsTexture(false);
            patch->setTexture(nodes.PatchTexture);
            patch->setFiltering(QSGTexture::Nearest);
            patch->setSourceRect(QRectF(0, slot * H, t.width(), t.height()));
            patch->setRect(tileRect(t));
            mark = patch;
        } else {
            if (slot >= 0)
                nodes.FreeSlots.push_back(slot);
            slot = -1;
            mark = new QSGSimpleRectNode(tileRect(t), Qt::transparent);
        }
        nodes.Dynamic->appendChildNode(mark);
        nodes.Marks.insert(key, {mark, nodes.Frames, slot});
    }
    painter.reset();
    // Every node costs the renderer a little in each frame: once many tiles have changed over time, the marks of
    // those that did not change now go (the renderer repaints their tiles once, as they stand).
    if (nodes.Marks.size() > Nodes::MostMarks) {
        for (auto it = nodes.Marks.begin(); it != nodes.Marks.end();) {
            if (it->Frame == nodes.Frames) {
                ++it;
                continue;
            }
            if (it->Slot >= 0)
                nodes.FreeSlots.push_back(it->Slot);
            delete it->Node;
            it = nodes.Marks.erase(it);
        }
    }
}

void ChartHostItem::DropMarks(Nodes& nodes) {
    for (const Nodes::Mark& mark : std::as_const(nodes.Marks)) {
        if (mark.Slot >= 0)
            nodes.FreeSlots.push_back(mark.Slot);
        delete mark.Node;
    }
    nodes.Marks.clear();
}

void ChartHostItem::PlaceOverlay(Nodes& nodes, QQuickWindow* win, qreal dpr, qint64& uploads) {
    // A piece painted as it was (the crosshair over a new frame, the plate of a line that did not move) keeps its
    // node: the renderer repaints only the pieces that changed. A node shows only the part of its piece that holds
    // pixels (a line, not the strip around it; a plate, not the whole axis): the renderer repaints what lies under a
    // node's rectangle when it moves.
    const QList<ChartOverlayPiece>& pieces = _renderer.Overlay();
    QList<HostTextureNode*> shown(pieces.size(), nullptr);
    HostTextureNode* after = nullptr;
    for (qsizetype k = 0; k < pieces.size(); ++k) {
        const ChartOverlayPiece& piece = pieces[k];
        HostTextureNode* node = k < nodes.OverlayNodes.size() ? std::exchange(nodes.OverlayNodes[k], nullptr) : nullptr;
        const bool same = node && nodes.OverlayShown[k].Rect == piece.Rect && nodes.OverlayShown[k].Image == piece.Image;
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
            ++uploads;
            node->setTexture(win->createTextureFromImage(used == piece.Image.rect() ? piece.Image : piece.Image.copy(used)));
            node->setRect(QRectF(QPointF(origin + used.topLeft()) / dpr, QSizeF(used.size()) / dpr));
            node->setFiltering(QSGTexture::Nearest);
            if (fresh) {
                if (after)
                    nodes.Overlay->insertChildNodeAfter(node, after);
                else
                    nodes.Overlay->prependChildNode(node);
            }
        }
        shown[k] = node;
        after = node;
    }
    for (HostTextureNode* gone : std::as_const(nodes.OverlayNodes))
        delete gone;
    nodes.OverlayNodes = std::move(shown);
    nodes.OverlayShown = pieces;
}

bool ChartHostItem::Forward(const ChartPointerInput& input) {
    // Any input may change what a hover at the same place shows; a hover notes itself after this.
    _hoverShown = false;
    return _logic && _logic->OnPointer(input);
}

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
    // Qt sends a hover to the item under a resting pointer after every frame in which anything in the window changed
    // (a scrolling tape): passing it on would repaint the crosshair and so draw a second frame for each.
    if (_hoverShown && _hoverPos == e->position() && _hoverModifiers == e->modifiers()) {
        e->setAccepted(_hoverTaken);
        return;
    }
    ChartPointerInput p;
    p.Type = ChartPointerInput::Kind::Move;
    p.Pos = e->position();
    p.Modifiers = e->modifiers();
    _hoverTaken = Forward(p);
    _hoverShown = true;
    _hoverPos = p.Pos;
    _hoverModifiers = p.Modifiers;
    e->setAccepted(_hoverTaken);
}

void ChartHostItem::hoverLeaveEvent(QHoverEvent* e) {
    _hoverShown = false;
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
