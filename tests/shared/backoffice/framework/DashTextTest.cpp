/*
 * Checks the wording, number formats and menu definitions of the back-office dashboard by
 * comparing the exact strings returned for small inputs. The tests share no state: they build
 * accounts, audit rows and funds requests in memory, and ActRow supplies the rows for the activity
 * test. That test takes rows through classification, then filtering, then grouping into display
 * lines. Expected texts use U+2212 as the minus and U+00B7 as the separator, so an ASCII hyphen in
 * the output fails the comparison.
 */
#include "shared/backoffice/framework/DashText.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

ManageAuditRow ActRow(const char* entityType, const char* action, const char* actor = "ann@broker") {
    ManageAuditRow r;
    r.EntityType = QString::fromLatin1(entityType);
    r.ActionLabel = QString::fromLatin1(action);
    r.ActorEmail = QString::fromLatin1(actor);
    r.ActorKind = QStringLiteral("STAFF");
    r.EntityLabel = QStringLiteral("n1");
    return r;
}

TEST(DashTextTest, TilesTipsAndNumbers) {
    // Both lists go with the tiles, so adding a tile means extending both.
    EXPECT_EQ(DashText::TileScreens().size(), DashText::Tiles);
    EXPECT_EQ(DashText::Tips().size(), DashText::Tiles);
    // The layout switches at exactly 1600: one less still gives 5 tiles in a row.
    EXPECT_EQ(DashText::TilesPerRow(1599), 5);
    EXPECT_EQ(DashText::TilesPerRow(1600), 10);
    EXPECT_TRUE(DashText::TipFor(3, QStringLiteral("DEMO")).endsWith(QStringLiteral("follows the toggle (DEMO)")));
    EXPECT_TRUE(DashText::TipFor(0, QStringLiteral("ALL")).endsWith(QStringLiteral("live + demo accounts together (ALL)")));
    // Tile 9 returns its tip unchanged, with no sentence about the account scope. Index 10 gives
    // an empty string instead of reading out of range.
    EXPECT_EQ(DashText::TipFor(9, QStringLiteral("ALL")), DashText::Tips()[9]);
    EXPECT_TRUE(DashText::TipFor(7, QStringLiteral("LIVE")).contains(QStringLiteral("the toggle does not change it")));
    EXPECT_EQ(DashText::TipFor(10, QStringLiteral("LIVE")), QString());

    // The sign follows the rounded value, so -0.004 shows as plain 0.00. 0.125 is an exact tie in
    // binary and goes to the even digit; rounding half up would give +0.13.
    for (const auto& [x, text] : std::initializer_list<std::pair<double, QString>>{
             {0.004, "0.00"}, {0.125, "+0.12"}, {-2, "\u22122.00"}, {1234.5, "+1,234.50"}, {-0.004, "0.00"}})
        EXPECT_EQ(DashText::SignedLots(x), text) << x;
    EXPECT_EQ(DashText::Money(-1234.5), QStringLiteral("\u22121,234.50"));
    EXPECT_EQ(DashText::Lots(1234.5), QStringLiteral("1,234.50"));
    // 23:30 at -05:00 is 04:30 UTC on the next day, hence 6 Mar. Text that is no stamp comes back
    // as it was.
    EXPECT_EQ(DashText::FlowDay(QStringLiteral("2026-03-05T23:30:00-05:00")), QStringLiteral("6 Mar"));
    EXPECT_EQ(DashText::FlowDay(QStringLiteral("soon")), QStringLiteral("soon"));
    EXPECT_TRUE(DashText::IsMoneyEvent(QStringLiteral("account"), QStringLiteral("BalanceChanged")));
    EXPECT_FALSE(DashText::IsMoneyEvent(QStringLiteral("Funds"), QString()));
    EXPECT_EQ(DashText::TypeText(QStringLiteral("deposit")), QStringLiteral("WITHDRAWAL"));
}

TEST(DashTextTest, CurrenciesOfTotals) {
    ManageAccount usd, usdSpaced, eur, hedge, internal;
    usd.Currency = QStringLiteral("usd");
    usdSpaced.Currency = QStringLiteral(" USD ");
    eur.Currency = QStringLiteral("EUR");
    hedge.Currency = QStringLiteral("GBP");
    hedge.IsCoverage = true;
    internal.Currency = QStringLiteral("JPY");
    internal.IsInternal = true;
    // Coverage and internal accounts are left out, so GBP and JPY do not make this mixed, and the
    // two spellings of USD fold to one code.
    EXPECT_EQ(DashText::TotalsCcy({usd, usdSpaced, hedge, internal}), QStringLiteral("USD"));
    EXPECT_EQ(DashText::TotalsCcy({usd, eur}), QStringLiteral("MIXED CCY"));
    // With just a coverage account nothing is left to total, so the code is empty rather than GBP.
    EXPECT_EQ(DashText::TotalsCcy({hedge}), QString());
    EXPECT_EQ(DashText::WithCcy(QStringLiteral("5.00"), QStringLiteral("USD")), QStringLiteral("5.00 \u00B7 USD"));
    EXPECT_EQ(DashText::WithCcy(QString(), QStringLiteral("USD")), QStringLiteral("USD"));
    // Summed exactly: ten times 0.1 is 1.00, and 0.005 twice is 0.01 rather than a binary 0.00999….
    QList<std::pair<QString, double>> amounts{{"EUR", 0.005}, {"USD", -1200}, {"EUR", 0.005}, {"AUD", 2}};
    for (int i = 0; i < 10; ++i)
        amounts.append({"CHF", 0.1});
    // Order is by size without the sign, largest first: 1200, 2, 1, 0.01. With the sign counted,
    // AUD would come first.
    EXPECT_EQ(DashText::PerCurrency(amounts), QStringLiteral("\u22121,200.00 USD \u00B7 2.00 AUD \u00B7 1.00 CHF \u00B7 0.01 EUR"));
    EXPECT_EQ(DashText::PerCurrency({}), QString());
}

TEST(DashTextTest, ActivityKindsTonesAndFolding) {
    struct Case {
        const char* type;
        const char* action;
        const char* kind;
        const char* tone;
    };
    // The action can outrank the entity type: a balance change on an account is FUNDS, and a
    // stop-out on a position is STOP-OUT. Deleted and Rejected both give dn although their kinds
    // differ. An unknown type such as Widget falls to OTHER.
    for (const Case& c : {Case{"Trading_Account", "Balance adjusted", "FUNDS", "t2"}, Case{"POSITION", "Stop-out close", "STOP-OUT", "dn"},
                          Case{"Order", "Modified", "TRADE", "t2"}, Case{"FundsRequest", "Withdrawal approved", "WITHDRAW", "am"},
                          Case{"transaction", "Deposit completed", "DEPOSIT", "up"}, Case{"LP_Routing_Rule", "Rule deleted", "SETTINGS", "dn"},
                          Case{"client_kyc_request", "Rejected", "KYC", "dn"}, Case{"AdminUser", "Created", "STAFF", "t2"},
                          Case{"Widget", "Created", "OTHER", "t2"}}) {
        const ManageAuditRow r = ActRow(c.type, c.action);
        EXPECT_EQ(DashActivity::Kind(r), QString::fromLatin1(c.kind)) << c.type;
        EXPECT_EQ(DashActivity::Tone(r), QString::fromLatin1(c.tone)) << c.type;
    }
    // A DIRECT row has no email here, yet it counts as staff and takes the tone am.
    ManageAuditRow direct = ActRow("Account", "Edited", "");
    direct.ActorKind = QStringLiteral("DIRECT");
    EXPECT_EQ(DashActivity::Tone(direct), QStringLiteral("am"));
    EXPECT_TRUE(DashActivity::IsStaff(direct));
    ManageAuditRow system = ActRow("Account", "Edited", "SYSTEM");
    system.ActorKind.clear();
    EXPECT_FALSE(DashActivity::IsStaff(system));
    EXPECT_EQ(DashActivity::Filter({system, direct}, QStringLiteral("STAFF")), QList<ManageAuditRow>{direct});
    EXPECT_EQ(DashActivity::Filter({system, direct}, QStringLiteral("ALL")).size(), 2);

    const ManageAuditRow read = ActRow("Notification", "Marked notification read");
    const ManageAuditRow readUpper = ActRow("Notification", "MARKED NOTIFICATION READ", "ANN@broker");
    const ManageAuditRow other = ActRow("Notification", "Marked notification read", "bob@broker");
    // Folding joins neighbours with the same actor and action, ignoring case. The first three rows
    // become one line, bob's row and the order stand alone, and the last read starts a new line
    // because other rows lie between: 3, 1, 1, 1.
    const auto lines = DashActivity::Group({read, readUpper, read, other, ActRow("Order", "Modified"), read});
    // ASSERT ends the test on a wrong size, since the checks below index up to 3.
    ASSERT_EQ(lines.size(), 4);
    EXPECT_EQ(lines[0].Count, 3);
    EXPECT_EQ(lines[0].Label(), QStringLiteral("Marked 3 notifications read"));
    // A folded line stands for several rows and names no entity; a single row keeps its own label
    // and wording.
    EXPECT_EQ(lines[0].Entity(), QString());
    EXPECT_EQ(lines[1].Count, 1);
    EXPECT_EQ(lines[1].Label(), QStringLiteral("Marked notification read"));
    EXPECT_EQ(lines[1].Entity(), QStringLiteral("n1"));
    EXPECT_EQ(lines[3].Count, 1);
}

TEST(DashTextTest, SymbolAndFundsMenus) {
    // The predicate tells the menu builders which screen codes the user may open: SYM and DEP are
    // denied, other codes granted.
    const auto noSym = [](const QString& code) { return code != u"SYM" && code != u"DEP"; };
    const EntityMenuDef symbol = DashMenu::Symbol(QStringLiteral("EURUSD"), noSym);
    EXPECT_EQ(symbol.Header, QStringLiteral("EURUSD"));
    EXPECT_TRUE(symbol.Items[0].Primary);
    EXPECT_EQ(symbol.Items[0].KeyHint, QStringLiteral("Enter"));
    // A denied item stays in the list, disabled and with a reason, instead of being removed.
    EXPECT_FALSE(symbol.Items[1].Enabled);
    EXPECT_EQ(symbol.Items[1].Reason, QStringLiteral("not in your menu"));

    FundsRequest request;
    request.Type = QStringLiteral("WITHDRAWAL");
    // The header shows the magnitude, so -1500.5 becomes 1,500.50 and the direction is left to the
    // type word.
    request.Amount = -1500.5;
    request.AccountNumber = QStringLiteral("100");
    const EntityMenuDef funds = DashMenu::Funds(request, QStringLiteral("EUR"), noSym);
    EXPECT_EQ(funds.Header, QStringLiteral("WITHDRAWAL \u00B7 1,500.50 EUR \u00B7 100"));
    // A primary item the menu lacks is disabled and loses its hint.
    EXPECT_FALSE(funds.Items[0].Enabled);
    EXPECT_FALSE(funds.Items[0].Primary);
    EXPECT_EQ(funds.Items[0].KeyHint, QString());
    EXPECT_TRUE(funds.Items[1].Enabled);
    // An empty currency is omitted together with its space, leaving no gap before the separator.
    EXPECT_EQ(DashMenu::Funds(request, QString(), noSym).Header, QStringLiteral("WITHDRAWAL \u00B7 1,500.50 \u00B7 100"));
}

}  // namespace
}  // namespace ondel::backoffice
