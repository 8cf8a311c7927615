#include "shared_ui/charting/ChartCanvas.h"

#include <QHash>
#include <QLineF>
#include <QPen>
#include <QStaticText>

#include <cmath>
#include <cstring>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace ondel::chartui {

namespace {

// The painter clips to a tracked rectangle exactly when its edges are whole device pixels.
bool WholePixelEdges(const QRectF& r) {
    return r.left() == std::floor(r.left()) && r.top() == std::floor(r.top()) && r.right() == std::floor(r.right()) &&
           r.bottom() == std::floor(r.bottom());
}

// Edges small enough to take as ints.
bool IntSized(const QRectF& r) {
    return std::abs(r.left()) < 1e6 && std::abs(r.top()) < 1e6 && std::abs(r.right()) < 1e6 && std::abs(r.bottom()) < 1e6;
}

struct CanvasFontKey {
    QString Family;
    int Size100 = 0;
    bool Bold = false;
    bool operator==(const CanvasFontKey&) const = default;
};

size_t qHash(const CanvasFontKey& k, size_t seed = 0) { return qHashMulti(seed, k.Family, k.Size100, k.Bold); }

// A text laid out once: shaping costs more than drawing, and labels repeat from frame to frame.
struct CanvasTextEntry {
    QStaticText Text;
    qreal Width = 0;
    qreal Ascent = 0;   // the font's
};

struct CanvasTextKey {
    CanvasFontKey Font;
    QString Text;
    bool operator==(const CanvasTextKey&) const = default;
};

size_t qHash(const CanvasTextKey& k, size_t seed = 0) { return qHashMulti(seed, k.Font.Family, k.Font.Size100, k.Font.Bold, k.Text); }

struct CanvasFontCache {
    static constexpr qsizetype MaxTexts = 4096;
    QHash<CanvasFontKey, QFont> Fonts;
    QHash<CanvasFontKey, QFontMetricsF> Metrics;
    QHash<CanvasTextKey, CanvasTextEntry> Texts;
    QHash<CanvasTextKey, CanvasTextEntry> Older;   // the texts before the last turn-over, taken back when met again
};

CanvasFontCache& FontCache() {
    thread_local CanvasFontCache cache;
    return cache;
}

// The last font and the last texts looked up on this thread: a label's runs are measured and drawn in turn, each
// with the same face, and measured again and drawn later in the pass. A copy of the family and of the text holds
// their data, so that the same data is the same text. The texts sit in slots by where their data lies.
struct CanvasLookupMemo {
    QString Family;
    int Size100 = -1;
    bool Bold = false;
    QFont Font;
    struct TextSlot {
        QString Text;
        int TextSize100 = -1;
        bool TextBold = false;
        QString TextFamily;
        CanvasTextEntry Entry;
    };
    static constexpr size_t TextSlots = 256;
    std::vector<TextSlot> Texts = std::vector<TextSlot>(TextSlots);
    std::vector<TextSlot> Inks = std::vector<TextSlot>(TextSlots);   // Entry unused: InkRect holds the ink
    std::vector<QRectF> InkRects = std::vector<QRectF>(TextSlots);

    // The slot of a text in a face, by where its data lies.
    static size_t SlotOf(const QString& text, int size100) {
        const quintptr at = quintptr(text.constData());
        return size_t((at >> 4) ^ (at >> 12) ^ quintptr(text.size()) ^ quintptr(size100)) % TextSlots;
    }
    static bool Holds(const TextSlot& slot, const QString& text, int size100, const ChartPaint& p);
    static void Fill(TextSlot& slot, const QString& text, const CanvasFontKey& font) {
        slot.Text = text;
        slot.TextSize100 = font.Size100;
        slot.TextBold = font.Bold;
        slot.TextFamily = font.Family;
    }
};

CanvasLookupMemo& LookupMemo() {
    thread_local CanvasLookupMemo memo;
    return memo;
}

bool CanvasSameData(const QString& a, const QString& b) { return a.constData() == b.constData() && a.size() == b.size(); }

bool CanvasLookupMemo::Holds(const TextSlot& slot, const QString& text, int size100, const ChartPaint& p) {
    return size100 == slot.TextSize100 && p.Bold == slot.TextBold && CanvasSameData(text, slot.Text) &&
           CanvasSameData(p.Family, slot.TextFamily);
}

int CanvasTextSize100(const ChartPaint& p) { return int(std::lround(qBound(1.0f, p.TextSize, 200.0f) * 100)); }

CanvasFontKey KeyOf(const ChartPaint& p) { return {p.Family, CanvasTextSize100(p), p.Bold}; }

// Text is measured on an image of the same resolution as the layers, never on a screen.
QImage& MetricsDevice() {
    thread_local QImage device(1, 1, QImage::Format_ARGB32_Premultiplied);
    return device;
}

QColor Argb(quint32 c) { return QColor::fromRgba(c); }

// The raster engine's source-over of a premultiplied colour: c + d × (255 − alpha) / 255, rounded as it rounds.
inline quint32 CanvasByteMul(quint32 x, quint32 a) {
    quint64 t = ((quint64(x) | (quint64(x) << 24)) & 0x00ff00ff00ff00ffull) * a;
    t = (t + ((t >> 8) & 0x00ff00ff00ff00ffull) + 0x0080008000800080ull) >> 8;
    t &= 0x00ff00ff00ff00ffull;
    return quint32(t) | quint32(t >> 24);
}

#if defined(__SSE2__)
// CanvasByteMul of four pixels, each by the factor in every byte of its lane of `a` (0 to 255).
inline __m128i CanvasByteMul4(__m128i x, __m128i a) {
    const __m128i zero = _mm_setzero_si128(), round = _mm_set1_epi16(0x80);
    const auto half = [&](__m128i v, __m128i f) {
        __m128i t = _mm_mullo_epi16(v, f);
        t = _mm_add_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), round);
        return _mm_srli_epi16(t, 8);
    };
    return _mm_packus_epi16(half(_mm_unpacklo_epi8(x, zero), _mm_unpacklo_epi8(a, zero)),
                            half(_mm_unpackhi_epi8(x, zero), _mm_unpackhi_epi8(a, zero)));
}

// 255 − alpha of each of four pixels, in every byte of its lane.
inline __m128i CanvasInverseAlpha4(__m128i s) {
    __m128i ia = _mm_sub_epi32(_mm_set1_epi32(255), _mm_srli_epi32(s, 24));
    ia = _mm_or_si128(ia, _mm_slli_epi32(ia, 8));
    return _mm_or_si128(ia, _mm_slli_epi32(ia, 16));
}

// Whether four pixels are all blank.
inline bool CanvasBlank4(__m128i v) { return _mm_movemask_epi8(_mm_cmpeq_epi32(v, _mm_setzero_si128())) == 0xFFFF; }

// Whether the sixteen pixels from `d` are all blank (the first tested alone, as most runs over pixels start there).
inline bool CanvasBlank16(const quint32* d) {
    const auto at = [d](int k) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + k)); };
    return d[0] == 0 && CanvasBlank4(_mm_or_si128(_mm_or_si128(at(0), at(4)), _mm_or_si128(at(8), at(12))));
}
#endif

// An image blended over as the raster engine blends one: d = s + d × (255 − alpha(s)) / 255, as it rounds (s opaque
// gives s, s transparent leaves d).
inline void CanvasBlendOver(quint32* d, const quint32* s, int n) {
    int i = 0;
#if defined(__SSE2__)
    // The same sums four pixels at a time: a factor of 0 (s opaque) gives s, one of 255 (s transparent) gives d.
    const __m128i opaque = _mm_set1_epi32(int(0xFF000000u));
    for (; i + 4 <= n; i += 4) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(s + i));
        if (CanvasBlank4(v))
            continue;
        if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(v, opaque), opaque)) == 0xFFFF) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), v);
            continue;
        }
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(d + i));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(d + i), _mm_add_epi32(v, CanvasByteMul4(t, CanvasInverseAlpha4(v))));
    }
#endif
    for (; i < n; ++i) {
        const quint32 v = s[i];
        if (v >= 0xFF000000u)
            d[i] = v;
        else if (v != 0)
            d[i] = v + CanvasByteMul(d[i], 255 - (v >> 24));
    }
}

// The dash brushes of axis-aligned lines, one tile of the pattern in device pixels.
QBrush DashBrush(quint32 color, int on, int off, bool horizontal, int thickness) {
    thread_local QHash<quint64, QBrush> brushes;
    const quint64 key = (quint64(color) << 32) ^ (quint64(on & 0xFF) << 24) ^ (quint64(off & 0xFF) << 16) ^
                        (quint64(thickness & 0xFF) << 8) ^ quint64(horizontal ? 1 : 0);
    const auto it = brushes.constFind(key);
    if (it != brushes.constEnd())
        return *it;
    if (brushes.size() > 256)
        brushes.clear();
    const int period = on + off;
    QImage tile(horizontal ? period : thickness, horizontal ? thickness : period, QImage::Format_ARGB32_Premultiplied);
    tile.fill(Qt::transparent);
    QPainter tp(&tile);
    tp.fillRect(horizontal ? QRect(0, 0, on, thickness) : QRect(0, 0, thickness, on), Argb(color));
    tp.end();
    QBrush b(tile);
    brushes.insert(key, b);
    return b;
}

}  // namespace

const QFont& ChartCanvas::Font(const ChartPaint& p) {
    auto& memo = LookupMemo();
    const CanvasFontKey key = KeyOf(p);
    if (key.Size100 == memo.Size100 && key.Bold == memo.Bold && CanvasSameData(key.Family, memo.Family))
        return memo.Font;
    auto& cache = FontCache();
    auto it = cache.Fonts.find(key);
    if (it == cache.Fonts.end()) {
        if (cache.Fonts.size() > 128) {
            cache.Fonts.clear();
            cache.Metrics.clear();
        }
        QFont f(p.Family.isEmpty() ? QStringLiteral("IBM Plex Mono") : p.Family);
        // Sizes are pixels and may be fractional (9.5, 10.5): a point size on the 96 dpi of our images.
        f.setPointSizeF(key.Size100 / 100.0 * 0.75);
        f.setWeight(p.Bold ? QFont::Bold : QFont::Normal);
        f.setHintingPreference(QFont::PreferNoHinting);
        f.setStyleStrategy(QFont::StyleStrategy(QFont::PreferAntialias | QFont::NoSubpixelAntialias));
        it = cache.Fonts.insert(key, f);
    }
    memo.Family = key.Family;
    memo.Size100 = key.Size100;
    memo.Bold = key.Bold;
    memo.Font = *it;
    return memo.Font;
}

ChartCanvas::ChartCanvas(QImage& image, qreal dpr) : _image(image), _p(&image) {
    _s.T = QTransform::fromScale(dpr, dpr);
    _s.Clip = QRectF(0, 0, image.width(), image.height());
    _p.setTransform(_s.T);
    _p.setClipRect(QRectF(0, 0, image.width() / dpr, image.height() / dpr));
    // The buffer the painter paints into (it detached the image when it began).
    _bits = const_cast<uchar*>(image.constBits());
    _bytesPerLine = image.bytesPerLine();
}

ChartCanvas::~ChartCanvas() { _p.end(); }

void ChartCanvas::TrackTiles(int tw, int th) {
    _tw = tw;
    _th = th;
    _tilesX = (_image.width() + tw - 1) / tw;
    _tilesY = (_image.height() + th - 1) / th;
    _touched.assign(size_t(_tilesX) * size_t(_tilesY), 0);
}

void ChartCanvas::HashTiles(std::vector<quint64>& hashes, bool paint) {
    hashes.assign(_touched.size(), 0);
    _hashes = &hashes;
    _hashOnly = !paint;
}

void ChartCanvas::OnlyTiles(const std::vector<quint8>& only) { _only = &only; }

void ChartCanvas::RecordInto(Tape& tape) { _tape = &tape; }

void ChartCanvas::Replay(const Tape& tape) {
    using Op = ChartCanvasCall::Op;
    for (const ChartCanvasCall& k : tape) {
        if (_skipDraws && k.Kind > Op::Shear && k.Kind != Op::Segment && k.Kind != Op::Checkpoint)
            continue;
        // A call that touched no tile to draw when it was kept would draw nothing now: it is not made at all.
        if (_only && k.Bounded && k.Kind > Op::Shear && k.Kind != Op::Segment && k.Kind != Op::Checkpoint && !DrawsIn(k.Device))
            continue;
        const QRectF r(k.A, k.B, k.C, k.D);
        switch (k.Kind) {
        case Op::Save: Save(); break;
        case Op::Restore: Restore(); break;
        case Op::ClipRect: ClipRect(r); break;
        case Op::ClipOut: ClipOut(r); break;
        case Op::Translate: Translate(k.A, k.B); break;
        case Op::Scale: Scale(k.A, k.B); break;
        case Op::Shear: Shear(k.A); break;
        case Op::Clear: Clear(quint32(k.Key)); break;
        case Op::FillRect: FillRect(r, k.Paint); break;
        case Op::FillRoundRect: FillRoundRect(r, k.E, k.Paint); break;
        case Op::StrokeRect: StrokeRect(r, k.Paint); break;
        case Op::StrokeRoundRect: StrokeRoundRect(r, k.E, k.Paint); break;
        case Op::Line: Line(k.A, k.B, k.C, k.D, k.Paint); break;
        case Op::Polyline: Polyline(k.Points, k.Paint); break;
        case Op::FillPolygon: FillPolygon(k.Points, k.Paint); break;
        case Op::StrokePolygon: StrokePolygon(k.Points, k.Paint); break;
        case Op::FillPath: FillPath(k.Path, k.Paint); break;
        case Op::StrokePath: StrokePath(k.Path, k.Paint); break;
        case Op::FillCircle: FillCircle(QPointF(k.A, k.B), k.C, k.Paint); break;
        case Op::StrokeOval: StrokeOval(r, k.Paint); break;
        case Op::Text:
            // The checks Text makes passed when the call was kept.
            if (k.Layout && !_tape)
                LaidOutText(k.Text, k.A, k.B, k.Paint, *k.Layout, k.TextWidth, k.TextAscent);
            else
                Text(k.Text, k.A, k.B, k.Paint);
            break;
        case Op::TextHalo: TextHalo(k.Text, k.A, k.B, k.Paint, k.C); break;
        case Op::CopyImage: CopyImage(k.A, k.B, k.Image, k.Source); break;
        case Op::DrawImage: DrawImage(k.A, k.B, k.Image, k.Source); break;
        case Op::ImageAtop: ImageAtop(k.Key, k.Source, k.Image); break;
        case Op::Sprite: BlitSprite(k.Key, int(k.A), int(k.B), k.Image); break;
        case Op::Segment:
            if (k.Nested)
                Replay(*k.Nested);
            break;
        case Op::Checkpoint:
            if (_onCheckpoint)
                _onCheckpoint(_checkpointsPlayed);
            ++_checkpointsPlayed;
            break;
        }
    }
}

bool ChartCanvas::DrawsIn(const QRectF& d) const {
    if (d.isEmpty() || !_only)
        return !d.isEmpty();
    // Bounds within the image (as kept, cut to the clip) round by truncation: floor and ceil cost a call each.
    const qreal l = d.left(), r = d.right(), t = d.top(), b = d.bottom();
    const bool inImage = l >= 0 && t >= 0 && r < 1e6 && b < 1e6;
    const auto up = [](qreal v) {
        const int i = int(v);
        return i + (qreal(i) < v ? 1 : 0);
    };
    const int x0 = qBound(0, (inImage ? int(l) : int(std::floor(l))) / _tw, _tilesX - 1);
    const int x1 = qBound(0, (inImage ? up(r) : int(std::ceil(r))) / _tw, _tilesX - 1);
    const int y0 = qBound(0, (inImage ? int(t) : int(std::floor(t))) / _th, _tilesY - 1);
    const int y1 = qBound(0, (inImage ? up(b) : int(std::ceil(b))) / _th, _tilesY - 1);
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if ((*_only)[size_t(y) * size_t(_tilesX) + size_t(x)])
                return true;
    return false;
}

void ChartCanvas::Checkpoint() {
    if (_segment)
        return;
    if (_checkpointInto && _hashes)
        _checkpointInto->push_back(*_hashes);
    const Kept kept = Keep(ChartCanvasCall::Op::Checkpoint, [](ChartCanvasCall&) {});
}

void ChartCanvas::BeginSegment(Segment& s) {
    if (!CanSegment())
        return;
    s.Calls.clear();
    s.Hashes.assign(_hashes->size(), 0);
    s.T = _s.T;
    s.Clip = _s.Clip;
    s.ClipKey = _s.ClipKey;
    _segment = &s;
    _outerTape = _tape;
    _outerHashes = _hashes;
    _tape = &s.Calls;
    _hashes = &s.Hashes;
}

void ChartCanvas::EndSegment() {
    if (!_segment)
        return;
    const Segment& s = *_segment;
    _tape = _outerTape;
    _hashes = _outerHashes;
    _segment = nullptr;
    _outerTape = nullptr;
    _outerHashes = nullptr;
    Fold(s);
    if (_tape) {
        ChartCanvasCall& call = _tape->emplace_back();
        call.Kind = ChartCanvasCall::Op::Segment;
        call.Nested = &s.Calls;
    }
}

void ChartCanvas::Fold(const Segment& s) {
    auto& hashes = *_hashes;
    for (size_t k = 0; k < hashes.size() && k < s.Hashes.size(); ++k) {
        if (!s.Hashes[k])
            continue;
        _touched[k] = 1;
        const quint64 h = (hashes[k] ^ s.Hashes[k]) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
        hashes[k] = h ? h : 1;
    }
}

bool ChartCanvas::PlaySegment(const Segment& s) {
    if (!Recording() || s.Hashes.size() != _hashes->size() || s.Hashes.size() != _touched.size() || s.T != _s.T ||
        s.Clip != _s.Clip || s.ClipKey != _s.ClipKey)
        return false;
    Fold(s);
    ChartCanvasCall& call = _tape->emplace_back();
    call.Kind = ChartCanvasCall::Op::Segment;
    call.Nested = &s.Calls;
    return true;
}

namespace {

size_t PaintHashOf(const ChartPaint& p) {
    return qHashMulti(0, p.Color, int(p.Style), p.Width, qHashRange(p.Dash.begin(), p.Dash.end()), p.Antialias, int(p.Cap),
                      int(p.Join), p.Family, p.TextSize, p.Bold, p.Skew);
}

// The last paints hashed on this thread: a pass hashes a few paints hundreds of times, and comparing one costs a
// fraction of hashing it.
struct CanvasPaintHashMemo {
    static constexpr int Slots = 8;
    ChartPaint Paints[Slots];
    size_t Hashes[Slots] = {};
    int Used = 0, Next = 0;
};

size_t PaintHash(const ChartPaint& p) {
    thread_local CanvasPaintHashMemo memo;
    for (int i = 0; i < memo.Used; ++i)
        if (memo.Hashes[i] != 0 && memo.Paints[i] == p)
            return memo.Hashes[i];
    const size_t h = PaintHashOf(p);
    const int at = memo.Next;
    memo.Paints[at] = p;
    memo.Hashes[at] = h;
    memo.Next = (at + 1) % CanvasPaintHashMemo::Slots;
    memo.Used = std::max(memo.Used, at + 1);
    return h;
}

size_t PointsHash(const QPointF* points, int count) { return qHashBits(points, size_t(count) * sizeof(QPointF)); }

size_t PathHash(const QPainterPath& path) {
    size_t h = qHashMulti(0, int(path.fillRule()));
    for (int i = 0; i < path.elementCount(); ++i) {
        const auto e = path.elementAt(i);
        h = qHashMulti(h, int(e.type), e.x, e.y);
    }
    return h;
}

}  // namespace

template <class Hash>
bool ChartCanvas::TouchDevice(QRectF d, const Hash& hash) {
    if (_tw <= 0)
        return true;
    // Bounds that are not finite (a drawing far away) count as the whole clip.
    d = std::isfinite(d.left()) && std::isfinite(d.right()) && std::isfinite(d.top()) && std::isfinite(d.bottom())
            ? d.intersected(_s.Clip)
            : _s.Clip;
    if (_keptCall) {
        if (!d.isEmpty())
            _keptCall->Device = _keptCall->Bounded && !_keptCall->Device.isEmpty() ? _keptCall->Device.united(d) : d;
        _keptCall->Bounded = true;
    }
    if (d.isEmpty())
        return _hashes == nullptr && _only == nullptr;
    const int x0 = qBound(0, int(std::floor(d.left())) / _tw, _tilesX - 1);
    const int x1 = qBound(0, int(std::ceil(d.right())) / _tw, _tilesX - 1);
    const int y0 = qBound(0, int(std::floor(d.top())) / _th, _tilesY - 1);
    const int y1 = qBound(0, int(std::ceil(d.bottom())) / _th, _tilesY - 1);
    if (_only) {
        bool any = false;
        for (int y = y0; y <= y1 && !any; ++y)
            for (int x = x0; x <= x1 && !any; ++x)
                any = (*_only)[size_t(y) * size_t(_tilesX) + size_t(x)] != 0;
        if (!any)
            return false;
    }
    quint64 op = 0;
    if (_hashes) {
        // The transform and clip change far less often than operations are hashed: their hash is kept with them.
        if (!_stateHashed || !(_hashedState.T == _s.T) || _hashedState.Clip != _s.Clip || _hashedState.ClipKey != _s.ClipKey) {
            const QTransform& t = _s.T;
            _hashedState = _s;
            _stateHash = qHashMulti(0, t.m11(), t.m12(), t.m21(), t.m22(), t.dx(), t.dy(), _s.Clip.x(), _s.Clip.y(),
                                    _s.Clip.width(), _s.Clip.height(), _s.ClipKey);
            _stateHashed = true;
        }
        op = qHashMulti(size_t(hash()), _stateHash);
    }
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x) {
            const size_t k = size_t(y) * size_t(_tilesX) + size_t(x);
            _touched[k] = 1;
            if (_hashes) {
                const quint64 h = ((*_hashes)[k] ^ op) * 0x100000001B3ull + 0x9E3779B97F4A7C15ull;
                (*_hashes)[k] = h ? h : 1;
            }
        }
    return !_hashOnly;
}

template <class Hash>
bool ChartCanvas::Touch(const QRectF& logical, qreal pad, const Hash& hash) {
    if (_tw <= 0)
        return true;
    return TouchDevice(_s.T.mapRect(logical.normalized()).adjusted(-pad - 1, -pad - 1, pad + 1, pad + 1), hash);
}

void ChartCanvas::Save() {
    const Kept kept = Keep(ChartCanvasCall::Op::Save, [](ChartCanvasCall&) {});
    _stack.push_back(_s);
    _p.save();
}

void ChartCanvas::Restore() {
    const Kept kept = Keep(ChartCanvasCall::Op::Restore, [](ChartCanvasCall&) {});
    if (_stack.empty())
        return;
    _s = _stack.back();
    _stack.pop_back();
    _p.restore();
}

void ChartCanvas::ClipRect(const QRectF& r) {
    const Kept kept = Keep(ChartCanvasCall::Op::ClipRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); });
    _s.Clip = _s.Clip.intersected(_s.T.mapRect(r));
    // Only hashed, nothing is drawn: the painter's clip would go unused.
    if (!_hashOnly)
        _p.setClipRect(r, Qt::IntersectClip);
}

void ChartCanvas::ClipOut(const QRectF& r) {
    const Kept kept = Keep(ChartCanvasCall::Op::ClipOut, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); });
    const QRectF d = _s.T.mapRect(r);
    // A cut-out a pixel or more clear of a clip of whole device pixels holds no pixel the clip lets through: the
    // clip stays a rectangle (hundreds of label cut-outs a crosshair piece, most of them far from it).
    const QRectF& cl = _s.Clip;
    if (WholePixelEdges(cl) && std::isfinite(d.left()) && std::isfinite(d.top()) && std::isfinite(d.right()) && std::isfinite(d.bottom()) &&
        !d.normalized().intersects(cl.adjusted(-1, -1, 1, 1)))
        return;
    _s.ClipKey = qHashMulti(size_t(_s.ClipKey), d.x(), d.y(), d.width(), d.height());
    if (_hashOnly)
        return;
    QPainterPath all;
    all.addRect(_s.T.inverted().mapRect(_s.Clip));
    QPainterPath hole;
    hole.addRect(r);
    _p.setClipPath(all.subtracted(hole), Qt::IntersectClip);
}

void ChartCanvas::Translate(qreal dx, qreal dy) {
    const Kept kept = Keep(ChartCanvasCall::Op::Translate, [&](ChartCanvasCall& k) { k.A = dx; k.B = dy; });
    _s.T = QTransform::fromTranslate(dx, dy) * _s.T;
    _p.setTransform(_s.T);
}

void ChartCanvas::Scale(qreal sx, qreal sy) {
    const Kept kept = Keep(ChartCanvasCall::Op::Scale, [&](ChartCanvasCall& k) { k.A = sx; k.B = sy; });
    _s.T = QTransform::fromScale(sx, sy) * _s.T;
    _p.setTransform(_s.T);
}

void ChartCanvas::Shear(qreal sh) {
    const Kept kept = Keep(ChartCanvasCall::Op::Shear, [&](ChartCanvasCall& k) { k.A = sh; });
    QTransform t;
    t.shear(sh, 0);
    _s.T = t * _s.T;
    _p.setTransform(_s.T);
}

qreal ChartCanvas::ScaleX() const {
    const qreal s = _s.T.m11();
    return s > 0 ? s : 1;
}

QRectF ChartCanvas::ClipBounds() const { return _s.T.inverted().mapRect(_s.Clip); }

void ChartCanvas::Clear(quint32 color) {
    const Kept kept = Keep(ChartCanvasCall::Op::Clear, [&](ChartCanvasCall& k) { k.Key = color; });
    // Ignores clip and tiles: drawn alone or not at all.
    if (_hashes || _only) {
        const QRectF all(0, 0, _image.width(), _image.height());
        const QRectF clip = std::exchange(_s.Clip, all);
        const bool draw = TouchDevice(all, [&] { return qHashMulti(0x434Cu, color); });
        _s.Clip = clip;
        if (!draw)
            return;
    } else {
        TouchDevice(QRectF(0, 0, _image.width(), _image.height()), [] { return size_t(0); });
    }
    _image.fill(Argb(color));
}

namespace {

// Sets a painter's pen, brush and anti-aliasing for a paint, under a scale of `s` device pixels per unit.
void ApplyPaintTo(QPainter& painter, const ChartPaint& p, qreal s) {
    painter.setRenderHint(QPainter::Antialiasing, p.Antialias);
    if (p.Style == ChartPaint::Kind::Fill) {
        painter.setPen(Qt::NoPen);
        painter.setBrush(Argb(p.Color));
        return;
    }
    // A stroke of at most about one device pixel is the cosmetic pen: the raster engine's fast path.
    const bool hair = p.Width * s <= 1.5;
    QPen pen(Argb(p.Color));
    pen.setCapStyle(p.Cap);
    pen.setJoinStyle(p.Join);
    if (hair) {
        pen.setWidthF(0);
        pen.setCosmetic(true);
    } else {
        pen.setWidthF(p.Width);
    }
    if (!p.Dash.isEmpty()) {
        // QPen dashes count in pen widths.
        const qreal unit = hair ? 1.0 / s : p.Width;
        QList<qreal> d;
        for (const qreal v : p.Dash)
            d.append(qMax<qreal>(0.01, v / unit));
        if (d.size() % 2 == 1)
            d.append(d.last());
        pen.setDashPattern(d);
    }
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
}

// Where tall rounded rectangles are painted short before they are stretched (see TallRoundRect).
QImage& TallScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h)
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
    return scratch;
}

}  // namespace

void ChartCanvas::Apply(const ChartPaint& p) { ApplyPaintTo(_p, p, ScaleX()); }

bool ChartCanvas::TallRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    // Rasterised whole, a tall antialiased shape makes more spans than Qt blends on this thread, and in bands
    // each band rasterises all of it again (a volume bar at scale 2 was stroked a dozen times). Between its
    // rounded ends every device row of such a shape is alike: it is painted with all but one of those rows
    // left out, on a small image at the same sub-pixel place, whose one straight row is then repeated, and
    // blended over in one blit.
    if (!p.Antialias || !p.Dash.isEmpty() || _s.T.type() > QTransform::TxScale || _s.T.m11() != _s.T.m22() || !(_s.T.m11() > 0))
        return false;
    const qreal s = _s.T.m11();
    const QRectF d = _s.T.mapRect(r.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const bool stroke = p.Style == ChartPaint::Kind::Stroke;
    // A hairline's pixels where its segments meet are blended twice: over the image, not over a blank one.
    if (stroke && p.Width * s <= 1.5)
        return false;
    const qreal hw = stroke ? p.Width * s / 2 : 0;
    const qreal rd = std::clamp<qreal>(radius * s, 0, std::min(d.width(), d.height()) / 2);
    // Rows [m0, m1) meet only the straight sides (a row of margin each way for the joins of the outline).
    const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
    const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
    const int cut = m1 - m0 - 1;
    if (cut < 16)
        return false;
    const int pad = int(std::ceil(hw)) + 2;
    const int ox = int(std::floor(d.left())) - pad, oy = int(std::floor(d.top())) - pad;
    const int w = int(std::ceil(d.right())) + pad - ox, h = int(std::ceil(d.bottom())) + pad - oy;
    const int shortH = h - cut;
    QImage& scratch = TallScratch(w, h);
    for (int y = 0; y < h; ++y)
        std::memset(scratch.scanLine(y), 0, size_t(w) * 4);
    {
        QPainter sp(&scratch);
        // Blank under the one shape: copied in, its spans leave what blending them over nothing leaves.
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.setTransform(_s.T * QTransform::fromTranslate(-ox, -oy));
        ApplyPaintTo(sp, p, s);
        const QRectF n = r.normalized();
        sp.drawRoundedRect(QRectF(n.x(), n.y(), n.width(), n.height() - cut / s), radius, radius);
    }
    // The rows below the kept straight row move down by `cut`; the gap repeats the straight row.
    const int keep = m0 - oy;
    const size_t bytes = size_t(w) * 4;
    for (int y = shortH - 1; y > keep; --y)
        std::memcpy(scratch.scanLine(y + cut), scratch.constScanLine(y), bytes);
    for (int y = keep + 1; y <= keep + cut; ++y)
        std::memcpy(scratch.scanLine(y), scratch.constScanLine(keep), bytes);
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(ox, oy), scratch, QRect(0, 0, w, h));
    _p.restore();
    return true;
}

bool ChartCanvas::TallHairlineRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    // A hairline outline is stroked segment by segment, and pixels where two segments meet are blended twice:
    // its rounded ends are stroked in place. Between them each device row holds only the two straight sides,
    // every pixel blended once and alike from row to row: one such row is stroked on a blank strip, repeated,
    // and blended over in one blit, which leaves exactly the pixels of stroking it in place.
    if (!p.Antialias || !p.Dash.isEmpty() || _s.T.type() > QTransform::TxScale || _s.T.m11() != _s.T.m22() || !(_s.T.m11() > 0))
        return false;
    const qreal s = _s.T.m11();
    if (!(p.Width * s <= 1.5))
        return false;
    const QRectF d = _s.T.mapRect(r.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const qreal rd = std::clamp<qreal>(radius * s, 0, std::min(d.width(), d.height()) / 2);
    // Rows [m0, m1) meet only the straight sides, with two rows of margin each way.
    const int m0 = int(std::ceil(d.top() + rd)) + 2;
    const int m1 = int(std::floor(d.bottom() - rd)) - 2;
    if (m1 - m0 < 24)
        return false;
    constexpr int Pad = 3;
    const int ox = int(std::floor(d.left())) - Pad, w = int(std::ceil(d.right())) + Pad - ox;
    const int top = int(std::floor(d.top())) - Pad, bottom = int(std::ceil(d.bottom())) + Pad;
    // Near the clip's edges the stroker clips its segments, and a strip would not: the strip's columns and the
    // shape's rows lie inside the clip.
    if (_s.ClipKey != 0 || !_s.Clip.contains(QRectF(ox, d.top() - 1, w, d.height() + 2)))
        return false;
    // Three straight rows on a blank strip; rows that differ (a side not straight) leave it to the bands.
    constexpr int Probe = 3;
    QImage& scratch = TallScratch(w, m1 - m0);
    for (int y = 0; y < Probe; ++y)
        std::memset(scratch.scanLine(y), 0, size_t(w) * 4);
    {
        QPainter sp(&scratch);
        sp.setClipRect(QRect(0, 0, w, Probe));
        sp.setTransform(_s.T * QTransform::fromTranslate(-ox, -m0));
        ApplyPaintTo(sp, p, s);
        sp.drawRoundedRect(r, radius, radius);
    }
    const size_t bytes = size_t(w) * 4;
    for (int y = 1; y < Probe; ++y)
        if (std::memcmp(scratch.constScanLine(y), scratch.constScanLine(0), bytes) != 0)
            return false;
    for (int y = Probe; y < m1 - m0; ++y)
        std::memcpy(scratch.scanLine(y), scratch.constScanLine(0), bytes);
    // The ends in place, in bands short enough for this thread.
    constexpr int Rows = 24;
    Apply(p);
    const auto stroke = [&](int from, int to) {
        for (int y = from; y < to; y += Rows) {
            _p.save();
            _p.resetTransform();
            _p.setClipRect(QRect(ox, y, w, std::min(Rows, to - y)), Qt::IntersectClip);
            _p.setTransform(_s.T);
            _p.drawRoundedRect(r, radius, radius);
            _p.restore();
        }
    };
    stroke(top, m0);
    stroke(m1, bottom);
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(QPoint(ox, m0), scratch, QRect(0, 0, w, m1 - m0));
    _p.restore();
    return true;
}

void ChartCanvas::FillRect(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, 0, [&] { return qHashMulti(0x4652u, r.x(), r.y(), r.width(), r.height(), PaintHash(p)); }))
        return;
    if (!p.Antialias && _s.T.type() <= QTransform::TxScale) {
        const QRectF d = _s.T.mapRect(r);
        // The engine fills the device rectangle of the mapped edges, each rounded to the nearest pixel: blended
        // here straight into the image, without the painter's costs per call.
        // A large opaque fill is the engine's (its fill of whole rows is faster than a loop here).
        if (IntSized(d) && ((p.Color >> 24) != 0xFF || d.width() * d.height() < 16384)) {
            int x1 = qRound(d.x()), y1 = qRound(d.y()), x2 = qRound(d.right()), y2 = qRound(d.bottom());
            if (x2 < x1)
                std::swap(x1, x2);
            if (y2 < y1)
                std::swap(y1, y2);
            if (x2 == x1 || y2 == y1 || DirectRun(QRect(x1, y1, x2 - x1, y2 - y1), p.Color, 0, 0, true))
                return;
        }
        _p.setRenderHint(QPainter::Antialiasing, false);
        // Qt hands a fill of more than 96 rows to its thread pool: waking threads costs more than the fill.
        if (d.height() <= BandRows || !std::isfinite(d.height())) {
            _p.fillRect(r, Argb(p.Color));
            return;
        }
        _p.save();
        _p.resetTransform();
        for (qreal top = d.top(); top < d.bottom(); top += BandRows)
            _p.fillRect(QRectF(d.left(), top, d.width(), std::min<qreal>(BandRows, d.bottom() - top)), Argb(p.Color));
        _p.restore();
        return;
    }
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawRect(r);
}

void ChartCanvas::InRowBands(const QRectF& bounds, const std::function<void()>& draw) {
    // An antialiased shape makes a few spans per row (its edges' partial pixels and the inside), and Qt hands
    // more than 96 spans at once to its thread pool: a tall shape is drawn in bands of a few dozen rows.
    constexpr int Rows = 24;
    const QRectF d = _s.T.mapRect(bounds);
    if (!(d.height() > 2 * Rows) || d.height() > 1e5 || _s.T.type() > QTransform::TxScale) {
        draw();
        return;
    }
    const QTransform back = _s.T.inverted();
    for (qreal top = std::floor(d.top()); top < d.bottom(); top += Rows) {
        _p.save();
        _p.setClipRect(back.mapRect(QRectF(d.left() - 2, top, d.width() + 4, Rows)), Qt::IntersectClip);
        draw();
        _p.restore();
    }
}

void ChartCanvas::FillRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillRoundRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.E = radius; k.Paint = p; });
    if (!Touch(r, 0, [&] { return qHashMulti(0x4652u, r.x(), r.y(), r.width(), r.height(), radius, PaintHash(p)); }))
        return;
    if (TallRoundRect(r, radius, ChartPaint::Fill(p.Color, p.Antialias)))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    if (!p.Antialias) {
        _p.drawRoundedRect(r, radius, radius);
        return;
    }
    InRowBands(r, [&] { _p.drawRoundedRect(r, radius, radius); });
}

void ChartCanvas::StrokeRect(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, p.Width, [&] { return qHashMulti(0x5352u, r.x(), r.y(), r.width(), r.height(), PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawRect(r);
}

namespace {

// Where RoundBars paints a pass of tall bars short, side by side, before they are stretched and blended over.
// Transparent between passes: each pass clears the pixels it wrote, not the whole image.
QImage& BarsScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h) {
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
        scratch.fill(Qt::transparent);
    }
    return scratch;
}

// The device columns [first, end) a bar's pixels can reach: its box and `reach` more each way (half the width of
// a wide stroke; half a pixel for a hairline, whose two pixels a row lie within half a pixel of it each way).
std::pair<int, int> BarColumns(const QRectF& d, qreal reach) {
    return {int(std::floor(d.left() - reach - 1e-3)), int(std::ceil(d.right() + reach + 1e-3))};
}

}  // namespace

void ChartCanvas::RoundBars(const std::vector<RoundBar>& bars, const ChartPaint* fills, const ChartPaint* edges) {
    // Painted one by one, each tall bar would be painted short on a scratch image and blended over by itself,
    // and the painter's fixed costs of both are most of a bar's. Bars whose pixels no other bar reaches are
    // painted in passes instead: every fill (short, on one scratch image, then one blit), then every stroke. A
    // pixel is then blended by the same calls, in the same order, as one by one.
    const auto oneByOne = [&] {
        for (const RoundBar& b : bars) {
            FillRoundRect(b.Rect, b.Radius, fills[b.Paint]);
            if (edges)
                StrokeRoundRect(b.Rect, b.Radius, edges[b.Paint]);
        }
    };
    const bool plain = !_tape && _tw == 0 && !_hashOnly && !_only && _s.T.type() <= QTransform::TxScale &&
                       _s.T.m11() == _s.T.m22() && _s.T.m11() > 0 && _s.T.dx() == std::floor(_s.T.dx()) &&
                       _s.T.dy() == std::floor(_s.T.dy()) && std::abs(_s.T.dx()) < 1e6 && std::abs(_s.T.dy()) < 1e6;
    if (!plain || bars.size() < 2) {
        oneByOne();
        return;
    }
    const qreal s = _s.T.m11();
    qreal reach = 0;
    for (const RoundBar& b : bars) {
        const ChartPaint& f = fills[b.Paint];
        if (!f.Antialias || !f.Dash.isEmpty() || (edges && (!edges[b.Paint].Antialias || !edges[b.Paint].Dash.isEmpty()))) {
            oneByOne();
            return;
        }
        if (edges)
            reach = std::max<qreal>(reach, std::max<qreal>(edges[b.Paint].Width * s, 1) / 2);
    }
    int right = std::numeric_limits<int>::min();
    for (const RoundBar& b : bars) {
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
            std::abs(d.left()) > 1e6 || std::abs(d.right()) > 1e6 || std::abs(d.top()) > 1e6 || std::abs(d.bottom()) > 1e6) {
            oneByOne();
            return;
        }
        const auto [l, r] = BarColumns(d, reach);
        if (l < right) {
            // Bars that share pixels (a narrow pitch) are blended one after the other.
            if (edges || !BarsInOrder(bars, fills))
                oneByOne();
            return;
        }
        right = r;
    }
    // Fills alone are blended over from cells in bar order as well: no stretched rows on a scratch image at the
    // bars' places, no blit of all of it, and the short bars with the tall ones.
    if (!edges && BarsInOrder(bars, fills))
        return;
    std::vector<ChartPaint> fillPaints;
    for (int k = 0, n = 1 + int(std::max_element(bars.begin(), bars.end(), [](const RoundBar& a, const RoundBar& b) { return a.Paint < b.Paint; })->Paint); k < n; ++k)
        fillPaints.push_back(ChartPaint::Fill(fills[k].Color, fills[k].Antialias));
    TallBarsPass(bars, fillPaints.data(), false, 0);
    if (!edges)
        return;
    std::vector<ChartPaint> strokePaints;
    bool hair = false;
    for (int k = 0; k < int(fillPaints.size()); ++k) {
        ChartPaint e = edges[k];
        e.Style = ChartPaint::Kind::Stroke;
        hair = hair || e.Width * s <= 1.5;
        strokePaints.push_back(e);
    }
    // Under a clip of whole device pixels the engine blends a hairline's pixels straight into the image, without
    // handing spans to its thread pool: each bar's own stroke is the cheapest.
    const QRectF& cl = _s.Clip;
    if (hair && _s.ClipKey == 0 && WholePixelEdges(cl) && IntSized(cl) &&
        std::all_of(strokePaints.begin(), strokePaints.end(), [s](const ChartPaint& e) { return e.Width * s <= 1.5; })) {
        int applied = -1;
        for (const RoundBar& b : bars) {
            if (b.Paint != applied) {
                Apply(strokePaints[size_t(b.Paint)]);
                applied = b.Paint;
            }
            _p.drawRoundedRect(b.Rect, b.Radius, b.Radius);
        }
    } else if (hair)
        HairBarsPass(bars, strokePaints.data());
    else
        TallBarsPass(bars, strokePaints.data(), true, reach);
}

namespace {

// Where BarsInOrder paints its bars short, each in its own cell, before they are stretched and blended over.
QImage& OrderScratch(int w, int h) {
    thread_local QImage scratch;
    if (scratch.width() < w || scratch.height() < h)
        scratch = QImage(std::max(w, scratch.width()), std::max(h, scratch.height()), QImage::Format_ARGB32_Premultiplied);
    return scratch;
}

// One bar's shape as TallRoundRect paints it: its box in device pixels (ox, oy, w, h), painted with `cut` straight
// rows left out after row `keep` (0: whole), at column `cell` of the scratch image.
struct OrderBarCell {
    int Ox = 0, Oy = 0, W = 0, H = 0, Keep = 0, Cut = 0, Cell = 0;
    int Pad = 0;   // blank columns and rows each side of the box
};

bool OrderCellOf(const QTransform& t, const QRectF& rect, qreal radius, qreal hw, OrderBarCell& c) {
    const QRectF d = t.mapRect(rect.normalized());
    if (!std::isfinite(d.left()) || !std::isfinite(d.top()) || !std::isfinite(d.right()) || !std::isfinite(d.bottom()) ||
        d.width() > 64 || d.height() > 4096 || std::abs(d.left()) > 1e6 || std::abs(d.top()) > 1e6)
        return false;
    const qreal rd = std::clamp<qreal>(radius * t.m11(), 0, std::min(d.width(), d.height()) / 2);
    const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
    const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
    const int pad = int(std::ceil(hw)) + 2;
    c.Pad = pad;
    c.Ox = int(std::floor(d.left())) - pad;
    c.Oy = int(std::floor(d.top())) - pad;
    c.W = int(std::ceil(d.right())) + pad - c.Ox;
    c.H = int(std::ceil(d.bottom())) + pad - c.Oy;
    c.Cut = m1 - m0 - 1 >= 16 ? m1 - m0 - 1 : 0;
    c.Keep = m0 - c.Oy;
    return c.H - c.Cut <= 160;
}

// Blends one bar's cell over the image: rows [j0, j1) of the bar's box, `n` pixels each, row j at `dst(j)` in the
// image and row `from` at `src` + from × `srcStride` in the cell. Row j of the bar is row j of the cell up to `keep`, the kept
// straight row for the `cut` rows after it, and row j − cut below them. With `lanes`, four pixels are blended at
// once, the source's pixels past `n` taken as blank (which leaves the image's pixels there as they are): the cell
// and the image reach four pixels from `dst` and `src`.
template <typename Dst>
void CanvasBlendCell(const Dst& dst, const quint32* src, qsizetype srcStride, int n, int j0, int j1, int keep, int cut,
                     bool lanes) {
    const int kept = cut == 0 ? j1 : std::min(j1, keep + 1);
#if defined(__SSE2__)
    if (lanes && n <= 4) {
        alignas(16) static constexpr quint32 Masks[5][4] = {
            {0, 0, 0, 0}, {~0u, 0, 0, 0}, {~0u, ~0u, 0, 0}, {~0u, ~0u, ~0u, 0}, {~0u, ~0u, ~0u, ~0u}};
        const __m128i mask = _mm_load_si128(reinterpret_cast<const __m128i*>(Masks[n]));
        const auto load = [&](int row) {
            return _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(src + qsizetype(row) * srcStride)), mask);
        };
        const auto blend = [&](int j, __m128i s, __m128i ia) {
            __m128i* d = reinterpret_cast<__m128i*>(dst(j));
            _mm_storeu_si128(d, _mm_add_epi32(s, CanvasByteMul4(_mm_loadu_si128(d), ia)));
        };
        for (int j = j0; j < kept; ++j) {
            const __m128i s = load(j);
            blend(j, s, CanvasInverseAlpha4(s));
        }
        if (cut == 0)
            return;
        const __m128i s = load(keep), ia = CanvasInverseAlpha4(s);
        for (int j = std::max(j0, keep + 1), end = std::min(j1, keep + cut + 1); j < end; ++j)
            blend(j, s, ia);
        for (int j = std::max(j0, keep + cut + 1); j < j1; ++j) {
            const __m128i r = load(j - cut);
            blend(j, r, CanvasInverseAlpha4(r));
        }
        return;
    }
#else
    Q_UNUSED(lanes);
#endif
    for (int j = j0; j < j1; ++j) {
        const int from = j < kept ? j : j <= keep + cut ? keep : j - cut;
        CanvasBlendOver(dst(j), src + qsizetype(from) * srcStride, n);
    }
}

}  // namespace

bool ChartCanvas::BarsInOrder(const std::vector<RoundBar>& bars, const ChartPaint* fills) {
    // Painted one by one, each bar is painted short on a scratch image of its own and blended over by the painter,
    // whose fixed costs are most of a bar's. Here every bar is painted short in a cell of one scratch image, with
    // one painter, and then, bar by bar in their order, its cell is stretched and blended into the image as the
    // painter blends an image (source over, only inside the clip): a pixel two bars share is blended by the same
    // steps, in the same order, as by each bar's own calls.
    const QRectF& cl = _s.Clip;
    if (_s.ClipKey != 0 || !WholePixelEdges(cl) || !IntSized(cl) || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied)
        return false;
    const qreal s = _s.T.m11();
    thread_local std::vector<OrderBarCell> cells;
    cells.resize(bars.size());
    int width = 0, height = 0;
    for (size_t i = 0; i < bars.size(); ++i) {
        if (!OrderCellOf(_s.T, bars[i].Rect, bars[i].Radius, 0, cells[i]))
            return false;
        cells[i].Cell = width;
        width += cells[i].W;
        height = std::max(height, cells[i].H - cells[i].Cut);
    }
    if (width > 1 << 16)
        return false;
    QImage& scratch = OrderScratch(width, height);
    uchar* bits = scratch.bits();
    const qsizetype bpl = scratch.bytesPerLine();
    for (int y = 0; y < height; ++y)
        std::memset(bits + qsizetype(y) * bpl, 0, size_t(width) * 4);
    {
        QPainter sp(&scratch);
        // Each cell is blank under its one bar: copied in, the spans leave what blending them over nothing leaves.
        sp.setCompositionMode(QPainter::CompositionMode_Source);
        sp.setRenderHint(QPainter::Antialiasing, true);
        sp.setPen(Qt::NoPen);
        int applied = -1;
        for (size_t i = 0; i < bars.size(); ++i) {
            const RoundBar& b = bars[i];
            const OrderBarCell& c = cells[i];
            if (b.Paint != applied) {
                sp.setBrush(Argb(fills[b.Paint].Color));
                applied = b.Paint;
            }
            sp.setTransform(_s.T * QTransform::fromTranslate(c.Cell - c.Ox, -c.Oy));
            const QRectF n = b.Rect.normalized();
            sp.drawRoundedRect(QRectF(n.x(), n.y(), n.width(), n.height() - c.Cut / s), b.Radius, b.Radius);
        }
    }
    const int cx0 = int(cl.left()), cx1 = int(cl.right()), cy0 = int(cl.top()), cy1 = int(cl.bottom());
    const int imageW = _image.width();
    for (size_t i = 0; i < bars.size(); ++i) {
        const OrderBarCell& c = cells[i];
        // The cell's margins stay blank (a fill touches only the pixels its box reaches): only the box is blended.
        const int x0 = std::max(c.Ox + c.Pad, cx0), x1 = std::min(c.Ox + c.W - c.Pad, cx1);
        const int j0 = std::max(c.Pad, cy0 - c.Oy), j1 = std::min(c.H - c.Pad, cy1 - c.Oy);
        if (x1 <= x0 || j1 <= j0)
            continue;
        const bool lanes = x0 - c.Ox + 4 <= c.W && x0 + 4 <= imageW;
        const auto dst = [&](int j) { return reinterpret_cast<quint32*>(_bits + qsizetype(c.Oy + j) * _bytesPerLine) + x0; };
        CanvasBlendCell(dst, reinterpret_cast<const quint32*>(bits) + c.Cell + (x0 - c.Ox), bpl / 4, x1 - x0, j0, j1,
                        c.Keep, c.Cut, lanes);
    }
    return true;
}

void ChartCanvas::TallBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints, bool stroke, qreal reach) {
    // Each tall bar as TallRoundRect paints it, on one scratch image at the bars' true places: painted short,
    // its rows below the kept straight row moved down within its own columns, the gap filled with that row.
    const qreal s = _s.T.m11();
    struct TallBar {
        size_t Index;
        int Ox, Oy, W, H, Keep, Cut, Left, Right;
    };
    thread_local std::vector<TallBar> tall;
    tall.clear();
    thread_local std::vector<quint8> isTall;
    isTall.assign(bars.size(), 0);
    QRect area;
    for (size_t i = 0; i < bars.size(); ++i) {
        const RoundBar& b = bars[i];
        const ChartPaint& p = paints[b.Paint];
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (d.width() > 64 || d.height() > 4096)
            continue;
        const qreal hw = stroke ? p.Width * s / 2 : 0;
        const qreal rd = std::clamp<qreal>(b.Radius * s, 0, std::min(d.width(), d.height()) / 2);
        const int m0 = int(std::ceil(d.top() + rd + hw)) + 1;
        const int m1 = int(std::floor(d.bottom() - rd - hw)) - 1;
        const int cut = m1 - m0 - 1;
        if (cut < 16)
            continue;
        const int pad = int(std::ceil(hw)) + 2;
        const int ox = int(std::floor(d.left())) - pad, oy = int(std::floor(d.top())) - pad;
        const int w = int(std::ceil(d.right())) + pad - ox, h = int(std::ceil(d.bottom())) + pad - oy;
        const auto [l, r] = BarColumns(d, reach);
        tall.push_back({i, ox, oy, w, h, m0, cut, std::max(l, ox), std::min(r, ox + w)});
        isTall[i] = 1;
        area = area.united(QRect(ox, oy, w, h));
    }
    if (!tall.empty()) {
        QImage& scratch = BarsScratch(area.width(), area.height());
        uchar* bits = scratch.bits();
        const qsizetype bpl = scratch.bytesPerLine();
        {
            QPainter sp(&scratch);
            // The scratch is blank where a bar paints, and no two bars share a pixel: each pixel takes one span,
            // whose colour at its coverage is what blending it over nothing leaves. Spans copied in (not blended)
            // are never handed to Qt's thread pool.
            sp.setCompositionMode(QPainter::CompositionMode_Source);
            sp.setTransform(_s.T * QTransform::fromTranslate(-area.left(), -area.top()));
            int applied = -1;
            for (const TallBar& t : tall) {
                const RoundBar& b = bars[t.Index];
                if (b.Paint != applied) {
                    ApplyPaintTo(sp, paints[b.Paint], s);
                    applied = b.Paint;
                }
                const QRectF n = b.Rect.normalized();
                sp.drawRoundedRect(QRectF(n.x(), n.y(), n.width(), n.height() - t.Cut / s), b.Radius, b.Radius);
            }
        }
        for (const TallBar& t : tall) {
            const size_t x0 = size_t(t.Left - area.left()) * 4, n = size_t(t.Right - t.Left) * 4;
            const auto row = [&](int y) { return bits + qsizetype(y - area.top()) * bpl + x0; };
            const int shortEnd = t.Oy + t.H - t.Cut;
            for (int y = shortEnd - 1; y > t.Keep; --y)
                std::memcpy(row(y + t.Cut), row(y), n);
            for (int y = t.Keep + 1; y <= t.Keep + t.Cut; ++y)
                std::memcpy(row(y), row(t.Keep), n);
        }
        _p.save();
        _p.resetTransform();
        _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        _p.drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
        _p.restore();
        // Blended over: every bar's own scratch box may be cleared, its neighbours' columns with it.
        for (const TallBar& t : tall)
            for (int y = t.Oy; y < t.Oy + t.H; ++y)
                std::memset(bits + qsizetype(y - area.top()) * bpl + size_t(t.Ox - area.left()) * 4, 0, size_t(t.W) * 4);
    }
    // The others one by one, as their own calls paint them: no pixel of theirs is one of the scratch's.
    for (size_t i = 0; i < bars.size(); ++i) {
        if (isTall[i])
            continue;
        const RoundBar& b = bars[i];
        if (stroke)
            StrokeRoundRect(b.Rect, b.Radius, paints[b.Paint]);
        else
            FillRoundRect(b.Rect, b.Radius, paints[b.Paint]);
    }
}

void ChartCanvas::HairBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints) {
    // Each bar as TallHairlineRoundRect strokes it: three straight rows probed on a blank strip and repeated
    // down its straight part, its rounded ends stroked in place in bands. Here every strip lies on one scratch
    // image, blended over in one blit, and the ends are stroked under one saved painter state.
    const qreal s = _s.T.m11();
    const QRectF& cl = _s.Clip;
    const bool whole = _s.ClipKey == 0 && WholePixelEdges(cl) && IntSized(cl);
    constexpr int Pad = 3, Probe = 3, Rows = 24;
    struct HairBar {
        size_t Index;
        int Ox, W, Top, Bottom, M0, M1, Left, Right;
    };
    thread_local std::vector<HairBar> hair;
    hair.clear();
    thread_local std::vector<quint8> done;
    done.assign(bars.size(), 0);
    QRect area;
    for (size_t i = 0; i < bars.size() && whole; ++i) {
        const RoundBar& b = bars[i];
        const ChartPaint& p = paints[b.Paint];
        if (!(p.Width * s <= 1.5))
            continue;
        const QRectF d = _s.T.mapRect(b.Rect.normalized());
        if (d.width() > 64 || d.height() > 4096)
            continue;
        const qreal rd = std::clamp<qreal>(b.Radius * s, 0, std::min(d.width(), d.height()) / 2);
        const int m0 = int(std::ceil(d.top() + rd)) + 2;
        const int m1 = int(std::floor(d.bottom() - rd)) - 2;
        if (m1 - m0 < 24)
            continue;
        const int ox = int(std::floor(d.left())) - Pad, w = int(std::ceil(d.right())) + Pad - ox;
        if (!cl.contains(QRectF(ox, d.top() - 1, w, d.height() + 2)))
            continue;
        const auto [l, r] = BarColumns(d, 0.5);
        hair.push_back({i, ox, w, int(std::floor(d.top())) - Pad, int(std::ceil(d.bottom())) + Pad, m0, m1, std::max(l, ox),
                        std::min(r, ox + w)});
        area = area.united(QRect(ox, m0, w, m1 - m0));
    }
    if (!hair.empty()) {
        QImage& scratch = BarsScratch(area.width(), area.height());
        uchar* bits = scratch.bits();
        const qsizetype bpl = scratch.bytesPerLine();
        {
            QPainter sp(&scratch);
            const QTransform t = _s.T * QTransform::fromTranslate(-area.left(), -area.top());
            int applied = -1;
            for (const HairBar& h : hair) {
                const RoundBar& b = bars[h.Index];
                sp.resetTransform();
                sp.setClipRect(QRect(h.Ox - area.left(), h.M0 - area.top(), h.W, Probe));
                sp.setTransform(t);
                if (b.Paint != applied) {
                    ApplyPaintTo(sp, paints[b.Paint], s);
                    applied = b.Paint;
                }
                sp.drawRoundedRect(b.Rect, b.Radius, b.Radius);
            }
        }
        const auto row = [&](int y, int x) { return bits + qsizetype(y - area.top()) * bpl + size_t(x - area.left()) * 4; };
        for (const HairBar& h : hair) {
            const size_t n = size_t(h.Right - h.Left) * 4;
            bool same = true;
            for (int y = 1; y < Probe && same; ++y)
                same = std::memcmp(row(h.M0 + y, h.Left), row(h.M0, h.Left), n) == 0;
            if (!same) {
                // Not straight: left to the bar's own call.
                for (int y = 0; y < Probe; ++y)
                    std::memset(row(h.M0 + y, h.Left), 0, n);
                continue;
            }
            for (int y = h.M0 + Probe; y < h.M1; ++y)
                std::memcpy(row(y, h.Left), row(h.M0, h.Left), n);
            done[h.Index] = 1;
        }
        // The ends in place, in bands short enough for this thread, under the layer's clip.
        const QRect clip(QPoint(int(cl.left()), int(cl.top())), QPoint(int(cl.right()) - 1, int(cl.bottom()) - 1));
        _p.save();
        int applied = -1;
        for (const HairBar& h : hair) {
            if (!done[h.Index])
                continue;
            const RoundBar& b = bars[h.Index];
            if (b.Paint != applied) {
                Apply(paints[b.Paint]);
                applied = b.Paint;
            }
            const auto stroke = [&](int from, int to) {
                for (int y = from; y < to; y += Rows) {
                    _p.resetTransform();
                    _p.setClipRect(QRect(h.Ox, y, h.W, std::min(Rows, to - y)).intersected(clip), Qt::ReplaceClip);
                    _p.setTransform(_s.T);
                    _p.drawRoundedRect(b.Rect, b.Radius, b.Radius);
                }
            };
            stroke(h.Top, h.M0);
            stroke(h.M1, h.Bottom);
        }
        _p.resetTransform();
        _p.setClipRect(clip, Qt::ReplaceClip);
        _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
        _p.drawImage(area.topLeft(), scratch, QRect(QPoint(0, 0), area.size()));
        _p.restore();
        for (const HairBar& h : hair)
            for (int y = h.M0; y < h.M1; ++y)
                std::memset(row(y, h.Ox), 0, size_t(h.W) * 4);
    }
    for (size_t i = 0; i < bars.size(); ++i)
        if (!done[i])
            StrokeRoundRect(bars[i].Rect, bars[i].Radius, paints[bars[i].Paint]);
}

void ChartCanvas::StrokeRoundRect(const QRectF& r, qreal radius, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeRoundRect, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.E = radius; k.Paint = p; });
    if (!Touch(r, p.Width, [&] { return qHashMulti(0x5352u, r.x(), r.y(), r.width(), r.height(), radius, PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    if (TallRoundRect(r, radius, s) || TallHairlineRoundRect(r, radius, s))
        return;
    Apply(s);
    InRowBands(r.adjusted(-p.Width, -p.Width, p.Width, p.Width), [&] { _p.drawRoundedRect(r, radius, radius); });
}

bool ChartCanvas::AxisLine(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    if (_s.T.type() > QTransform::TxScale || (x1 != x2 && y1 != y2))
        return false;
    // In device pixels: a line of width w covers the pixels whose centres lie within w/2 of it.
    const QPointF a = _s.T.map(QPointF(x1, y1));
    const QPointF b = _s.T.map(QPointF(x2, y2));
    const qreal s = ScaleX();
    const int thick = qMax(1, int(std::lround(p.Width * s)));
    QRect dev;
    const bool horizontal = y1 == y2;
    if (p.Antialias && !AntialiasedRunIsFill(a, b, p, thick, horizontal))
        return false;
    if (horizontal) {
        const qreal lo = std::min(a.x(), b.x()), hi = std::max(a.x(), b.x());
        const int top = int(std::floor(a.y() - thick / 2.0 + 0.5));
        dev = QRect(QPoint(int(std::floor(lo)), top), QPoint(int(std::ceil(hi)) - 1, top + thick - 1));
    } else {
        const qreal lo = std::min(a.y(), b.y()), hi = std::max(a.y(), b.y());
        const int left = int(std::floor(a.x() - thick / 2.0 + 0.5));
        dev = QRect(QPoint(left, int(std::floor(lo))), QPoint(left + thick - 1, int(std::ceil(hi)) - 1));
    }
    if (dev.isEmpty())
        return true;
    const bool dashed = p.Dash.size() >= 2;
    const int on = dashed ? qMax(1, int(std::lround(p.Dash[0] * s))) : 0;
    const int off = dashed ? qMax(1, int(std::lround(p.Dash[1] * s))) : 0;
    // Its pixels are the device rectangle's, in its colour and dash: a line that moves less than a pixel
    // leaves its tiles as they were.
    if (!TouchDevice(QRectF(dev), [&] { return qHashMulti(0x414Cu, dev.x(), dev.y(), dev.width(), dev.height(), p.Color, horizontal, on, off); }))
        return true;
    // Blended straight into the image where the painter's clip is exactly the tracked rectangle: the engine
    // fills a dash pattern a few pixels at a time.
    if (DirectRun(dev, p.Color, dashed ? on : 0, off, horizontal))
        return true;
    // A painter's save and restore copy its whole state: hundreds of lines a frame only swap the transform.
    _p.resetTransform();
    _p.setRenderHint(QPainter::Antialiasing, false);
    const QBrush brush = dashed ? DashBrush(p.Color, on, off, horizontal, thick) : QBrush(Argb(p.Color));
    const QPointF origin = _p.brushOrigin();
    if (dashed)
        _p.setBrushOrigin(horizontal ? QPointF(0, dev.top()) : QPointF(dev.left(), 0));
    // Only the tiles to draw need its pixels: a line across the chart is cut to their runs (the dash pattern
    // stays anchored to the image).
    ForEachDrawnRun(dev, [&](const QRect& run) { FillBands(run, brush); });
    if (dashed)
        _p.setBrushOrigin(origin);
    _p.setTransform(_s.T);
    return true;
}

namespace {

// The colour as the raster engine blends it: premultiplied by its own rounding (a fill of one blank pixel).
quint32 EnginePremultiplied(quint32 argb) {
    thread_local QHash<quint32, quint32> colors;
    const auto it = colors.constFind(argb);
    if (it != colors.constEnd())
        return *it;
    if (colors.size() > 512)
        colors.clear();
    QImage one(1, 1, QImage::Format_ARGB32_Premultiplied);
    one.fill(Qt::transparent);
    {
        QPainter p(&one);
        p.fillRect(QRect(0, 0, 1, 1), QColor::fromRgba(argb));
    }
    const quint32 v = reinterpret_cast<const quint32*>(one.constScanLine(0))[0];
    colors.insert(argb, v);
    return v;
}

inline void CanvasBlendSpan(quint32* d, int n, quint32 c) {
    const quint32 ia = 255 - (c >> 24);
    if (ia == 0) {
        std::fill(d, d + n, c);
        return;
    }
    int i = 0;
#if defined(__SSE2__)
    const __m128i cv = _mm_set1_epi32(int(c)), iav = _mm_set1_epi32(int(ia * 0x01010101u));
    const auto at = [d](int k) { return reinterpret_cast<__m128i*>(d + k); };
    const auto four = [&](int k) {
        const __m128i t = _mm_loadu_si128(at(k));
        // Over blank pixels the sum is the colour itself.
        _mm_storeu_si128(at(k), CanvasBlank4(t) ? cv : _mm_add_epi32(cv, CanvasByteMul4(t, iav)));
    };
    // Sixteen blank pixels at once (most of a line across the dynamic layer), else four at a time.
    for (; i + 16 <= n; i += 16) {
        if (CanvasBlank16(d + i)) {
            for (int k = 0; k < 16; k += 4)
                _mm_storeu_si128(at(i + k), cv);
            continue;
        }
        for (int k = 0; k < 16; k += 4)
            four(i + k);
    }
    for (; i + 4 <= n; i += 4)
        four(i);
#endif
    for (; i < n; ++i)
        d[i] = c + CanvasByteMul(d[i], ia);
}

// The pixels of a horizontal dash pattern along a span, each as CanvasBlendSpan blends it: `phase` is the pattern's
// place at d[0], `on` of every `period` pixels drawn.
inline void CanvasBlendDashedSpan(quint32* d, int n, quint32 c, int phase, int on, int period) {
    const quint32 ia = 255 - (c >> 24);
    int i = 0;
#ifdef __SSE2__
    if (period <= 64) {
        // Four pixels at a time, blended whole and kept where the pattern is on; sixteen blank ones at once.
        quint32 pattern[64 + 16];
        for (int j = 0; j < period + 16; ++j)
            pattern[j] = j % period < on ? ~0u : 0u;
        const __m128i zero = _mm_setzero_si128();
        const __m128i alpha = _mm_set1_epi16(short(ia));
        const __m128i half = _mm_set1_epi16(0x80);
        const __m128i colour = _mm_set1_epi32(int(c));
        const auto mul = [&](__m128i v) {
            v = _mm_mullo_epi16(v, alpha);
            return _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(v, _mm_srli_epi16(v, 8)), half), 8);
        };
        const auto at = [d](int k) { return reinterpret_cast<__m128i*>(d + k); };
        const auto maskAt = [&](int ph) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(pattern + ph)); };
        // Four pixels from d + k, where the pattern stands at ph.
        const auto four = [&](int k, int ph) {
            const __m128i mask = maskAt(ph);
            if (_mm_movemask_epi8(mask) == 0)
                return;
            const __m128i px = _mm_loadu_si128(at(k));
            // Over blank pixels the blend is the colour itself (most of a line across the dynamic layer).
            if (CanvasBlank4(px)) {
                _mm_storeu_si128(at(k), _mm_and_si128(mask, colour));
                return;
            }
            const __m128i lo = mul(_mm_unpacklo_epi8(px, zero)), hi = mul(_mm_unpackhi_epi8(px, zero));
            const __m128i blended = _mm_add_epi32(_mm_packus_epi16(lo, hi), colour);
            _mm_storeu_si128(at(k), _mm_or_si128(_mm_and_si128(mask, blended), _mm_andnot_si128(mask, px)));
        };
        for (; i + 16 <= n; i += 16) {
            if (CanvasBlank16(d + i)) {
                for (int k = 0; k < 16; k += 4)
                    _mm_storeu_si128(at(i + k), _mm_and_si128(maskAt(phase + k), colour));
            } else {
                for (int k = 0; k < 16; k += 4)
                    four(i + k, phase + k);
            }
            phase += 16;
            while (phase >= period)
                phase -= period;
        }
        for (; i + 4 <= n; i += 4) {
            four(i, phase);
            phase += 4;
            while (phase >= period)
                phase -= period;
        }
    }
#endif
    for (; i < n; ++i) {
        if (phase < on)
            d[i] = ia == 0 ? c : c + CanvasByteMul(d[i], ia);
        if (++phase >= period)
            phase = 0;
    }
}

}  // namespace

bool ChartCanvas::DirectRun(const QRect& dev, quint32 color, int on, int off, bool horizontal) {
    // The painter clips to the tracked rectangle exactly only when its edges are whole device pixels and
    // nothing was cut out of it.
    const QRectF& cl = _s.Clip;
    if (_s.ClipKey != 0 || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied || !WholePixelEdges(cl) ||
        !IntSized(cl))
        return false;
    QRect r = dev.intersected(QRect(QPoint(int(cl.left()), int(cl.top())), QPoint(int(cl.right()) - 1, int(cl.bottom()) - 1)))
                  .intersected(_image.rect());
    if (r.isEmpty() || (color >> 24) == 0)
        return true;
    const quint32 c = EnginePremultiplied(color);
    if (c == 0)
        return true;
    const int period = on + off;
    const auto row = [&](int y, int x0, int x1) {
        quint32* line = reinterpret_cast<quint32*>(_bits + qsizetype(y) * _bytesPerLine);
        if (period == 0 || !horizontal) {
            if (period != 0) {
                // Vertical dashes: the pattern runs down the image from its top.
                const int phase = ((y % period) + period) % period;
                if (phase >= on)
                    return;
            }
            CanvasBlendSpan(line + x0, x1 - x0 + 1, c);
            return;
        }
        // Horizontal dashes: the pattern runs along the image from its left.
        int x = x0;
        int phase = ((x % period) + period) % period;
        if (x1 - x0 + 1 >= 16) {
            CanvasBlendDashedSpan(line + x0, x1 - x0 + 1, c, phase, on, period);
            return;
        }
        while (x <= x1) {
            if (phase < on) {
                const int n = std::min(on - phase, x1 - x + 1);
                CanvasBlendSpan(line + x, n, c);
                x += n;
                phase += n;
            } else {
                x += period - phase;
                phase = 0;
                continue;
            }
            if (phase >= period)
                phase = 0;
        }
    };
    const auto fill = [&](const QRect& run) {
        if (period == 0 && run.width() == 1) {
            // A solid column one pixel wide (the leaders of stacked labels): down the column in one loop.
            const quint32 ia = 255 - (c >> 24);
            const qsizetype stride = _bytesPerLine / qsizetype(sizeof(quint32));
            quint32* d = reinterpret_cast<quint32*>(_bits + qsizetype(run.top()) * _bytesPerLine) + run.left();
            int y = run.top();
            if (ia == 0) {
                for (; y <= run.bottom(); ++y, d += stride)
                    *d = c;
                return;
            }
#if defined(__SSE2__)
            // Four rows at a time, with the sums of CanvasByteMul4.
            const __m128i cv = _mm_set1_epi32(int(c)), iav = _mm_set1_epi32(int(ia * 0x01010101u));
            for (; y + 3 <= run.bottom(); y += 4, d += 4 * stride) {
                const __m128i t = _mm_setr_epi32(int(d[0]), int(d[stride]), int(d[2 * stride]), int(d[3 * stride]));
                const __m128i v = _mm_add_epi32(cv, CanvasByteMul4(t, iav));
                d[0] = quint32(_mm_cvtsi128_si32(v));
                d[stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0x55)));
                d[2 * stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xAA)));
                d[3 * stride] = quint32(_mm_cvtsi128_si32(_mm_shuffle_epi32(v, 0xFF)));
            }
#endif
            for (; y <= run.bottom(); ++y, d += stride)
                *d = c + CanvasByteMul(*d, ia);
            return;
        }
        for (int y = run.top(); y <= run.bottom(); ++y)
            row(y, run.left(), run.right());
    };
    ForEachDrawnRun(r, fill);
    return true;
}

void ChartCanvas::FillBands(const QRect& dev, const QBrush& brush) {
    // A fill of more than 96 rows goes to Qt's thread pool, and a vertical line is one span per row: waking
    // the pool's threads costs far more than filling a few hundred pixels here.
    for (int top = dev.top(); top <= dev.bottom(); top += BandRows)
        _p.fillRect(QRect(dev.left(), top, dev.width(), std::min(BandRows, dev.bottom() - top + 1)), brush);
}

void ChartCanvas::Line(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::Line, [&](ChartCanvasCall& k) { k.A = x1; k.B = y1; k.C = x2; k.D = y2; k.Paint = p; });
    if (!std::isfinite(x1) || !std::isfinite(y1) || !std::isfinite(x2) || !std::isfinite(y2))
        return;
    if (AxisLine(x1, y1, x2, y2, p))
        return;
    if (!Touch(QRectF(QPointF(x1, y1), QPointF(x2, y2)), p.Width + 1,
               [&] { return qHashMulti(0x4C49u, x1, y1, x2, y2, PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    if (DashByDash(x1, y1, x2, y2, s))
        return;
    Apply(s);
    _p.drawLine(QPointF(x1, y1), QPointF(x2, y2));
}

bool ChartCanvas::AntialiasedRunIsFill(QPointF a, QPointF b, const ChartPaint& p, int thick, bool horizontal) const {
    // An antialiased line covers whole pixels only where its edges lie on pixel edges (the one-pixel cosmetic pen
    // centred on a pixel, a wider pen of whole pixels between pixel edges) and its ends show no partial pixels; its
    // run is then blended as DirectRun blends, clipped exactly.
    const QRectF& cl = _s.Clip;
    if (!p.Dash.isEmpty() || _s.ClipKey != 0 || !_bits || _image.format() != QImage::Format_ARGB32_Premultiplied ||
        !WholePixelEdges(cl) || !IntSized(cl))
        return false;
    const qreal s = ScaleX();
    const bool hair = p.Width * s <= 1.5;
    if (!hair && p.Width * s != thick)
        return false;
    const qreal across = horizontal ? a.y() : a.x();
    const qreal edge = across - (hair ? 1 : thick) / 2.0;
    if (!std::isfinite(edge) || edge != std::floor(edge) || std::abs(edge) > 1e6)
        return false;
    const qreal lo = horizontal ? std::min(a.x(), b.x()) : std::min(a.y(), b.y());
    const qreal hi = horizontal ? std::max(a.x(), b.x()) : std::max(a.y(), b.y());
    if (!(std::abs(lo) < 1e6) || !(std::abs(hi) < 1e6) || !(hi > lo))
        return false;
    // An end shows no partial pixel when it lies beyond the clip, or when a flat cap ends it on a pixel edge.
    const qreal reach = thick + 2;
    const bool flat = p.Cap == Qt::FlatCap;
    const bool loHidden = lo <= (horizontal ? cl.left() : cl.top()) - reach || (flat && lo == std::floor(lo));
    const bool hiHidden = hi >= (horizontal ? cl.right() : cl.bottom()) + reach || (flat && hi == std::floor(hi));
    return loHidden && hiHidden;
}

bool ChartCanvas::DashByDash(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p) {
    // A dashed antialiased hairline stroked whole makes hundreds of spans, which Qt hands to its thread pool;
    // its dashes one by one make a few each. They go to the engine in one call: its hairline stroker blends each
    // line's spans before the next, so the pixels are those of one call a dash, without the cost of each call.
    if (!p.Antialias || p.Dash.size() < 2 || p.Width * ScaleX() > 1.5)
        return false;
    qreal period = 0;
    for (const qreal v : p.Dash)
        period += std::max<qreal>(0, v);
    const qreal len = std::hypot(x2 - x1, y2 - y1);
    if (!(period > 0.5) || !(len > 0) || len / period * qreal(p.Dash.size()) > 4096)
        return false;
    ChartPaint solid = p;
    solid.Dash.clear();
    Apply(solid);
    const qreal ux = (x2 - x1) / len, uy = (y2 - y1) / len;
    thread_local std::vector<QLineF> dashes;
    dashes.clear();
    qreal t = 0;
    for (qsizetype k = 0; t < len; ++k) {
        const qreal v = std::max<qreal>(0, p.Dash[k % p.Dash.size()]);
        if (k % 2 == 0 && v > 0) {
            const qreal e = std::min(len, t + v);
            dashes.emplace_back(QPointF(x1 + ux * t, y1 + uy * t), QPointF(x1 + ux * e, y1 + uy * e));
        }
        t += v;
    }
    if (!dashes.empty())
        _p.drawLines(dashes.data(), int(dashes.size()));
    return true;
}

void ChartCanvas::Polyline(const QPointF* points, int count, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::Polyline, [&](ChartCanvasCall& k) { k.Points = QList<QPointF>(points, points + std::max(0, count)); k.Paint = p; });
    if (count < 2)
        return;
    if (_tw > 0) {
        qreal l = points[0].x(), r = l, t = points[0].y(), b = t;
        for (int i = 1; i < count; ++i) {
            l = std::min(l, points[i].x());
            r = std::max(r, points[i].x());
            t = std::min(t, points[i].y());
            b = std::max(b, points[i].y());
        }
        if (!Touch(QRectF(QPointF(l, t), QPointF(r, b)), p.Width + 1,
                   [&] { return qHashMulti(0x504Cu, PointsHash(points, count), PaintHash(p)); }))
            return;
    }
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    if (WidePolyline(points, count, s))
        return;
    _p.drawPolyline(points, count);
}

bool ChartCanvas::WidePolyline(const QPointF* points, int count, const ChartPaint& p) {
    // A wide antialiased polyline is stroked into one outline, and Qt rasterises an outline in bands of rows,
    // each band walking all its edges: across a chart at scale 2 that grows with the square of the size. Cut
    // into strips of device columns, each strip strokes only the run of segments that reaches it, one segment
    // more each way so that its joins are the whole line's, clipped to the strip: its pixels are the whole
    // line's. Only lines whose x never goes back (series over bars) and without dashes, whose phase would
    // restart in each strip. A strip holds about sixteen segments: more make its outline costly (bars 4 device
    // pixels apart at scale 2), fewer its fixed costs.
    constexpr int StripPx = 256;
    const qreal s = ScaleX();
    if (!p.Antialias || !p.Dash.isEmpty() || p.Width * s <= 1.5 || count < 16 || _s.T.type() > QTransform::TxScale ||
        !(_s.T.m11() > 0))
        return false;
    thread_local std::vector<qreal> xs;
    xs.resize(size_t(count));
    for (int i = 0; i < count; ++i) {
        xs[size_t(i)] = points[i].x() * _s.T.m11() + _s.T.dx();
        if (!std::isfinite(xs[size_t(i)]) || !std::isfinite(points[i].y()) || std::abs(xs[size_t(i)]) > 1e6 ||
            (i > 0 && xs[size_t(i)] < xs[size_t(i) - 1]))
            return false;
    }
    // Joins reach at most the miter limit (2) times half the width past a vertex; caps half the width.
    const qreal reach = p.Width * s * 2 + 2;
    const int left = int(std::floor(xs.front() - reach)), right = int(std::ceil(xs.back() + reach));
    if (right - left < 2 * StripPx)
        return false;
    const QTransform t = _s.T;
    int first = 0;
    const int strip = std::clamp(int(std::lround(16 * (xs.back() - xs.front()) / (count - 1))), 64, StripPx);
    for (int x0 = left; x0 < right; x0 += strip) {
        const int x1 = std::min(right, x0 + strip);
        // Segment i runs from vertex i to i + 1; the strip needs those within reach of [x0, x1).
        while (first < count - 2 && xs[size_t(first) + 1] + reach < x0)
            ++first;
        int last = first;
        while (last < count - 2 && xs[size_t(last) + 1] - reach < x1)
            ++last;
        const int from = std::max(0, first - 1), to = std::min(count - 1, last + 2);
        _p.save();
        _p.resetTransform();
        _p.setClipRect(QRect(x0, -(1 << 20), x1 - x0, 1 << 21), Qt::IntersectClip);
        _p.setTransform(t);
        _p.drawPolyline(points + from, to - from + 1);
        _p.restore();
    }
    return true;
}

void ChartCanvas::FillPolygon(const QList<QPointF>& points, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillPolygon, [&](ChartCanvasCall& k) { k.Points = points; k.Paint = p; });
    if (points.size() < 3)
        return;
    // An axis-aligned rectangle (zones, plates) is a rectangle fill, cut into bands.
    if (points.size() == 4 && _s.T.type() <= QTransform::TxScale) {
        const QPointF& a = points[0], &b = points[1], &c = points[2], &d = points[3];
        const bool rect = (a.y() == b.y() && b.x() == c.x() && c.y() == d.y() && d.x() == a.x()) ||
                          (a.x() == b.x() && b.y() == c.y() && c.x() == d.x() && d.y() == a.y());
        if (rect) {
            FillRect(QRectF(a, c).normalized(), ChartPaint::Fill(p.Color));
            return;
        }
    }
    if (!Touch(QPolygonF(points).boundingRect(), 1,
               [&] { return qHashMulti(0x4650u, PointsHash(points.constData(), int(points.size())), PaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawPolygon(points.constData(), int(points.size()));
}

void ChartCanvas::StrokePolygon(const QList<QPointF>& points, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokePolygon, [&](ChartCanvasCall& k) { k.Points = points; k.Paint = p; });
    if (points.size() < 2)
        return;
    if (!Touch(QPolygonF(points).boundingRect(), p.Width + 1,
               [&] { return qHashMulti(0x5350u, PointsHash(points.constData(), int(points.size())), PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawPolygon(points.constData(), int(points.size()));
}

void ChartCanvas::FillPath(const QPainterPath& path, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillPath, [&](ChartCanvasCall& k) { k.Path = path; k.Paint = p; });
    if (!Touch(path.controlPointRect(), 1, [&] { return qHashMulti(0x4654u, PathHash(path), PaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawPath(path);
}

void ChartCanvas::StrokePath(const QPainterPath& path, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokePath, [&](ChartCanvasCall& k) { k.Path = path; k.Paint = p; });
    if (!Touch(path.controlPointRect(), p.Width + 1, [&] { return qHashMulti(0x5354u, PathHash(path), PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawPath(path);
}

void ChartCanvas::FillCircle(QPointF c, qreal r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::FillCircle, [&](ChartCanvasCall& k) { k.A = c.x(); k.B = c.y(); k.C = r; k.Paint = p; });
    if (!Touch(QRectF(c.x() - r, c.y() - r, 2 * r, 2 * r), 1, [&] { return qHashMulti(0x4643u, c.x(), c.y(), r, PaintHash(p)); }))
        return;
    Apply(ChartPaint::Fill(p.Color, p.Antialias));
    _p.drawEllipse(c, r, r);
}

void ChartCanvas::StrokeOval(const QRectF& r, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::StrokeOval, [&](ChartCanvasCall& k) { k.A = r.x(); k.B = r.y(); k.C = r.width(); k.D = r.height(); k.Paint = p; });
    if (!Touch(r, p.Width + 1, [&] { return qHashMulti(0x534Fu, r.x(), r.y(), r.width(), r.height(), PaintHash(p)); }))
        return;
    ChartPaint s = p;
    s.Style = ChartPaint::Kind::Stroke;
    Apply(s);
    _p.drawEllipse(r);
}

namespace {

// The metrics of the face `font` (the key of `p`'s face), kept with the fonts.
const QFontMetricsF& CanvasMetrics(const CanvasFontKey& font, const ChartPaint& p) {
    auto& cache = FontCache();
    auto m = cache.Metrics.find(font);
    if (m == cache.Metrics.end())
        m = cache.Metrics.insert(font, QFontMetricsF(ChartCanvas::Font(p), &MetricsDevice()));
    return *m;
}

const CanvasTextEntry& CachedTextEntry(const CanvasTextKey& key, const ChartPaint& p) {
    auto& cache = FontCache();
    const QString& text = key.Text;
    auto it = cache.Texts.find(key);
    if (it == cache.Texts.end()) {
        // Texts that change with every tick (live P/L) fill the cache: the ones still shown survive a turn-over.
        if (cache.Texts.size() >= CanvasFontCache::MaxTexts) {
            cache.Older = std::move(cache.Texts);
            cache.Texts = {};
        }
        const auto old = cache.Older.constFind(key);
        if (old != cache.Older.constEnd())
            return *cache.Texts.insert(key, *old);
        const QFontMetricsF& m = CanvasMetrics(key.Font, p);
        CanvasTextEntry e;
        e.Text = QStaticText(text);
        // Never markup: a label reading "<b>x</b>" shows exactly that.
        e.Text.setTextFormat(Qt::PlainText);
        e.Text.setPerformanceHint(QStaticText::AggressiveCaching);
        e.Width = m.horizontalAdvance(text);
        e.Ascent = m.ascent();
        it = cache.Texts.insert(key, e);
    }
    return *it;
}

const CanvasTextEntry& TextEntry(const QString& text, const ChartPaint& p) {
    auto& memo = LookupMemo();
    const int size100 = CanvasTextSize100(p);
    auto& slot = memo.Texts[CanvasLookupMemo::SlotOf(text, size100)];
    if (CanvasLookupMemo::Holds(slot, text, size100, p))
        return slot.Entry;
    const CanvasTextKey key{KeyOf(p), text};
    const CanvasTextEntry& found = CachedTextEntry(key, p);
    CanvasLookupMemo::Fill(slot, text, key.Font);
    slot.Entry = found;
    return slot.Entry;
}

}  // namespace

qreal ChartCanvas::TextWidth(const QString& text, const ChartPaint& p) {
    if (text.isEmpty())
        return 0;
    return TextEntry(text, p).Width;
}

QRectF ChartCanvas::TextInk(const QString& text, const ChartPaint& p) {
    if (text.isEmpty())
        return {};
    auto& memo = LookupMemo();
    const int size100 = CanvasTextSize100(p);
    const size_t at = CanvasLookupMemo::SlotOf(text, size100);
    if (CanvasLookupMemo::Holds(memo.Inks[at], text, size100, p))
        return memo.InkRects[at];
    thread_local QHash<CanvasTextKey, QRectF> inks;
    CanvasTextKey key{KeyOf(p), text};
    QRectF ink;
    const auto it = inks.constFind(key);
    if (it != inks.constEnd()) {
        ink = *it;
    } else {
        if (inks.size() >= CanvasFontCache::MaxTexts)
            inks.clear();
        ink = CanvasMetrics(key.Font, p).tightBoundingRect(text);
        inks.insert(key, ink);
    }
    CanvasLookupMemo::Fill(memo.Inks[at], text, key.Font);
    memo.InkRects[at] = ink;
    return ink;
}

void ChartCanvas::Text(const QString& text, qreal x, qreal baseline, const ChartPaint& p) {
    const Kept kept = Keep(ChartCanvasCall::Op::Text, [&](ChartCanvasCall& k) { k.Text = text; k.A = x; k.B = baseline; k.Paint = p; });
    if (text.isEmpty() || !std::isfinite(x) || !std::isfinite(baseline) || std::abs(x) > 1e6 || std::abs(baseline) > 1e6)
        return;
    const CanvasTextEntry& e = TextEntry(text, p);
    if (_tapeDepth == 1 && _keptCall && _keptCall->Kind == ChartCanvasCall::Op::Text) {
        _keptCall->Layout = e.Text;
        _keptCall->TextWidth = e.Width;
        _keptCall->TextAscent = e.Ascent;
    }
    LaidOutText(text, x, baseline, p, e.Text, e.Width, e.Ascent);
}

void ChartCanvas::LaidOutText(const QString& text, qreal x, qreal baseline, const ChartPaint& p, const QStaticText& layout,
                              qreal width, qreal ascent) {
    if (_tw > 0 && !Touch(QRectF(x - 2, baseline - p.TextSize * 1.2, width + 4, p.TextSize * 1.6), 1,
                          [&] { return qHashMulti(0x5458u, text, x, baseline, PaintHash(p)); }))
        return;
    const QFont& f = Font(p);
    // Hundreds of texts a pass, most in the face and colour of the one before: the painter is handed a font or pen
    // only when it holds another (setting the same one makes a new font and pen each time and changes nothing).
    if (_p.testRenderHint(QPainter::TextAntialiasing) != p.Antialias)
        _p.setRenderHint(QPainter::TextAntialiasing, p.Antialias);
    if (!(f.isCopyOf(_textFontGiven) && _p.font().isCopyOf(_textFontHeld))) {
        _p.setFont(f);
        _textFontGiven = f;
        _textFontHeld = _p.font();
    }
    if (!_textPen || _textPenColor != p.Color || !(_p.pen() == *_textPen)) {
        _p.setPen(Argb(p.Color));
        _textPen = _p.pen();
        _textPenColor = p.Color;
    }
    if (p.Skew != 0) {
        _p.save();
        _p.translate(x, baseline);
        QTransform t;
        t.shear(p.Skew, 0);
        _p.setTransform(t, true);
        _p.drawStaticText(QPointF(0, -ascent), layout);
        _p.restore();
        return;
    }
    _p.drawStaticText(QPointF(x, baseline - ascent), layout);
}

void ChartCanvas::TextHalo(const QString& text, qreal x, qreal baseline, const ChartPaint& p, qreal width) {
    // Not kept itself: a tape holds the sprite's blit (or, painted in place, its texts), which plays without
    // measuring the text or finding the sprite again.
    if (text.isEmpty() || !std::isfinite(x) || !std::isfinite(baseline) || !std::isfinite(width))
        return;
    // Eight offset copies cost a fraction of a stroked text path; painted once as a sprite, a ninth of that.
    const qreal d = width / 2;
    const qreal e = d * 0.7071;
    const auto paint = [&](ChartCanvas& c) {
        const QPointF offsets[] = {{d, 0}, {-d, 0}, {0, d}, {0, -d}, {e, e}, {-e, e}, {e, -e}, {-e, -e}};
        for (const QPointF& o : offsets)
            c.Text(text, x + o.x(), baseline + o.y(), p);
    };
    const QRectF bounds(x - d - 2, baseline - p.TextSize * 1.2 - d, TextWidth(text, p) + 2 * d + 4, p.TextSize * 1.6 + 2 * d);
    const CanvasFontKey font = KeyOf(p);
    Sprite(qHashMulti(0x4841u, text, font.Family, font.Size100, font.Bold, p.Color, p.Skew, qRound(width * 100)), bounds, paint);
}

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
        image.format() != QImage::Format_ARGB32_Premultiplied || !WholePixelEdges(cl) || !IntSized(cl))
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

void ChartCanvas::CopyImage(qreal x, qreal y, const QImage& image, const QRect& source) {
    const Kept kept = Keep(ChartCanvasCall::Op::CopyImage, [&](ChartCanvasCall& k) { k.A = x; k.B = y; k.Image = image; k.Source = source; });
    const QPointF at = _s.T.map(QPointF(x, y));
    if (!TouchDevice(QRectF(at, QSizeF(source.size())), [&] { return qHashMulti(0x4349u, image.cacheKey(), at.x(), at.y(), source.x(), source.y(), source.width(), source.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setCompositionMode(QPainter::CompositionMode_Source);
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(at, image, source);
    _p.restore();
}

void ChartCanvas::DrawImage(qreal x, qreal y, const QImage& image, const QRect& source) {
    const Kept kept = Keep(ChartCanvasCall::Op::DrawImage, [&](ChartCanvasCall& k) { k.A = x; k.B = y; k.Image = image; k.Source = source; });
    const QPointF at = _s.T.map(QPointF(x, y));
    if (!TouchDevice(QRectF(at, QSizeF(source.size())), [&] { return qHashMulti(0x4449u, image.cacheKey(), at.x(), at.y(), source.x(), source.y(), source.width(), source.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(at, image, source);
    _p.restore();
}

void ChartCanvas::ImageAtop(quint64 hash, const QRect& device, const QImage& image) {
    const Kept kept = Keep(ChartCanvasCall::Op::ImageAtop, [&](ChartCanvasCall& k) { k.Key = hash; k.Image = image; k.Source = device; });
    const QRect d = device.intersected(image.rect());
    if (d.isEmpty() || !TouchDevice(QRectF(d), [&] { return qHashMulti(0x4154u, hash, d.x(), d.y(), d.width(), d.height()); }))
        return;
    _p.save();
    _p.resetTransform();
    _p.setCompositionMode(QPainter::CompositionMode_SourceAtop);
    _p.setRenderHint(QPainter::SmoothPixmapTransform, false);
    _p.drawImage(d.topLeft(), image, d);
    _p.restore();
}

}  // namespace ondel::chartui
