#pragma once

#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/MirrorRule.h"
#include "shared/backoffice/records/RiskSettings.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::backoffice {

struct PluginDef {
    QString Key;
    QString Name;
    QString Purpose;
    QString Gate;   // the code of the screen that manages the plug-in; empty when none
    bool Available = false;

    bool operator==(const PluginDef&) const = default;
};

// The broker's server-side trading plug-ins: the fixed catalog, what the staff member may see, and the state
// and settings texts of the available ones.
class PluginCatalog {
public:
    static inline const QString Reverse = QStringLiteral("reverse");
    static inline const QString SmartDealer = QStringLiteral("smartdealer");
    static inline const QString Slippage = QStringLiteral("slippage");
    static inline const QString NotYet = QStringLiteral("NOT YET AVAILABLE");
    static inline const QString On = QStringLiteral("ON");
    static inline const QString Off = QStringLiteral("OFF");

    struct State {
        QString Text;
        bool On = false;
        bool operator==(const State&) const = default;
    };
    using Access = std::function<bool(const QString&)>;

    static const QList<PluginDef>& All();
    static std::optional<PluginDef> Find(const QString& key);
    // Every unavailable plug-in, and each available one whose gate the access test allows, in catalog order.
    static QList<PluginDef> For(const Access& allows);
    static bool Allows(const Access& allows);
    static State ReverseState(const QList<MirrorRule>& rules);
    static bool SmartDealerOn(const RiskSettings& settings);
    static State SmartDealerState(const RiskSettings& settings, const QList<ManageGroup>& groups);
    static State SlippageState(const RiskSettings& settings);
    static QString StatusText(bool on) { return on ? On : Off; }
    static QString SmartDealerSettings(const RiskSettings& settings);
    static QString ReviewBand(const RiskSettings& settings);
    static QString SlippageSettings(const RiskSettings& settings);
};

}  // namespace ondel::backoffice
