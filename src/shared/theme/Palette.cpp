#include "shared/theme/Palette.h"

#include <array>
#include <atomic>
#include <map>
#include <mutex>
#include <stdexcept>

namespace ondel::theme {
namespace {

Palette Make(const char* name, std::array<quint32, 23> v) {
    Palette p;
    p.Name = QString::fromLatin1(name);
    p.Bg = v[0]; p.P0 = v[1]; p.P1 = v[2]; p.P2 = v[3]; p.Line = v[4]; p.Line2 = v[5]; p.Txt = v[6];
    p.Mut = v[7]; p.Dim = v[8]; p.Accent = v[9]; p.Accent2 = v[10]; p.Amber = v[11]; p.Up = v[12];
    p.Down = v[13]; p.Hdr = v[14]; p.Grid = v[15]; p.ChartPlaceholder = v[16]; p.Blue = v[17]; p.Pdh = v[18];
    p.Pdl = v[19]; p.AccentFill = v[20]; p.Ok = v[21]; p.CandleUp = v[22];
    return p;
}

Palette::Ptr BuiltDark() {
    return std::make_shared<const Palette>(Make("dark", {
        0xFF0A0C10, 0xFF0D1015, 0xFF12151B, 0xFF171B22, 0xFF1E232C, 0xFF171B22, 0xFFD7DCE3, 0xFF7C8593,
        0xFF737F92, 0xFFF26A1B, 0xFFFF9A4D, 0xFFF5A623, 0xFF4A7DD6, 0xFFC84A4A, 0xFFE8863A, 0xFF141922,
        0xFF161B24, 0xFF5B9CFF, 0xFF16C784, 0xFFEA3943, 0xFFF5A623, 0xFF3DCC7E, 0xFF3DCC7E}));
}
Palette::Ptr BuiltLight() {
    return std::make_shared<const Palette>(Make("light", {
        0xFFF7F9FC, 0xFFFFFFFF, 0xFFF2F5F9, 0xFFE9EDF3, 0xFFD6DCE5, 0xFFE3E8EF, 0xFF1B2230, 0xFF5A6474,
        0xFF69707E, 0xFFE8560F, 0xFFF08A3E, 0xFF0F1420, 0xFF2F6BD8, 0xFFC84A4A, 0xFF1B2230, 0xFFEAEEF3,
        0xFFF2F4F7, 0xFF2F6FE0, 0xFF0E9F6E, 0xFFD9303C, 0xFFE8560F, 0xFF0E8140, 0xFF12A150}));
}

struct State {
    std::atomic<Palette::Ptr> Dark{BuiltDark()};
    std::atomic<Palette::Ptr> Light{BuiltLight()};
    const Palette::Ptr BackofficeDark = std::make_shared<const Palette>(Make("bo-dark", {
        0xFF0A0C0F, 0xFF0C0E12, 0xFF0F1217, 0xFF141920, 0xFF1E232A, 0xFF171B21, 0xFFD2D7DE, 0xFF7E8794,
        0xFF565E6A, 0xFFE8772E, 0xFFF08A47, 0xFFF0B429, 0xFF4A7DD6, 0xFFC84A4A, 0xFFE8772E, 0xFF12161B,
        0xFF0F1217, 0xFF4F8DFF, 0xFF16C784, 0xFFEA3943, 0xFFE8772E, 0xFF39C879, 0xFF39C879}));
    const Palette::Ptr BackofficeLight = std::make_shared<const Palette>(Make("bo-light", {
        0xFFF4F5F7, 0xFFFFFFFF, 0xFFFBFCFD, 0xFFEEF0F3, 0xFFE1E4E8, 0xFFECEEF1, 0xFF1B1F26, 0xFF5C6570,
        0xFF7D8691, 0xFFE8772E, 0xFFF08A47, 0xFFB7791F, 0xFF2F6BD8, 0xFFC84A4A, 0xFF1B1F26, 0xFFEAEDF0,
        0xFFF4F5F7, 0xFF2F6FE0, 0xFF0E9F6E, 0xFFD9303C, 0xFFE8772E, 0xFF1F9E5A, 0xFF1F9E5A}));
    std::atomic<Palette::Ptr> Current{Dark.load()};
    std::mutex HandlersLock;
    std::map<int, std::function<void(const Palette::Ptr&)>> Handlers;
    int NextId = 1;
};

State& S() {
    static State state;
    return state;
}

void RaiseChanged(const Palette::Ptr& current) {
    std::map<int, std::function<void(const Palette::Ptr&)>> handlers;
    {
        std::lock_guard lock(S().HandlersLock);
        handlers = S().Handlers;
    }
    for (auto& [id, handler] : handlers)
        handler(current);
}

constexpr std::array<quint32, 6> DarkFg{0xFF39C879, 0xFF8B94A1, 0xFFF0B429, 0xFFF0556B, 0xFF4F8DFF, 0xFFE8772E};
constexpr std::array<quint32, 6> LightBg{0xFFE7F7EE, 0xFFF0F2F4, 0xFFFCF3DC, 0xFFFCE7E9, 0xFFE6EFFC, 0xFFFDEEE2};
constexpr std::array<quint32, 6> LightFg{0xFF0A5C34, 0xFF394253, 0xFF6A4706, 0xFF8A1B25, 0xFF18489B, 0xFF8F3306};

quint32 WithAlpha(quint32 argb, quint32 alpha) { return (alpha << 24) | (argb & 0x00FFFFFFu); }

std::size_t Index(BadgeTone tone) {
    const int i = static_cast<int>(tone);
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
    return QString::number(static_cast<int>(tone));
}

}  // namespace

Palette::Ptr Palette::Current() { return S().Current.load(); }
Palette::Ptr Palette::Dark() { return S().Dark.load(); }
Palette::Ptr Palette::Light() { return S().Light.load(); }
Palette::Ptr Palette::BackofficeDark() { return S().BackofficeDark; }
Palette::Ptr Palette::BackofficeLight() { return S().BackofficeLight; }

void Palette::Apply(const Ptr& palette) {
    if (!palette || palette == S().Current.load())
        return;
    S().Current.store(palette);
    RaiseChanged(palette);
}

Palette::Ptr Palette::ByName(const std::optional<QString>& name) {
    if (name && name->compare(QLatin1String("dark"), Qt::CaseInsensitive) == 0)
        return Dark();
    return Light();
}

Palette Palette::WithBrand(const Palette& palette, quint32 accent, quint32 accent2) {
    Palette copy = palette;
    copy.Accent = 0xFF000000u | (accent & 0x00FFFFFFu);
    copy.Accent2 = 0xFF000000u | (accent2 & 0x00FFFFFFu);
    copy.AccentFill = copy.Accent;
    return copy;
}

void Palette::ApplyBrand(const std::optional<AccentPair>& dark, const std::optional<AccentPair>& light) {
    const Ptr current = S().Current.load();
    const bool wasDark = current == S().Dark.load();
    const bool wasLight = current == S().Light.load();
    if (dark)
        S().Dark.store(std::make_shared<const Palette>(WithBrand(*S().Dark.load(), dark->first, dark->second)));
    if (light)
        S().Light.store(std::make_shared<const Palette>(WithBrand(*S().Light.load(), light->first, light->second)));
    if (wasDark)
        S().Current.store(S().Dark.load());
    else if (wasLight)
        S().Current.store(S().Light.load());
    RaiseChanged(S().Current.load());
}

int Palette::SubscribeChanged(std::function<void(const Ptr&)> handler) {
    std::lock_guard lock(S().HandlersLock);
    const int id = S().NextId++;
    S().Handlers.emplace(id, std::move(handler));
    return id;
}

void Palette::UnsubscribeChanged(int id) {
    std::lock_guard lock(S().HandlersLock);
    S().Handlers.erase(id);
}

void Palette::ResetForTests() {
    S().Dark.store(BuiltDark());
    S().Light.store(BuiltLight());
    S().Current.store(S().Dark.load());
}

quint32 BadgeTokens::Bg(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    return dark ? WithAlpha(DarkFg[i], 0x1A) : LightBg[i];
}
quint32 BadgeTokens::Fg(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    return dark ? DarkFg[i] : LightFg[i];
}
quint32 BadgeTokens::Bd(BadgeTone tone, bool dark) {
    const auto i = Index(tone);
    return dark ? WithAlpha(DarkFg[i], 0x99) : WithAlpha(LightFg[i], 0x80);
}
QString BadgeTokens::BgKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Bg"; }
QString BadgeTokens::FgKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Fg"; }
QString BadgeTokens::BdKey(BadgeTone tone) { return "BrushBadge" + ToneName(tone) + "Bd"; }

}  // namespace ondel::theme
