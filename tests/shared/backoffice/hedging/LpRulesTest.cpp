#include "shared/backoffice/hedging/LpRules.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ondel::test {
namespace {

using namespace backoffice;

LpRoutingRule RuleOf(const char* id, const char* group, const char* symbol, int priority, const char* weight, bool enabled = true) {
    LpRoutingRule r;
    r.Id = QString::fromLatin1(id);
    r.GroupId = QString::fromLatin1(group);
    r.GroupName = r.GroupId.toUpper();
    r.SymbolId = QString::fromLatin1(symbol);
    r.SymbolName = r.SymbolId.toUpper();
    r.Priority = priority;
    r.Weight = QString::fromLatin1(weight);
    r.Enabled = enabled;
    r.LiquidityProviderId = QStringLiteral("lp1");
    r.LiquidityProviderName = QStringLiteral("Prime");
    return r;
}

QString BodyText(const ChangeBody& body) { return *api::JsonBody::Serialize(api::JsonBody::Value(body)); }

TEST(LpRules, WeightsReadStrictlyAndSplitWithinTheirScope) {
    // "1,5" is no weight: read as 15 it would give one provider ten times its share.
    for (const auto& [text, ok] : std::vector<std::pair<const char*, bool>>{
             {"2", true}, {" 2.50 ", true}, {"1,000,000", true}, {"1 000", true}, {"1,5", false}, {"0", false}, {"-1", false}, {"1000001", false}, {"", false}, {"abc", false}}) {
        EXPECT_EQ(LpRules::TryWeight(QString::fromLatin1(text)).has_value(), ok) << text;
    }
    EXPECT_EQ(LpRules::TryWeight(QStringLiteral("1 000"))->ToText(), QStringLiteral("1000"));

    const QList<LpRoutingRule> rules = {RuleOf("a", "g1", "eurusd", 1, "2"), RuleOf("b", "g1", "eurusd", 1, "3"),
                                        RuleOf("c", "g1", "eurusd", 1, "5", false), RuleOf("d", "g1", "eurusd", 0, "1,5"),
                                        RuleOf("e", "", "", 1, "1"), RuleOf("f", "", "", 1, "2")};
    const auto s = LpRules::Splits(rules);
    EXPECT_EQ(s["a"], QStringLiteral("40%"));
    EXPECT_EQ(s["b"], QStringLiteral("60%"));
    EXPECT_EQ(s["c"], QString());        // disabled: no share, changes nothing
    EXPECT_EQ(s["d"], QStringLiteral("100%"));   // priority 0 is its own scope; an unreadable weight counts 1
    EXPECT_EQ(s["e"], QStringLiteral("33.3%"));
    EXPECT_EQ(s["f"], QStringLiteral("66.7%"));
    EXPECT_EQ(LpRules::Level(0), QStringLiteral("Primary"));
    EXPECT_EQ(LpRules::Level(5), QStringLiteral("Backup 4"));
    EXPECT_EQ(LpRules::Levels().size(), 5);
}

TEST(LpRules, PatchSendsOnlyChangedKeysAndProblemGuardsTheCopy) {
    const LpRoutingRule stored = RuleOf("a", "g1", "eurusd", 0, "2");
    LpRules::Draft d = LpRules::Draft::Of(stored);
    EXPECT_EQ(d.Priority, 1);
    EXPECT_TRUE(LpRules::Patch(stored, d).empty());
    d.Weight = QStringLiteral("2.0");
    EXPECT_TRUE(LpRules::Patch(stored, d).empty());   // the same value
    d.GroupId.clear();
    EXPECT_EQ(BodyText(LpRules::Patch(stored, d)), QStringLiteral(R"({"groupId":null})"));
    d.Weight = QStringLiteral("1,500");
    d.Priority = 3;
    d.Enabled = false;
    d.Notes = QStringLiteral("night");
    EXPECT_EQ(BodyText(LpRules::Patch(stored, d)), QStringLiteral(R"({"groupId":null,"priority":3,"weight":"1500","enabled":false,"notes":"night"})"));

    for (const auto& [provider, weight, problem] : std::vector<std::tuple<const char*, const char*, const char*>>{
             {"", "1", "Choose a provider"}, {"lp", "0", "Weight must be more than 0"}, {"lp", "1,5", "Weight must be more than 0"},
             {"lp", "1000001", "Weight must be more than 0"}, {"lp", "1,000,000", ""}}) {
        LpRules::Draft n = LpRules::Draft::New(QStringLiteral("g"));
        n.ProviderId = QString::fromLatin1(provider);
        n.Weight = QString::fromLatin1(weight);
        EXPECT_EQ(LpRules::Problem(n).value_or(QString()), QString::fromUtf8(problem)) << weight;
    }
}

TEST(LpRules, OrderCoverageAndDeletePreview) {
    const QList<LpRoutingRule> rules = {RuleOf("all", "", "", 1, "1"), RuleOf("sym", "", "eurusd", 1, "1"), RuleOf("grp", "g1", "", 1, "1"),
                                        RuleOf("both-lo", "g1", "eurusd", 1, "1"), RuleOf("both-hi", "g1", "eurusd", 1, "3")};
    QStringList order;
    for (const auto& r : LpRules::Sort(rules))
        order << r.Id;
    EXPECT_EQ(order, (QStringList{"both-hi", "both-lo", "grp", "sym", "all"}));

    ManageGroup a1, a2, a3, b;
    a1.Id = "g1", a1.Name = "zeta", a1.Category = "A_BOOK";
    a2.Id = "g2", a2.Name = "Alpha", a2.Category = "A_BOOK";
    a3.Id = "g3", a3.Name = "beta", a3.Category = "A_BOOK";
    b.Id = "g4", b.Name = "b", b.Category = "B_BOOK";
    const QList<LpRoutingRule> some = {RuleOf("x", "g1", "", 1, "1", false), RuleOf("y", "", "eurusd", 1, "1"), RuleOf("z", "g3", "eurusd", 1, "1")};
    QStringList unrouted;
    for (const auto& g : LpRules::Unrouted({a1, a2, a3, b}, some))
        unrouted << g.Name;
    EXPECT_EQ(unrouted, (QStringList{"Alpha", "zeta"}));   // disabled rule and symbol-only rule cover nothing
    EXPECT_TRUE(LpRules::Unrouted({a1, a2}, {RuleOf("all", "", "", 1, "1")}).isEmpty());

    const auto alone = LpRules::DeleteImpact(rules[2], rules);
    EXPECT_EQ(alone[0].Value, QStringLiteral("G1 \u00B7 All \u00B7 Primary"));
    EXPECT_EQ(alone[2], (ImpactRow{"After", "orders it covered use the next rule, or are not hedged", "am"}));
    EXPECT_EQ(LpRules::DeleteImpact(rules[3], rules)[2].Value, QStringLiteral("the 1 other rule at this level take its share"));
}

TEST(LpRules, PermissionScopeAndRangeFilters) {
    struct Perm {
        std::optional<QString> Role;
        std::optional<QStringList> Perms;
        bool ReadOnly;
        bool Can;
    };
    for (const Perm& p : std::vector<Perm>{{"BROKER_ADMIN", std::nullopt, false, true},
                                           {"BROKER_ADMIN", std::nullopt, true, false},
                                           {"MANAGER", QStringList{"liquidity_providers"}, false, true},
                                           {"MANAGER", std::nullopt, false, false},
                                           {"manager", QStringList{"LIQUIDITY_PROVIDERS"}, false, false},
                                           {std::nullopt, std::nullopt, false, false}})
        EXPECT_EQ(LpPermission::CanWrite(p.Role, p.Perms, p.ReadOnly), p.Can) << p.Role.value_or("none").toStdString();

    const auto items = ScopeFilter::Items({"beta", "Alpha", "BETA", ""});
    QStringList ids;
    for (const auto& i : items)
        ids << i.Id;
    EXPECT_EQ(ids, (QStringList{"ALL", "G:Alpha", "G:beta", "A", "B"}));
    EXPECT_EQ(ScopeFilter::Label("G:"), QString());
    EXPECT_EQ(ScopeFilter::Label("??"), QStringLiteral("All"));
    EXPECT_TRUE(ScopeFilter::Matches("B", "x", std::nullopt));
    EXPECT_FALSE(ScopeFilter::Matches("A", "x", std::nullopt));
    EXPECT_TRUE(ScopeFilter::Matches("G:ALPHA", "alpha", QStringLiteral("A_BOOK")));
    EXPECT_TRUE(ScopeFilter::Matches("zz", "x", QStringLiteral("A_BOOK")));

    const QDateTime now = QDateTime::fromString("2026-03-05T12:00:00Z", Qt::ISODate);
    EXPECT_TRUE(RangeFilter::In(QStringLiteral("2026-03-01T23:59:59.999Z"), "CUSTOM", now, "2026-03-01", "2026-03-01"));
    EXPECT_FALSE(RangeFilter::In(QStringLiteral("2026-03-02T00:00:00Z"), "CUSTOM", now, "2026-03-01", "2026-03-01"));
    EXPECT_TRUE(RangeFilter::In(QStringLiteral("2026-03-02T01:00:00+02:00"), "CUSTOM", now, "2026-03-01", "2026-03-01"));   // 23:00 UTC
    EXPECT_TRUE(RangeFilter::In(QStringLiteral("junk"), "TODAY", now, "", ""));
    EXPECT_TRUE(RangeFilter::In(QStringLiteral("2020-01-01T00:00:00Z"), "CUSTOM", now, "bad", ""));
    EXPECT_FALSE(RangeFilter::In(QStringLiteral("2026-03-05T00:00:00Z"), "TODAY", now.addDays(1), "", ""));
}

}  // namespace
}  // namespace ondel::test
