/*
 * Holds the limits and arithmetic for docked panel sizes, and the lists that tie settings keys to
 * dialog tabs. The functions are static and keep no state: sizes go in as arguments and the result
 * comes back as a new value for the caller to store. TerminalSettings passes loaded heights
 * through Migrate when their stored version is below LayoutVersion, then records LayoutVersion
 * beside them.
 */
#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::settings {

// Size rules of the main window's docked panels, in device-independent pixels.
class PanelLayout {
public:
    // An empty member means no size is given, which is not the same as 0; the defaulted comparison
    // also treats the two as different.
    struct Sizes {
        std::optional<double> LeftWidth, RightWidth, BottomHeight, LeftBottomHeight, RightBottomHeight, StmHeight;
        bool operator==(const Sizes&) const = default;
    };
    enum class Splitter { Left = 0, Right = 1, Bottom = 2, LeftBottom = 3, RightBottom = 4, Assistant = 5 };

    // Raising this number makes TerminalSettings::MigrateLayouts run Migrate on every loaded
    // layout that carries a lower one, so Migrate has to handle the older number first.
    static constexpr int LayoutVersion = 2;
    static constexpr double WatchShare = 0.45, DockShare = 0.28, OldDockDefault = 232, CompactBelow = 800;
    static constexpr double TicketSlack = 10;
    static constexpr int ToggleGuardMs = 700;
    static constexpr double LeftMin = 300, LeftMax = 560, RightMin = 268, RightMax = 420, DockMin = 120, DockMax = 520;
    static constexpr double TopMin = 240, ChartMin = 480, LeftBottomMax = 1400, LeftDefault = 330, RightDefault = 268;
    static constexpr double DockDefault = 232, WatchMin = 240, StmMax = 700;

    static Sizes Clean(const Sizes& s);
    static Sizes Migrate(const Sizes& s, int version);
    static std::pair<double, double> LeftSplit(double height);
    static double BottomDefault(double height);
    static double AccountDefault(double columnHeight, double fixedHeight, double content1, double content2, double measured);
    static double StmDefault(double columnHeight, double used, double content);
    static bool RightCompact(double width);
    static double WatchFit(double content, double available);
    static double AccountFit(double height);
    static bool IgnoreAssistantToggle(qint64 nowMs, qint64 previousMs, int pressCount);
    static Sizes Reset(const Sizes& s, Splitter splitter);
};

// The settings dialog's tabs and the settings keys each one holds.
class SettingsTabs {
public:
    static inline const QString Trading = QStringLiteral("Trading");
    static inline const QString Chart = QStringLiteral("Chart");
    static inline const QString Notifications = QStringLiteral("Notifications");
    static inline const QString Workspace = QStringLiteral("Workspace");
    static const QStringList& Tabs();
    static const QStringList& KeysOf(const QString& tab);
    static const QStringList& OldDialogKeys();
};

}  // namespace ondel::settings
