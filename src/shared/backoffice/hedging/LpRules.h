/*
 * Gathers the helpers of the routing-rules screen as static members, so the rules, groups and edit
 * copy stay with the caller and are passed in on each call. A saved rule or a group id becomes a
 * Draft for editing; Problem takes that Draft alone, while Patch takes it beside the saved rule.
 * The inline predicates settle how empty ids and status codes are read, so other code should ask
 * them instead of testing the fields again.
 */
#pragma once

#include "shared/api/records/JsonBody.h"
#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ListFilters.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/core/ExactDecimal.h"

#include <QDateTime>
#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

namespace ondel::backoffice {

// A change body: JSON keys in the order they were added.
using ChangeBody = api::JsonBody::Object;

// The routing-rules screen: texts, display order, weight split per scope, uncovered groups, the edit copy.
class LpRules {
public:
    static constexpr int MaxLevel = 5;
    static inline const QString AllGroups = QStringLiteral("All groups");
    static inline const QString AllSymbols = QStringLiteral("All");
    static inline const QString NoRulesNote = QStringLiteral("Orders in these groups cannot be hedged until a rule covers them.");
    static inline const QString Hint = QStringLiteral("The most specific rule wins: group + symbol, then group, then symbol, then all.");
    static inline const QString UnroutedTitle = QStringLiteral("A-BOOK GROUPS WITHOUT A RULE");

    struct Draft {
        QString GroupId;
        QString SymbolId;
        QString ProviderId;
        int Priority = 1;
        // Kept as typed text, not as a number, so a half-typed or invalid entry can stay in the
        // draft until it is checked.
        QString Weight = QStringLiteral("1");
        bool Enabled = true;
        QString Notes;

        // Compares the fields as they stand, so weights "1" and "1.0" count as different drafts
        // although the numbers are equal.
        bool operator==(const Draft&) const = default;
        static Draft Of(const LpRoutingRule& rule);
        static Draft New(const QString& groupId);
    };

    static QString Level(int priority);
    static QList<std::pair<QString, QString>> Levels();
    static bool IsMarketBook(const ManageGroup& g) { return g.Category == u"A_BOOK"; }
    static bool HasGroup(const LpRoutingRule& r) { return !r.GroupId.isEmpty(); }
    // Either field is enough: a rule that carries only a symbol name still counts as a symbol
    // rule.
    static bool HasSymbol(const LpRoutingRule& r) { return !r.SymbolId.isEmpty() || !r.SymbolName.isEmpty(); }
    static int Specificity(const LpRoutingRule& r);
    // The id wins and the name stands in when the id is empty, matching HasSymbol. With both empty
    // the key is empty too, which is the case of a rule without a symbol.
    static QString SymbolKey(const LpRoutingRule& r) { return r.SymbolId.isEmpty() ? r.SymbolName : r.SymbolId; }
    static QString ScopeKey(const LpRoutingRule& r);
    static QString GroupText(const LpRoutingRule& r);
    static QString SymbolText(const LpRoutingRule& r);
    static QString StatusText(bool enabled) { return enabled ? QStringLiteral("On") : QStringLiteral("Off"); }
    // Matches two exact upper-case codes. An empty or unknown status gives false, so false does
    // not prove that the provider is enabled.
    static bool NotEnabled(const QString& providerStatus) { return providerStatus == u"PROSPECTIVE" || providerStatus == u"NEGOTIATING"; }
    static bool Covered(const ManageGroup& g, const QList<LpRoutingRule>& rules);
    static QList<LpRoutingRule> Sort(const QList<LpRoutingRule>& rules);
    // A valid weight (above 0, at most 1,000,000) read strictly: "1,000" and "1 000" read, "1,5" does not.
    static std::optional<core::ExactDecimal> TryWeight(const QString& text);
    static core::ExactDecimal WeightOf(const LpRoutingRule& r);
    // The pattern asks for at most eight decimals without padding zeros, so 1.50 reads as "1.5"
    // and 2 as "2".
    static QString WeightText(const core::ExactDecimal& w) { return w.Format(u"0.########"); }
    static QMap<QString, QString> Splits(const QList<LpRoutingRule>& rules);
    static QList<ManageGroup> Unrouted(const QList<ManageGroup>& groups, const QList<LpRoutingRule>& rules);
    static std::optional<QString> Problem(const Draft& d);
    static ChangeBody Patch(const LpRoutingRule& rule, const Draft& d);
    static QList<ImpactRow> DeleteImpact(const LpRoutingRule& rule, const QList<LpRoutingRule>& rules);
};

// Who may edit liquidity-provider settings. It gates menus only: the server authorises every write.
class LpPermission {
public:
    static inline const QString Key = QStringLiteral("LIQUIDITY_PROVIDERS");
    // Role and permissions may each be absent, which is a different input from an empty role or an
    // empty list.
    static bool CanWrite(const std::optional<QString>& role, const std::optional<QStringList>& permissions, bool readOnly);
};

}  // namespace ondel::backoffice
