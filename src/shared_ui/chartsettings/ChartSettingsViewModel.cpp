/*
 * Turns chart settings into editable fields and the fields back into settings. The constructor
 * fills the fields, replacing an empty colour with the theme or candle colour it stands for, and
 * then links their signals to Changed. ToSettings goes the other way on a copy of a base: it turns
 * such colours back into empty text and keeps the base's value for unreadable candle, canvas and
 * margin entries. The slot tables at the top drive loading, reading back and defaults alike, so
 * the three stay in step. Bad input is reported only by the Invalid methods, which ToSettings does
 * not call.
 */
#include "shared_ui/chartsettings/ChartSettingsViewModel.h"

#include "shared/charting/ChartColor.h"
#include "shared/charting/PositionGrouping.h"
#include "shared/theme/Palette.h"

#include <QLocale>

#include <cmath>

#include <stdexcept>

namespace ondel::chartsettings {

using charting::ChartCanvasOptions;
using charting::ChartColor;
using charting::ChartVisualSettings;

namespace {

// Ties a key and label to a member of the settings through a pointer to member, so one loop can
// read or write them all as s.*slot.Member. A new table entry is loaded, saved and reset by
// itself, but it shows in candleRows only if the constructor also puts it in a row.
struct CandleColourSlot {
    const char* Key;
    const char* Label;
    QString ChartVisualSettings::*Member;
};
const CandleColourSlot kCandleColours[] = {
    {"candleUpColor", "Up body", &ChartVisualSettings::CandleUpColor},
    {"candleDownColor", "Down body", &ChartVisualSettings::CandleDownColor},
    {"candleUpBorderColor", "Up border", &ChartVisualSettings::CandleUpBorderColor},
    {"candleDownBorderColor", "Down border", &ChartVisualSettings::CandleDownBorderColor},
    {"candleUpWickColor", "Up wick", &ChartVisualSettings::CandleUpWickColor},
    {"candleDownWickColor", "Down wick", &ChartVisualSettings::CandleDownWickColor},
};

// The same idea for the on/off settings. A new switch also needs its key in one of the header's
// Pick lists, or toggles() will not return it.
struct SwitchSlot {
    const char* Key;
    const char* Label;
    bool ChartVisualSettings::*Member;
};
// The first three come before the volume colours, the rest after them.
const SwitchSlot kSwitches[] = {
    {"showLastPriceLine", "Last-price line", &ChartVisualSettings::ShowLastPriceLine},
    {"showAskLine", "Ask price on the axis", &ChartVisualSettings::ShowAskLine},
    {"showBidAskLines", "Ask line across the chart", &ChartVisualSettings::ShowBidAskLines},
    {"showSessionHighLow", "Previous day high / low (PDH / PDL)", &ChartVisualSettings::ShowSessionHighLow},
    {"showSessionMap", "Session map (Asia / London / New York)", &ChartVisualSettings::ShowSessionMap},
    {"showOhlcBar", "OHLC info bar", &ChartVisualSettings::ShowOhlcBar},
    {"slTpTagPnlAlways", "Show P/L on SL / TP tags", &ChartVisualSettings::SlTpTagPnlAlways},
    {"showTradeHistory", "Trade history on the chart (entries and exits)", &ChartVisualSettings::ShowTradeHistory},
    {"soundAlertTriggered", "Sound when an alert triggers", &ChartVisualSettings::SoundAlertTriggered},
    {"soundOrderFilled", "Order filled", &ChartVisualSettings::SoundOrderFilled},
    {"soundPositionClosed", "Position closed", &ChartVisualSettings::SoundPositionClosed},
    {"soundSlHit", "Stop loss hit", &ChartVisualSettings::SoundSlHit},
    {"soundTpHit", "Take profit hit", &ChartVisualSettings::SoundTpHit},
    {"soundPendingTriggered", "Pending order triggered", &ChartVisualSettings::SoundPendingTriggered},
};

// Shared by the navigation and pane buttons; the stored value comes first, the shown text second.
const QList<std::pair<QString, QString>> kButtonModes = {
    {"always", "Always"}, {"hover", "On hover"}, {"never", "Never"}};

// A colour field read back: the normalised text, the theme's own colour as empty, the base when unreadable.
QString CanvasColour(const ColorFieldViewModel* field, const QString& themeKey, const QString& base) {
    // Unreadable text comes back as a null string, which is why the test below is isNull and not
    // isEmpty.
    const QString normal = ChartColor::Normalize(field->Hex());
    if (normal.isNull())
        return base;
    // If the theme's background is #101418, a field holding #101418 gives empty text, so the
    // setting goes on following the theme, while #202428 is kept as a colour of its own. This
    // undoes what OrTheme did when the field was filled.
    if (ChartSettingsViewModel::SameColor(normal, ChartSettingsViewModel::ThemeDefault(themeKey)))
        return QString();
    return normal;
}

// Blank text and "auto" in any letter case count, so " AUTO " is automatic. "0" does not count
// here, yet it ends as 0 bars too, because it parses as a number in range.
bool IsAutoBars(const QString& text) {
    const QString t = text.trimmed();
    return t.isEmpty() || t.compare(QLatin1String("auto"), Qt::CaseInsensitive) == 0;
}

// Both ends are allowed. With a high of 40, "40" gives 40, while "40.5", "-1" and "abc" give
// nothing. InvalidNumbers takes nothing as an error; CanvasFromDraft takes it as a reason to keep
// the base value.
std::optional<double> InRange(const QString& text, double high) {
    const auto value = ChartSettingsViewModel::ParseNumber(text);
    if (value && *value >= 0 && *value <= high)
        return value;
    return std::nullopt;
}

}  // namespace

// The order matters. C() throws for a key not yet in _colors, so the rows come after the colour
// fields, and the canvas fields must be in the lists before the connect loops, or their edits
// would not raise Changed. With the links made last, filling the fields raises nothing.
ChartSettingsViewModel::ChartSettingsViewModel(const ChartVisualSettings& s, QObject* parent) : QObject(parent) {
    for (const auto& slot : kCandleColours)
        AddColor(slot.Key, slot.Label, s.*slot.Member);
    // This loop and the one that starts at 3 share the split point; if only one number changed, a
    // switch would be added twice or left out.
    for (int i = 0; i < 3; ++i)
        AddToggle(kSwitches[i].Key, kSwitches[i].Label, s.*kSwitches[i].Member);
    // An empty volume colour stands for the candle body colour, so the field shows that colour
    // instead of a blank. ToSettings makes it empty again when the two still match.
    AddColor("volumeUpColor", "Up bar", s.VolumeUpColor.isEmpty() ? s.CandleUpColor : s.VolumeUpColor);
    AddColor("volumeDownColor", "Down bar", s.VolumeDownColor.isEmpty() ? s.CandleDownColor : s.VolumeDownColor);
    for (size_t i = 3; i < std::size(kSwitches); ++i)
        AddToggle(kSwitches[i].Key, kSwitches[i].Label, s.*kSwitches[i].Member);
    // The canvas is normalised before any field sees it. ShowGrid lies outside the canvas options
    // but gates both grid switches, so it is passed along.
    BuildCanvasFields(s.Canvas.Normalized(), s.ShowGrid);
    // Set directly and not through SetPositionLines, since the opening value is no edit to
    // announce.
    _positionLines = charting::PositionGrouping::Normalize(s.PositionLines);
    _candleRows = {{"Body", C("candleUpColor"), C("candleDownColor")},
                   {"Borders", C("candleUpBorderColor"), C("candleDownBorderColor")},
                   {"Wick", C("candleUpWickColor"), C("candleDownWickColor")}};
    _volumeRows = {{"Volume bars", C("volumeUpColor"), C("volumeDownColor")}};
    _section = Sections().first();

    for (ColorFieldViewModel* f : _colors)
        connect(f, &ColorFieldViewModel::HexChanged, this, &ChartSettingsViewModel::Changed);
    for (ToggleFieldViewModel* f : _toggles)
        connect(f, &ToggleFieldViewModel::IsOnChanged, this, &ChartSettingsViewModel::Changed);
    // SelectedChanged is the last signal of a choice. Linking the choice's own Changed as well
    // would report one edit twice.
    for (ChoiceFieldViewModel* f : _choices)
        connect(f, &ChoiceFieldViewModel::SelectedChanged, this, &ChartSettingsViewModel::Changed);
    for (NumberFieldViewModel* f : _numbers)
        connect(f, &NumberFieldViewModel::TextChanged, this, &ChartSettingsViewModel::Changed);
    // The position line mode is a plain string with no field object, so its signal needs a link of
    // its own.
    connect(this, &ChartSettingsViewModel::PositionLinesChanged, this, &ChartSettingsViewModel::Changed);
}

// The order here defines sectionIndex: "symbol" is 0 and "events" is 7. The first entry is also
// the page the dialog opens on.
const QList<ChartSettingsSection>& ChartSettingsViewModel::Sections() {
    static const QList<ChartSettingsSection> sections = {
        {"symbol", "Symbol"},     {"status", "Status line"},       {"scales", "Scales and lines"},
        {"canvas", "Canvas"},     {"sessions", "Trading sessions"}, {"trading", "Trading"},
        {"alerts", "Alerts"},     {"events", "Events"}};
    return sections;
}

// The view model becomes the parent, so the field is deleted with it and the list only borrows the
// pointer.
ColorFieldViewModel* ChartSettingsViewModel::AddColor(const QString& key, const QString& label, const QString& hex) {
    auto* field = new ColorFieldViewModel(key, label, hex, this);
    _colors.append(field);
    return field;
}

ToggleFieldViewModel* ChartSettingsViewModel::AddToggle(const QString& key, const QString& label, bool on) {
    auto* field = new ToggleFieldViewModel(key, label, on, this);
    _toggles.append(field);
    return field;
}

// Registers the field in _choices at once, unlike the colour and toggle helpers inside
// BuildCanvasFields, which leave that to the end of that method.
ChoiceFieldViewModel* ChartSettingsViewModel::MakeChoice(const QString& key, const QString& label,
                                                         const QString& selected,
                                                         const QList<std::pair<QString, QString>>& options) {
    auto* field = new ChoiceFieldViewModel(key, label, selected, options, this);
    _choices.append(field);
    return field;
}

NumberFieldViewModel* ChartSettingsViewModel::MakeNumber(const QString& key, const QString& label,
                                                         const QString& suffix, const QString& hint,
                                                         const QString& text) {
    auto* field = new NumberFieldViewModel(key, label, suffix, hint, text, this);
    _numbers.append(field);
    return field;
}

// Creates each canvas field and keeps it in a named member, because CanvasFromDraft and
// ApplyCanvasDefaults reach the fields by member and not by key.
void ChartSettingsViewModel::BuildCanvasFields(const ChartCanvasOptions& c, bool showGrid) {
    // Only creates the field; it joins _colors at the end of the method. An empty value is shown
    // as the theme's colour for themeKey.
    auto colour = [this](const char* key, const char* label, const QString& value, const char* themeKey) {
        return new ColorFieldViewModel(key, label, OrTheme(value, themeKey), this);
    };
    auto toggle = [this](const char* key, const char* label, bool on) {
        return new ToggleFieldViewModel(key, label, on, this);
    };
    BgMode = MakeChoice("bgMode", "Background", c.BgMode, {{"solid", "Solid"}, {"gradient", "Gradient"}});
    BgColor = colour("bgColor", "Background colour", c.BgColor, "bg");
    BgFollow = toggle("bgFollowTheme", "Background follows the app theme (light / dark)", c.BgFollowTheme);
    BgColor2 = colour("bgColor2", "Background colour (bottom)", c.BgColor2, "bg2");
    // The master grid switch has no field of its own, so it is folded into both line switches.
    // With showGrid false and GridV true the switch starts off, which is what the chart shows.
    GridVRow = {toggle("gridV", "Vertical grid lines", showGrid && c.GridV),
                colour("gridVColor", "Vertical grid colour", c.GridVColor, "gridV")};
    GridHRow = {toggle("gridH", "Horizontal grid lines", showGrid && c.GridH),
                colour("gridHColor", "Horizontal grid colour", c.GridHColor, "gridH")};
    PaneSepColor = colour("paneSepColor", "Pane separators colour", c.PaneSepColor, "paneSep");
    CrossStyle = MakeChoice("crossStyle", "Crosshair", c.CrossStyle,
                            {{"dashed", "Dashed"}, {"dotted", "Dotted"}, {"solid", "Solid"}});
    CrossColor = colour("crossColor", "Crosshair colour", c.CrossColor, "cross");
    WatermarkRow = {toggle("watermark", "Watermark", c.Watermark),
                    colour("watermarkColor", "Watermark colour", c.WatermarkColor, "watermark")};
    WatermarkText = MakeChoice("watermarkText", "Watermark text", c.WatermarkText,
                               {{"symbol", "Symbol"}, {"symbol-tf", "Symbol, timeframe"}});
    NavButtons = MakeChoice("navButtons", "Navigation buttons", c.NavButtons, kButtonModes);
    PaneButtons = MakeChoice("paneButtons", "Pane buttons", c.PaneButtons, kButtonModes);
    // The size is offered as text, so 12 becomes the option "12"; CanvasFromDraft turns it back
    // with toInt.
    ScaleTextSize = MakeChoice("scaleTextSize", "Text size", QString::number(c.ScaleTextSize),
                               {{"10", "10"}, {"11", "11"}, {"12", "12"}, {"13", "13"}, {"14", "14"}});
    ScaleTextColor = colour("scaleTextColor", "Text colour", c.ScaleTextColor, "scaleText");
    ScaleLinesRow = {toggle("scaleLines", "Scale lines", c.ScaleLines),
                     colour("scaleLineColor", "Scale lines colour", c.ScaleLineColor, "scaleLine")};
    MarginTop = MakeNumber("marginTop", "Top", "%", "", Num(c.MarginTopPct));
    MarginBottom = MakeNumber("marginBottom", "Bottom", "%", "", Num(c.MarginBottomPct));
    // Zero bars means automatic and is shown as an empty field with "Auto" as its hint; 12 bars is
    // shown as "12".
    RightBars = MakeNumber("rightBars", "Right", "bars", "Auto", c.RightBars > 0 ? Num(c.RightBars) : QString(""));

    // Uses the choice's earlier Changed signal, so bindings on bgIsGradient are told before the
    // view model's own Changed goes out.
    connect(BgMode, &ChoiceFieldViewModel::Changed, this, &ChartSettingsViewModel::BgIsGradientChanged);
    // Adds what the local helpers made. A field left out here would still be shown and edited, but
    // its edits would not raise Changed, InvalidColors would not check it, and C() would throw for
    // its key. The order is also the order of labels in the error text.
    _colors << BgColor << BgColor2 << GridVRow.Color << GridHRow.Color << PaneSepColor << CrossColor
            << WatermarkRow.Color << ScaleTextColor << ScaleLinesRow.Color;
    // The same holds for the switches: only those in _toggles are linked to Changed and found by T
    // and Pick.
    _toggles << BgFollow << GridVRow.Toggle << GridHRow.Toggle << WatermarkRow.Toggle << ScaleLinesRow.Toggle;
}

void ChartSettingsViewModel::SetStatus(const QString& status) {
    // QString's == treats null and empty as equal, so the null test is added to let a change
    // between the two through.
    if (_status == status && _status.isNull() == status.isNull())
        return;
    _status = status;
    emit StatusChanged();
}

// Setting the page already shown emits nothing, so a two-way binding cannot loop.
void ChartSettingsViewModel::SetSelectedSection(const ChartSettingsSection& section) {
    if (_section == section)
        return;
    _section = section;
    emit SelectedSectionChanged();
}

QStringList ChartSettingsViewModel::SectionTitles() const {
    QStringList titles;
    for (const auto& s : Sections())
        titles << s.Title;
    return titles;
}

// An index outside the list is ignored, such as the -1 a QML view has when nothing is current; the
// page stays as it was.
void ChartSettingsViewModel::SetSectionIndex(int index) {
    if (index >= 0 && index < Sections().size())
        SetSelectedSection(Sections().at(index));
}

void ChartSettingsViewModel::SetPositionLines(const QString& mode) {
    // The same null-aware test as in SetStatus. The text is stored as given and normalised only in
    // ToSettings.
    if (_positionLines == mode && _positionLines.isNull() == mode.isNull())
        return;
    _positionLines = mode;
    emit PositionLinesChanged();
}

// The row struct is not known to QML's type system, so each row becomes a map with label, up and
// down. The fields go in as pointers, so an edit in QML reaches the real field.
QVariantList ChartSettingsViewModel::RowsQml(const QList<CandleColorRow>& rows) {
    QVariantList list;
    for (const CandleColorRow& row : rows)
        list.append(QVariantMap{{"label", row.Label},
                                {"up", QVariant::fromValue(row.Up)},
                                {"down", QVariant::fromValue(row.Down)}});
    return list;
}

// An unknown name gives an empty list, and so do "symbol" and "canvas", whose pages have no
// switches here.
QList<ToggleFieldViewModel*> ChartSettingsViewModel::toggles(const QString& list) const {
    if (list == "status")
        return StatusToggles();
    if (list == "scales")
        return ScaleToggles();
    if (list == "sessions")
        return SessionToggles();
    if (list == "trading")
        return TradingToggles();
    if (list == "alerts")
        return AlertToggles();
    if (list == "events")
        return EventToggles();
    if (list == "eventSounds")
        return EventSoundToggles();
    return {};
}

QList<ToggleFieldViewModel*> ChartSettingsViewModel::Pick(const QStringList& keys) const {
    QList<ToggleFieldViewModel*> picked;
    // The keys form the outer loop, so the result follows the order asked for and not that of
    // _toggles. A key without a switch is skipped silently.
    for (const QString& key : keys)
        for (ToggleFieldViewModel* t : _toggles)
            if (t->Key() == key)
                picked.append(t);
    return picked;
}

ColorFieldViewModel* ChartSettingsViewModel::C(const QString& key) const {
    for (ColorFieldViewModel* f : _colors)
        if (f->Key() == key)
            return f;
    // Throws instead of returning null because callers use the result at once; a misspelt key
    // shows up on first use.
    throw std::out_of_range("no colour field " + key.toStdString());
}

// Returns null for an unknown key, unlike C(), so callers must test the result.
ToggleFieldViewModel* ChartSettingsViewModel::T(const QString& key) const {
    for (ToggleFieldViewModel* f : _toggles)
        if (f->Key() == key)
            return f;
    return nullptr;
}

// Reads the fields into a copy of o. It neither checks nor reports: a bad entry falls back
// silently, so a caller that wants to tell the user asks InvalidFields first.
ChartVisualSettings ChartSettingsViewModel::ToSettings(const ChartVisualSettings& o) const {
    // Starting from a copy carries over the settings that have no field in the dialog.
    ChartVisualSettings r = o.Clone();
    for (const auto& slot : kCandleColours) {
        // An unreadable candle colour leaves the base's colour in place.
        const QString normal = ChartColor::Normalize(C(slot.Key)->Hex());
        if (!normal.isNull())
            r.*slot.Member = normal;
    }
    // The new canvas is complete before it is assigned, so the old r.Canvas can serve as its
    // fallback.
    r.Canvas = CanvasFromDraft(r.Canvas);
    // The master switch is derived from the lines and so must come after the canvas: vertical on
    // and horizontal off gives true, both off gives false.
    r.ShowGrid = r.Canvas.GridV || r.Canvas.GridH;
    for (const auto& slot : kSwitches)
        if (const ToggleFieldViewModel* t = T(slot.Key))
            r.*slot.Member = t->IsOn();
    // Written from the value just read, so the two members agree in the result.
    r.SlTpTagPnlAlwaysStored = r.SlTpTagPnlAlways;
    r.PositionLines = charting::PositionGrouping::Normalize(_positionLines);
    // Turns a volume field back into its stored form. With an up body of #26A69A, a field holding
    // #26a69a is stored as empty and means "same as the candle"; #336699 is stored as a colour of
    // its own. Unreadable text also becomes empty, not the base's volume colour.
    auto volume = [&](const char* key, const QString& body) {
        const QString normal = ChartColor::Normalize(C(key)->Hex());
        const QString up = normal.isNull() ? QString("") : normal;
        return SameColor(up, body) ? QString("") : up;
    };
    // Compares with the new candle colours in r, so these two lines must stay below the candle
    // loop.
    r.VolumeUpColor = volume("volumeUpColor", r.CandleUpColor);
    r.VolumeDownColor = volume("volumeDownColor", r.CandleDownColor);
    return r;
}

// Fills a fresh object from the fields; b is used only where a colour, the text size or a margin
// cannot be read. A canvas option added without a line here would take its default, not b's value.
ChartCanvasOptions ChartSettingsViewModel::CanvasFromDraft(const ChartCanvasOptions& b) const {
    ChartCanvasOptions n;
    n.BgMode = BgMode->Selected();
    n.CrossStyle = CrossStyle->Selected();
    n.WatermarkText = WatermarkText->Selected();
    n.NavButtons = NavButtons->Selected();
    n.PaneButtons = PaneButtons->Selected();
    n.BgFollowTheme = BgFollow->IsOn();
    n.GridV = GridVRow.Toggle->IsOn();
    n.GridH = GridHRow.Toggle->IsOn();
    n.Watermark = WatermarkRow.Toggle->IsOn();
    n.ScaleLines = ScaleLinesRow.Toggle->IsOn();
    n.BgColor = CanvasColour(BgColor, "bg", b.BgColor);
    n.BgColor2 = CanvasColour(BgColor2, "bg2", b.BgColor2);
    n.GridVColor = CanvasColour(GridVRow.Color, "gridV", b.GridVColor);
    n.GridHColor = CanvasColour(GridHRow.Color, "gridH", b.GridHColor);
    n.PaneSepColor = CanvasColour(PaneSepColor, "paneSep", b.PaneSepColor);
    n.CrossColor = CanvasColour(CrossColor, "cross", b.CrossColor);
    n.WatermarkColor = CanvasColour(WatermarkRow.Color, "watermark", b.WatermarkColor);
    n.ScaleTextColor = CanvasColour(ScaleTextColor, "scaleText", b.ScaleTextColor);
    n.ScaleLineColor = CanvasColour(ScaleLinesRow.Color, "scaleLine", b.ScaleLineColor);
    bool ok = false;
    // The option's text as a number; if it is no whole number, b's size is kept.
    const int size = ScaleTextSize->Selected().trimmed().toInt(&ok);
    n.ScaleTextSize = ok ? size : b.ScaleTextSize;
    n.MarginTopPct = InRange(MarginTop->Text(), 40).value_or(b.MarginTopPct);
    n.MarginBottomPct = InRange(MarginBottom->Text(), 40).value_or(b.MarginBottomPct);
    // Automatic is tested first because empty text does not parse and would otherwise keep b's
    // bars. With b at 20, an empty field gives 0, "35" gives 35 and "900" gives 20.
    n.RightBars = IsAutoBars(RightBars->Text()) ? 0 : InRange(RightBars->Text(), 500).value_or(b.RightBars);
    return n.Normalized();
}

// Resets the fields through their setters so that QML follows. It stores nothing; the defaults
// reach the settings only through a later ToSettings.
void ChartSettingsViewModel::ApplyDefaults() {
    const ChartVisualSettings d;
    for (const auto& slot : kCandleColours)
        C(slot.Key)->SetHex(d.*slot.Member);
    // The volume fields take the default candle colours, so ToSettings finds them equal to the
    // bodies and stores them as empty.
    C("volumeUpColor")->SetHex(d.CandleUpColor);
    C("volumeDownColor")->SetHex(d.CandleDownColor);
    // The ask line across the chart is switched off whatever the default settings say; the other
    // switches take their default.
    for (const auto& slot : kSwitches)
        if (ToggleFieldViewModel* t = T(slot.Key))
            t->SetIsOn(QLatin1String(slot.Key) == QLatin1String("showBidAskLines") ? false : d.*slot.Member);
    SetPositionLines(d.PositionLines);
    ApplyCanvasDefaults();
    // StatusChanged is not linked to Changed, so showing this message does not count as an edit.
    SetStatus(QStringLiteral("Defaults applied. Save to keep them."));
}

// Colours are set to the theme's own values and not to d's, because the fields show resolved
// colours; CanvasColour turns them back into empty when the settings are built.
void ChartSettingsViewModel::ApplyCanvasDefaults() {
    const ChartCanvasOptions d;
    BgMode->SetSelected(d.BgMode);
    BgColor->SetHex(ThemeDefault("bg"));
    BgColor2->SetHex(ThemeDefault("bg2"));
    BgFollow->SetIsOn(d.BgFollowTheme);
    GridVRow.Toggle->SetIsOn(d.GridV);
    GridHRow.Toggle->SetIsOn(d.GridH);
    GridVRow.Color->SetHex(ThemeDefault("gridV"));
    GridHRow.Color->SetHex(ThemeDefault("gridH"));
    PaneSepColor->SetHex(ThemeDefault("paneSep"));
    CrossStyle->SetSelected(d.CrossStyle);
    CrossColor->SetHex(ThemeDefault("cross"));
    WatermarkRow.Toggle->SetIsOn(d.Watermark);
    WatermarkText->SetSelected(d.WatermarkText);
    WatermarkRow.Color->SetHex(ThemeDefault("watermark"));
    NavButtons->SetSelected(d.NavButtons);
    PaneButtons->SetSelected(d.PaneButtons);
    ScaleTextSize->SetSelected(QString::number(d.ScaleTextSize));
    ScaleTextColor->SetHex(ThemeDefault("scaleText"));
    ScaleLinesRow.Toggle->SetIsOn(d.ScaleLines);
    ScaleLinesRow.Color->SetHex(ThemeDefault("scaleLine"));
    MarginTop->SetText(Num(d.MarginTopPct));
    MarginBottom->SetText(Num(d.MarginBottomPct));
    // Empty text is how the field writes automatic.
    RightBars->SetText(QString(""));
}

// Collects every bad field, so one message can name several: "Up body, Crosshair colour: "
// followed by the rule for colours. The volume and canvas fields are included because they are in
// _colors too.
std::optional<QString> ChartSettingsViewModel::InvalidColors() const {
    QStringList bad;
    for (const ColorFieldViewModel* f : _colors)
        if (ChartColor::Normalize(f->Hex()).isNull())
            bad << f->Label();
    if (bad.isEmpty())
        return std::nullopt;
    return bad.join(", ") + ": " + ChartColor::Rule;
}

// Reports the first bad margin only. The limits 40 and 500 are repeated in CanvasFromDraft and in
// the messages; change them together, or an entry accepted here would be silently replaced there.
std::optional<QString> ChartSettingsViewModel::InvalidNumbers() const {
    if (!InRange(MarginTop->Text(), 40))
        return QStringLiteral("Top margin: a number from 0 to 40.");
    if (!InRange(MarginBottom->Text(), 40))
        return QStringLiteral("Bottom margin: a number from 0 to 40.");
    if (!IsAutoBars(RightBars->Text()) && !InRange(RightBars->Text(), 500))
        return QStringLiteral("Right margin: a number of bars from 0 to 500, or empty for automatic.");
    return std::nullopt;
}

// Colours come first, so a bad margin is mentioned only once all the colours are readable.
std::optional<QString> ChartSettingsViewModel::InvalidFields() const {
    if (auto colours = InvalidColors())
        return colours;
    return InvalidNumbers();
}

// Asks for the current palette on each call, so the answer follows the theme in force at that
// moment. Several keys share one palette colour, and an unknown key gives white.
QString ChartSettingsViewModel::ThemeDefault(const QString& key) {
    const auto p = theme::Palette::Current();
    if (key == "bg")
        return Hex(p->Bg);
    if (key == "bg2" || key == "paneSep" || key == "scaleLine")
        return Hex(p->Line);
    if (key == "gridV" || key == "gridH")
        return Hex(p->Grid);
    if (key == "cross")
        return Hex(p->Mut);
    if (key == "watermark" || key == "scaleText")
        return Hex(p->Dim);
    return QStringLiteral("#FFFFFF");
}

QString ChartSettingsViewModel::Hex(quint32 argb) {
    // A fully opaque colour is written without its alpha: 0xFF1E222D gives #1E222D and 0x801E222D
    // gives #801E222D. The zero fill keeps the length fixed, so 0xFF00000A gives #00000A.
    if ((argb >> 24) == 0xFF)
        return QStringLiteral("#%1").arg(argb & 0xFFFFFFu, 6, 16, QLatin1Char('0')).toUpper();
    return QStringLiteral("#%1").arg(argb, 8, 16, QLatin1Char('0')).toUpper();
}

// At most two decimals: 7.5 is shown as "7.5" and 10 as "10".
QString ChartSettingsViewModel::Num(double value) { return InvariantNumber(value, 2); }

std::optional<double> ChartSettingsViewModel::ParseNumber(const QString& text) {
    QString t = text.trimmed();
    // A comma is taken as the decimal mark and never as grouping: "7,5" is 7.5, "1,000" is 1, and
    // "1,234.5" becomes "1.234.5", which is no number.
    return ParseInvariantNumber(t.replace(',', '.'));
}

}  // namespace ondel::chartsettings
