/*
 * Resolves string keys to theme colours, brushes, font families and sizes. Colours come from the
 * shared theme table, the rest from tables in this file; a brush recipe may refer back to a colour
 * key, which is then resolved for the requested variant. Brush objects are built on first request
 * and cached per variant, so callers asking again share one object and see its recolouring.
 * Switching the current variant only stores it and signals; it does not alter brushes already
 * handed out.
 */
#include "shared_ui/ThemeTokens.h"

#include "shared/theme/ThemeColours.h"

#include <QCoreApplication>

#include <span>
#include <vector>

namespace ondel::ui {
namespace {

using ColourEntry = theme::ThemeColour;

std::span<const ColourEntry> Colours() { return theme::ThemeColours::All(); }

// A brush recipe per variant: a colour key, a fixed colour, or two gradient stops (keys or fixed).
struct Side {
    // A non-null key wins over the fixed value beside it. With a null key the fixed value is used
    // even at its default 0, which is fully transparent.
    const char* Key = nullptr;
    quint32 Fixed = 0;
    // The end pair is read for gradient kinds only; a solid brush takes its first colour for both
    // stops.
    const char* EndKey = nullptr;
    quint32 EndFixed = 0;
};

struct BrushEntry {
    const char* Key;
    ThemeBrush::Kind Kind;
    Side Dark;
    Side Light;
};

// Both sides name the same colour key, yet the brush still differs by variant because the key is
// looked up in the variant being built.
BrushEntry Ref(const char* key, const char* colour) {
    return {key, ThemeBrush::Kind::Solid, {colour}, {colour}};
}
// Values are 0xAARRGGBB, so the alpha byte comes first: 0x14F5A623 is F5A623 at alpha 20 of 255,
// and 0x00FFFFFF is fully transparent.
BrushEntry Fixed(const char* key, quint32 dark, quint32 light) {
    return {key, ThemeBrush::Kind::Solid, {nullptr, dark}, {nullptr, light}};
}
// In each pair the lighter colour is the first stop and the base colour the last, an order that
// ThemeBrush::Color relies on.
BrushEntry Radial(const char* key, quint32 darkLight, quint32 darkBase, quint32 lightLight, quint32 lightBase) {
    return {key, ThemeBrush::Kind::Radial, {nullptr, darkLight, nullptr, darkBase},
            {nullptr, lightLight, nullptr, lightBase}};
}

// FindBrush keeps pointers to these rows, so the vector must stay constant once built. Keys must
// be unique: with a repeated key the later row would win the lookup, while BrushKeys would list
// the key twice.
const std::vector<BrushEntry>& Brushes() {
    static const std::vector<BrushEntry> table = {
        Ref("BrushBg", "ColBg"),
        Ref("BrushP0", "ColP0"),
        Ref("BrushP1", "ColP1"),
        Ref("BrushP2", "ColP2"),
        Ref("BrushLine", "ColLine"),
        Ref("BrushLine2", "ColLine2"),
        Ref("BrushRowLine", "ColRowLine"),
        Ref("BrushColLine", "ColColLine"),
        Ref("ToolTipBackground", "ColP2"),
        Ref("ToolTipBorderBrush", "ColColLine"),
        Ref("ToolTipForeground", "ColTxt"),
        Ref("BrushTxt", "ColTxt"),
        Ref("BrushMut", "ColMut"),
        Ref("BrushDim", "ColDim"),
        Ref("BrushStale", "ColStale"),
        Ref("BrushAccent", "ColAccent"),
        Ref("BrushAmber", "ColAmber"),
        Ref("BrushBrand", "ColAmber"),
        Ref("BrushAccentFill", "ColAccentFill"),
        Ref("BrushUp", "ColUp"),
        Ref("BrushOk", "ColOk"),
        Ref("BrushPriceUp", "ColCandleUp"),
        Ref("BrushPriceDown", "ColDown"),
        Ref("BrushDown", "ColDown"),
        Ref("BrushBlue", "ColBlue"),
        Ref("BrushBuy", "ColUp"),
        Ref("BrushSell", "ColDown"),
        {"BrushHdr", ThemeBrush::Kind::Solid, {"ColHdr"}, {"ColAccent"}},
        Ref("BrushAccentInk", "ColAccent"),
        Ref("BrushPanelCode", "ColTxt"),
        Ref("BrushTabActive", "ColTxt"),
        Ref("BrushSection", "ColHdr"),
        Ref("BrushBadgeLiveFg", "ColOk"),
        Ref("BrushWordmark", "ColAccent"),
        Ref("BrushGrid", "ColGrid"),
        Ref("BrushChartPlaceholder", "ColChartPlaceholder"),

        Fixed("BrushTableHead", 0xFFBAC2CD, 0xFF3A4352),
        Fixed("BrushTableTxt", 0xFFF1F3F6, 0xFF0F141C),
        Fixed("BrushAccentTint", 0x14F5A623, 0x14E8560F),
        Fixed("BrushWarn", 0xFFF5A623, 0xFFB36B00),
        Fixed("BrushBuyTint", 0xFF4A7DD6, 0xFF2F6BD8),
        Fixed("BrushBuyBorder", 0x00FFFFFF, 0x00FFFFFF),
        Fixed("BrushBuyTintPressed", 0xFF3A66B8, 0xFF2358B3),
        Fixed("BrushBuyTintHover", 0xFF6592E2, 0xFF5088E8),
        Fixed("BrushSellTint", 0xFFC84A4A, 0xFFC84A4A),
        Fixed("BrushSellBorder", 0x00FFFFFF, 0x00FFFFFF),
        Fixed("BrushSellTintPressed", 0xFFA63B3B, 0xFFA63B3B),
        Fixed("BrushSellTintHover", 0xFFDB6565, 0xFFDB6565),
        Fixed("BrushOnBuy", 0xFFFFFFFF, 0xFFFFFFFF),
        Fixed("BrushOnSell", 0xFFFFFFFF, 0xFFFFFFFF),
        Fixed("BrushBuyEdge", 0xFF3A66B8, 0xFF2358B3),
        Fixed("BrushOcBuyEdge", 0xFF86AEF2, 0xFF2358B3),
        Fixed("BrushSellEdge", 0xFFA93C3C, 0xFFA93C3C),
        Fixed("BrushOcSellEdge", 0xFFF28C8C, 0xFFA93C3C),
        Fixed("BrushBuyGhost", 0x294A7DD6, 0x292F6BD8),
        Fixed("BrushSellGhost", 0x29C84A4A, 0x29C84A4A),
        Fixed("BrushBuyGhostText", 0xFF4A7DD6, 0xFF2F6BD8),
        Fixed("BrushSellGhostText", 0xFFC84A4A, 0xFFC84A4A),
        Fixed("BrushOnAccent", 0xFF1A1200, 0xFF1A1200),
        Fixed("BrushWarnTint", 0x26F5A623, 0x26B36B00),
        Fixed("BrushImpactLow", 0xFF8A93A1, 0xFF8A93A1),
        Fixed("BrushImpactMed", 0xFFD9900F, 0xFFD9900F),
        Fixed("BrushImpactHigh", 0xFFE5484D, 0xFFE5484D),
        Fixed("BrushEcoNext", 0xFF1A2230, 0xFFE4ECF8),
        Fixed("BrushDownTint", 0x26C84A4A, 0x26C84A4A),
        Fixed("BrushDownTintHover", 0x3DC84A4A, 0x3DC84A4A),
        Fixed("BrushUpTint", 0x264A7DD6, 0x262F6BD8),
        Fixed("BrushUpTintHover", 0x3D4A7DD6, 0x3D2F6BD8),
        Fixed("BrushDownTintStrong", 0x52C84A4A, 0x52C84A4A),
        Fixed("BrushDownTintStrongHover", 0x6BC84A4A, 0x6BC84A4A),
        Fixed("BrushUpTintStrong", 0x524A7DD6, 0x522F6BD8),
        Fixed("BrushUpTintStrongHover", 0x6B4A7DD6, 0x6B2F6BD8),

        Radial("BrushBuyGrad", 0xFF7CA4EC, 0xFF4A7DD6, 0xFF5C8CEE, 0xFF2F6BD8),
        Radial("BrushBuyGradHover", 0xFF84AAED, 0xFF5585D8, 0xFF6693EF, 0xFF3C74DA),
        Radial("BrushBuyGradPressed", 0xFF759ADE, 0xFF4675C9, 0xFF5684E0, 0xFF2C65CB),
        Radial("BrushSellGrad", 0xFFE47474, 0xFFC84A4A, 0xFFE47474, 0xFFC84A4A),
        Radial("BrushSellGradHover", 0xFFE67C7C, 0xFFCB5555, 0xFFE67C7C, 0xFFCB5555),
        Radial("BrushSellGradPressed", 0xFFD66D6D, 0xFFBC4646, 0xFFD66D6D, 0xFFBC4646),
        {"BrushLogoIcon", ThemeBrush::Kind::Linear, {"ColAccent", 0, "ColAccent2"}, {"ColAccent", 0, "ColAccent2"}},

        Fixed("TextControlSelectionHighlightColor", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ListBoxItemBackgroundSelected", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ListBoxItemBackgroundSelectedUnfocused", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ListBoxItemBackgroundSelectedPointerOver", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ListBoxItemBackgroundSelectedPressed", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ComboBoxItemBackgroundSelected", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ComboBoxItemBackgroundSelectedUnfocused", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ComboBoxItemBackgroundSelectedPointerOver", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("ComboBoxItemBackgroundSelectedPressed", 0x594A7DD6, 0x4D2F6BD8),
        Fixed("MenuFlyoutPresenterBackground", 0xFF12151B, 0xFFFFFFFF),
        Fixed("MenuFlyoutPresenterBorderBrush", 0xFF2A3140, 0xFFC9D1DC),
        Fixed("MenuFlyoutItemForeground", 0xFFD7DCE3, 0xFF1B2230),
        Fixed("MenuFlyoutItemForegroundPointerOver", 0xFFFFFFFF, 0xFF0F1420),
        Fixed("MenuFlyoutItemForegroundPressed", 0xFFFFFFFF, 0xFF0F1420),
        Fixed("MenuFlyoutItemForegroundDisabled", 0xFFF5A623, 0xFFE8560F),
        Fixed("MenuFlyoutItemBackground", 0x00FFFFFF, 0x00FFFFFF),
        Fixed("MenuFlyoutItemBackgroundPointerOver", 0xFF1E232C, 0xFFE9EDF3),
        Fixed("MenuFlyoutItemBackgroundPressed", 0xFF171B22, 0xFFDDE3EB),
        Fixed("MenuFlyoutItemBackgroundDisabled", 0x00FFFFFF, 0x00FFFFFF),
        Fixed("MenuFlyoutSeparatorBackground", 0xFF1E232C, 0xFFD6DCE5),
    };
    return table;
}

struct FontEntry {
    const char* Key;
    const char* Family;
};
const std::vector<FontEntry> kFonts = {
    {"FontUi", "IBM Plex Sans"},
    {"FontNum", "IBM Plex Mono"},
    {"FontMono", "IBM Plex Mono"},
    {"FontMonoMedium", "IBM Plex Mono Medm"},
    {"FontMonoSemi", "IBM Plex Mono SmBld"},
    {"FontUiMedium", "IBM Plex Sans Medm"},
    {"FontUiSemi", "IBM Plex Sans SmBld"},
};

struct SizeEntry {
    const char* Key;
    double Value;
};
// Some of these keys start with "Col" as colour keys do. The tables decide what a key means, not
// its prefix, and in Lookup a colour of the same name would hide a size.
const std::vector<SizeEntry> kSizes = {
    {"RowCmd", 26}, {"RowTape", 22}, {"RowStatus", 26}, {"ColMw", 330},
    {"ColTicket", 268}, {"RowBottomDock", 232}, {"Hair", 1},
};

// The Latin-1 copy is a temporary that lives until the call has returned, so its character pointer
// must not be kept.
const ColourEntry* FindColour(const QString& key) { return theme::ThemeColours::Find(key.toLatin1().constData()); }

const BrushEntry* FindBrush(const QString& key) {
    // Built once on first use; the values point into the static table and need no cleanup.
    static const QHash<QString, const BrushEntry*> index = [] {
        QHash<QString, const BrushEntry*> h;
        for (const auto& b : Brushes())
            h.insert(QString::fromLatin1(b.Key), &b);
        return h;
    }();
    return index.value(key, nullptr);
}

// Index into the pair of brush caches, one for each variant.
int Slot(ThemeVariant v) { return v == ThemeVariant::Dark ? 0 : 1; }

}  // namespace

ThemeBrush::ThemeBrush(Kind kind, QColor first, QColor last, QObject* parent)
    : QObject(parent), _kind(kind), _first(first), _last(last) {}

// Gives one representative colour for code that cannot draw a gradient. A radial brush answers
// with its base stop: dark BrushBuyGrad runs from 7CA4EC to 4A7DD6 and reports 4A7DD6. Solid and
// linear brushes answer with the first stop.
QColor ThemeBrush::Color() const { return _kind == Kind::Radial ? _last : _first; }

// Sets both stops, so a gradient brush becomes a single flat colour while its kind stays the same.
// Setting the colour it already has emits nothing.
void ThemeBrush::SetColor(const QColor& color) {
    if (_first == color && _last == color)
        return;
    _first = color;
    _last = color;
    emit ColorChanged();
}

void ThemeBrush::SetStops(const QColor& first, const QColor& last) {
    if (_first == first && _last == last)
        return;
    // Both stops are stored before the signal, so a slot never sees one new stop beside an old
    // one, and a change of both gives a single signal.
    _first = first;
    _last = last;
    emit ColorChanged();
}

ThemeTokens::ThemeTokens(QObject* parent) : QObject(parent) {}
ThemeTokens::~ThemeTokens() = default;

ThemeTokens& ThemeTokens::Instance() {
    // Created on first use and never deleted, so the brushes it owns also stay valid during static
    // destruction.
    static ThemeTokens* instance = new ThemeTokens();
    return *instance;
}

const QStringList& ThemeTokens::ColourKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const auto& c : Colours())
            k << QString::fromLatin1(c.Key);
        return k;
    }();
    return keys;
}

const QStringList& ThemeTokens::BrushKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const auto& b : Brushes())
            k << QString::fromLatin1(b.Key);
        return k;
    }();
    return keys;
}

const QStringList& ThemeTokens::VariantKeys() {
    // Colour keys come first, then brush keys, each group in table order.
    static const QStringList keys = ColourKeys() + BrushKeys();
    return keys;
}

const QStringList& ThemeTokens::FontKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const auto& f : kFonts)
            k << QString::fromLatin1(f.Key);
        return k;
    }();
    return keys;
}

const QStringList& ThemeTokens::SizeKeys() {
    static const QStringList keys = [] {
        QStringList k;
        for (const auto& s : kSizes)
            k << QString::fromLatin1(s.Key);
        return k;
    }();
    return keys;
}

bool ThemeTokens::IsColourKey(const QString& key) { return FindColour(key) != nullptr; }
// Checks the recipe table only; unlike Brush, it creates no object.
bool ThemeTokens::IsBrushKey(const QString& key) { return FindBrush(key) != nullptr; }

std::optional<QColor> ThemeTokens::Colour(const QString& key, ThemeVariant variant) const {
    const auto* c = FindColour(key);
    if (!c)
        return std::nullopt;
    // fromRgba keeps the alpha byte, which the QColor constructor taking a QRgb would ignore.
    return QColor::fromRgba(variant == ThemeVariant::Dark ? c->Dark : c->Light);
}

// Returns the same object for the same key and variant on each call, and null for an unknown key.
// The brush is a child of this object and the cache holds a plain pointer to it, so callers must
// not delete it.
ThemeBrush* ThemeTokens::Brush(const QString& key, ThemeVariant variant) {
    auto& built = _built[Slot(variant)];
    if (auto* existing = built.value(key, nullptr))
        return existing;
    const auto* entry = FindBrush(key);
    if (!entry)
        return nullptr;
    const Side& side = variant == ThemeVariant::Dark ? entry->Dark : entry->Light;
    // A colour key is read once, when the brush is built.
    auto colour = [&](const char* ref, quint32 fixed) {
        // A colour key missing from the theme table gives an invalid QColor; the brush is still
        // built and cached.
        return ref ? Colour(QString::fromLatin1(ref), variant).value_or(QColor()) : QColor::fromRgba(fixed);
    };
    const QColor first = colour(side.Key, side.Fixed);
    // For the dark BrushHdr both stops become ColHdr, while BrushLogoIcon resolves ColAccent and
    // ColAccent2 separately.
    const QColor last = entry->Kind == ThemeBrush::Kind::Solid ? first : colour(side.EndKey, side.EndFixed);
    auto* brush = new ThemeBrush(entry->Kind, first, last, this);
    // Key and variant are captured by value because the brush knows neither. This lets listeners
    // follow recolouring of any built brush through one signal.
    connect(brush, &ThemeBrush::ColorChanged, this, [this, key, variant] { emit BrushRecoloured(key, variant); });
    built.insert(key, brush);
    return brush;
}

std::optional<QString> ThemeTokens::FontFamily(const QString& key) {
    for (const auto& f : kFonts)
        if (key == QLatin1String(f.Key))
            return QString::fromLatin1(f.Family);
    return std::nullopt;
}

std::optional<double> ThemeTokens::Size(const QString& key) {
    for (const auto& s : kSizes)
        if (key == QLatin1String(s.Key))
            return s.Value;
    return std::nullopt;
}

// Tries colours, brushes, fonts and sizes in that order, and the first table that knows the key
// wins. The result holds a QColor, a ThemeBrush pointer, a QString or a double, or is invalid for
// an unknown key. Looking up a brush key may build the brush.
QVariant ThemeTokens::Lookup(const QString& key, ThemeVariant variant) {
    if (auto c = Colour(key, variant))
        return *c;
    if (auto* b = Brush(key, variant))
        return QVariant::fromValue(b);
    if (auto f = FontFamily(key))
        return *f;
    if (auto s = Size(key))
        return *s;
    return {};
}

void ThemeTokens::SetVariant(ThemeVariant variant) {
    if (_variant == variant)
        return;
    // Stored before the signal so that slots reading the variant get the new one. Repeating the
    // current variant emits nothing here, whereas ThemeService::Apply signals Changed each time.
    _variant = variant;
    emit VariantChanged();
}

}  // namespace ondel::ui
