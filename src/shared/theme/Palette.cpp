/*
 * Builds the four process-wide palettes, tracks which one is current and tells subscribers when
 * that changes, and derives badge colours per tone. One State object, created on first use, holds
 * it all: palettes are swapped as whole immutable objects through atomic pointers, while a mutex
 * guards the subscriber map. Apply and ApplyBrand store the new palette first and then call the
 * handlers on the calling thread. The terminal's dark and light palettes can be rebranded; the
 * back office's two are fixed.
 */
#include "shared/theme/Palette.h"

#include "shared/theme/ThemeColours.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

namespace ondel::theme {
namespace {

// The terminal's palettes read the theme colours by name, so painting code and the views share one table.
Palette FromThemeColours(const char* name, bool dark) {
    // The variant is bound once here, so the lines below cannot mix dark and light colours.
    const auto c = [dark](const char* key) { return ThemeColours::Of(key, dark); };
    Palette p;
    p.Name = QString::fromLatin1(name);
    p.Bg = c("ColBg");
    p.P0 = c("ColP0");
    p.P1 = c("ColP1");
    p.P2 = c("ColP2");
    p.Line = c("ColLine");
    p.Line2 = c("ColLine2");
    p.Txt = c("ColTxt");
    p.Mut = c("ColMut");
    p.Dim = c("ColDim");
    p.Accent = c("ColAccent");
    p.Accent2 = c("ColAccent2");
    p.Amber = c("ColAmber");
    p.Up = c("ColUp");
    p.Down = c("ColDown");
    p.Hdr = c("ColHdr");
    p.Grid = c("ColGrid");
    p.ChartPlaceholder = c("ColChartPlaceholder");
    p.Blue = c("ColBlue");
    p.Pdh = c("ColPdh");
    p.Pdl = c("ColPdl");
    p.AccentFill = c("ColAccentFill");
    p.Ok = c("ColOk");
    p.CandleUp = c("ColCandleUp");
    return p;
}

Palette::Ptr BuiltDark() { return std::make_shared<const Palette>(FromThemeColours("dark", true)); }
Palette::Ptr BuiltLight() { return std::make_shared<const Palette>(FromThemeColours("light", false)); }

// The back office's palettes, from its own tokens; the chart levels are the terminal's.
Palette::Ptr BuiltBackofficeDark() {
    namespace T = BackofficeTokens;
    Palette p;
    p.Name = QStringLiteral("bo-dark");
    p.Bg = T::Bg;
    p.P0 = T::P0;
    p.P1 = T::P1;
    p.P2 = T::P2;
    p.Line = T::Line;
    p.Line2 = T::Line2;
    p.Txt = T::Txt;
    p.Mut = T::Mut;
    p.Dim = T::Dim;
    p.Accent = T::Accent;
    p.Accent2 = T::Accent2;
    p.Amber = T::Amber;
    p.Up = T::Up;
    p.Down = T::Down;
    // The back office has no header token: dark headers take the accent, while the light variant
    // takes the text colour.
    p.Hdr = T::Accent;
    p.Grid = T::Grid;
    p.ChartPlaceholder = T::P1;
    p.Blue = T::Blue;
    p.Pdh = ThemeColours::Of("ColPdh", true);
    p.Pdl = ThemeColours::Of("ColPdl", true);
    p.AccentFill = T::Accent;
    p.Ok = T::Ok;
    p.CandleUp = T::Ok;
    return std::make_shared<const Palette>(p);
}

Palette::Ptr BuiltBackofficeLight() {
    namespace T = BackofficeTokens;
    Palette p;
    p.Name = QStringLiteral("bo-light");
    p.Bg = T::LightBg;
    p.P0 = T::LightP0;
    p.P1 = T::LightP1;
    p.P2 = T::LightP2;
    p.Line = T::LightLine;
    p.Line2 = T::LightLine2;
    p.Txt = T::LightTxt;
    p.Mut = T::LightMut;
    p.Dim = T::LightDim;
    p.Accent = T::LightAccent;
    p.Accent2 = T::LightAccent2;
    p.Amber = T::LightAmber;
    p.Up = T::LightUp;
    // The light tokens define no down colour, so both variants share this one.
    p.Down = T::Down;
    p.Hdr = T::LightTxt;
    p.Grid = T::LightGrid;
    p.ChartPlaceholder = T::LightBg;
    p.Blue = T::LightBlue;
    p.Pdh = ThemeColours::Of("ColPdh", false);
    p.Pdl = ThemeColours::Of("ColPdl", false);
    p.AccentFill = T::LightAccent;
    p.Ok = T::LightOk;
    p.CandleUp = T::LightOk;
    return std::make_shared<const Palette>(p);
}

// HandlersLock covers only Handlers and NextId; the palette pointers are atomic and are read
// without it.
struct State {
    std::atomic<Palette::Ptr> Dark{BuiltDark()};
    std::atomic<Palette::Ptr> Light{BuiltLight()};
    const Palette::Ptr BackofficeDark = BuiltBackofficeDark();
    const Palette::Ptr BackofficeLight = BuiltBackofficeLight();
    // Initialised from Dark, so it must stay declared after it: members are constructed in order
    // of declaration.
    std::atomic<Palette::Ptr> Current{Dark.load()};
    std::mutex HandlersLock;
    std::map<int, std::function<void(const Palette::Ptr&)>> Handlers;
    int NextId = 1;
};

State& S() {
    // Built on the first call, which C++ makes thread-safe, so no other global has to exist or be
    // ordered before it.
    static State state;
    return state;
}

void RaiseChanged(const Palette::Ptr& current) {
    std::map<int, std::function<void(const Palette::Ptr&)>> handlers;
    {
        std::lock_guard lock(S().HandlersLock);
        // Handlers run from a copy outside the lock, so one may subscribe or unsubscribe without a
        // deadlock. The price is that a handler removed during a round may still be called once in
        // it.
        handlers = S().Handlers;
    }
    for (auto& [id, handler] : handlers)
        handler(current);
}

// These three tables are indexed by the BadgeTone value, so their order must match the enum:
// green, grey, amber, red, blue, accent.
constexpr std::array<quint32, 6> DarkFg{0xFF39C879, 0xFF8B94A1, 0xFFF0B429, 0xFFF0556B, 0xFF4F8DFF, 0xFFE8772E};
constexpr std::array<quint32, 6> LightBg{0xFFE7F7EE, 0xFFF0F2F4, 0xFFFCF3DC, 0xFFFCE7E9, 0xFFE6EFFC, 0xFFFDEEE2};
constexpr std::array<quint32, 6> LightFg{0xFF0A5C34, 0xFF394253, 0xFF6A4706, 0xFF8A1B25, 0xFF18489B, 0xFF8F3306};

// Replaces the alpha byte and keeps the RGB part: 0xFF39C879 with alpha 0x1A gives 0x1A39C879.
quint32 WithAlpha(quint32 argb, quint32 alpha) { return (alpha << 24) | (argb & 0x00FFFFFFu); }

std::size_t Index(BadgeTone tone) {
    const int i = static_cast<int>(tone);
    // An enum can carry any integer after a cast, so the range is checked before it indexes a
    // table.
    if (i < 0 || i > 5)
        throw std::out_of_range("badge tone out of range");
    return static_cast<std::size_t>(i);
}

QString ToneName(BadgeTone tone) {
    switch (tone) {
    case BadgeTone::Green: return QStringLiteral("Green");
    case BadgeTone::Grey: return QStringLiteral("Grey");
    case BadgeTone::Amber: return QStringLiteral("Amber");
    case BadgeTone::Red: return QStringLiteral("Red");
    case BadgeTone::Blue: return QStringLiteral("Blue");
    case BadgeTone::Accent: return QStringLiteral("Accent");
    }
    // Unlike Index, an unknown tone does not throw: value 7 gives "7", and so the key
    // "BrushBadge7Bg".
    return QString::number(static_cast<int>(tone));
}

}  // namespace

// Returns an owning pointer, so a caller may go on painting with it after another palette has been
// installed.
Palette::Ptr Palette::Current() { return S().Current.load(); }
Palette::Ptr Palette::Dark() { return S().Dark.load(); }
Palette::Ptr Palette::Light() { return S().Light.load(); }
Palette::Ptr Palette::BackofficeDark() { return S().BackofficeDark; }
Palette::Ptr Palette::BackofficeLight() { return S().BackofficeLight; }

void Palette::Apply(const Ptr& palette) {
    // Compares identity, not content: an equal palette in a new object is still installed and
    // announced.
    if (!palette || palette == S().Current.load())
        return;
    // Stored before the handlers run, so one that calls Current() already sees the new palette.
    S().Current.store(palette);
    RaiseChanged(palette);
}

Palette::Ptr Palette::ByName(const std::optional<QString>& name) {
    // "DARK" matches as well; no name or any other name, the back office's included, gives the
    // light palette.
    if (name && name->compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
        return Dark();
    return Light();
}

Palette Palette::WithBrand(const Palette& palette, quint32 accent, quint32 accent2) {
    Palette copy = palette;
    // Brand colours come as 24-bit RGB, so the alpha is forced to opaque: 0x00123456 becomes
    // 0xFF123456.
    copy.Accent = 0xFF000000u | (accent & 0x00FFFFFFu);
    copy.Accent2 = 0xFF000000u | (accent2 & 0x00FFFFFFu);
    copy.AccentFill = copy.Accent;
    return copy;
}

void Palette::ApplyBrand(const std::optional<AccentPair>& dark, const std::optional<AccentPair>& light) {
    const Ptr current = S().Current.load();
    // Must be decided before the stores below, because they replace the objects that the
    // comparison relies on.
    const bool wasDark = current == S().Dark.load();
    const bool wasLight = current == S().Light.load();
    if (dark)
        S().Dark.store(std::make_shared<const Palette>(WithBrand(*S().Dark.load(), dark->first, dark->second)));
    if (light)
        S().Light.store(std::make_shared<const Palette>(WithBrand(*S().Light.load(), light->first, light->second)));
    // Current moves along only if it was the terminal's own dark or light palette; a back-office
    // one stays.
    if (wasDark)
        S().Current.store(S().Dark.load());
    else if (wasLight)
        S().Current.store(S().Light.load());
    // Handlers are told in every case, even when the current palette is the same object as before.
    RaiseChanged(S().Current.load());
}

int Palette::SubscribeChanged(std::function<void(const Ptr&)> handler) {
    std::lock_guard lock(S().HandlersLock);
    // Ids count up from 1 and are not reused, so an old id cannot remove a later subscriber.
    const int id = S().NextId++;
    S().Handlers.emplace(id, std::move(handler));
    return id;
}

void Palette::UnsubscribeChanged(int id) {
    std::lock_guard lock(S().HandlersLock);
    // Erasing an unknown id does nothing, so unsubscribing twice is harmless.
    S().Handlers.erase(id);
}

// Drops any branding but keeps the subscribers and does not call them.
void Palette::ResetForTests() {
    S().Dark.store(BuiltDark());
    S().Light.store(BuiltLight());
    S().Current.store(S().Dark.load());
}

quint32 BadgeTokens::Bg(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    // Dark backgrounds are the foreground at about 10 % alpha, so red gives 0x1AF0556B and the
    // surface shows through; light ones are opaque table colours.
    return dark ? WithAlpha(DarkFg[i], 0x1A) : LightBg[i];
}
quint32 BadgeTokens::Fg(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    return dark ? DarkFg[i] : LightFg[i];
}
quint32 BadgeTokens::Bd(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    // Borders come from the foreground too, at 60 % alpha on dark and about 50 % on light: light
    // red is 0x808A1B25.
    return dark ? WithAlpha(DarkFg[i], 0x99) : WithAlpha(LightFg[i], 0x80);
}
// Green, for example, gives "BrushBadgeGreenBg". The names are built from ToneName, so changing a
// text there changes all three keys of that tone.
QString BadgeTokens::BgKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Bg"; }
QString BadgeTokens::FgKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Fg"; }
QString BadgeTokens::BdKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Bd"; }

}  // namespace ondel::theme
