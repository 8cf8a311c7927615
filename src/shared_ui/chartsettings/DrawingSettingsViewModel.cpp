/*
 * Unpacks a drawing into editable fields and rows, then packs them back into a new drawing. The
 * constructor reads _original once; from then on numbers and times are kept as the text the user
 * types, and TryBuild parses and checks them on every build. _original is not altered by a build,
 * which starts from it each time, so repeated previews do not add up. The rows are children of the
 * view model and report edits through its Touch. Choices equal to a default are mostly stored as
 * "none", and the constructor reads "none" back as that default.
 */
#include "shared_ui/chartsettings/DrawingSettingsViewModel.h"

#include "shared_ui/chartsettings/ChartSettingsFields.h"

#include "shared/charting/drawings/DrawingCatalog.h"
#include "shared/charting/drawings/DrawingGeometry.h"
#include "shared/charting/drawings/Fibonacci.h"
#include "shared/core/TimeText.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ondel::chartsettings {

using charting::ChartDrawing;
using charting::DrawingGeometry;
using charting::DrawingKind;
using charting::DrawingPoint;

namespace {

// Packs the two ends into one choice: 0 neither, 1 left, 2 right, 3 both. TryBuild unpacks it with
// the same numbers.
int ExtendOf(bool left, bool right) { return left && right ? 3 : right ? 2 : left ? 1 : 0; }

// Limits first and rounds afterwards, so 0.456 gives 46 and 0.02 gives 10.
double OpacityPercent(double opacity) { return std::nearbyint(std::clamp(opacity, 0.1, 1.0) * 100); }

}  // namespace

// The owner is also the QObject parent, so it deletes the swatch and the plain pointer needs no
// clean-up here.
DrawingSwatchViewModel::DrawingSwatchViewModel(quint32 argb, DrawingSettingsViewModel* owner)
    : QObject(owner), _owner(owner), _argb(argb) {}

void DrawingSwatchViewModel::Refresh(quint32 color) {
    if (_selected == (color == _argb))
        return;
    _selected = color == _argb;
    emit IsSelectedChanged();
}

// Leaves _selected alone; the mark moves when Refresh is called with the owner's current colour.
void DrawingSwatchViewModel::pick() { _owner->SetColor(_argb); }

AlignCellViewModel::AlignCellViewModel(int index, DrawingSettingsViewModel* owner)
    : QObject(owner), _owner(owner), _index(index) {}

void AlignCellViewModel::Refresh(int align) {
    if (_selected == (align == _index))
        return;
    _selected = align == _index;
    emit IsSelectedChanged();
}

void AlignCellViewModel::pick() { _owner->SetAlign(_index); }

// Time and price are held as text, so an unfinished entry can stay in the row until TryBuild
// judges it.
AnchorRowViewModel::AnchorRowViewModel(int number, qint64 timeMs, double price, bool hasTime, bool hasPrice,
                                       bool editable, DrawingSettingsViewModel* owner)
    : QObject(owner), _number(number), _hasTime(hasTime), _hasPrice(hasPrice), _editable(editable),
      _time(DrawingSettingsViewModel::FormatUtc(timeMs)), _price(InvariantNumber(price, 5)), _owner(owner) {}

// The new text is stored before Touch, so a build set off by the edit already reads it. The
// equality check keeps a binding that writes the same text back from counting as an edit.
void AnchorRowViewModel::SetTime(const QString& time) {
    if (_time == time)
        return;
    _time = time;
    _owner->Touch();
    emit TimeChanged();
}

void AnchorRowViewModel::SetPrice(const QString& price) {
    if (_price == price)
        return;
    _price = price;
    _owner->Touch();
    emit PriceChanged();
}

TimeframeRowViewModel::TimeframeRowViewModel(QString code, QString label, bool on, DrawingSettingsViewModel* owner)
    : QObject(owner), _code(std::move(code)), _label(std::move(label)), _on(on), _owner(owner) {}

void TimeframeRowViewModel::SetOn(bool on) {
    if (_on == on)
        return;
    _on = on;
    _owner->Touch();
    emit OnChanged();
}

FibLevelRowViewModel::FibLevelRowViewModel(bool on, QString value, quint32 color, DrawingSettingsViewModel* owner)
    : QObject(owner), _on(on), _value(std::move(value)), _color(color), _owner(owner) {}

// Starts with 0, which means the level has no colour of its own; TryBuild drops the whole colour
// list when each row is at 0.
const QList<quint32>& FibLevelRowViewModel::Cycle() {
    static const QList<quint32> cycle = {0x00000000, 0xFFF5A623, 0xFF5B9CFF, 0xFFFF4C5B,
                                         0xFF3DCC7E, 0xFFB388FF, 0xFF26C6DA, 0xFFFFFFFF};
    return cycle;
}

void FibLevelRowViewModel::SetOn(bool on) {
    if (_on == on)
        return;
    _on = on;
    _owner->Touch();
    emit OnChanged();
}

void FibLevelRowViewModel::SetValue(const QString& value) {
    if (_value == value)
        return;
    _value = value;
    _owner->Touch();
    emit ValueChanged();
}

void FibLevelRowViewModel::SetColor(quint32 color) {
    if (_color == color)
        return;
    _color = color;
    emit ColorBrushChanged();
    _owner->Touch();
    emit ColorChanged();
}

// Steps through Cycle and wraps: white is at index 7 of 8, and (7 + 1) % 8 leads back to 0. A
// colour outside the list, for example one saved with the drawing, gives -1 and restarts at the
// first entry.
void FibLevelRowViewModel::nextColor() {
    const qsizetype at = Cycle().indexOf(_color);
    SetColor(at < 0 ? Cycle().first() : Cycle().at((at + 1) % Cycle().size()));
}

// Assigns the fields directly instead of through the setters, so filling the form does not count
// as the user editing it.
DrawingSettingsViewModel::DrawingSettingsViewModel(ChartDrawing d, QObject* parent)
    : QObject(parent), _original(std::move(d)) {
    // Reads from the member because the parameter d has already been moved from.
    const ChartDrawing& D = _original;
    _text = D.Text().value_or(QString(""));
    _color = D.Color();
    _fillColor = D.Fill();
    _centerColor = D.CenterColor();
    _labelColor = D.LabelColor();
    _stopColor = D.StopColor();
    _targetColor = D.TargetColor();
    _opacityPct = OpacityPercent(D.Opacity());
    // A width of 0 shows as an empty box, and TryBuild turns the empty box back into 0.
    _width = D.Width() > 0 ? InvariantNumber(D.Width(), 1) : QString("");
    _lineStyle = int(D.Style());
    _extend = ExtendOf(D.ExtendLeft(), D.ExtendRight());
    _middlePoint = D.MiddlePoint();
    _priceLabels = D.PriceLabels();
    // Stats become 1 for "always", 2 for "hover" and 0 for no value or one not known here.
    _stats = D.Stats() == QStringLiteral("always") ? 1 : D.Stats() == QStringLiteral("hover") ? 2 : 0;
    _statsRight = D.StatsPos() != QStringLiteral("left");
    _fontSize = D.FontSize() > 0 ? InvariantNumber(D.FontSize(), 1) : QString("12");
    _bold = D.Bold();
    _italic = D.Italic();
    // The index runs row by row through the nine codes, so TL is 0, MC is 4 and BR is 8. A missing
    // or unknown code ends up at 4, the centre.
    const qsizetype align = AlignCodes().indexOf(D.TextAlign().value_or(QStringLiteral("MC")));
    _align = align < 0 ? 4 : int(align);
    for (int i = 0; i < 9; ++i) {
        _alignCells.append(new AlignCellViewModel(i, this));
        _alignCells.last()->Refresh(_align);
    }
    _fibTrendLine = D.FibTrendLine();
    _fibReverse = D.FibReverse();
    _fibBackground = D.FibBackground();
    _fibPrices = !D.FibHidePrice();
    for (quint32 argb : Presets())
        _swatches.append(new DrawingSwatchViewModel(argb, this));
    RefreshSwatches();

    const QList<DrawingPoint> anchors = DrawingGeometry::Anchors(D);
    // Brush and path drawings can hold many points, so the first six are listed, and not for
    // editing.
    const int maxRows = IsStroke() ? 6 : 3;
    // A horizontal line has no time to edit and a vertical line no price. TryBuild checks the same
    // flags and keeps the original value for the part left out.
    for (int i = 0; i < anchors.size() && i < maxRows; ++i)
        _anchorRows.append(new AnchorRowViewModel(i + 1, anchors[i].T, anchors[i].Y,
                                                  D.Kind() != DrawingKind::HorizontalLine,
                                                  D.Kind() != DrawingKind::VerticalLine, !IsStroke(), this));
    const QList<double>& levels = D.EffectiveLevels();
    for (int i = 0; i < levels.size(); ++i) {
        // The off and colour lists run parallel to the levels but may be absent or shorter. A
        // level without an entry counts as on and has colour 0.
        const bool off = D.LevelsOff() && i < D.LevelsOff()->size() && D.LevelsOff()->at(i);
        const quint32 colour = D.LevelColors() && i < D.LevelColors()->size() ? D.LevelColors()->at(i) : 0;
        // Levels are stored as ratios and edited as percentages: 0.618 is shown as 61.8, and
        // TryBuild divides by 100 again.
        _fibRows.append(new FibLevelRowViewModel(!off, InvariantNumber(levels[i] * 100, 3), colour, this));
    }
    for (const auto& [code, label] : Timeframes()) {
        // A missing or empty list means the drawing shows on every timeframe, so each box starts
        // ticked. Otherwise codes match regardless of case, and "h1" ticks H1.
        bool on = !D.Tfs() || D.Tfs()->isEmpty();
        if (!on)
            for (const QString& tf : *D.Tfs())
                on = on || tf.compare(code, Qt::CaseInsensitive) == 0;
        _tfRows.append(new TimeframeRowViewModel(code, label, on, this));
    }
}

const QList<quint32>& DrawingSettingsViewModel::Presets() {
    static const QList<quint32> presets = {0x00000000, 0xFFF5A623, 0xFF5B9CFF, 0xFF3DCC7E, 0xFFFF4C5B,
                                           0xFFFFFFFF, 0xFFB388FF, 0xFF26C6DA, 0xFFFF9A4D};
    return presets;
}

const QStringList& DrawingSettingsViewModel::AlignCodes() {
    static const QStringList codes = {"TL", "TC", "TR", "ML", "MC", "MR", "BL", "BC", "BR"};
    return codes;
}

const QList<std::pair<QString, QString>>& DrawingSettingsViewModel::Timeframes() {
    static const QList<std::pair<QString, QString>> tfs = {
        {"M1", "1 minute"}, {"M5", "5 minutes"}, {"M15", "15 minutes"}, {"M30", "30 minutes"},
        {"H1", "1 hour"},   {"H4", "4 hours"},   {"D1", "1 day"},       {"W1", "1 week"}};
    return tfs;
}

QString DrawingSettingsViewModel::FormatUtc(qint64 ms) {
    return QDateTime::fromMSecsSinceEpoch(ms, QTimeZone::utc()).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Accepts what the shared parser reads first, then month-first dates such as "10/27/2026 14:30".
// None means the text fits no form; the caller words the error.
std::optional<qint64> DrawingSettingsViewModel::TryParseUtc(const QString& text) {
    if (const auto ms = core::TimeText::ParseUtcMs(text.trimmed()))
        return ms;
    // The invariant month/day/year form.
    for (const char* form : {"MM/dd/yyyy HH:mm:ss", "MM/dd/yyyy HH:mm", "MM/dd/yyyy"}) {
        QDateTime t = QDateTime::fromString(text.trimmed(), QLatin1String(form));
        if (t.isValid()) {
            // fromString yields local time. Changing the zone keeps the clock reading, so a typed
            // 14:30 means 14:30 UTC whatever zone the machine is in; a conversion to UTC would
            // shift it.
            t.setTimeZone(QTimeZone::utc());
            return t.toMSecsSinceEpoch();
        }
    }
    return std::nullopt;
}

QString DrawingSettingsViewModel::Title() const {
    if (_original.Kind() == DrawingKind::Fibonacci)
        return QStringLiteral("FIBONACCI");
    return charting::DrawingCatalog::NameOf(_original.Kind()).toUpper();
}

QString DrawingSettingsViewModel::Anchors() const {
    const DrawingKind k = _original.Kind();
    if (k == DrawingKind::HorizontalLine || k == DrawingKind::VerticalLine)
        return InvariantNumber(_original.Y1(), 5);
    return InvariantNumber(_original.Y1(), 5) + QStringLiteral(" → ") + InvariantNumber(_original.Y2(), 5);
}

QString DrawingSettingsViewModel::ColourLabel() const {
    return IsRect() ? QStringLiteral("Border") : QStringLiteral("Colour");
}

bool DrawingSettingsViewModel::IsFib() const {
    return _original.Kind() == DrawingKind::Fibonacci || _original.Kind() == DrawingKind::FibExtension;
}

bool DrawingSettingsViewModel::HasText() const {
    switch (_original.Kind()) {
    case DrawingKind::Text:
    case DrawingKind::Note:
    case DrawingKind::PriceLabel:
    case DrawingKind::Flag:
    case DrawingKind::ArrowUp:
    case DrawingKind::ArrowDown:
        return true;
    default:
        return false;
    }
}

bool DrawingSettingsViewModel::IsLine() const {
    switch (_original.Kind()) {
    case DrawingKind::TrendLine:
    case DrawingKind::Ray:
    case DrawingKind::HorizontalRay:
    case DrawingKind::ExtendedLine:
    case DrawingKind::TrendAngle:
        return true;
    default:
        return false;
    }
}

bool DrawingSettingsViewModel::HasStats() const {
    const DrawingKind k = _original.Kind();
    return IsLine() || k == DrawingKind::Rectangle || k == DrawingKind::Fibonacci || k == DrawingKind::ParallelChannel;
}

bool DrawingSettingsViewModel::CanExtend() const { return charting::DrawingCatalog::CanExtend(_original.Kind()); }

// Also decides whether TryBuild writes the text, so a kind without this tab keeps the text it came
// with.
bool DrawingSettingsViewModel::HasTextTab() const { return HasText() || HasStats(); }

bool DrawingSettingsViewModel::IsPosition() const { return charting::DrawingCatalog::IsPosition(_original.Kind()); }

// For these kinds TryBuild returns before the anchors are written back, which leaves the drawn
// points as they were.
bool DrawingSettingsViewModel::IsStroke() const {
    return _original.Kind() == DrawingKind::Brush || _original.Kind() == DrawingKind::Path;
}

void DrawingSettingsViewModel::SelectTab(int tab) {
    tab = std::clamp(tab, 0, 3);
    if (_tab == tab)
        return;
    _tab = tab;
    emit TabChanged();
}

void DrawingSettingsViewModel::SetError(const QString& error) {
    if (_error == error)
        return;
    _error = error;
    emit ErrorChanged();
}

void DrawingSettingsViewModel::RefreshSwatches() {
    for (DrawingSwatchViewModel* s : _swatches)
        s->Refresh(_color);
}

// Being const, it can run on every edit without touching the form or the error line. The first
// check that fails fills message and returns none; on success message is empty. The order is
// levels, width, text size, then anchors, so with several bad values the user sees the earliest.
std::optional<ChartDrawing> DrawingSettingsViewModel::TryBuild(QString& message) const {
    message = QString("");
    auto fail = [&](const QString& text) {
        message = text;
        return std::optional<ChartDrawing>();
    };
    struct Level {
        double Value;
        quint32 Color;
        bool On;
    };
    std::optional<QList<double>> values;
    std::optional<QList<bool>> offs;
    std::optional<QList<quint32>> colours;
    if (IsFib()) {
        QList<Level> levels;
        for (const FibLevelRowViewModel* row : _fibRows) {
            QString t = row->Value().trimmed();
            // Percent signs are optional at either end: "61.8", "61.8%" and "%61.8" all read as
            // 61.8.
            while (t.startsWith('%'))
                t.remove(0, 1);
            while (t.endsWith('%'))
                t.chop(1);
            const auto v = ParseInvariantNumber(t);
            if (!v)
                return fail("'" + row->Value() + "' is not a level");
            levels.append({*v / 100, row->Color(), row->On()});
        }
        if (levels.isEmpty())
            return fail(QStringLiteral("Enter at least one level (%)"));
        // Sorting whole records keeps each colour and on flag with its level: rows 100, 0, 50 come
        // out as 0, 0.5, 1 with their own settings. The stable sort leaves equal levels in row
        // order.
        std::stable_sort(levels.begin(), levels.end(), [](const Level& a, const Level& b) { return a.Value < b.Value; });
        values = QList<double>();
        offs = QList<bool>();
        colours = QList<quint32>();
        for (const Level& l : levels) {
            values->append(l.Value);
            offs->append(!l.On);
            colours->append(l.Color);
        }
        const QList<double>& defaults = _original.Kind() == DrawingKind::FibExtension
                                            ? DrawingGeometry::FibExtensionLevels()
                                            : charting::Fibonacci::Levels();
        // Compares formatted percentages, not raw doubles, because a ratio that went through text
        // and a division can differ from the default in its last bits.
        bool same = defaults.size() == values->size();
        for (int i = 0; same && i < defaults.size(); ++i)
            same = InvariantNumber(defaults[i] * 100, 3) == InvariantNumber(values->at(i) * 100, 3);
        // No list stands for the kind's default levels. The off and colour lists are judged
        // separately and still line up by index, since matching levels have the same count and
        // order.
        if (same)
            values.reset();
        if (!offs->contains(true))
            offs.reset();
        if (std::all_of(colours->begin(), colours->end(), [](quint32 c) { return c == 0; }))
            colours.reset();
    }
    double width = 0;
    if (!_width.trimmed().isEmpty()) {
        const auto w = ParseInvariantNumber(_width);
        // Both limits are allowed, so 0.5 and 6 pass and 0.4 fails. A width of 0 can be had only
        // by leaving the box empty.
        if (!w || *w < 0.5 || *w > 6)
            return fail(QStringLiteral("Width: 0.5 to 6"));
        width = *w;
    }
    // An empty box means 12, the size the constructor shows for a drawing that has none.
    double fontSize = 12;
    if (!_fontSize.trimmed().isEmpty()) {
        const auto s = ParseInvariantNumber(_fontSize);
        if (!s || *s < 6 || *s > 72)
            return fail(QStringLiteral("Text size: 6 to 72"));
        fontSize = *s;
    }
    // Starting from the original points keeps those that have no row, as well as a time or price
    // its row does not offer.
    QList<DrawingPoint> anchors = DrawingGeometry::Anchors(_original);
    for (int i = 0; i < _anchorRows.size() && i < anchors.size(); ++i) {
        const AnchorRowViewModel* row = _anchorRows[i];
        if (row->HasTime()) {
            const auto t = TryParseUtc(row->Time());
            if (!t)
                return fail(QStringLiteral("Point %1: time as 2026-10-27 14:30 (UTC)").arg(row->Number()));
            anchors[i].T = *t;
        }
        if (row->HasPrice()) {
            const auto p = ParseInvariantNumber(row->Price());
            // Written as a negated comparison so that NaN is refused along with zero and negative
            // prices.
            if (!p || !(*p > 0))
                return fail(QStringLiteral("Point %1: price is not a number").arg(row->Number()));
            anchors[i].Y = *p;
        }
    }

    // Each With call returns a drawing, and its result has to be carried on in r or the change is
    // lost. What is not set below keeps its value from the original.
    ChartDrawing r = _original.WithColor(_color);
    // The element colours are written just for the kinds that have them; on other kinds the
    // original's values remain.
    if (IsRect())
        r = r.WithFill(_fillColor).WithCenterColor(_centerColor).WithLabelColor(_labelColor);
    if (IsPosition())
        r = r.WithStopColor(_stopColor).WithTargetColor(_targetColor);
    r = r.WithWidth(width).WithLevels(values);
    if (HasTextTab())
        r = r.WithText(_text);
    // The clamp keeps the number within 0 to 2 before it is cast to the enum, as a cast does not
    // check it.
    r = r.WithStyle(charting::DrawingLineStyle(std::clamp(_lineStyle, 0, 2)))
            .WithExtendLeft(_extend == 1 || _extend == 3)
            .WithExtendRight(_extend == 2 || _extend == 3)
            .WithMiddlePoint(_middlePoint)
            .WithPriceLabels(_priceLabels)
            .WithBold(_bold)
            .WithItalic(_italic)
            .WithFibTrendLine(_fibTrendLine)
            .WithFibReverse(_fibReverse)
            .WithFibBackground(_fibBackground)
            .WithStats(_stats == 1 ? std::optional<QString>("always")
                                   : _stats == 2 ? std::optional<QString>("hover") : std::nullopt)
            .WithStatsPos(_statsRight ? std::nullopt : std::optional<QString>("left"))
            .WithFontSize(fontSize)
            .WithTextAlign(_align == 4 ? std::nullopt : std::optional<QString>(AlignCodes().value(_align, "MC")))
            .WithLevelsOff(offs)
            .WithLevelColors(colours)
            .WithFibHidePrice(!_fibPrices);
    QStringList on;
    for (const TimeframeRowViewModel* row : _tfRows)
        if (row->On())
            on << row->Code();
    // All boxes ticked and none ticked both store no list, which the constructor reads as every
    // timeframe. With H1 alone ticked the list is just "H1".
    r = r.WithTfs(on.isEmpty() || on.size() == _tfRows.size() ? std::nullopt : std::optional<QStringList>(on));
    // Limits and rounds the percentage before scaling: 45.6 becomes 46 and is stored as 0.46,
    // while 5 becomes 0.1.
    r = r.WithOpacity(std::nearbyint(std::clamp(_opacityPct, 10.0, 100.0)) / 100);
    if (!anchors.isEmpty() && !IsStroke())
        return DrawingGeometry::WithAnchors(r, anchors);
    return r;
}

// Unlike a bare TryBuild, this publishes the message. A successful build passes an empty one,
// which clears an earlier error.
std::optional<ChartDrawing> DrawingSettingsViewModel::Build() {
    QString message;
    auto built = TryBuild(message);
    SetError(message);
    return built;
}

// Goes through the setters, unlike the constructor, because the form is already in use. It copies
// style alone; text, anchors, levels and timeframes stay as edited. A width of 0 becomes an empty
// box and a missing font size 12, as when a drawing is opened.
void DrawingSettingsViewModel::LoadTemplate(const charting::DrawingDefaults& t) {
    SetColor(t.Color);
    SetWidth(t.Width > 0 ? InvariantNumber(t.Width, 1) : QString(""));
    SetLineStyle(int(t.Style));
    SetOpacityPct(OpacityPercent(t.Opacity));
    SetExtend(ExtendOf(t.ExtendLeft, t.ExtendRight));
    SetFontSize(t.FontSize > 0 ? InvariantNumber(t.FontSize, 1) : QString("12"));
}

}  // namespace ondel::chartsettings
