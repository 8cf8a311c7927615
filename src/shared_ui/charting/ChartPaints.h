#pragma once

#include "shared/charting/ChartCanvasOptions.h"
#include "shared/charting/ChartVisualSettings.h"
#include "shared/charting/IndicatorStyle.h"
#include "shared/theme/Palette.h"
#include "shared_ui/charting/ChartCanvas.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::chartui {

// The paints of one chart: colours from the theme palette, texts and neutral lines from the chart's ink
// (the palette matching the chart's own background), candles and canvas from the user's settings. Each
// chart holds its own set, so charts painted by different windows' render threads never share one.
class ChartPaints {
public:
    // The chart's faces.
    QString Face = QStringLiteral("IBM Plex Mono");
    QString TagFace = QStringLiteral("IBM Plex Sans");

    // Main set (theme palette and ink).
    ChartPaint BgPaint, DimText, PlateText, LastLinePaint, PlateFill, AskLinePaint, AskPlateFill, AxisBgFill,
        CountdownFill, CountdownText, Ema20Paint, Ema50Paint, Ema20TailPaint, Ema50TailPaint, StudyA, StudyB, StudyC,
        StudyDot, PaneSep, PaneRef, HistUp, HistDown, LegendText, LegendMut, CrossPaint, SyncCrossPaint,
        CrossPlateFill, CrossPlateText, SlLine, TpLine, SlLineHi, TpLineHi, SlLineSel, TpLineSel, EntryUp,
        EntryDown, EntryBuy, EntryUpSel, EntryDownSel, EntryBuySel, LblUp, LblDown, LblBuy, LblTxt, LblHalo,
        PendLine, PendUp, PendDown, PendLineHi, PendUpHi, PendDownHi, PendLineSel, PendUpSel, PendDownSel,
        HandleFill, TagText, TagFillUp, TagFillDown, PdhPaint, PdlPaint, DragText, DrawText, SessionAsia,
        SessionLondon, SessionNy, SessionText;
    // Canvas set (canvas options).
    std::optional<std::pair<quint32, quint32>> BgGradient;
    ChartPaint GridHPaint, GridVPaint, ScaleText, ScaleLinePaint, WatermarkPaint, AxisDateText;
    // Candle set (visual settings).
    ChartPaint CUpFill, CDownFill, CUpWick, CDownWick, CUpBorder, CDownBorder;

    static constexpr float LabelHaloWidth = 1.5f;
    static constexpr float DotOnPx = 2;
    static constexpr float DotOffPx = 3;
    struct DotMetrics {
        float On = 1, Off = 2, Width = 1, SelectedWidth = 2, Scale = 1;
    };

    // The palette of this frame and the ink of the chart's background.
    const theme::Palette& P() const { return *_palette; }
    const theme::Palette& Ink() const { return *_ink; }
    const theme::Palette* PaletteKey() const { return _palette.get(); }

    // Rebuilds what the palette, the canvas options or the settings changed; nothing when none did.
    void Ensure(const theme::Palette::Ptr& palette, const charting::ChartVisualSettings& visual);
    // Dotted order lines keep 2 device pixels on and 3 off at any display scale.
    void EnsureDotScale(float s);
    DotMetrics Dots() const;

    // Derived paints.
    ChartPaint Glyph(quint32 color) const;
    ChartPaint LineStylePaint() const;
    ChartPaint WickFill(const ChartPaint& wick) const { return ChartPaint::Fill(wick.Color, true); }
    ChartPaint Styled(const ChartPaint& base, const charting::IndicatorStyle& style, bool useOwnColor) const;
    ChartPaint VolumePill(bool up, int alpha, bool stroke, const charting::ChartVisualSettings& visual) const;
    ChartPaint VolumePaint(bool up) const;
    // The candle body colour volumes are derived from.
    quint32 VolumeBase(bool up) const;
    ChartPaint RsiLevelPaint(bool middle) const;
    float ScaleDy() const { return 0.3f * ScaleText.TextSize; }
    quint32 ColPositionUp() const { return PositionUpArgb(P().Name); }

    // Colour rules and number texts.
    static theme::Palette::Ptr InkFor(const charting::ChartCanvasOptions& options, const theme::Palette::Ptr& current);
    // "#RRGGBB" / "RRGGBB" opaque, "AARRGGBB" as is; anything else the fallback.
    static quint32 Own(const QString& text, quint32 fallback);
    static quint32 PositionUpArgb(const QString& paletteName);
    static quint32 A(quint32 c, int alpha) { return (c & 0x00FFFFFFu) | (quint32(qBound(0, alpha, 255)) << 24); }
    static QString PriceFormat(int digits);
    static QString Fmt(double value, int digits);
    static QString VolText(double v);
    // Invariant "0.##".
    static QString Hash2(double v);

private:
    void MakeMain();
    void MakeCanvas(const charting::ChartCanvasOptions& o);
    void MakeCandles(const charting::ChartVisualSettings& v);
    void ApplyDots();
    ChartPaint Dashed(quint32 c, float w) const { return ChartPaint::Stroke(c, w, false, {5, 3}); }
    ChartPaint Dotted(quint32 c, float w) const { return ChartPaint::Stroke(c, w, false, {1, 2}); }
    ChartPaint Label(quint32 c) const { return ChartPaint::Text(c, Face, 10); }

    theme::Palette::Ptr _palette;
    theme::Palette::Ptr _ink;
    const theme::Palette* _mainFor = nullptr;
    const theme::Palette* _mainInk = nullptr;
    std::optional<charting::ChartCanvasOptions> _canvasFor;
    const theme::Palette* _canvasForPalette = nullptr;
    const theme::Palette* _canvasForInk = nullptr;
    QStringList _candlesFor;
    const theme::Palette* _candlesForPalette = nullptr;
    float _dotScale = 1, _dotW = 1, _dotSelW = 2, _dotScaleBuilt = -1;
};

}  // namespace ondel::chartui
