#pragma once

#include "shared/backoffice/dealing/GroupRouting.h"
#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/hedging/CloseLegsAnswer.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"
#include "shared/backoffice/records/HedgeBook.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/ManageGroup.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The one-line outcome of an action on many items, and whether nothing failed.
struct OutcomeLine {
    QString Line;
    bool Ok = false;
    bool operator==(const OutcomeLine&) const = default;
};

// Words of the coverage (hedge) book. Tone keys: "up", "dn", or empty for zero.
class HedgeBookText {
public:
    static inline const QString Scope = QStringLiteral("Scope");
    static inline const QString NoBook = QStringLiteral("Hedge book unavailable");
    static inline const QString CoversHeader = QStringLiteral("COVERS CLIENT NET");
    static inline const QString NoDealingGroups = QStringLiteral("covers dealing-desk groups only: none");
    static QStringList Ranges() { return {QStringLiteral("1D"), QStringLiteral("5D"), QStringLiteral("7D"), QStringLiteral("1M")}; }

    static QString Lots(double lots);
    static QString Net(double netLots);
    static QString NetTone(double netLots);
    // Every decimal digit is "0" (a text without digits counts as zero).
    static bool IsZero(const QString& text);
    // A money text without "+", negatives with the true minus sign, a negative zero unsigned.
    static QString Signed(const std::optional<QString>& money);
    static QString Tone(const std::optional<QString>& money);
    static QString BookPl(const QList<BookMoney>& list);
    static QString BookPlTone(const QList<BookMoney>& list);
    static QString HedgeButton(double lots) { return QStringLiteral("HEDGE ") + Lots(lots); }
    static bool FullyHedged(const BookSymbol& s) { return s.UnhedgedLots <= 1e-7; }
    static QString HedgeAllLabel(int symbols);
    static QString Covers(double covered, double clientNet);
    static bool FullyCovered(double covered, double clientNet);
    static QString PlLabel(const QString& first, const QString& second) { return first + QStringLiteral(" \u00B7 ") + second; }
    static QString PlRelation(const DealerPnlCcy& p);
    static QString ClosedCount(const QList<DealerPnlCcy>& list);
    static QString ClosedWord(const QList<DealerPnlCcy>& list, const QString& rangeKey);
    static QString ScopeChip(int groups, int accounts);
    // The per-item lists win when present, but a count the server reports as failed is never hidden.
    static OutcomeLine HedgeLine(const HedgeSymbolsAnswer& a);
    static OutcomeLine CloseLine(const CloseLegsAnswer& a);
    static QString TicketText(const CloseLegResult& leg) { return leg.Ticket > 0 ? QStringLiteral("#") + QString::number(leg.Ticket) : QString(); }
};

// Totals of a list of hedge orders.
struct HedgeTotals {
    int Count = 0;
    int Finished = 0;
    int InFull = 0;
    int NotOrPart = 0;
    double LotsHedged = 0;
    std::optional<QDateTime> Last;

    QString InFullPct() const;
    bool operator==(const HedgeTotals&) const = default;
};

// Words of the hedges tab of the liquidity screen.
class LpHedgeText {
public:
    static inline const QString Providers = QStringLiteral("PROVIDERS");
    static inline const QString Routing = QStringLiteral("ROUTING");
    static inline const QString Hedges = QStringLiteral("HEDGES");
    static QStringList Views() { return {Providers, Routing, Hedges, QStringLiteral("CONNECTIONS")}; }
    static inline const QString KHedgesToday = QStringLiteral("HEDGES TODAY");
    static inline const QString KInFull = QStringLiteral("HEDGED IN FULL");
    static inline const QString KLots = QStringLiteral("LOTS HEDGED TODAY");
    static inline const QString KAttention = QStringLiteral("NEEDS ATTENTION");
    static inline const QString KUnhedged = QStringLiteral("A-BOOK UNHEDGED (LOTS)");
    static inline const QString KProviders = QStringLiteral("PROVIDERS USED \u00B7 24H");
    static inline const QString NotOn = QStringLiteral("HEDGING NOT SWITCHED ON");
    static inline const QString NotOnLabel = QStringLiteral("HEDGES");
    static inline const QString Banner = QStringLiteral("A-book orders are hedged with the providers in your routing rules \u00B7 outcomes below");
    static inline const QString MarketBookHedged = QStringLiteral("Filled in the book \u00B7 then hedged with your providers");
    static inline const QString MarketBookNoRule = QStringLiteral("Filled in the book \u00B7 not hedged: no routing rule");
    static inline const QString NotEnabled = QStringLiteral("This provider is not enabled yet");
    static inline const QString NotEnabledBadge = QStringLiteral("NOT ENABLED");
    static inline const QString& MarketBookRefused = LpRouting::RefusedNoHedging;
    static inline const QString RoutingOff = QStringLiteral("Routing rules: hedging is not switched on yet");

    static QString Lots(double lots);
    static QString UnhedgedBadge(double lots) { return QStringLiteral("UNHEDGED EXPOSURE \u00B7 ") + Lots(lots) + QStringLiteral(" LOTS"); }
    static QString Outcome(const std::optional<QString>& code);
    static QString OutcomeKind(const std::optional<QString>& code);
    static QString SideText(const std::optional<QString>& side, const std::optional<QString>& kind);
    static QString Slippage(const QString& slippage, const QString& clientPrice, const QString& providerPrice);
    static QString SlippageTip(const QString& slippage, const QString& clientPrice, const QString& providerPrice);
    static QString NoRuleNote(const QList<ManageGroup>& groups);
};

// Context menus of a hedge order row and of a routing rule.
class LpHedgeMenu {
public:
    static EntityMenuDef Build(const HedgeRow& row, const std::function<bool(const QString&)>& allows);
    // Menus only: the server authorises the delete itself.
    static EntityMenuDef Rule(const LpRoutingRule& rule, bool readOnly, bool isAdmin);
};

}  // namespace ondel::backoffice
