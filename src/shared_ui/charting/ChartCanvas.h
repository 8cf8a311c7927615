#pragma once

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QList>
#include <QPainter>
#include <QPainterPath>
#include <QPen>
#include <QPointF>
#include <QRectF>
#include <QStaticText>
#include <QString>
#include <QTransform>

#include <algorithm>
#include <functional>
#include <optional>
#include <vector>

namespace ondel::chartui {

struct ChartSpriteCache;

// How one canvas operation paints: colour, fill or stroke, width, dash, anti-aliasing and, for text, the
// face. A plain value: a chart's paint set holds its own, and a painter changes only its copies.
struct ChartPaint {
    enum class Kind { Fill = 0, Stroke = 1 };
    quint32 Color = 0xFF000000;
    Kind Style = Kind::Fill;
    float Width = 1;              // stroke width in control units
    QList<qreal> Dash;            // on, off, … in control units; empty: continuous
    bool Antialias = false;
    Qt::PenCapStyle Cap = Qt::FlatCap;
    Qt::PenJoinStyle Join = Qt::MiterJoin;
    // Text.
    QString Family;
    float TextSize = 10;
    bool Bold = false;
    float Skew = 0;               // horizontal shear of italic text (−0.25)

    static ChartPaint Fill(quint32 color, bool aa = false) {
        ChartPaint p;
        p.Color = color;
        p.Antialias = aa;
        return p;
    }
    static ChartPaint Stroke(quint32 color, float width, bool aa = false, QList<qreal> dash = {}) {
        ChartPaint p;
        p.Color = color;
        p.Style = Kind::Stroke;
        p.Width = width;
        p.Antialias = aa;
        p.Dash = std::move(dash);
        return p;
    }
    static ChartPaint Text(quint32 color, const QString& family, float size, bool bold = false) {
        ChartPaint p;
        p.Color = color;
        p.Family = family;
        p.TextSize = size;
        p.Bold = bold;
        p.Antialias = true;
        return p;
    }
    ChartPaint WithColor(quint32 c) const {
        ChartPaint p = *this;
        p.Color = c;
        return p;
    }
    ChartPaint WithAlpha(int a) const { return WithColor((Color & 0x00FFFFFFu) | (quint32(qBound(0, a, 255)) << 24)); }
    ChartPaint WithWidth(float w) const {
        ChartPaint p = *this;
        p.Width = w;
        return p;
    }
    bool operator==(const ChartPaint&) const = default;
};

// One call made on a canvas, kept to be made again (see ChartCanvas::RecordInto). A plain record, so that a
// tape reused from frame to frame allocates nothing per call.
struct ChartCanvasCall {
    enum class Op : quint8 {
        Save, Restore, ClipRect, ClipOut, Translate, Scale, Shear, Clear, FillRect, FillRoundRect, StrokeRect,
        StrokeRoundRect, Line, Polyline, FillPolygon, StrokePolygon, FillPath, StrokePath, FillCircle, StrokeOval,
        Text, TextHalo, CopyImage, DrawImage, ImageAtop, Sprite, Segment, Checkpoint
    };
    Op Kind = Op::Save;
    qreal A = 0, B = 0, C = 0, D = 0, E = 0;   // coordinates, sizes, radius or width, in the call's order
    quint64 Key = 0;                           // a colour or a sprite's hash
    ChartPaint Paint;
    QString Text;
    QList<QPointF> Points;
    QPainterPath Path;
    QImage Image;
    QRect Source;
    const std::vector<ChartCanvasCall>* Nested = nullptr;   // a kept segment's calls (Op::Segment)
    // A text's layout, width and font ascent as the call found them (Op::Text): played without looking them up.
    std::optional<QStaticText> Layout;   // (a blank QStaticText allocates)
    // The thread that laid it out: a layout holds that thread's font engines, which are not for another thread.
    const void* LayoutThread = nullptr;
    qreal TextWidth = 0, TextAscent = 0;
    // What the call touched while it was kept, in device pixels (empty: nothing); unknown unless Bounded.
    bool Bounded = false;
    QRectF Device;
};

// The chart's canvas: exactly the drawing operations the renderer uses, over a QPainter on an image in
// device pixels. Thin axis-aligned lines are filled rectangles and their dashes a pattern brush (a QPainter
// line of 1 px costs a thousand times more); texts are always plain text. It can record which tiles of the
// image it touched, so a host uploads only those.
class ChartCanvas {
public:
    // Paints on `image`, whose pixels are `dpr` times the control units; the canvas starts scaled by dpr.
    ChartCanvas(QImage& image, qreal dpr);
    ~ChartCanvas();
    ChartCanvas(const ChartCanvas&) = delete;
    ChartCanvas& operator=(const ChartCanvas&) = delete;

    // Marks the tiles of tw × th device pixels that every later operation touches (see Touched).
    void TrackTiles(int tw, int th);
    const std::vector<quint8>& Touched() const { return _touched; }
    int TilesX() const { return _tilesX; }
    // With tiles tracked: folds every later operation (what it draws, with the transform and clip it draws
    // under) into the hash of each tile it touches, in order; two frames whose tile hashes agree paint that tile
    // alike. With `paint` false nothing reaches the image.
    void HashTiles(std::vector<quint64>& hashes, bool paint);
    // With tiles tracked: draws only the operations that touch a tile marked in `only`; the others are
    // skipped whole, so pixels outside those tiles are left undefined.
    void OnlyTiles(const std::vector<quint8>& only);

    // The calls made on a canvas, with their arguments, to be played again on another one.
    using Tape = std::vector<ChartCanvasCall>;
    // Keeps every later call on `tape` (a call the canvas makes on itself only once), so that a pass that was
    // only hashed can be drawn for its changed tiles without being run again. Sprites are painted as they are
    // met, since their draw functions live no longer than the call. Painter() calls are not kept.
    void RecordInto(Tape& tape);
    // Makes the calls of `tape` on this canvas, in order.
    void Replay(const Tape& tape);
    // A point in a pass up to which a tile's pixels can be taken from an earlier pass: while hashing, each tile's
    // hash as it stands is added to the lists set with HashCheckpoints, one list a checkpoint; on a tape, Replay
    // calls the function set with OnCheckpoint there, with the checkpoint's place among the pass's (0 first). Not
    // within a segment.
    void Checkpoint();
    void HashCheckpoints(std::vector<std::vector<quint64>>& into) { _checkpointInto = &into; }
    void OnCheckpoint(std::function<void(int)> fn) { _onCheckpoint = std::move(fn); }
    // While replaying: makes only the calls that set the state (save, restore, clip, transform), none that draws.
    void SkipDraws(bool skip) { _skipDraws = skip; }

    // A run of calls kept apart, with what they fold into each tile's hash, so that a later pass that would make
    // the same calls from the same state plays it instead of making them again.
    struct Segment {
        Tape Calls;
        std::vector<quint64> Hashes;   // per tile, 0 where the run touches nothing
        QTransform T;                  // the state the run started from
        QRectF Clip;
        quint64 ClipKey = 0;
    };
    // Whether a segment can be made here: tiles are hashed and no segment or call is under way.
    bool CanSegment() const { return _hashes && _tapeDepth == 0 && !_segment; }
    // Whether this canvas only hashes and records (where segments are played).
    bool Recording() const { return CanSegment() && _tape && _hashOnly; }
    // Every later call goes on `s` (and is drawn if this canvas draws) and into its hashes alone, until EndSegment.
    void BeginSegment(Segment& s);
    // Ends the segment and folds its hashes into this canvas's tiles, as PlaySegment does.
    void EndSegment();
    // While recording: folds the segment's hashes into this canvas's tiles and keeps one call that replays its
    // calls. False (and nothing done) when the segment was made from another state or tile grid.
    bool PlaySegment(const Segment& s);

    void Save();
    void Restore();
    void ClipRect(const QRectF& r);
    // Cuts a rectangle out of the clip.
    void ClipOut(const QRectF& r);
    void Translate(qreal dx, qreal dy);
    void Scale(qreal sx, qreal sy);
    void Shear(qreal sh);
    // Device pixels per control unit horizontally (1 when not positive).
    qreal ScaleX() const;
    QRectF ClipBounds() const;   // control units

    // Every pixel of the image (ignores clip and transform).
    void Clear(quint32 color);
    void FillRect(const QRectF& r, const ChartPaint& p);
    void FillRoundRect(const QRectF& r, qreal radius, const ChartPaint& p);
    void StrokeRect(const QRectF& r, const ChartPaint& p);
    void StrokeRoundRect(const QRectF& r, qreal radius, const ChartPaint& p);
    // Rounded rectangles side by side, left to right (volume bars): each filled with fills[Paint] and then, when
    // `edges` is given, stroked with edges[Paint], leaving the pixels of FillRoundRect and StrokeRoundRect made
    // for each in turn.
    struct RoundBar {
        QRectF Rect;
        qreal Radius = 0;
        int Paint = 0;
    };
    void RoundBars(const std::vector<RoundBar>& bars, const ChartPaint* fills, const ChartPaint* edges);
    void Line(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p);
    void Polyline(const QPointF* points, int count, const ChartPaint& p);
    void Polyline(const QList<QPointF>& points, const ChartPaint& p) { Polyline(points.constData(), int(points.size()), p); }
    void FillPolygon(const QList<QPointF>& points, const ChartPaint& p);
    void StrokePolygon(const QList<QPointF>& points, const ChartPaint& p);
    void FillPath(const QPainterPath& path, const ChartPaint& p);
    void StrokePath(const QPainterPath& path, const ChartPaint& p);
    void FillCircle(QPointF c, qreal r, const ChartPaint& p);
    void StrokeOval(const QRectF& r, const ChartPaint& p);
    // Plain text, never markup; (x, baseline).
    void Text(const QString& text, qreal x, qreal baseline, const ChartPaint& p);
    // The text drawn around itself in the paint's colour, `width` thick: a readable edge over candles.
    void TextHalo(const QString& text, qreal x, qreal baseline, const ChartPaint& p, qreal width);
    qreal TextWidth(const QString& text, const ChartPaint& p);
    // The bounds of the text's outlines from (x, baseline), as its font's metrics give them (no partial pixels).
    QRectF TextInk(const QString& text, const ChartPaint& p);
    // An image (device pixels of `dpr` per unit) at (x, y), copied as it is (no blending, no filtering).
    void CopyImage(qreal x, qreal y, const QImage& image, const QRect& source);
    // An image blended over, no filtering.
    void DrawImage(qreal x, qreal y, const QImage& image, const QRect& source);
    // The pixels `device` of an image of this canvas's size (device pixels), blended over the same pixels here but
    // only where something is painted already (source atop): a layer laid over what was painted below it, without
    // covering what lies beside. `hash` names the image's pixels there. Ignores the transform; keeps the clip.
    void ImageAtop(quint64 hash, const QRect& device, const QImage& image);

    // Paints `draw` (in this canvas's units, at its true place) once into a small image and blits that image
    // from then on. `key` names everything that shapes the pixels apart from the place; `bounds` holds them all.
    // Antialiased shapes of more than 96 spans go to Qt's thread pool and its wake-ups cost far more than the
    // shape: a blit of a sprite never does. Under a rotation or shear it paints directly.
    void Sprite(quint64 key, const QRectF& bounds, const std::function<void(ChartCanvas&)>& draw);
    // Sprites this thread's canvases have painted (not blitted) so far (tests, benchmarks).
    static qint64 SpritesPainted();
    // An image of device pixels blended over at whole device pixels (x, y), ignoring the transform; `hash` names
    // its pixels, as a sprite's key does. Kept on a tape as a sprite's blit.
    void BlitAt(quint64 hash, int x, int y, const QImage& image);
    // Calls that leave exactly the pixels BlitAt(hash, …) of an image covering `device` would leave, made in place
    // and hashed as that blit, so that a later pass which blits the image keeps the tiles. Not while recording
    // (then made as they are).
    void PaintAsBlit(quint64 hash, const QRect& device, const std::function<void()>& draw);
    // The transform to device pixels and the clip in device pixels.
    const QTransform& Transform() const { return _s.T; }
    const QRectF& DeviceClip() const { return _s.Clip; }
    // Sprites are cached per thread, and a sprite keeps the pixels of its first making (the same within an eighth
    // of a device pixel, not always to the last bit). A thread that paints part of another thread's frame uses
    // that thread's sprites, so that the frame is the one that thread alone would paint: the other thread lends
    // them (a SpriteLoan, made on it and living until the paint is done), the painting thread borrows them for
    // its paint (a SpriteBorrow). The cache is locked meanwhile.
    class SpriteLoan {
    public:
        SpriteLoan();
        ~SpriteLoan();
        SpriteLoan(const SpriteLoan&) = delete;
        SpriteLoan& operator=(const SpriteLoan&) = delete;
    private:
        friend class ChartCanvas;
        friend class SpriteBorrow;
        ChartSpriteCache* _cache;
    };
    class SpriteBorrow {
    public:
        explicit SpriteBorrow(const SpriteLoan& loan);
        ~SpriteBorrow();
        SpriteBorrow(const SpriteBorrow&) = delete;
        SpriteBorrow& operator=(const SpriteBorrow&) = delete;
    private:
        ChartSpriteCache* _was;
    };

    QPainter& Painter() { return _p; }

    // Fills are cut into bands of this many device rows (see FillRect).
    static constexpr int BandRows = 64;

    // Shared by the canvases of one thread: fonts are costly to make and to measure with.
    static const QFont& Font(const ChartPaint& p);

private:
    struct State {
        QTransform T;
        QRectF Clip;          // device pixels
        quint64 ClipKey = 0;  // the cut-outs, which Clip does not hold
    };
    // Marks the tiles an operation of these bounds touches; false when it must not draw (only hashed, or
    // outside the tiles to draw). `hash` names what it draws apart from transform and clip.
    template <class Hash>
    bool Touch(const QRectF& logical, qreal pad, const Hash& hash);
    template <class Hash>
    bool TouchDevice(QRectF device, const Hash& hash);
    // Counts a call's depth while recording: only the outermost call goes on the tape.
    class Kept {
    public:
        explicit Kept(ChartCanvas* c) : _c(c) {}
        Kept(const Kept&) = delete;
        Kept& operator=(const Kept&) = delete;
        ~Kept() {
            if (_c && --_c->_tapeDepth == 0)
                _c->_keptCall = nullptr;
        }
    private:
        ChartCanvas* _c;
    };
    // `fill` writes the call's arguments; it runs only while recording.
    template <class Fill>
    Kept Keep(ChartCanvasCall::Op op, const Fill& fill) {
        if (!_tape)
            return Kept(nullptr);
        if (_tapeDepth == 0) {
            ChartCanvasCall& call = _tape->emplace_back();
            call.Kind = op;
            fill(call);
            _keptCall = &call;
        }
        ++_tapeDepth;
        return Kept(this);
    }
    void BlitSprite(quint64 hash, int x, int y, const QImage& image);
    // Text's drawing, once its layout is known.
    void LaidOutText(const QString& text, qreal x, qreal baseline, const ChartPaint& p, const QStaticText& layout,
                     qreal width, qreal ascent);
    // A premultiplied image at whole device pixels blended straight into the image, as the raster engine's
    // source-over of an image does; false when the painter's clip is not exactly the tracked rectangle.
    bool DirectBlit(int x, int y, const QImage& image);
    void Fold(const Segment& s);
    void Apply(const ChartPaint& p);
    // A tall antialiased rounded rectangle filled or stroked through a short copy; false when it does not apply.
    bool TallRoundRect(const QRectF& r, qreal radius, const ChartPaint& p);
    // A tall antialiased hairline rounded rectangle: its ends stroked in place, its straight rows through a copy.
    bool TallHairlineRoundRect(const QRectF& r, qreal radius, const ChartPaint& p);
    // RoundBars' fills or its strokes wider than a device pixel, the tall ones painted short on one scratch image.
    void TallBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints, bool stroke, qreal reach);
    // RoundBars' hairline strokes: as TallHairlineRoundRect, with every straight part on one scratch image.
    void HairBarsPass(const std::vector<RoundBar>& bars, const ChartPaint* paints);
    // RoundBars' fills of bars that share pixels, under a clip of whole device pixels: each painted short on one
    // scratch image, in a cell of its own, then stretched and blended into the image bar by bar. False (nothing
    // painted) when a bar does not fit a cell.
    bool BarsInOrder(const std::vector<RoundBar>& bars, const ChartPaint* fills);
    // A wide antialiased polyline stroked in strips of device columns; false when it does not apply.
    bool WidePolyline(const QPointF* points, int count, const ChartPaint& p);
    bool AxisLine(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p);
    // Whether an antialiased axis-aligned line leaves exactly the pixels of its device run blended by DirectRun.
    bool AntialiasedRunIsFill(QPointF a, QPointF b, const ChartPaint& p, int thick, bool horizontal) const;
    bool DashByDash(qreal x1, qreal y1, qreal x2, qreal y2, const ChartPaint& p);
    // An axis-aligned run of device pixels blended straight into the image, dashed when `on` is positive (the
    // pattern anchored at the image's left or top); false when the painter's clip is not the tracked one.
    bool DirectRun(const QRect& dev, quint32 color, int on, int off, bool horizontal);
    void InRowBands(const QRectF& bounds, const std::function<void()>& draw);
    // A small antialiased shape (an arrow's outline) of about `spansPerRow` spans a row drawn in bands few enough
    // rows high to stay under 96 spans; larger shapes are drawn at once.
    void InNarrowBands(const QRectF& bounds, int spansPerRow, const std::function<void()>& draw);
    // A fill in device pixels (no transform), in bands of BandRows rows.
    void FillBands(const QRect& dev, const QBrush& brush);
    // fn(run) for each run of tiles to draw within dev (device pixels), cut to dev; the whole of dev when every
    // tile is drawn.
    template <class Fn>
    void ForEachDrawnRun(const QRect& dev, Fn&& fn) {
        if (!_only) {
            fn(dev);
            return;
        }
        const int ty0 = qBound(0, dev.top() / _th, _tilesY - 1), ty1 = qBound(0, dev.bottom() / _th, _tilesY - 1);
        const int tx0 = qBound(0, dev.left() / _tw, _tilesX - 1), tx1 = qBound(0, dev.right() / _tw, _tilesX - 1);
        const auto drawn = [&](int tx, int ty) { return (*_only)[size_t(ty) * size_t(_tilesX) + size_t(tx)] != 0; };
        for (int ty = ty0; ty <= ty1; ++ty)
            for (int tx = tx0; tx <= tx1; ++tx) {
                if (!drawn(tx, ty))
                    continue;
                int end = tx;
                while (end < tx1 && drawn(end + 1, ty))
                    ++end;
                const QRect run = dev.intersected(QRect(tx * _tw, ty * _th, (end - tx + 1) * _tw, _th));
                if (!run.isEmpty())
                    fn(run);
                tx = end;
            }
    }

    QImage& _image;
    QPainter _p;
    uchar* _bits = nullptr;
    qsizetype _bytesPerLine = 0;
    State _s;
    std::vector<State> _stack;
    State _hashedState;   // the state whose hash _stateHash holds, when _stateHashed
    size_t _stateHash = 0;
    bool _stateHashed = false;
    std::vector<quint8> _touched;
    std::vector<quint64>* _hashes = nullptr;
    bool _hashOnly = false;
    const std::vector<quint8>* _only = nullptr;
    Tape* _tape = nullptr;
    int _tapeDepth = 0;
    ChartCanvasCall* _keptCall = nullptr;   // the call being kept, whose touches make its Device
    // Whether a call kept with these device bounds touches a tile to draw.
    bool DrawsIn(const QRectF& device) const;
    Segment* _segment = nullptr;      // the segment being made
    Tape* _outerTape = nullptr;       // the tape and hashes it set aside
    std::vector<quint64>* _outerHashes = nullptr;
    int _tw = 0, _th = 0, _tilesX = 0, _tilesY = 0;
    std::vector<std::vector<quint64>>* _checkpointInto = nullptr;
    std::function<void(int)> _onCheckpoint;
    int _checkpointsPlayed = 0;
    bool _skipDraws = false;
    // The font last handed to the painter for a text and the painter's copy of it; the painter's pen after the last
    // text's colour was set, and that colour.
    QFont _textFontGiven, _textFontHeld;
    std::optional<QPen> _textPen;
    quint32 _textPenColor = 0;
};

}  // namespace ondel::chartui
