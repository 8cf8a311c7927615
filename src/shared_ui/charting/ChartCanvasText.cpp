// The canvas's text: fonts and their metrics, texts laid out once and kept per thread, and their drawing.
#include "shared_ui/charting/ChartCanvas.h"
#include "shared_ui/charting/ChartCanvasDetail.h"

#include <QHash>
#include <QStaticText>

#include <cmath>

namespace ondel::chartui {

namespace {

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
        _keptCall->LayoutThread = CanvasThreadTag();
        _keptCall->TextWidth = e.Width;
        _keptCall->TextAscent = e.Ascent;
    }
    LaidOutText(text, x, baseline, p, e.Text, e.Width, e.Ascent);
}

void ChartCanvas::LaidOutText(const QString& text, qreal x, qreal baseline, const ChartPaint& p, const QStaticText& layout,
                              qreal width, qreal ascent) {
    if (_tw > 0 && !Touch(QRectF(x - 2, baseline - p.TextSize * 1.2, width + 4, p.TextSize * 1.6), 1,
                          [&] { return qHashMulti(0x5458u, text, x, baseline, CanvasPaintHash(p)); }))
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
        _p.setPen(CanvasArgb(p.Color));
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

}  // namespace ondel::chartui
