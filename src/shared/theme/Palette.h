#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace ondel::theme {

// The colours of one theme for code that paints without the view resources. Immutable: every
// change installs a new object, so readers can cache by identity.
struct Palette {
    QString Name;
    quint32 Bg = 0;
    quint32 P0 = 0;
    quint32 P1 = 0;
    quint32 P2 = 0;
    quint32 Line = 0;
    quint32 Line2 = 0;
    quint32 Txt = 0;
    quint32 Mut = 0;
    quint32 Dim = 0;
    quint32 Accent = 0;
    quint32 Accent2 = 0;
    quint32 Amber = 0;
    quint32 Up = 0;
    quint32 Down = 0;
    quint32 Hdr = 0;
    quint32 Grid = 0;
    quint32 ChartPlaceholder = 0;
    quint32 Blue = 0;
    quint32 Pdh = 0;
    quint32 Pdl = 0;
    quint32 AccentFill = 0;
    quint32 Ok = 0;
    quint32 CandleUp = 0;

    bool operator==(const Palette&) const = default;

    quint32 OkOrUp() const { return Ok != 0 ? Ok : Up; }
    quint32 CandleUpOrUp() const { return CandleUp != 0 ? CandleUp : Up; }
    quint32 AccentFillOrAmber() const { return AccentFill != 0 ? AccentFill : Amber; }

    using Ptr = std::shared_ptr<const Palette>;
    // Accent and second accent as 24-bit RGB values.
    using AccentPair = std::pair<quint32, quint32>;

    // The process-wide palettes; reads are safe from the render thread.
    static Ptr Current();
    static Ptr Dark();
    static Ptr Light();
    static Ptr BackofficeDark();
    static Ptr BackofficeLight();

    static void Apply(const Ptr& palette);
    static Ptr ByName(const std::optional<QString>& name);
    static void ApplyBrand(const std::optional<AccentPair>& dark, const std::optional<AccentPair>& light);
    static Palette WithBrand(const Palette& palette, quint32 accent, quint32 accent2);

    // Subscribers are told the new current palette; the returned id unsubscribes.
    static int SubscribeChanged(std::function<void(const Ptr&)> handler);
    static void UnsubscribeChanged(int id);

    // Back to the built-in palettes with dark current (tests).
    static void ResetForTests();
};

enum class BadgeTone { Green = 0, Grey = 1, Amber = 2, Red = 3, Blue = 4, Accent = 5 };

// Fixed badge colours per tone and variant, and the keys of their brushes.
class BadgeTokens {
public:
    static quint32 Bg(BadgeTone tone, bool dark);
    static quint32 Fg(BadgeTone tone, bool dark);
    static quint32 Bd(BadgeTone tone, bool dark);
    static QString BgKey(BadgeTone tone);
    static QString FgKey(BadgeTone tone);
    static QString BdKey(BadgeTone tone);
};

// Label texts of the theme toggle.
class ThemeLabel {
public:
    static inline const QString Moon = QStringLiteral("☾");
    static inline const QString Sun = QStringLiteral("☀");
    static QString Current(bool dark) { return dark ? QStringLiteral("☾ DARK") : QStringLiteral("☀ LIGHT"); }
    static QString Glyph(bool dark) { return dark ? Moon : Sun; }
};

// Colours and sizes of the back-office theme for code.
namespace BackofficeTokens {
inline constexpr quint32 Bg = 0xFF0A0C0F, P0 = 0xFF0C0E12, P1 = 0xFF0F1217, P2 = 0xFF141920, Line = 0xFF1E232A,
                         LineStrong = 0xFF2B323B, Line2 = 0xFF171B21, Txt = 0xFFD2D7DE, Mut = 0xFF7E8794,
                         Dim = 0xFF565E6A, Accent = 0xFFE8772E, Accent2 = 0xFFF08A47, AccentDim = 0x14E8772E,
                         Up = 0xFF4A7DD6, Down = 0xFFC84A4A, Ok = 0xFF39C879, UpDim = 0x1A4A7DD6, OkDim = 0x1A39C879,
                         DownDim = 0x1AC84A4A, Amber = 0xFFF0B429, Blue = 0xFF4F8DFF, OnAccent = 0xFF0A0C0F,
                         Grid = 0xFF12161B;
inline constexpr quint32 LightBg = 0xFFF4F5F7, LightP0 = 0xFFFFFFFF, LightP1 = 0xFFFBFCFD, LightP2 = 0xFFEEF0F3,
                         LightLine = 0xFFE1E4E8, LightLine2 = 0xFFECEEF1, LightLineStrong = 0xFFC9CED6,
                         LightTxt = 0xFF1B1F26, LightMut = 0xFF5C6570, LightDim = 0xFF7D8691, LightUp = 0xFF2F6BD8,
                         LightOk = 0xFF1F9E5A, LightAccent = 0xFFE8772E, LightAccent2 = 0xFFF08A47,
                         LightAmber = 0xFFB7791F, LightBlue = 0xFF2F6FE0, LightGrid = 0xFFEAEDF0;
inline constexpr double CommandBarHeight = 30, FKeyBarHeight = 22, NavWidth = 176, NavRowHeight = 22,
                        TableHeaderHeight = 20, TableRowHeight = 21, PanelHeaderHeight = 22;
}  // namespace BackofficeTokens

}  // namespace ondel::theme
