#include "shared/backoffice/accounts/GroupsAndSymbols.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::BrokerSymbol;
using backoffice::SymbolMenu;
using backoffice::SymbolText;

TEST(SymbolsScreenMenu, GivesEachActionItsFirstReason) {
    BrokerSymbol off;
    off.SymbolName = QStringLiteral("XAUEUR");
    off.Category = QStringLiteral("metals");
    off.Supported = false;
    const auto menu = SymbolMenu::Build(off, false, false, [](const QString&) { return true; }, {});
    EXPECT_EQ(menu.Header, QStringLiteral("XAUEUR · METALS"));
    EXPECT_EQ(menu.Item("hours")->Reason, QStringLiteral("save the symbol first"));
    EXPECT_EQ(menu.Item("enable")->Reason, SymbolText::NotSupportedTip);
    EXPECT_EQ(menu.Item("undo")->Reason, QStringLiteral("no unsaved changes"));
    BrokerSymbol on = off;
    on.Enabled = true;
    on.BrokerSymbolId = QStringLiteral("bs-x");
    EXPECT_EQ(SymbolMenu::Build(on, true, false, {}, QStringLiteral("market closed")).Item("disable")->Reason, QStringLiteral("market closed"));
    EXPECT_EQ(SymbolMenu::PlanResult(1, 2, true, 1), QStringLiteral("1 enabled, not saved · 1 already enabled · 1 not supported"));
    EXPECT_EQ(SymbolText::IncompleteTip({"Digits is not set", "Swap rates are not set"}), QStringLiteral("Missing: digits, swap rates"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("0.0")), QStringLiteral("0"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("-3")), QStringLiteral("-3"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("2.5")), QStringLiteral("+2.5"));
    BrokerSymbol markup;
    markup.SpreadMarkup = QStringLiteral("0.5");
    EXPECT_EQ(SymbolText::MarkupCell(markup), QStringLiteral("+5"));
    markup.Digits = 0;
    EXPECT_EQ(SymbolText::MarkupCell(markup), QStringLiteral("+0.5"));
}

TEST(SymbolsScreenExport, WritesStoredValuesAndMarkupInPoints) {
    BrokerSymbol s;
    s.SymbolName = QStringLiteral("EURUSD");
    s.Category = QStringLiteral("forex");
    s.SpreadMarkup = QStringLiteral("1.5");
    s.SwapLong = QStringLiteral("-1.25");
    s.Enabled = true;
    const QString csv = backoffice::SymbolListCsv::Build({s});
    EXPECT_EQ(csv.section(u'\n', 1, 1), QStringLiteral("EURUSD,FOREX,5,15,,-1.25,,,,,,200,BOTH SIDES,Yes"));
    const auto figures = backoffice::SymbolFigures::For(s, QStringLiteral("Custom"), QString());
    ASSERT_EQ(figures.size(), 14);
    EXPECT_EQ(figures[4].Tone, QStringLiteral("dn"));
    EXPECT_EQ(figures[9].Tone, QStringLiteral("mu"));
    EXPECT_EQ(figures[10].Value, QStringLiteral("no limit"));
}

}  // namespace
}  // namespace ondel::test
