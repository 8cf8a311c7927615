#pragma once

#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/trading/quotes/PricingMath.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The groups list's row menu (built in groups/GroupsScreen.cpp).
class GroupMenu {
public:
    using Allows = std::function<bool(const QString& screen)>;
    static inline const QString DefaultReason = QStringLiteral("default group");
    static inline const QString SystemReason = QStringLiteral("hedge group");
    static inline const QString HaltedReason = QStringLiteral("trading halted");
    static inline const QString StarterDealingGroup = QStringLiteral("Dealing");
    static inline const QString SystemBadge = QStringLiteral("SYSTEM");
    static inline const QString SystemNote =
        QStringLiteral("System group: pricing, spread and leverage can be changed; it cannot be deleted.");

    static bool IsHedge(const ManageGroup& g) { return g.Category == u"COVERAGE"; }
    static bool Selectable(const ManageGroup& g) { return !IsHedge(g); }
    static bool IsSystem(const ManageGroup& g) { return IsHedge(g) || (g.Category == u"DEALING" && g.Name == StarterDealingGroup); }
    static QString HasAccounts(int n);
    static QString AddAccountReason(const ManageGroup& g, const Allows& allows);
    static EntityMenuDef Build(const ManageGroup& g, bool readOnly, bool isAdmin, const Allows& allows);
    static PickerModel CopyItems(const ManageGroup& g);
    static QString CopyValue(const ManageGroup& g, const QString& itemId) { return itemId == u"id" ? g.Id : g.Name; }
};

class GroupText {
public:
    static inline const QString PickGroup = QStringLiteral("Select a group to see and edit its pricing.");
    static inline const QString Title = QStringLiteral("GROUPS");
    static inline const QString AddGroup = QStringLiteral("ADD GROUP");
    static inline const QString NoGroups = QStringLiteral("No groups");
    static inline const QString NoGroupToAddTo = QStringLiteral(
        "No group can take accounts. Add a Book or Dealing desk group on GROUPS (an A-book group needs a connected LP).");
    static inline const QString NoGroupToAddToShort =
        QStringLiteral("No group can take accounts. Add a Book or Dealing desk group on GROUPS.");
    static inline const QString HandlingColumn = QStringLiteral("TRADE HANDLING");
    static inline const QString RoutingColumn = QStringLiteral("ROUTING");
    static inline const QString HaltTitle = QStringLiteral("HALT GROUP TRADING");
    static inline const QString ResumeTitle = QStringLiteral("RESUME GROUP TRADING");
    static inline const QString DeleteTitle = QStringLiteral("DELETE GROUP");
    static inline const QString CloseOnlyTitle = QStringLiteral("SET GROUP CLOSE-ONLY");
    static inline const QString OpensTitle = QStringLiteral("ALLOW NEW TRADES AGAIN");

    static QString HaltManyTitle(int n);
    static QString ResumeManyTitle(int n);
    // "A-book", "B-book", "Reverse trading", "Hedge account", another category as given; none for a missing one.
    static std::optional<QString> Handling(const std::optional<QString>& category);
    // The list column: "B-book", "Dealing", "A-book", "Reverse trading", "Hedge account"; empty otherwise.
    static QString Handling(const ManageGroup& g);
    static QString Sides(const QString& restriction);
    static QString Status(const ManageGroup& g);
    static QString StatusKind(const ManageGroup& g);
    static QString Stat(int groups, int halted);
    static QString DealingSwitch(std::optional<bool> manual);
    static QString HandlingDetail(const ManageGroup& g);
    static bool RoutingWarn(const ManageGroup& g) { return g.Category == u"A_BOOK" && !g.AcceptsAccounts(); }
    static QString Pricing(int count, const std::optional<PricingKinds>& kinds) { return PricingSentence(count, kinds).toUpper(); }
    static QString Routing(const ManageGroup& g, const QString& providerName);
    static QString PricingSentence(int count, const std::optional<PricingKinds>& kinds);
};

// Which selected groups a halt (or resume) changes and which it leaves as they are; hedge groups in neither.
class GroupImpact {
public:
    static inline const QString HaltNote =
        QStringLiteral("Open positions are untouched and can still be closed. Automatic closes (stop loss, take profit, stop-out) keep running.");
    static std::pair<QList<ManageGroup>, QList<ManageGroup>> Plan(const QList<ManageGroup>& selected, bool halt);
    static QList<ImpactRow> Halt(const ManageGroup& g, bool halt);
    static QList<ImpactRow> CloseOnly(const ManageGroup& g, bool closeOnly);
    static QList<ImpactRow> Delete(const ManageGroup& g);
    static QList<ImpactRow> Many(const QList<ManageGroup>& toChange, int already, bool halt);
};

class SymbolText {
public:
    static inline const QString Incomplete = QStringLiteral("INCOMPLETE");
    static inline const QString Title = QStringLiteral("SYMBOLS");
    static inline const QString Discard = QStringLiteral("DISCARD");
    static inline const QString Save = QStringLiteral("SAVE");
    static inline const QString NotSaved = QStringLiteral("NOT SAVED");
    static inline const QString NotAdded = QStringLiteral("OFF \u00B7 not added");
    static inline const QString NotSupported = QStringLiteral("OFF \u00B7 not supported");
    static inline const QString HoursInput = QStringLiteral("TRADING HOURS (UTC)");
    static inline const QString HoursButton = QStringLiteral("SAVE TRADING HOURS");
    static inline const QString SaveTitle = QStringLiteral("SAVE SYMBOL CHANGES");
    static inline const QString MarkupHeader = QStringLiteral("YOUR MARKUP (POINTS)");
    static inline const QString StopHeader = QStringLiteral("STOP LEVEL (POINTS)");
    static inline const QString HoursHeader = QStringLiteral("HOURS (UTC)");
    static inline const QString SaveStatusHeader = QStringLiteral("SAVE STATUS");

    static QString Sides(const QString& tradingMode);
    // The category in capitals.
    static QString AssetClass(const QString& category) { return category.toUpper(); }
    static QString HoursTitle(const QString& name) { return HoursInput + QStringLiteral(" \u00B7 ") + name; }
    static QString HedgedTitle(const QString& name) { return QStringLiteral("HEDGED MARGIN (%) \u00B7 ") + name; }
    // "0" for zero, a negative value as it is, else "+" in front (also for a text that does not read).
    static QString SignedMarkup(const QString& points);
    // The symbol's markup (pips) in points, "0.#"; empty when it does not read.
    static QString MarkupPoints(const BrokerSymbol& s);
    static QString MarkupCell(const BrokerSymbol& s);
    // Typed points as the pips the server stores: empty for a blank text, "not a number: …" when it does not read.
    static trading::PricingMath::Text MarkupPipsFromPoints(const QString& points, int digits) {
        return trading::PricingMath::PointsToPips(points, digits);
    }
    // "#,##0.00" when the text reads as a number; otherwise the text.
    static QString Money(const std::optional<QString>& text);
    static inline const QString NotSupportedTip = QStringLiteral(
        "Cannot be enabled yet: profit and loss in this symbol quote currency is not supported (USD-quoted symbols only).");
    static inline const QString NotAddedTip = QStringLiteral("Not added yet. Switch it ON to add it for this broker.");
    // The list's remaining words (built in symbols/SymbolsScreen.cpp).
    static std::pair<QString, QString> EnabledCell(const BrokerSymbol& s);
    static QString SwitchWhy(const BrokerSymbol& s);
    static QString Stat(int enabled, int total);
    static QString Changes(int n);
    static QString IncompleteTip(const QStringList& missing);
    static QString HoursSummary(const QString& category, bool listHasCounts, std::optional<int> sessionCount);
};

class SymbolFigures {
public:
    static QList<Figure> For(const BrokerSymbol& s, const QString& hoursText, const QString& stopLevelText);
};

// The symbol list export. The name and asset class are guarded; a stored value goes out as it is when it is a plain
// number ("-1.25") and guarded otherwise; digits, markup points, sides and "Yes"/"No" are our own texts.
class SymbolListCsv {
public:
    static const QStringList& Header();
    static QString G(const QString& cell);
    // A stored value: bare when it is a plain decimal number, else through G.
    static QString Stored(const QString& value);
    static QString Build(const QList<BrokerSymbol>& symbols);
};

class SymbolMenu {
public:
    static inline const QString NoConfigReason = QStringLiteral("save the symbol first");
    static inline const QString NothingToUndoReason = QStringLiteral("no unsaved changes");
    static QString Header(const BrokerSymbol& s);
    // The symbol's name, and its settings id once the symbol is saved.
    static PickerModel CopyItems(const BrokerSymbol& s);
    static QString CopyValue(const BrokerSymbol& s, const QString& itemId) { return itemId == u"id" ? s.BrokerSymbolId : s.SymbolName; }
    // Which selected symbols an enable (or disable) changes, and which it skips; both in selection order.
    static std::pair<QList<BrokerSymbol>, QList<BrokerSymbol>> Plan(const QList<BrokerSymbol>& selected, bool enable);
    static QString PlanResult(int changed, int skipped, bool enable, int unsupported);
    using Allows = std::function<bool(const QString& screen)>;
    static EntityMenuDef Build(const BrokerSymbol& s, bool unsaved, bool readOnly, const Allows& allows, const QString& switchReason);
};

}  // namespace ondel::backoffice
