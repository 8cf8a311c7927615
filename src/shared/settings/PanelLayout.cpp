/*
 * Works out panel sizes from the space at hand, cleans and migrates the stored ones, and lists the
 * setting keys of each settings tab. The functions keep no layout state: each takes its inputs and
 * returns a new value. An empty optional is a size with no stored value.
 */
#include "shared/settings/PanelLayout.h"

#include <QHash>

#include <algorithm>
#include <cmath>

namespace ondel::settings {

namespace {

double Round(double v) { return std::nearbyint(v); }  // halves to even
// The upper bound is applied last and wins if the bounds cross, so callers that compute it raise
// it to the lower one first.
double Clamp(double v, double lo, double hi) { return std::min(std::max(v, lo), hi); }

// Too small and too large are treated differently: with bounds 100 and 500, 80 is dropped while
// 900 becomes 500. NaN needs its own test because it compares false with everything.
std::optional<double> Bound(const std::optional<double>& v, double lo, double hi) {
    if (!v || std::isnan(*v) || *v < lo)
        return std::nullopt;
    return std::min(*v, hi);
}

std::optional<double> DropOldDefault(const std::optional<double>& v) {
    if (v && std::abs(*v - PanelLayout::OldDockDefault) <= 0.5)
        return std::nullopt;
    return v;
}

}  // namespace

PanelLayout::Sizes PanelLayout::Clean(const Sizes& s) {
    return {Bound(s.LeftWidth, LeftMin, LeftMax),          Bound(s.RightWidth, RightMin, RightMax),
            Bound(s.BottomHeight, DockMin, DockMax),       Bound(s.LeftBottomHeight, DockMin, LeftBottomMax),
            Bound(s.RightBottomHeight, DockMin, DockMax), Bound(s.StmHeight, DockMin, StmMax)};
}

// Clears only the three dock heights, and only in layouts older than LayoutVersion, so a size
// equal to the old default survives once the stored version is current.
PanelLayout::Sizes PanelLayout::Migrate(const Sizes& s, int version) {
    if (version >= LayoutVersion)
        return s;
    Sizes m = s;
    m.BottomHeight = DropOldDefault(s.BottomHeight);
    m.LeftBottomHeight = DropOldDefault(s.LeftBottomHeight);
    m.RightBottomHeight = DropOldDefault(s.RightBottomHeight);
    return m;
}

std::pair<double, double> PanelLayout::LeftSplit(double height) {
    const double available = std::max(0.0, height - 1);
    const double upper = Round(available * WatchShare);
    // The lower part is the remainder, not a second rounding, so the two add up to the available
    // height exactly.
    return {upper, available - upper};
}

double PanelLayout::BottomDefault(double height) { return Clamp(Round(height * DockShare), DockMin, DockMax); }

double PanelLayout::AccountDefault(double columnHeight, double fixedHeight, double content1, double content2,
                                   double measured) {
    // The room left in the column is rounded down and the measured height up, and the larger wins.
    // With a column of 801 and parts totalling 600 the room is 200, so a measured 240.3 gives 241
    // before clamping. Negative room is harmless, as the clamp lifts it to DockMin.
    const double room = std::floor(columnHeight - 1 - (fixedHeight + content1 + TicketSlack + 1 + content2));
    return Clamp(std::max(std::ceil(measured), room), DockMin, DockMax);
}

double PanelLayout::StmDefault(double columnHeight, double used, double content) {
    // Fills the rest of the column but grows no taller than its content, unless the content is
    // below DockMin.
    return Clamp(std::ceil(columnHeight - 1 - used), DockMin, std::max(DockMin, std::ceil(content)));
}

bool PanelLayout::RightCompact(double width) { return width > 0 && width < CompactBelow; }

double PanelLayout::WatchFit(double content, double available) {
    // Leaves DockDefault plus one unit below; when the space is too short for that, WatchMin still
    // holds.
    return Clamp(std::ceil(content), WatchMin, std::max(WatchMin, available - 1 - DockDefault));
}

double PanelLayout::AccountFit(double height) { return Clamp(std::ceil(height), DockMin, DockMax); }

bool PanelLayout::IgnoreAssistantToggle(qint64 nowMs, qint64 previousMs, int pressCount) {
    // A previousMs of zero means no earlier toggle, so the time test is skipped. A gap of exactly
    // ToggleGuardMs is accepted.
    return pressCount > 1 || (previousMs != 0 && nowMs - previousMs < ToggleGuardMs);
}

PanelLayout::Sizes PanelLayout::Reset(const Sizes& s, Splitter splitter) {
    Sizes r = s;
    switch (splitter) {
    case Splitter::Left: r.LeftWidth.reset(); break;
    case Splitter::Right: r.RightWidth.reset(); break;
    case Splitter::Bottom: r.BottomHeight.reset(); break;
    case Splitter::LeftBottom: r.LeftBottomHeight.reset(); break;
    case Splitter::Assistant: r.StmHeight.reset(); break;
    default: r.RightBottomHeight.reset(); break;
    }
    return r;
}

const QStringList& SettingsTabs::Tabs() {
    static const QStringList tabs = {Trading, Chart, Notifications, Workspace};
    return tabs;
}

const QStringList& SettingsTabs::KeysOf(const QString& tab) {
    static const QHash<QString, QStringList> map = {
        {Trading, {"ConfirmTicketOrders", "ConfirmChartOrders", "ConfirmSlTpDrag", "ConfirmAlerts", "OneClickDefault"}},
        {Chart, {"ChartAppearance", "SlTpTagPnlAlways", "PositionLines", "ShowBidAskLine", "CrosshairSync"}},
        {Notifications, {"SoundsEnabled", "SoundVolume"}},
        {Workspace, {"ResetGridSymbols", "ResetPanelSizes", "TimeZone"}},
    };
    // An unknown tab gets this shared empty list; it is static because the function returns a
    // reference.
    static const QStringList none;
    const auto it = map.find(tab);
    return it == map.end() ? none : *it;
}

const QStringList& SettingsTabs::OldDialogKeys() {
    // These ten keys all appear in the KeysOf lists too, which hold five more.
    static const QStringList keys = {"ConfirmTicketOrders", "ConfirmChartOrders", "ConfirmSlTpDrag", "ConfirmAlerts",
                                     "OneClickDefault",     "CrosshairSync",      "ChartAppearance", "ResetGridSymbols",
                                     "SoundsEnabled",       "SoundVolume"};
    return keys;
}

}  // namespace ondel::settings
