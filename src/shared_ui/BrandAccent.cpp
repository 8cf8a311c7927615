#include "shared_ui/BrandAccent.h"

#include "shared/client/BrandAssets.h"
#include "shared/theme/Palette.h"

#include <cmath>

namespace ondel::ui {
namespace {

std::optional<QColor> Parse(const QString& text) {
    quint32 argb = 0;
    if (!client::BrandAssets::TryParseHex(text, argb))
        return std::nullopt;
    return QColor::fromRgba(argb);
}

QColor WithAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

// A colour the brand left out or wrote badly keeps the token colour instead of turning transparent.
struct Writer {
    ThemeTokens& Tokens;
    ThemeVariant Variant;
    void operator()(const char* key, const std::optional<QColor>& colour,
                    const std::optional<QColor>& end = std::nullopt) const {
        if (colour)
            BrandAccent::Set(Tokens, Variant, QString::fromLatin1(key), *colour, end);
    }
};

std::optional<QColor> Alpha(const std::optional<QColor>& c, int alpha) {
    return c ? std::optional<QColor>(WithAlpha(*c, alpha)) : std::nullopt;
}

void ApplySet(ThemeTokens& tokens, ThemeVariant variant, const client::ThemeColors& set, bool surfaces) {
    const bool dark = variant == ThemeVariant::Dark;
    const Writer set_{tokens, variant};
    const auto accent = Parse(set.Accent);
    const auto accent2 = Parse(set.Accent2);
    const auto accentText = Parse(set.AccentText);
    const auto accentInk = Parse(set.AccentInk);
    const auto accentBadge = Parse(set.AccentBadge);
    const auto liveBadge = Parse(set.LiveBadge);

    set_("BrushAccent", accent);
    set_("BrushAccent2", accent2);
    set_("BrushAccentFill", accent);
    set_("BrushAccentDim", Alpha(accent, dark ? 20 : 26));
    set_("BrushAccentTint", Alpha(accent, 20));
    set_("BrushBrand", accent);
    if (accent)
        set_("BrushLogoIcon", accent, accent2 ? accent2 : accent);
    set_("BrushOnAccent", accentText);
    set_("BrushAccentInk", accentInk);
    set_("BrushBadgeAccentFg", accentBadge);
    set_("BrushBadgeAccentBg", Alpha(accent, dark ? 26 : 31));
    set_("BrushBadgeAccentBd", Alpha(accentBadge, dark ? 153 : 128));
    set_("BrushBadgeLiveFg", liveBadge);
    set_("BrushBadgeLiveBg", Alpha(liveBadge, dark ? 26 : 38));
    set_("BrushBadgeLiveBd", Alpha(liveBadge, dark ? 153 : 128));
    set_("BrushWordmark", Parse(set.Wordmark));
    set_("BrushNavBadge", accent);
    if (accent)
        set_("BrushNavBadgeOn", QColor(int(accent->red() * 0.82), int(accent->green() * 0.82),
                                       int(accent->blue() * 0.82)));
    if (accent)
        set_("BrushNavBadgeFg", BrandAccent::NavBadgeText(*accent));

    if (!surfaces) {
        for (const char* key : {"BrushHdr", "BrushPanelCode", "BrushTabActive", "BrushAmber"})
            set_(key, accentInk);
        if (auto* mut = tokens.Brush(QStringLiteral("BrushMut"), variant); mut && !mut->IsGradient())
            set_("BrushSection", mut->Color());
    } else {
        const auto page = Parse(set.Page);
        const auto panel = Parse(set.Panel);
        const auto text = Parse(set.Text);
        set_("BrushBg", page);
        set_(dark ? "BrushP1" : "BrushP0", panel);
        set_("BrushTxt", text);
        set_("BrushCell", text);
        const auto line = set.Line ? Parse(*set.Line) : std::nullopt;
        if (line && panel && page && text) {
            set_("BrushLine", line);
            set_("BrushRowLine", line);
            set_("BrushColLine", BrandAccent::Mix(*line, *panel, 0.45));
            set_("BrushLine2", BrandAccent::Mix(*line, *panel, 0.5));
            set_("BrushLineStrong", BrandAccent::Mix(*line, *text, 0.14));
            set_("BrushBarDivider", BrandAccent::Mix(*line, *text, 0.14));
            set_("BrushP2", BrandAccent::Mix(*panel, *text, dark ? 0.05 : 0.06));
            if (dark)
                set_("BrushP0", BrandAccent::Mix(*page, *panel, 0.55));
            else
                set_("BrushP1", BrandAccent::Mix(*panel, *page, 0.35));
        }
    }

    set_("CheckBoxCheckBackgroundFillChecked", accent);
    set_("CheckBoxCheckBackgroundStrokeChecked", accent);
    set_("CheckBoxCheckBackgroundFillCheckedPointerOver", accent2);
    set_("CheckBoxCheckBackgroundStrokeCheckedPointerOver", accent2);
    set_("CheckBoxCheckGlyphForegroundChecked", accentText);
}

std::optional<theme::Palette::AccentPair> PairOf(const std::optional<client::ThemeColors>& set) {
    if (!set)
        return std::nullopt;
    const auto accent = Parse(set->Accent);
    const auto accent2 = Parse(set->Accent2);
    if (!accent || !accent2)
        return std::nullopt;
    return theme::Palette::AccentPair{accent->rgb() & 0xFFFFFFu, accent2->rgb() & 0xFFFFFFu};
}

}  // namespace

void BrandAccent::Apply(bool surfaces) {
    Apply(ThemeTokens::Instance(), client::ClientIdentity::Current(), surfaces);
}

void BrandAccent::Apply(ThemeTokens& tokens, const std::optional<client::ClientIdentity::Brand>& brand,
                        bool surfaces) {
    if (!brand)
        return;
    if (brand->Theme) {
        if (brand->Theme->Dark)
            ApplySet(tokens, ThemeVariant::Dark, *brand->Theme->Dark, surfaces);
        if (brand->Theme->Light)
            ApplySet(tokens, ThemeVariant::Light, *brand->Theme->Light, surfaces);
        if (!surfaces)
            theme::Palette::ApplyBrand(PairOf(brand->Theme->Dark), PairOf(brand->Theme->Light));
        return;
    }
    const auto accent = Parse(brand->Accent);
    if (!accent)
        return;
    const QColor accent2 = Parse(brand->Accent2).value_or(*accent);
    for (ThemeVariant variant : {ThemeVariant::Dark, ThemeVariant::Light}) {
        const Writer set_{tokens, variant};
        set_("BrushAccent", accent);
        set_("BrushAccentFill", accent);
        set_("BrushBrand", accent);
        set_("BrushAccent2", accent2);
        set_("BrushAccentDim", WithAlpha(*accent, 26));
        set_("BrushLogoIcon", accent, accent2);
    }
}

bool BrandAccent::Set(ThemeTokens& tokens, ThemeVariant variant, const QString& key, const QColor& colour,
                      const std::optional<QColor>& end) {
    ThemeBrush* brush = tokens.Brush(key, variant);
    if (!brush || brush->BrushKind() == ThemeBrush::Kind::Radial)
        return false;
    if (brush->BrushKind() == ThemeBrush::Kind::Linear)
        brush->SetStops(colour, end.value_or(colour));
    else
        brush->SetColor(colour);
    return true;
}

QColor BrandAccent::Mix(const QColor& a, const QColor& b, double t) {
    auto channel = [t](int x, int y) { return static_cast<int>(std::nearbyint(x + (y - x) * t)); };
    return QColor(channel(a.red(), b.red()), channel(a.green(), b.green()), channel(a.blue(), b.blue()));
}

QColor BrandAccent::NavBadgeText(const QColor& c) {
    const double luminance = 0.2126 * c.red() + 0.7152 * c.green() + 0.0722 * c.blue();
    return luminance > 186 ? QColor::fromRgba(0xFF1A1A1A) : QColor::fromRgba(0xFFFFFFFF);
}

}  // namespace ondel::ui
