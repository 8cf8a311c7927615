#include "shared/backoffice/hedging/LpRules.h"

#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/trading/numbers/NumberText.h"

#include <QSet>

#include <algorithm>

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {
const QString RuleDot = QStringLiteral(" \u00B7 ");

int CompareNames(const QString& a, const QString& b) { return QString::compare(a, b, Qt::CaseInsensitive); }
}  // namespace

LpRules::Draft LpRules::Draft::Of(const LpRoutingRule& rule) {
    return {rule.GroupId, rule.SymbolId, rule.LiquidityProviderId, std::max(1, rule.Priority), rule.Weight, rule.Enabled, rule.Notes};
}

LpRules::Draft LpRules::Draft::New(const QString& groupId) { return {groupId, QString(), QString(), 1, QStringLiteral("1"), true, QString()}; }

QString LpRules::Level(int priority) {
    return priority <= 1 ? QStringLiteral("Primary") : QStringLiteral("Backup ") + QString::number(priority - 1);
}

QList<std::pair<QString, QString>> LpRules::Levels() {
    QList<std::pair<QString, QString>> out;
    for (int p = 1; p <= MaxLevel; ++p)
        out.append({QString::number(p), Level(p)});
    return out;
}

int LpRules::Specificity(const LpRoutingRule& r) {
    const bool g = HasGroup(r), s = HasSymbol(r);
    return g && s ? 0 : g ? 1 : s ? 2 : 3;
}

QString LpRules::ScopeKey(const LpRoutingRule& r) { return r.GroupId + u'|' + SymbolKey(r) + u'|' + QString::number(r.Priority); }

QString LpRules::GroupText(const LpRoutingRule& r) {
    if (!HasGroup(r))
        return AllGroups;
    return r.GroupName.isEmpty() ? QStringLiteral("Group") : r.GroupName;
}

QString LpRules::SymbolText(const LpRoutingRule& r) {
    if (!HasSymbol(r))
        return AllSymbols;
    return r.SymbolName.isEmpty() ? QStringLiteral("Symbol") : r.SymbolName;
}

bool LpRules::Covered(const ManageGroup& g, const QList<LpRoutingRule>& rules) {
    return std::any_of(rules.cbegin(), rules.cend(), [&](const LpRoutingRule& r) {
        return r.Enabled && (r.GroupId == g.Id || (!HasGroup(r) && !HasSymbol(r)));
    });
}

QList<LpRoutingRule> LpRules::Sort(const QList<LpRoutingRule>& rules) {
    QList<LpRoutingRule> out = rules;
    std::stable_sort(out.begin(), out.end(), [](const LpRoutingRule& a, const LpRoutingRule& b) {
        if (const int d = Specificity(a) - Specificity(b))
            return d < 0;
        if (const int d = CompareNames(a.GroupName, b.GroupName))
            return d < 0;
        if (const int d = CompareNames(a.SymbolName, b.SymbolName))
            return d < 0;
        if (a.Priority != b.Priority)
            return a.Priority < b.Priority;
        if (const auto wa = WeightOf(a), wb = WeightOf(b); wa != wb)
            return wa > wb;
        return CompareNames(a.LiquidityProviderName, b.LiquidityProviderName) < 0;
    });
    return out;
}

std::optional<ExactDecimal> LpRules::TryWeight(const QString& text) {
    const auto w = trading::NumberText::ReadDecimal(text.trimmed());
    if (!w || !w->IsValid() || *w <= ExactDecimal(0) || *w > ExactDecimal(1'000'000))
        return std::nullopt;
    return w;
}

ExactDecimal LpRules::WeightOf(const LpRoutingRule& r) { return TryWeight(r.Weight).value_or(ExactDecimal(1)); }

QMap<QString, QString> LpRules::Splits(const QList<LpRoutingRule>& rules) {
    QHash<QString, ExactDecimal> sums;
    for (const LpRoutingRule& r : rules)
        if (r.Enabled)
            sums[ScopeKey(r)] += WeightOf(r);
    QMap<QString, QString> out;
    for (const LpRoutingRule& r : rules) {
        const ExactDecimal sum = sums.value(ScopeKey(r));
        if (!r.Enabled || sum <= ExactDecimal(0)) {
            out.insert(r.Id, QString());
            continue;
        }
        out.insert(r.Id, (ExactDecimal(100) * WeightOf(r) / sum).Format(u"0.#") + u'%');
    }
    return out;
}

QList<ManageGroup> LpRules::Unrouted(const QList<ManageGroup>& groups, const QList<LpRoutingRule>& rules) {
    QList<ManageGroup> out;
    for (const ManageGroup& g : groups)
        if (IsMarketBook(g) && !Covered(g, rules))
            out.append(g);
    std::stable_sort(out.begin(), out.end(), [](const ManageGroup& a, const ManageGroup& b) { return CompareNames(a.Name, b.Name) < 0; });
    return out;
}

std::optional<QString> LpRules::Problem(const Draft& d) {
    if (d.ProviderId.isEmpty())
        return QStringLiteral("Choose a provider");
    if (!TryWeight(d.Weight))
        return QStringLiteral("Weight must be more than 0");
    return std::nullopt;
}

ChangeBody LpRules::Patch(const LpRoutingRule& rule, const Draft& d) {
    ChangeBody body;
    const auto orNull = [](const QString& t) { return t.isEmpty() ? api::JsonBody::Value() : api::JsonBody::Value(t); };
    if (d.GroupId != rule.GroupId)
        body.emplace_back(QStringLiteral("groupId"), orNull(d.GroupId));
    if (d.SymbolId != rule.SymbolId)
        body.emplace_back(QStringLiteral("symbolId"), orNull(d.SymbolId));
    if (d.ProviderId != rule.LiquidityProviderId)
        body.emplace_back(QStringLiteral("liquidityProviderId"), d.ProviderId);
    if (d.Priority != std::max(1, rule.Priority))
        body.emplace_back(QStringLiteral("priority"), d.Priority);
    if (const auto w = TryWeight(d.Weight); w && *w != WeightOf(rule))
        body.emplace_back(QStringLiteral("weight"), WeightText(*w));
    if (d.Enabled != rule.Enabled)
        body.emplace_back(QStringLiteral("enabled"), d.Enabled);
    if (d.Notes != rule.Notes)
        body.emplace_back(QStringLiteral("notes"), d.Notes);
    return body;
}

QList<ImpactRow> LpRules::DeleteImpact(const LpRoutingRule& rule, const QList<LpRoutingRule>& rules) {
    const auto others = std::count_if(rules.cbegin(), rules.cend(), [&](const LpRoutingRule& r) {
        return r.Id != rule.Id && r.Enabled && r.GroupId == rule.GroupId && r.Priority == rule.Priority && SymbolKey(r) == SymbolKey(rule);
    });
    ImpactRow after = others > 0 ? ImpactRow{QStringLiteral("After"),
                                             QStringLiteral("the ") + QString::number(others) + QStringLiteral(" other rule") +
                                                 (others == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" at this level take its share"),
                                             QString()}
                                 : ImpactRow{QStringLiteral("After"), QStringLiteral("orders it covered use the next rule, or are not hedged"),
                                             QStringLiteral("am")};
    return {{QStringLiteral("Rule"), GroupText(rule) + RuleDot + SymbolText(rule) + RuleDot + Level(rule.Priority), QString()},
            {QStringLiteral("Provider"), rule.LiquidityProviderName, QString()},
            after};
}

bool LpPermission::CanWrite(const std::optional<QString>& role, const std::optional<QStringList>& permissions, bool readOnly) {
    if (readOnly || !role)
        return false;
    if (*role == u"BROKER_ADMIN")
        return true;
    if (*role == u"MANAGER")
        return permissions && permissions->contains(Key, Qt::CaseInsensitive);
    return false;
}

}  // namespace ondel::backoffice
