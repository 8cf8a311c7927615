/*
 * Makes a chart's paints and keeps them until something they depend on changes, and turns prices,
 * volumes and colour texts into what the painters draw. Ensure picks the palette and the ink, then
 * remakes the main, canvas and candle groups, in that order, each when its own remembered inputs
 * differ. The order matters because the canvas group replaces some paints the main group has just
 * made. EnsureDotScale fits the dotted lines to the display scale separately. The derived paints
 * read the palette, ink and candle fills, so Ensure has to run before them.
 */
#include "shared_ui/charting/ChartPaints.h"

#include "shared/charting/ChartColor.h"
#include "shared/charting/CrispStroke.h"

#include <QColor>
#include <QHash>
#include <QLocale>

#include <bit>
#include <cmath>

namespace ondel::chartui {

namespace {

QLocale PaintsInv() { return QLocale::c(); }

}  // namespace

// Swaps the palette when the canvas background and the theme differ in darkness, so texts keep
// their contrast. With a light theme and a dark canvas the result is Dark(), or BackofficeDark()
// if the theme was BackofficeLight(). When the options give no answer about darkness, or there is
// no palette, the current one is handed back.
theme::Palette::Ptr ChartPaints::InkFor(const charting::ChartCanvasOptions& options,
                                        const theme::Palette::Ptr& current) {
    const auto dark = charting::ChartInk::DarkBackground(&options);
    if (!dark || !current)
        return current;
    const bool themeDark = charting::ChartInk::Luma(current->Bg) < 128;
    if (*dark == themeDark)
        return current;
    if (current == theme::Palette::BackofficeLight())
        return theme::Palette::BackofficeDark();
    if (current == theme::Palette::BackofficeDark())
        return theme::Palette::BackofficeLight();
    return *dark ? theme::Palette::Dark() : theme::Palette::Light();
}

quint32 ChartPaints::Own(const QString& text, quint32 fallback) {
    QString t = text.trimmed();
    if (t.startsWith(u'#'))
        t = t.mid(1);
    // The length decides before the parse: "#FFF" is valid hex but has three digits, so it gives
    // the fallback. "1E90FF" becomes 0xFF1E90FF, while "801E90FF" keeps its alpha of 0x80.
    if (t.size() != 6 && t.size() != 8)
        return fallback;
    bool ok = false;
    const quint32 v = t.toUInt(&ok, 16);
    if (!ok)
        return fallback;
    return t.size() == 6 ? (0xFF000000u | v) : v;
}

quint32 ChartPaints::PositionUpArgb(const QString& name) {
    return name.endsWith(QStringLiteral("dark"), Qt::CaseInsensitive) ? 0xFF4A7DD6u : 0xFF2F6BD8u;
}

// Three digits give "0.000"; zero or a negative count gives "0".
QString ChartPaints::PriceFormat(int digits) {
    return digits <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, u'0');
}

QString ChartPaints::Fmt(double value, int digits) {
    if (!std::isfinite(value))
        return QString();
    // Clamped before the key is made, so 12 and 15 digits share one kept text.
    digits = qBound(0, digits, 12);
    // The same few hundred levels are written on every frame: each is formatted once per thread.
    thread_local QHash<std::pair<quint64, int>, QString> texts;
    // The key holds the value's bits, so a text is reused for exactly the same double and no near
    // one; 0.0 and -0.0 get entries of their own.
    const std::pair<quint64, int> key{std::bit_cast<quint64>(value), digits};
    const auto it = texts.constFind(key);
    if (it != texts.constEnd())
        return *it;
    // Live prices keep bringing new values, so the table is emptied whole at 4096 entries. Callers
    // hold their own QString, which the clearing leaves intact.
    if (texts.size() >= 4096)
        texts.clear();
    return *texts.insert(key, PaintsInv().toString(value, 'f', digits));
}

QString ChartPaints::Hash2(double v) {
    if (!std::isfinite(v))
        return QString();
    QString s = PaintsInv().toString(v, 'f', 2);
    if (s.contains(u'.')) {
        while (s.endsWith(u'0'))
            s.chop(1);
        if (s.endsWith(u'.'))
            s.chop(1);
    }
    // A small negative number ends up here: -0.001 is written "-0.00", trimmed to "-0", and shown
    // as "0".
    if (s == u"-0")
        s = QStringLiteral("0");
    return s;
}

QString ChartPaints::VolText(double v) {
    const auto trim = [](QString s) {
        // Zeros go only after a decimal point, so a whole number such as "100" keeps its own.
        if (s.contains(u'.')) {
            while (s.endsWith(u'0'))
                s.chop(1);
            if (s.endsWith(u'.'))
                s.chop(1);
        }
        return s;
    };
    // The size is tested before rounding: 1234567 gives "1.23M", 12500 gives "12.5K" and 9500
    // stays "9500". Negative values fall through to the last line and are written as whole
    // numbers.
    if (v >= 1000000)
        return trim(PaintsInv().toString(v / 1000000, 'f', 2)) + u'M';
    if (v >= 10000)
        return trim(PaintsInv().toString(v / 1000, 'f', 1)) + u'K';
    return PaintsInv().toString(std::round(v), 'f', 0);
}

void ChartPaints::Ensure(const theme::Palette::Ptr& palette, const charting::ChartVisualSettings& visual) {
    _palette = palette ? palette : theme::Palette::Current();
    _ink = InkFor(visual.Canvas, _palette);
    // Palettes are told apart by address, so a theme change has to arrive as another palette
    // object. The previous one is held until its successor exists, so the new one cannot have the
    // same address.
    if (_mainFor != _palette.get() || _mainInk != _ink.get()) {
        _mainFor = _palette.get();
        _mainInk = _ink.get();
        MakeMain();
        // Forgetting both keys makes the two later groups follow a new main set. The canvas needs
        // it most: MakeMain has just overwritten BgPaint, AxisBgFill, PaneSep and CrossPaint with
        // theme colours. An empty list never equals the six candle colours compared below.
        _candlesFor.clear();
        _canvasFor.reset();
    }
    if (!_canvasFor || !(*_canvasFor == visual.Canvas) || _canvasForPalette != _palette.get() ||
        _canvasForInk != _ink.get()) {
        _canvasFor = visual.Canvas;
        _canvasForPalette = _palette.get();
        _canvasForInk = _ink.get();
        MakeCanvas(visual.Canvas);
    }
    // These six texts are all MakeCandles reads from the settings. The volume colours are absent
    // because VolumePill reads them at each call.
    const QStringList candles{visual.CandleUpColor,     visual.CandleDownColor,     visual.CandleUpWickColor,
                              visual.CandleDownWickColor, visual.CandleUpBorderColor, visual.CandleDownBorderColor};
    if (_candlesFor != candles || _candlesForPalette != _palette.get()) {
        _candlesFor = candles;
        _candlesForPalette = _palette.get();
        MakeCandles(visual);
    }
}

void ChartPaints::MakeMain() {
    const auto& p = P();
    const auto& ink = Ink();
    const quint32 amber = p.AccentFillOrAmber();
    BgPaint = ChartPaint::Fill(p.Bg);
    DimText = ChartPaint::Text(ink.Dim, Face, 10);
    PlateText = ChartPaint::Text(p.Bg, Face, 10.5f, true);
    LastLinePaint = ChartPaint::Stroke(amber, 1, false, {1, 2});
    PlateFill = ChartPaint::Fill(amber);
    AskLinePaint = ChartPaint::Stroke(A(p.Down, 200), 1);
    AskPlateFill = ChartPaint::Fill(p.Down);
    AxisBgFill = ChartPaint::Fill(p.Bg);
    CountdownFill = ChartPaint::Fill(A(amber, 46));
    CountdownText = ChartPaint::Text(amber, Face, 9.5f, true);
    Ema20Paint = ChartPaint::Stroke(A(amber, 140), 1, true);
    Ema50Paint = ChartPaint::Stroke(A(amber, 220), 1.2f, true);
    Ema20TailPaint = Ema20Paint;
    Ema50TailPaint = Ema50Paint;
    StudyA = ChartPaint::Stroke(amber, 1.2f, true);
    StudyB = ChartPaint::Stroke(ink.Mut, 1, true);
    StudyC = ChartPaint::Stroke(p.Accent2, 1, true);
    StudyDot = ChartPaint::Fill(ink.Txt, true);
    PaneSep = ChartPaint::Stroke(p.Line, 1);
    PaneRef = ChartPaint::Stroke(p.Grid, 1, false, {3, 3});
    HistUp = ChartPaint::Fill(A(p.CandleUpOrUp(), 170));
    HistDown = ChartPaint::Fill(A(p.Down, 170));
    LegendText = ChartPaint::Text(ink.Txt, Face, 10);
    LegendMut = ChartPaint::Text(ink.Mut, Face, 10);
    CrossPaint = ChartPaint::Stroke(A(ink.Mut, 210), 1, false, {4, 3});
    SyncCrossPaint = ChartPaint::Stroke(A(p.Accent, 190), 1, false, {4, 3});
    CrossPlateFill = ChartPaint::Fill(ink.Mut);
    CrossPlateText = ChartPaint::Text(p.Bg, Face, 10, true);
    // Stop and target lines come in three strengths: alpha 160 at rest, the palette's own colour
    // for Hi, and that colour at width 1.6 for Sel.
    SlLine = Dashed(A(p.Down, 160), 1);
    TpLine = Dashed(A(p.Up, 160), 1);
    SlLineHi = Dashed(p.Down, 1);
    TpLineHi = Dashed(p.Up, 1);
    SlLineSel = Dashed(p.Down, 1.6f);
    TpLineSel = Dashed(p.Up, 1.6f);
    // The dash and width given to the Entry and Pend lines here last only until ApplyDots at the
    // end of this method; their colours stay.
    EntryUp = Dotted(p.Up, 1);
    EntryDown = Dotted(p.Down, 1);
    EntryBuy = Dotted(p.Blue, 1);
    EntryUpSel = Dotted(p.Up, 1.6f);
    EntryDownSel = Dotted(p.Down, 1.6f);
    EntryBuySel = Dotted(p.Blue, 1.6f);
    LblUp = Label(p.Up);
    LblDown = Label(p.Down);
    LblBuy = Label(p.Blue);
    LblTxt = Label(ink.Txt);
    LblHalo = Label(p.Bg);
    PendLine = Dotted(A(ink.Mut, 200), 1);
    PendUp = Dotted(A(p.Blue, 200), 1);
    PendDown = Dotted(A(p.Down, 200), 1);
    PendLineHi = Dotted(ink.Mut, 1);
    PendUpHi = Dotted(p.Blue, 1);
    PendDownHi = Dotted(p.Down, 1);
    PendLineSel = Dotted(ink.Mut, 1.6f);
    PendUpSel = Dotted(p.Blue, 1.6f);
    PendDownSel = Dotted(p.Down, 1.6f);
    HandleFill = ChartPaint::Fill(p.Bg, true);
    TagText = ChartPaint::Text(p.Bg, Face, 9.5f, true);
    TagFillUp = ChartPaint::Fill(p.Up);
    TagFillDown = ChartPaint::Fill(p.Down);
    PdhPaint = ChartPaint::Stroke(A(p.Pdh, 160), 1, false, {2, 4});
    PdlPaint = ChartPaint::Stroke(A(p.Pdl, 160), 1, false, {2, 4});
    DragText = ChartPaint::Text(amber, Face, 10.5f, true);
    DrawText = ChartPaint::Text(p.Blue, Face, 9.5f);
    SessionAsia = ChartPaint::Fill(A(amber, 18));
    SessionLondon = ChartPaint::Fill(A(p.Blue, 18));
    SessionNy = ChartPaint::Fill(A(p.CandleUpOrUp(), 18));
    SessionText = ChartPaint::Text(ink.Dim, Face, 9, true);
    // The remade dotted lines get the last known scale at once. The -1 matches no valid scale, so
    // the next EnsureDotScale works the widths out again.
    _dotScaleBuilt = -1;
    ApplyDots();
}

// Runs after MakeMain and replaces the paints both set. Each colour text goes through Own, so an
// empty or unreadable one falls back to the palette or ink.
void ChartPaints::MakeCanvas(const charting::ChartCanvasOptions& o) {
    const auto& p = P();
    const auto& ink = Ink();
    const quint32 bg = Own(o.EffectiveBgColor(), p.Bg);
    BgPaint = ChartPaint::Fill(bg);
    AxisBgFill = ChartPaint::Fill(bg);
    // Cleared first, so going back from a gradient to a plain background leaves no old pair
    // behind.
    BgGradient.reset();
    if (o.BgMode == u"gradient")
        BgGradient = std::make_pair(bg, Own(o.EffectiveBgColor2(), p.Line));
    GridHPaint = ChartPaint::Stroke(Own(o.GridHColor, p.Grid), 1);
    GridVPaint = ChartPaint::Stroke(Own(o.GridVColor, p.Grid), 1);
    PaneSep = ChartPaint::Stroke(Own(o.PaneSepColor, p.Line), 1);
    // The dashed pattern also serves any style name not tested below; an empty list draws a solid
    // line.
    QList<qreal> dash{4, 3};
    if (o.CrossStyle == u"solid")
        dash.clear();
    else if (o.CrossStyle == u"dotted")
        dash = {1, 2};
    CrossPaint = ChartPaint::Stroke(Own(o.CrossColor, A(ink.Mut, 210)), 1, false, dash);
    // A file may hold any size: axis texts stay readable and inside their strip.
    ScaleText = ChartPaint::Text(Own(o.ScaleTextColor, ink.Dim), Face, float(qBound(6, o.ScaleTextSize, 20)));
    ScaleLinePaint = ChartPaint::Stroke(Own(o.ScaleLineColor, p.Line), 1);
    WatermarkPaint = ChartPaint::Text(Own(o.WatermarkColor, ink.Dim), Face, 18);
    // With no scale colour set, dates take ink.Mut while the other scale texts take ink.Dim; once
    // one is set, both share it.
    AxisDateText = ScaleText.WithColor(o.ScaleTextColor.isEmpty() ? ink.Mut : ScaleText.Color);
}

// LineStylePaint and VolumeBase read the two fills made here, so the line style and the volumes
// follow the user's candle colours.
void ChartPaints::MakeCandles(const charting::ChartVisualSettings& v) {
    const auto& p = P();
    using charting::ChartVisualSettings;
    CUpFill = ChartPaint::Fill(ChartVisualSettings::ParseArgb(v.CandleUpColor, p.CandleUpOrUp()), true);
    CDownFill = ChartPaint::Fill(ChartVisualSettings::ParseArgb(v.CandleDownColor, p.Down), true);
    CUpWick = ChartPaint::Stroke(ChartVisualSettings::ParseArgb(v.CandleUpWickColor, p.CandleUpOrUp()), 1);
    CDownWick = ChartPaint::Stroke(ChartVisualSettings::ParseArgb(v.CandleDownWickColor, p.Down), 1);
    CUpBorder = ChartPaint::Stroke(ChartVisualSettings::ParseArgb(v.CandleUpBorderColor, p.CandleUpOrUp()), 1, true);
    CDownBorder = ChartPaint::Stroke(ChartVisualSettings::ParseArgb(v.CandleDownBorderColor, p.Down), 1, true);
}

void ChartPaints::EnsureDotScale(float s) {
    // Written as a negated test so that NaN is caught along with zero and negative scales;
    // infinity needs the second test.
    if (!(s > 0) || !std::isfinite(s))
        s = 1;
    // An unchanged scale costs nothing, so this may be called on every frame.
    if (std::abs(s - _dotScaleBuilt) < 0.001f)
        return;
    _dotScaleBuilt = s;
    _dotScale = s;
    _dotW = charting::CrispStroke::Width(1, s);
    _dotSelW = charting::CrispStroke::Width(2, s);
    ApplyDots();
}

// Lengths are rounded in device pixels and divided back: at scale 1.25, On is 2.5 rounded to 2,
// then 1.6, and Off is 3.75 rounded to 4, then 3.2.
ChartPaints::DotMetrics ChartPaints::Dots() const {
    const float s = _dotScale;
    return {float(std::nearbyint(2 * s) / s), float(std::nearbyint(3 * s) / s), _dotW, _dotSelW, s};
}

void ChartPaints::ApplyDots() {
    const float s = _dotScale;
    // Ties to even: 4.5 device pixels at 1.5 become 4.
    const qreal on = std::max(1.0f, std::nearbyint(DotOnPx * s)) / s;
    const qreal off = std::max(1.0f, std::nearbyint(DotOffPx * s)) / s;
    for (ChartPaint* p : {&EntryUp, &EntryDown, &EntryBuy, &PendLine, &PendLineHi, &PendUp, &PendUpHi, &PendDown,
                          &PendDownHi}) {
        p->Dash = {on, off};
        p->Width = _dotW;
    }
    for (ChartPaint* p : {&EntryUpSel, &EntryDownSel, &EntryBuySel, &PendLineSel, &PendUpSel, &PendDownSel}) {
        p->Dash = {on, off};
        p->Width = _dotSelW;
    }
}

ChartPaint ChartPaints::Glyph(quint32 color) const {
    ChartPaint g = ChartPaint::Stroke(color, 1.2f, true);
    g.Cap = Qt::RoundCap;
    return g;
}

ChartPaint ChartPaints::LineStylePaint() const {
    // Alpha is forced to 255, so a translucent candle fill still gives a solid line.
    ChartPaint l = ChartPaint::Stroke(A(CUpFill.Color ? CUpFill.Color : P().CandleUpOrUp(), 255), 2, true);
    l.Join = Qt::RoundJoin;
    l.Cap = Qt::RoundCap;
    return l;
}

ChartPaint ChartPaints::Styled(const ChartPaint& base, const charting::IndicatorStyle& style, bool own) const {
    // A style colour of 0 means none was chosen, and the base colour stays.
    const quint32 color = own && style.Color != 0 ? style.Color : base.Color;
    // A file may hold any width: a study line stays a line.
    const float width = style.Width > 0 ? float(qMin(style.Width, 6.0)) : base.Width;
    // Any style number other than 1 or 2 counts as solid.
    const int ls = style.LineStyle == 1 || style.LineStyle == 2 ? style.LineStyle : 0;
    // A style that changes nothing returns the base itself, with its own dash and caps. Past this
    // point the stroke is new and carries over just the colour and width.
    if (ls == 0 && color == base.Color && std::abs(width - base.Width) <= 0.01f)
        return base;
    ChartPaint p = ChartPaint::Stroke(color, width, true);
    if (ls == 1)
        p.Dash = {6, 4};
    else if (ls == 2)
        p.Dash = {1.5, 3.5};
    return p;
}

ChartPaint ChartPaints::VolumePill(bool up, int alpha, bool stroke, const charting::ChartVisualSettings& v) const {
    const quint32 base = VolumeBase(up);
    const QString& setting = up ? v.VolumeUpColor : v.VolumeDownColor;
    quint32 c = 0;
    const QColor parsed = setting.isEmpty() ? QColor() : QColor::fromString(setting);
    // A readable user colour is taken unmixed, and its own alpha gives way to the one passed in.
    if (parsed.isValid()) {
        c = parsed.rgb();
    } else {
        const quint32 m = Ink().Mut;
        const auto mix = [&](int shift) {
            // Seven parts candle colour to three parts muted ink, channel by channel, with the
            // fraction dropped: 201 and 100 give 170.7, kept as 170. Alpha stays 0 here and is set
            // by A below.
            return quint32(int(0.7 * ((base >> shift) & 0xFF) + 0.3 * ((m >> shift) & 0xFF))) << shift;
        };
        c = mix(16) | mix(8) | mix(0);
    }
    ChartPaint p = stroke ? ChartPaint::Stroke(A(c, alpha), 1, true) : ChartPaint::Fill(A(c, alpha), true);
    return p;
}

// A candle fill colour of exactly 0 counts as not set, and the palette's colour takes its place.
quint32 ChartPaints::VolumeBase(bool up) const {
    if (up)
        return CUpFill.Color ? CUpFill.Color : P().CandleUpOrUp();
    return CDownFill.Color ? CDownFill.Color : P().Down;
}

// Uses the candle colour without VolumePill's muted mix, and replaces its alpha with 140.
ChartPaint ChartPaints::VolumePaint(bool up) const { return ChartPaint::Fill(A(VolumeBase(up), 140)); }

// Made at each call from the current ink, so it needs no key in Ensure; the middle level is
// fainter and has shorter dashes than the outer ones.
ChartPaint ChartPaints::RsiLevelPaint(bool middle) const {
    return middle ? ChartPaint::Stroke(A(Ink().Mut, 140), 1, false, {2, 3})
                  : ChartPaint::Stroke(A(Ink().Mut, 210), 1, false, {4, 3});
}

}  // namespace ondel::chartui
