// The canvas's sprites: small images painted once per thread and blitted from then on, lent to a thread that
// paints part of another's frame, and blended straight into the image.
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartCanvasBlend.h"
#include "shared_ui/charting/ChartCanvasDetail.h"

#include <QHash>

#include <cmath>
#include <mutex>
#include <optional>

namespace ondel::chartui {

namespace {

struct CanvasSpriteKey {
    quint64 Key = 0;
    int FracX = 0, FracY = 0;   // eighths of a device pixel
    int W = 0, H = 0;
    qint64 Dpr1000 = 0;
    bool operator==(const CanvasSpriteKey&) const = default;
};

size_t qHash(const CanvasSpriteKey& k, size_t seed = 0) { return qHashMulti(seed, k.Key, k.FracX, k.FracY, k.W, k.H, k.Dpr1000); }

}  // namespace

// The sprites of one thread's canvases. Lent to a thread that paints for it (see SpriteLoan), it is locked while
// the loan lives.
struct ChartSpriteCache {
    static constexpr qsizetype MaxSprites = 2048;
    QHash<CanvasSpriteKey, QImage> Images;
    qint64 Painted = 0;
    std::mutex Lock;
    bool Lent = false;   // set and cleared by the owning thread, around the other thread's paint
};

namespace {

ChartSpriteCache& OwnSpriteCache() {
    thread_local ChartSpriteCache cache;
    return cache;
}

thread_local ChartSpriteCache* BorrowedSprites = nullptr;

ChartSpriteCache& SpriteCache() { return BorrowedSprites ? *BorrowedSprites : OwnSpriteCache(); }

}  // namespace

ChartCanvas::SpriteLoan::SpriteLoan() : _cache(&OwnSpriteCache()) {
    std::lock_guard lock(_cache->Lock);
    _cache->Lent = true;
}

ChartCanvas::SpriteLoan::~SpriteLoan() {
    std::lock_guard lock(_cache->Lock);
    _cache->Lent = false;
}

ChartCanvas::SpriteBorrow::SpriteBorrow(const SpriteLoan& loan) : _was(BorrowedSprites) { BorrowedSprites = loan._cache; }

ChartCanvas::SpriteBorrow::~SpriteBorrow() { BorrowedSprites = _was; }

qint64 ChartCanvas::SpritesPainted() {
    auto& cache = SpriteCache();
    std::lock_guard lock(cache.Lock);
    return cache.Painted;
}

void ChartCanvas::Sprite(quint64 key, const QRectF& bounds, const std::function<void(ChartCanvas&)>& draw) {
    const QRectF d = _s.T.mapRect(bounds.normalized());
    if (_s.T.type() > QTransform::TxScale || _s.T.m11() != _s.T.m22() || !(_s.T.m11() > 0) || !std::isfinite(d.left()) || !std::isfinite(d.top()) ||
        d.width() > 512 || d.height() > 88 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6) {
        // Painted in place: the calls it makes are kept on a tape by themselves.
        draw(*this);
        return;
    }
    // The sprite is laid at whole device pixels; the fraction of its place is part of the key.
    constexpr int Pad = 2;
    const int ox = int(std::floor(d.left())), oy = int(std::floor(d.top()));
    const int fx = int(std::lround((d.left() - ox) * 8)), fy = int(std::lround((d.top() - oy) * 8));
    const int w = int(std::ceil(d.width())) + 2 * Pad + 1, h = int(std::ceil(d.height())) + 2 * Pad + 1;
    const qreal dpr = ScaleX();
    auto& cache = SpriteCache();
    const CanvasSpriteKey k{key, fx, fy, w, h, qint64(std::llround(dpr * 1000))};
    const quint64 hash = qHashMulti(qHash(k), ox, oy);
    const bool keep = _tape && _tapeDepth == 0;
    // Only hashed: the sprite need not exist, unless a tape will blit it later.
    if (!keep && !TouchDevice(QRectF(ox - Pad, oy - Pad, w, h), [&] { return hash; }))
        return;
    // A cache lent to another thread, or borrowed from one, is locked for each look-up and each new sprite; the
    // sprite is made unlocked (a sprite may be made of others).
    const bool shared = BorrowedSprites || cache.Lent;
    std::optional<std::unique_lock<std::mutex>> lock;
    if (shared)
        lock.emplace(cache.Lock);
    QImage made;
    auto it = cache.Images.constFind(k);
    if (it != cache.Images.constEnd()) {
        made = *it;
    } else {
        if (cache.Images.size() >= ChartSpriteCache::MaxSprites)
            cache.Images.clear();
        if (lock)
            lock->unlock();
        QImage image(w, h, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            ChartCanvas sprite(image, dpr);
            // The shape's device left edge lands at Pad + fx/8 in the sprite: the same sub-pixel phase, within an
            // eighth, as when painted in place.
            const qreal tx = _s.T.dx() - ox + Pad + fx / 8.0 - (d.left() - ox);
            const qreal ty = _s.T.dy() - oy + Pad + fy / 8.0 - (d.top() - oy);
            sprite.Translate(tx / dpr, ty / dpr);
            draw(sprite);
        }
        if (lock)
            lock->lock();
        ++cache.Painted;
        // Made meanwhile on the other thread: the one in the cache stays, so both blit the same.
        it = cache.Images.constFind(k);
        made = it != cache.Images.constEnd() ? *it : *cache.Images.insert(k, image);
    }
    lock.reset();
    if (keep) {
        ChartCanvasCall& call = _tape->emplace_back();
        call.Kind = ChartCanvasCall::Op::Sprite;
        call.Key = hash;
        call.A = ox - Pad;
        call.B = oy - Pad;
        call.Image = made;
        call.Bounded = true;
        call.Device = QRectF(ox - Pad, oy - Pad, w, h).intersected(_s.Clip);
        BlitSprite(hash, ox - Pad, oy - Pad, made);
        return;
    }
    if (DirectBlit(ox - Pad, oy - Pad, made))
        return;
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(ox - Pad, oy - Pad), made);
    _p.restore();
}

void ChartCanvas::BlitAt(quint64 hash, int x, int y, const QImage& image) {
    if (_tape && _tapeDepth == 0) {
        ChartCanvasCall& call = _tape->emplace_back();
        call.Kind = ChartCanvasCall::Op::Sprite;
        call.Key = hash;
        call.A = x;
        call.B = y;
        call.Image = image;
        call.Bounded = true;
        call.Device = QRectF(x, y, image.width(), image.height()).intersected(_s.Clip);
    }
    BlitSprite(hash, x, y, image);
}

void ChartCanvas::PaintAsBlit(quint64 hash, const QRect& device, const std::function<void()>& draw) {
    if (_tape) {
        draw();
        return;
    }
    if (!TouchDevice(QRectF(device), [&] { return hash; }))
        return;
    // Its tiles are hashed as the blit's; the calls inside only paint.
    std::vector<quint64>* const hashes = _hashes;
    _hashes = nullptr;
    draw();
    _hashes = hashes;
}

void ChartCanvas::BlitSprite(quint64 hash, int x, int y, const QImage& image) {
    if (!TouchDevice(QRectF(x, y, image.width(), image.height()), [&] { return hash; }))
        return;
    if (DirectBlit(x, y, image))
        return;
    // Hundreds of blits a frame: a painter's save and restore copy its whole state, only the transform changes.
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(x, y), image);
    _p.setTransform(_s.T);
}

bool ChartCanvas::DirectBlit(int x, int y, const QImage& image) {
    // A painter's save and restore copy its whole state: hundreds of sprites a frame are blended here instead.
    const QRectF& cl = _s.Clip;
    if (_s.ClipKey != 0 || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied ||
        image.format() != QImage::Format_ARGB32_Premultiplied || !CanvasWholePixelEdges(cl) || !CanvasIntSized(cl))
        return false;
    const QRect r = QRect(x, y, image.width(), image.height())
                        .intersected(QRect(QPoint(int(cl.left()), int(cl.top())), QPoint(int(cl.right()) - 1, int(cl.bottom()) - 1)))
                        .intersected(_image.rect());
    if (r.isEmpty())
        return true;
    // Only the tiles to draw: the pixels of the others are left undefined anyway.
    ForEachDrawnRun(r, [&](const QRect& run) {
        for (int row = run.top(); row <= run.bottom(); ++row)
            CanvasBlendOver(reinterpret_cast<quint32*>(_bits + qsizetype(row) * _bytesPerLine) + run.left(),
                            reinterpret_cast<const quint32*>(image.constScanLine(row - y)) + (run.left() - x), run.width());
    });
    return true;
}

}  // namespace ondel::chartui
