/*
 * Checks the texts, menus and impact previews used when trading is halted, set to close-only or
 * switched per symbol, along with host name picking and the reading of sign-out and release
 * answers. A group or symbol goes into EmergencyMenu, which returns items that carry either an
 * enabled flag or the reason they are blocked, and Toggle then reads that menu to find the action
 * to run. Many checks address menu items, impact rows and figures by index, so their order is part
 * of what is tested.
 */
#include "shared/backoffice/dealing/Emergency.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(EmergencyTest, WordsAndLengths) {
    // A word that isn't a known code is shown as it came, and the match is case-sensitive.
    EXPECT_EQ(EmergencyText::IncidentWhat(QStringLiteral("halt")), QStringLiteral("halt"));
    EXPECT_EQ(EmergencyText::IncidentWhat(QStringLiteral("GROUP_CLOSE_ONLY")), QStringLiteral("Group close-only"));
    // At most two units are shown and the rest is cut, not rounded: 3599 s is 59 min, and 90000 s
    // is 86400 + 3600, so 1 d 1 h. Zero and a missing length both give an empty text. The list
    // type is spelled out because bare braces mixing numbers, texts and nullopt can't be deduced.
    for (const auto& [s, text] : std::initializer_list<std::pair<std::optional<int>, QString>>{
             {45, "45 s"}, {59, "59 s"}, {60, "1 min"}, {3599, "59 min"}, {3660, "1 h 1 min"}, {7200, "2 h"}, {86400, "1 d"}, {90000, "1 d 1 h"},
             {0, ""}, {std::nullopt, ""}})
        EXPECT_EQ(EmergencyText::Length(s), text) << text.toStdString();
    // One row is filled step by step, so the order of these lines matters: no reason, then the end
    // reason alone, then both joined.
    IncidentRow r;
    EXPECT_EQ(EmergencyText::IncidentReason(r), QString());
    r.EndReason = QStringLiteral("fixed");
    EXPECT_EQ(EmergencyText::IncidentReason(r), QStringLiteral("then: fixed"));
    r.Reason = QStringLiteral("feed");
    EXPECT_EQ(EmergencyText::IncidentReason(r), QStringLiteral("feed \u00B7 then: fixed"));
    // The active part is left out when nothing is active, while the log count appears even at
    // zero.
    EXPECT_EQ(EmergencyText::IncidentStat({}), QStringLiteral("0 IN LOG"));
    r.Active = true;
    EXPECT_EQ(EmergencyText::IncidentStat({r, IncidentRow{}}), QStringLiteral("1 ACTIVE \u00B7 2 IN LOG"));
    // The halted count stays at 0, but a close-only count of 0 is dropped, as the next case shows.
    EXPECT_EQ(EmergencyText::GroupStat(0, 1, 9), QStringLiteral("0 OF 9 HALTED \u00B7 1 CLOSE-ONLY"));
    EXPECT_EQ(EmergencyText::GroupStat(2, 0, 9), QStringLiteral("2 OF 9 HALTED"));
    // An unknown halt state gives no text instead of claiming either state.
    EXPECT_EQ(EmergencyText::HaltStatus(std::nullopt), QString());
    EXPECT_EQ(EmergencyText::SymbolsTitle(1, false), QStringLiteral("DISABLE SYMBOL"));
    EXPECT_EQ(EmergencyText::SymbolsTitle(3, true), QStringLiteral("ENABLE 3 SYMBOLS"));
    EXPECT_EQ(EmergencyText::Failed(QStringLiteral("not allowed for this role")), QStringLiteral("FAILED \u00B7 not allowed for this role"));
}

TEST(EmergencyTest, GroupAndSymbolMenus) {
    const auto all = [](const QString&) { return true; };
    ManageGroup halted;
    halted.Name = QStringLiteral("Retail");
    halted.Category = QStringLiteral("B_BOOK");
    halted.TradingHalted = true;
    const EntityMenuDef m = EmergencyMenu::Group(halted, false, all, QString());
    EXPECT_EQ(m.Header, QStringLiteral("Retail \u00B7 B-book"));
    // A halt already blocks new trades, so close-only is disabled with that reason, while the
    // third item switches to "resume". Toggle passes over the blocked entry and returns the one
    // that can run.
    EXPECT_EQ(m.Items[1].Id, QStringLiteral("closeOnly"));
    EXPECT_EQ(m.Items[1].Reason, QStringLiteral("trading halted"));
    EXPECT_EQ(m.Items[2].Id, QStringLiteral("resume"));
    EXPECT_TRUE(m.Items[2].Enabled);
    EXPECT_EQ(EmergencyMenu::Toggle(m), QStringLiteral("resume"));

    ManageGroup hedge;
    hedge.Name = QStringLiteral("Hedge");
    hedge.Category = QStringLiteral("COVERAGE");
    // The first item is skipped because its reason follows the menu check, not the role. mid
    // returns a list of its own, so the loop still has valid items after the temporary menu is
    // gone.
    for (const EntityMenuItem& i : EmergencyMenu::Group(hedge, true, all, QString()).Items.mid(1))
        EXPECT_EQ(i.Reason, QStringLiteral("read-only role"));
    // The reason handed in by the caller takes the place of the "hedge group" reason this group
    // would otherwise show.
    for (const EntityMenuItem& i : EmergencyMenu::Group(hedge, false, all, EmergencyText::NeedsHaltPermission).Items.mid(1))
        EXPECT_EQ(i.Reason, EmergencyText::NeedsHaltPermission);
    // With neither a read-only role nor a caller's reason, the coverage category itself blocks the
    // third item, which keeps its danger mark.
    const EntityMenuDef hedgeMenu = EmergencyMenu::Group(hedge, false, [](const QString&) { return false; }, QString());
    EXPECT_EQ(hedgeMenu.Items[0].Reason, QStringLiteral("not in your menu"));
    EXPECT_EQ(hedgeMenu.Items[2].Reason, QStringLiteral("hedge group"));
    EXPECT_TRUE(hedgeMenu.Items[2].Danger);

    BrokerSymbol s;
    s.SymbolName = QStringLiteral("EURUSD");
    s.Category = QStringLiteral("fx");
    s.Enabled = true;
    const EntityMenuDef sym = EmergencyMenu::Symbol(s, true, all, QString());
    EXPECT_EQ(sym.Items[2].Id, QStringLiteral("disable"));
    // Toggle gives an empty id when the role is read-only, so there is no action to run. The same
    // symbol with write access offers "disable".
    EXPECT_EQ(EmergencyMenu::Toggle(sym), QString());
    EXPECT_EQ(EmergencyMenu::Toggle(EmergencyMenu::Symbol(s, false, all, QString())), QStringLiteral("disable"));
}

TEST(EmergencyTest, ImpactsFiguresHostAndAnswers) {
    // The first argument is the state now and the second the state after, shown in rows 1 and 2.
    EXPECT_EQ(EmergencyImpact::Halt(false, true)[2], (ImpactRow{"After", "TRADING HALTED \u00B7 NO NEW TRADES", "dn"}));
    EXPECT_EQ(EmergencyImpact::CloseOnly(true, false)[1], (ImpactRow{"Status now", "CLOSE-ONLY", "am"}));
    // Nine names are one more than the preview spells out, which forces the "+1".
    QList<BrokerSymbol> nine;
    for (int i = 0; i < 9; ++i) {
        BrokerSymbol s;
        s.SymbolName = QStringLiteral("S%1").arg(i);
        nine.append(s);
    }
    const QList<ImpactRow> rows = EmergencyImpact::Symbols(nine, {}, false);
    // Stops the test before the rows are indexed if the count is off. A fourth row appears when
    // some symbols are skipped, as with the 8 below.
    ASSERT_EQ(rows.size(), 3);
    EXPECT_EQ(rows[1].Value, QStringLiteral("S0, S1, S2, S3, S4, S5, S6, S7 +1"));
    EXPECT_EQ(EmergencyImpact::Symbols(nine.mid(0, 1), nine.mid(1), true)[3], (ImpactRow{"Skipped", "8 already enabled", "mu"}));
    EXPECT_EQ(EmergencyImpact::NothingToDo(3, QStringLiteral("disabled")), QStringLiteral("nothing to change \u00B7 3 already disabled"));

    ManageGroup g;
    g.Leverage = 100;
    g.CloseOnly = true;
    g.TradingRestriction = QStringLiteral("SELL_ONLY");
    const QList<Figure> gf = EmergencyFigures::Group(g);
    EXPECT_EQ(gf[0], (Figure{"Status", "CLOSE-ONLY", "am", ""}));
    EXPECT_EQ(gf[2].Value, QStringLiteral("1:100"));
    EXPECT_EQ(gf[3].Value, QStringLiteral("SELL ONLY"));
    EXPECT_EQ(gf[4], (Figure{"Default group", "No", "mu", ""}));
    EXPECT_EQ(EmergencyFigures::Symbol(nine[0])[3], (Figure{"Max lots per account (lots)", "no limit", "mu", ""}));

    // The first candidate that isn't blank wins, trimmed and in lower case. The last argument is
    // the fallback and comes back untouched, capitals included.
    EXPECT_EQ(EmgHost::Pick(QStringLiteral("  Broker.Example "), QStringLiteral("Host")), QStringLiteral("broker.example"));
    EXPECT_EQ(EmgHost::Pick(QStringLiteral(" "), QStringLiteral("Host.Local")), QStringLiteral("Host.Local"));
    EXPECT_EQ(EmgHost::Pick(QStringLiteral(" Trade.Broker "), QStringLiteral("other"), QStringLiteral("Host")), QStringLiteral("trade.broker"));
    EXPECT_EQ(EmgHost::Pick(QString(), QStringLiteral(" Other "), QStringLiteral("Host")), QStringLiteral("other"));
    EXPECT_FALSE(EmgHost::FromShell(QStringLiteral("  ")));

    EXPECT_EQ(Step2Text::Plural(1, QStringLiteral("account")), QStringLiteral("1 account"));
    EXPECT_EQ(Step2Text::Plural(0, QStringLiteral("session")), QStringLiteral("0 sessions"));
    EXPECT_EQ(Step2Text::SignOutAllResult(io::ParseJson(QByteArrayView(
                  R"({"accounts":12,"accountSessionsRevoked":15,"portalClients":1,"portalSessionsRevoked":2})"))),
              QStringLiteral("all clients signed out: 12 accounts \u00B7 15 sessions ended; 1 portal client \u00B7 2 sessions ended"));
    // An answer of the wrong shape reads as zeros, and zero takes the plural.
    EXPECT_EQ(Step2Text::SignOutAllResult(io::ParseJson(QByteArrayView("[]"))),
              QStringLiteral("all clients signed out: 0 accounts \u00B7 0 sessions ended; 0 portal clients \u00B7 0 sessions ended"));
    // A session count sent as text isn't read and gives 0, whereas Released accepts a number in
    // text, even with spaces around it.
    EXPECT_EQ(Step2Text::Sessions(io::ParseJson(QByteArrayView(R"({"revoked":"3"})"))), QStringLiteral("0 sessions ended"));
    EXPECT_EQ(Step2Text::Released(io::ParseJson(QByteArrayView(R"({"released":" 2.5 "})"))), 2.5);
    // A boolean must not pass for an amount of 1, and nullopt keeps "no figure" apart from a real
    // zero.
    EXPECT_EQ(Step2Text::Released(io::ParseJson(QByteArrayView(R"({"released":true})"))), std::nullopt);
}

}  // namespace
}  // namespace ondel::backoffice
