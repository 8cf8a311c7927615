/*
 * Checks what a dealer sees around open positions: the menus, the previews shown before closing,
 * hedge and feed words, the CSV export and trade lengths. Positions come from ExpRow and are
 * adjusted per test. The menu builders take a read-only flag, a predicate on screen codes or both,
 * and blocked items carry the reason. The previews work out what would be closed and what would
 * remain from the positions passed in. Many rows are read by index, so their order counts.
 */
#include "shared/backoffice/dealing/ExposureScreen.h"
#include "shared/backoffice/dealing/PositionMenu.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// Rows share one account, symbol and open price unless a test changes them, so two of them with
// opposite sides can be closed against each other. A ticket of 0 means no number, and headers then
// leave out the "#".
ManagePosition ExpRow(const char* id, const char* side, double lots, qint64 ticket = 0) {
    ManagePosition p;
    p.Id = QString::fromLatin1(id);
    p.AccountId = QStringLiteral("a1");
    p.AccountNumber = QStringLiteral("100");
    p.SymbolName = QStringLiteral("EURUSD");
    p.Side = QString::fromLatin1(side);
    p.Volume = lots;
    p.OpenPrice = 1.1;
    p.Ticket = ticket;
    return p;
}

TEST(ExposureScreenTest, PositionAndSymbolMenus) {
    const ManagePosition buy = ExpRow("p1", "BUY", 1, 11);
    EXPECT_EQ(PositionMenu::Header(ExpRow("p0", "BUY", 1)), QStringLiteral("EURUSD BUY 1.00 \u00B7 100"));
    const auto cliOnly = [](const QString& c) { return c == u"CLI"; };
    // The position is in its own list of candidates, yet it can't be its own partner.
    const EntityMenuDef lonely = PositionMenu::Build(buy, {buy}, false, cliOnly);
    EXPECT_EQ(lonely.Header, QStringLiteral("#11 EURUSD BUY 1.00 \u00B7 100"));
    EXPECT_EQ(lonely.Item(QStringLiteral("closeBy"))->Reason, QStringLiteral("no opposite EURUSD position"));
    EXPECT_TRUE(lonely.Item(QStringLiteral("client"))->Enabled);
    // The client item answers to the screen predicate and the others to the role, so the reasons
    // differ within one menu.
    const EntityMenuDef readOnly = PositionMenu::Build(buy, {buy}, true, [](const QString&) { return false; });
    for (const EntityMenuItem& i : readOnly.Items)
        EXPECT_EQ(i.Reason, i.Id == u"client" ? QStringLiteral("not in your menu") : QStringLiteral("read-only role")) << i.Id.toStdString();
    ManagePosition sell = ExpRow("p2", "SELL", 0.4, 12);
    // The partner's digits format its price in the picker, so 1.1 appears as 1.100.
    sell.Digits = 3;
    EXPECT_TRUE(PositionMenu::Build(buy, {buy, sell}, false, cliOnly).Item(QStringLiteral("closeBy"))->Enabled);
    const PickerModel partners = PositionMenu::CloseByItems(buy, {buy, sell});
    ASSERT_EQ(partners.Items.size(), 1);
    EXPECT_EQ(partners.Items[0].Label, QStringLiteral("#12 SELL 0.40 @ 1.100"));

    EXPECT_EQ(ExposureSymbolMenu::Build(QStringLiteral("EURUSD"), 1, false, cliOnly).Header, QStringLiteral("EURUSD \u00B7 1 position"));
    const EntityMenuDef sym = ExposureSymbolMenu::Build(QStringLiteral("EURUSD"), 0, true, cliOnly);
    EXPECT_EQ(sym.Header, QStringLiteral("EURUSD \u00B7 0 positions"));
    EXPECT_EQ(sym.Items[1].Reason, QStringLiteral("not in your menu"));
    EXPECT_EQ(sym.Items[2].Reason, QStringLiteral("read-only role"));

    EXPECT_EQ(TradeMenus::Position(buy, cliOnly).Items[0].Reason, QStringLiteral("not in your menu"));
    ManageDeal deal;
    deal.Symbol = QStringLiteral("XAUUSD");
    deal.Side = QStringLiteral("SELL");
    deal.Volume = 2;
    const EntityMenuDef closed = TradeMenus::ClosedTrade(deal, [](const QString& c) { return c == u"DLS"; });
    EXPECT_EQ(closed.Header, QStringLiteral("XAUUSD SELL 2.00 \u00B7 closed trade"));
    EXPECT_EQ(closed.Items[0].KeyHint, QStringLiteral("Enter"));
}

TEST(ExposureScreenTest, ClosePreviews) {
    ManagePosition p = ExpRow("p1", "BUY", 1, 11);
    p.FloatingPnl = -100;
    p.CurrentPrice = 1.23456;
    p.AccountCurrency = QStringLiteral("EUR");
    // A partial close takes its share of the result: 0.25 of 1.00 lots at -100 gives -25.00 and
    // leaves 0.75.
    const QList<ImpactRow> part = PositionImpact::Close(p, 0.25);
    EXPECT_EQ(part[1].Value, QStringLiteral("0.25 of 1.00"));
    EXPECT_EQ(part[2].Value, QStringLiteral("0.75"));
    EXPECT_EQ(part[3], (ImpactRow{"Floating P/L now", "\u221225.00 EUR", "dn"}));
    EXPECT_EQ(part[4].Value, QStringLiteral("market (now 1.23456)"));
    // A missing profit figure must read "not priced" and not as zero, which would look like a real
    // result.
    p.FloatingPnl.reset();
    const QList<ImpactRow> full = PositionImpact::Close(p, 1);
    EXPECT_EQ(full[2].Value, QStringLiteral("none"));
    EXPECT_EQ(full[3], (ImpactRow{"Floating P/L now", "not priced", "mu"}));

    // The smaller volume closes on both sides: 0.40 goes, and 1.00 - 0.40 leaves 0.60 on the buy
    // side.
    const QList<ImpactRow> by = PositionImpact::CloseBy(ExpRow("a", "BUY", 1), ExpRow("b", "SELL", 0.4));
    EXPECT_EQ(by[2].Value, QStringLiteral("0.40"));
    EXPECT_EQ(by[3].Value, QStringLiteral("0.60 BUY"));
    // In binary floating point 0.1 + 0.2 is slightly more than 0.3. The preview must treat the two
    // as equal, or it would report a tiny remainder.
    EXPECT_EQ(PositionImpact::CloseBy(ExpRow("a", "BUY", 0.3), ExpRow("b", "SELL", 0.1 + 0.2))[3].Value, QStringLiteral("nothing, both close fully"));

    ManagePosition internal = ExpRow("i", "SELL", 1.5);
    internal.IsInternal = true;
    internal.AccountId = QStringLiteral("int");
    ManagePosition priced = ExpRow("q", "BUY", 1000);
    priced.FloatingPnl = 12.5;
    // Volumes add up to 1 + 1.5 + 1000 = 1,002.5 across two accounts. p lost its profit figure
    // above and the internal row never had one, so the total rests on the 12.5 of the third, and
    // the two others are counted as left out.
    const QList<ImpactRow> many = PositionImpact::CloseMany({p, internal, priced}, QStringLiteral("EURUSD"));
    EXPECT_EQ(many[0].Value, QStringLiteral("3 \u00B7 EURUSD"));
    EXPECT_EQ(many[1].Value, QStringLiteral("1,002.5"));
    EXPECT_EQ(many[2].Value, QStringLiteral("2"));
    EXPECT_EQ(many[3].Tone, QStringLiteral("up"));
    EXPECT_EQ(many[4], (ImpactRow{"Internal accounts", "1 position in 1 account", "am"}));
    EXPECT_EQ(many[5], (ImpactRow{"Not priced", "2 (left out of the P/L)", "am"}));
    // The word "selected" follows the count directly, whereas a symbol is set off by a dot. With
    // no priced position there is no total to show.
    const QList<ImpactRow> none = PositionImpact::CloseMany({p}, QStringLiteral("selected"));
    EXPECT_EQ(none[0].Value, QStringLiteral("1 selected"));
    EXPECT_EQ(none[3], (ImpactRow{"Floating P/L now", "not priced", "mu"}));
}

TEST(ExposureScreenTest, ExposureWordsAndExport) {
    ManagePosition sell = ExpRow("s", "SELL", 1);
    sell.OpenPrice = 1.3;
    // Lots are netted before any price applies: one bought and one sold give 0, although the open
    // prices 1.1 and 1.3 differ.
    EXPECT_EQ(ExposureText::NetNotional({ExpRow("b", "BUY", 1), sell}), 0);
    ManagePosition gold = ExpRow("g", "BUY", 2);
    gold.OpenPrice = 2000;
    gold.ContractSize = 100;
    // 2 lots x 100 per lot x 2000 = 400,000.
    EXPECT_EQ(ExposureText::NetNotional({gold}), 400000);
    // close_by_stop must read as a stop out even though it also contains "close". An empty action
    // gives an empty kind and the neutral tone.
    for (const auto& [action, kind, tone] : std::initializer_list<std::tuple<QString, QString, QString>>{
             {"close_by_stop", "STOP OUT", "dn"}, {"order_filled", "OPEN", "ok"}, {"price_source_down", "PRICE", "t2"}, {"", "", "t2"},
             {"requote_sent", "REQUOTE", "am"}}) {
        EXPECT_EQ(ExposureText::FeedKind(action), kind) << action.toStdString();
        EXPECT_EQ(ExposureText::FeedTone(action), tone) << action.toStdString();
    }
    ManagePosition b = ExpRow("b", "BUY", 1);
    b.BookType = QStringLiteral("b_book");
    EXPECT_EQ(ExposureText::Hedged(b), std::pair(QStringLiteral("Not hedged"), QStringLiteral("am")));
    b.Covered = true;
    EXPECT_EQ(ExposureText::Hedged(b), std::pair(QStringLiteral("Hedged"), QStringLiteral("ok")));
    // The hedge leg itself gets no hedge word, even while Covered is still set from the step
    // before.
    b.IsCoverageLeg = true;
    EXPECT_EQ(ExposureText::Hedged(b).first, QString());

    // Text cells that start with =, - or + get a leading apostrophe so a spreadsheet reads them as
    // text and not as a formula. The profit of -5.00 is a number and stays bare. Quotes inside a
    // cell are doubled, and the volume keeps its third decimal.
    ManagePosition row = ExpRow("r", "BUY", 0.125, 77);
    row.AccountFullName = QStringLiteral("=HYPERLINK(\"x\")");
    row.SymbolName = QStringLiteral("-EURUSD");
    row.OpenedAt = QStringLiteral("+2026-03-05");
    row.Digits = 3;
    row.FloatingPnl = -5;
    row.SlPrice = 1.05;
    row.BookType = QStringLiteral("A_BOOK");
    // Index 1 skips the heading line.
    EXPECT_EQ(PositionListCsv::Build({row}).split(u'\n')[1],
              QStringLiteral("#77,100,\"'=HYPERLINK(\"\"x\"\")\",,'-EURUSD,BUY,0.125,1.100,,1.050,,USD,-5.00,A-book,'+2026-03-05"));
}

TEST(ExposureScreenTest, TradeDurations) {
    const QDateTime now(QDate(2026, 3, 5), QTime(12, 0), Qt::UTC);
    // A close before the opening gives zero, not a negative length.
    EXPECT_EQ(TradeDuration::Of(QStringLiteral("2026-03-05T10:00:00Z"), QStringLiteral("2026-03-05T09:00:00Z"), now), std::chrono::milliseconds(0));
    EXPECT_EQ(TradeDuration::Of(QStringLiteral("soon"), QString(), now), std::nullopt);
    // An open trade runs up to the given now, and a stamp without an offset is read as UTC: 09:55
    // to 12:00 is 125 minutes.
    EXPECT_EQ(TradeDuration::Of(QStringLiteral("2026-03-05T09:55:00"), QString(), now), std::chrono::minutes(125));
    // A close time that can't be read isn't the same as no close time, so the trade must not be
    // measured as if still open.
    EXPECT_EQ(TradeDuration::Of(QStringLiteral("2026-03-05T09:55:00"), QStringLiteral("x"), now), std::nullopt);
    using namespace std::chrono;
    // Days go with hours and hours with minutes, and smaller parts are cut: 24 h 30 min is "1d",
    // and 52 h is "2d 4h". Anything under a minute, negative values included, reads "<1m".
    for (const auto& [d, text] : std::initializer_list<std::pair<milliseconds, QString>>{
             {milliseconds(0), "<1m"}, {minutes(42), "42m"}, {minutes(60), "1h"}, {hours(3) + minutes(5), "3h 5m"},
             {hours(24) + minutes(30), "1d"}, {hours(52), "2d 4h"}, {milliseconds(-5), "<1m"}})
        EXPECT_EQ(TradeDuration::Text(d), text) << text.toStdString();
}

}  // namespace
}  // namespace ondel::backoffice
