/*
 * Checks the wording and cycling rules behind symbol settings, with plain values in and display
 * text out. The first test steps settings through their allowed values and validates a name; the
 * second builds one symbol and turns its routing rules and connections into source lines and a
 * single cell.
 */
#include "shared/backoffice/symbols/SymbolWords.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::SymbolWords;

TEST(SymbolWordsCycles, StepThroughTheAllowedValues) {
    EXPECT_EQ(SymbolWords::TradeMode(QStringLiteral("both")), QStringLiteral("both"));
    EXPECT_EQ(SymbolWords::TradeMode(QString()), QStringLiteral("Not set"));
    // Both the last mode and an unknown one lead to BOTH, so a click cannot get stuck.
    EXPECT_EQ(SymbolWords::NextTradeMode(QStringLiteral("CLOSE_ONLY")), QStringLiteral("BOTH"));
    EXPECT_EQ(SymbolWords::NextTradeMode(QStringLiteral("ANY")), QStringLiteral("BOTH"));
    const QStringList exec{"MARKET", "INSTANT"};
    std::optional<QString> code;
    QList<std::optional<QString>> seen;
    for (int i = 0; i < 3; ++i)
        seen.append(code = SymbolWords::NextOf(code, exec));
    EXPECT_EQ(seen, (QList<std::optional<QString>>{QStringLiteral("MARKET"), QStringLiteral("INSTANT"), std::nullopt}));
    EXPECT_EQ(SymbolWords::NextOf(QStringLiteral("OTHER"), exec), std::nullopt);
    EXPECT_EQ(SymbolWords::TripleDay(7), QStringLiteral("Not set"));
    EXPECT_EQ(SymbolWords::TripleDay(3), QStringLiteral("Wednesday"));
    EXPECT_EQ(SymbolWords::NextTripleDay(std::nullopt), 0);
    EXPECT_EQ(SymbolWords::NextTripleDay(6), std::nullopt);
    EXPECT_EQ(SymbolWords::CheckLpName(QStringLiteral("   ")), QStringLiteral("Name: 1 to 80 characters"));
    EXPECT_EQ(SymbolWords::CheckLpName(QString(80, u'x')), QString());
    EXPECT_EQ(SymbolWords::CheckLpName(QString(81, u'x')), QStringLiteral("Name: at most 80 characters"));
}

TEST(SymbolWordsSources, ListRulesByPriorityThenConnections) {
    backoffice::BrokerSymbol s;
    s.LpRouting = {{"r2", "LP2", false, 2, ""}, {"r1", "LP1", true, 1, "p1"}};
    s.LpConnections = {{"c1", "LP1", "TRADE", true}};
    // r1 is stored second but has priority 1, so its line comes first.
    const auto lines = SymbolWords::PriceSource(s);
    ASSERT_EQ(lines.size(), 3);
    EXPECT_EQ(lines[0], (SymbolWords::SourceLine{"LP routing", "LP1 · enabled", "lp:p1"}));
    EXPECT_EQ(lines[1], (SymbolWords::SourceLine{"LP routing", "LP2 · disabled", "lpname:LP2"}));
    EXPECT_EQ(lines[2], (SymbolWords::SourceLine{"LP connection", "LP1 · trade · enabled", "lpname:LP1"}));
    EXPECT_EQ(SymbolWords::LpNameOf(lines[2].Text), QStringLiteral("LP1"));
    // The cell puts LP2 first despite its priority of 2, and names LP1 once although a rule and a
    // connection both carry it.
    EXPECT_EQ(SymbolWords::PriceSourceCell(s), QStringLiteral("LP2 (off), LP1"));
}

}  // namespace
}  // namespace ondel::test
