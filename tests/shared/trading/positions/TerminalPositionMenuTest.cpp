/*
 * Checks the text and rules of the position context menu and the bulk-close wording, plus the
 * reading of a bulk-close answer. MenuPos makes a position, Build turns it and the list of open
 * positions into menu items, and Find and ItemIds pick those items apart for the assertions.
 * Groups then takes the output of Build and arranges it by section. The bulk-close tests work on
 * plain strings and parsed JSON and share no state with the menu tests.
 */
#include "shared/trading/positions/BulkCloseResult.h"
#include "shared/trading/positions/TerminalPositionMenu.h"

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::PositionInfo;
using Item = TerminalPositionMenu::Item;
using Section = TerminalPositionMenu::Section;

namespace {

// The symbol is the same for each position made here, so whether two of them are opposites depends
// on the side alone. A ticket left at 0 makes the label drop its "#" number.
PositionInfo MenuPos(const QString& id, bool buy, double volume, qint64 ticket = 0) {
    PositionInfo p;
    p.Id = id;
    p.Symbol = "EURUSD";
    p.IsBuy = buy;
    p.Volume = volume;
    p.Ticket = ticket;
    p.OpenPrice = 1.1;
    p.Digits = 5;
    return p;
}

// The result refers into the list passed in, so that list has to outlive it. A temporary list
// works only when the field is read within the same expression.
const Item& Find(const QList<Item>& items, const QString& id) {
    for (const auto& i : items) {
        if (i.Id == id)
            return i;
    }
    // Static, because a reference to a local item would dangle after the return. ADD_FAILURE marks
    // the test as failed but lets it run on, so callers still need a valid item to read.
    static const Item none;
    ADD_FAILURE() << "no item " << id.toStdString();
    return none;
}

QStringList ItemIds(const QList<Item>& items) {
    QStringList ids;
    for (const auto& i : items)
        ids.append(i.Id);
    return ids;
}

}  // namespace

TEST(TerminalPositionMenu, BuildsTheMenuOfAnOpenPosition) {
    const PositionInfo p = MenuPos("p1", true, 0.5, 12345);
    const PositionInfo opposite = MenuPos("p2", false, 0.2, 12346);
    // Three positions go in: p1 itself, p2 on the other side and p3 on the same side. Only p2 can
    // be offered for close-by, which the single child below confirms.
    const auto items = TerminalPositionMenu::Build(p, {p, opposite, MenuPos("p3", true, 1)}, 0.1, true);
    EXPECT_EQ(ItemIds(items), QStringList({"modify", "rules", "share", "be", "part", "closeby", "reverse", "close"}));
    EXPECT_EQ(Find(items, "modify").Label, u"Modify or close #12345 EURUSD…"_qs);
    EXPECT_EQ(Find(items, "rules").Label, u"Smart rules #12345 EURUSD…"_qs);  // named as the card it opens
    EXPECT_EQ(Find(items, "reverse").Label, u"Reverse (Buy → Sell)…"_qs);
    EXPECT_EQ(Find(items, "close").Label, "Close EURUSD 0.50 lots");
    EXPECT_TRUE(Find(items, "close").Danger);
    const auto& part = Find(items, "part");
    // A fatal check, since dereferencing an empty optional on the next line would be undefined
    // behaviour.
    ASSERT_TRUE(part.Children.has_value());
    EXPECT_EQ(ItemIds(*part.Children), QStringList({"part:25", "part:50", "part:75"}));
    EXPECT_EQ((*part.Children)[1].Label, "Close 50%");
    const auto& closeBy = Find(items, "closeby");
    ASSERT_EQ(closeBy.Children->size(), 1);
    EXPECT_EQ((*closeBy.Children)[0].Id, "closeby:p2");
    for (const auto& i : items) {
        EXPECT_TRUE(i.Enabled) << i.Id.toStdString();
        EXPECT_TRUE(i.KeyHint.isEmpty());
    }
}

TEST(TerminalPositionMenu, DisablesEverythingButShareWhileACloseWaitsForTheDealer) {
    PositionInfo p = MenuPos("p1", false, 1);
    // A non-empty pending order id is what puts the menu in its waiting state: "withdraw" appears
    // just before "close", and items other than "share" and "withdraw" are disabled with one
    // common reason.
    p.ClosePendingOrderId = "o9";
    const auto items = TerminalPositionMenu::Build(p, {p, MenuPos("p2", true, 1)}, 0.1, true);
    EXPECT_EQ(ItemIds(items), QStringList({"modify", "rules", "share", "be", "part", "closeby", "reverse", "withdraw", "close"}));
    for (const auto& i : items) {
        SCOPED_TRACE(i.Id.toStdString());
        const bool enabled = i.Id == "share" || i.Id == "withdraw";
        EXPECT_EQ(i.Enabled, enabled);
        EXPECT_EQ(i.Reason, enabled ? QString() : QString("close waiting for dealer"));
    }
    // This position was made without a ticket, so the label goes straight to the symbol, unlike
    // "#12345 EURUSD" in the test above.
    EXPECT_EQ(Find(items, "modify").Label, u"Modify or close EURUSD…"_qs);
}

TEST(TerminalPositionMenu, GivesReasonsForPartialCloseCloseByAndBreakEven) {
    struct Case { double volume; QString reason; };
    // A partial close needs twice the minimum lot, so that both the closed part and the rest can
    // stand alone. With a minimum of 0.10, a volume of 0.19 would split into 0.10 and 0.09 and is
    // refused, while 0.20 splits into 0.10 and 0.10.
    for (const Case& c : {Case{0.10, "minimum lot"}, Case{0.19, "minimum lot"}, Case{0.20, ""}}) {
        SCOPED_TRACE(c.volume);
        const PositionInfo p = MenuPos("p", true, c.volume);
        EXPECT_EQ(Find(TerminalPositionMenu::Build(p, {p}, 0.10, true), "part").Reason, c.reason);
    }
    PositionInfo pending = MenuPos("q", false, 1);
    pending.ClosePendingOrderId = "o";
    const PositionInfo p = MenuPos("p", true, 1);
    // Neither candidate qualifies for close-by: "same" is also a Buy, and "q" is a Sell but
    // already has a close pending. The item keeps an empty child list rather than none, so reading
    // Children stays valid.
    const auto menu = TerminalPositionMenu::Build(p, {p, MenuPos("same", true, 1), pending}, 0.1, true);
    const auto& closeBy = Find(menu, "closeby");
    EXPECT_EQ(closeBy.Reason, "no opposite EURUSD position");
    EXPECT_TRUE(closeBy.Children->isEmpty());

    PositionInfo at = MenuPos("p", true, 1);
    // The stop is compared at the symbol's precision, not as a raw double. At 5 digits 1.100004
    // rounds to 1.10000, which equals the open price of 1.1.
    at.SlPrice = 1.100004;
    EXPECT_EQ(TerminalPositionMenu::BreakEvenReason(at, true), "stop loss already at open");
    // With the stop clearly away from the open price, the second argument decides: false gives
    // "not in profit", true gives an empty reason, meaning the move is possible.
    at.SlPrice = 1.09;
    EXPECT_EQ(TerminalPositionMenu::BreakEvenReason(at, false), "not in profit");
    EXPECT_EQ(TerminalPositionMenu::BreakEvenReason(at, true), "");
    EXPECT_EQ(TerminalPositionMenu::BreakEvenTip(""), "Break-even: move the stop loss to the open price");
    EXPECT_EQ(TerminalPositionMenu::BreakEvenTip("not in profit"), "Break-even not possible: not in profit");
}

TEST(TerminalPositionMenu, GroupsItemsBySectionWithDangerLast) {
    PositionInfo p = MenuPos("p1", true, 1);
    p.ClosePendingOrderId = "o";
    const auto groups = TerminalPositionMenu::Groups(TerminalPositionMenu::Build(p, {p}, 0.1, true));
    ASSERT_EQ(groups.size(), 3);
    EXPECT_EQ(groups[1].first, Section::StopLoss);
    EXPECT_EQ(ItemIds(groups[2].second).last(), "close");
    EXPECT_EQ(TerminalPositionMenu::Heading(groups[2].first), "CLOSE");
    EXPECT_EQ(TerminalPositionMenu::Heading(Section::Top), "");
    // Both items sit in one section and differ, apart from id and label, just in the danger flag.
    // The dangerous x goes in first and y comes out first, so Groups reorders within a section and
    // does not merely keep the input order.
    EXPECT_EQ(TerminalPositionMenu::Groups({Item{"x", "X", Section::Close, true, "", true, "", std::nullopt},
                                            Item{"y", "Y", Section::Close, true, "", false, "", std::nullopt}})[0].second[0].Id,
              "y");
}

TEST(BulkCloseMenu, WordsButtonsOptionsAndTheQuestion) {
    EXPECT_EQ(BulkCloseMenu::ButtonText("profitable"), "CLOSE PROFITABLE");
    // Filter words are matched by exact case. "LOSING" is not recognised and falls back to the
    // wording for all positions, as the empty filter does.
    EXPECT_EQ(BulkCloseMenu::ButtonText("LOSING"), "CLOSE ALL");
    EXPECT_EQ(BulkCloseMenu::ConfirmTitle("losing"), "CLOSE LOSING POSITIONS");
    EXPECT_EQ(BulkCloseMenu::ConfirmTitle(""), "CLOSE ALL POSITIONS");
    const auto options = BulkCloseMenu::Options("losing", "EURUSD");
    ASSERT_EQ(options.size(), 4);
    EXPECT_EQ(options[0], (BulkCloseMenu::Option{"Close losing: every symbol", "ALL", std::nullopt}));
    EXPECT_EQ(options[2].Label, "Close losing: Sell only");
    // An option carries its label, a side and an optional symbol. The last one narrows by symbol
    // while its side stays "ALL"; the first has no symbol and so covers them all.
    EXPECT_EQ(options[3], (BulkCloseMenu::Option{"Close losing: EURUSD only", "ALL", QString("EURUSD")}));
    EXPECT_EQ(BulkCloseMenu::Describe("", "ALL", std::nullopt, 5), "Close every position (5)?");
    EXPECT_EQ(BulkCloseMenu::Describe("losing", "SELL", QString("XAUUSD"), 2), "Close every losing Sell position on XAUUSD (2)?");
}

TEST(BulkCloseResult, ReadsOnlyPositionsReportedClosed) {
    // Six entries, one usable. The others fail in turn on closed being false, a missing id, closed
    // given as text instead of a boolean, an entry that is no object, and an empty id.
    const auto answer = ondel::io::ParseJson(
        R"({"results":[{"closed":false,"positionId":"p1"},{"closed":true},{"closed":true,"positionId":"p7"},
            {"closed":"true","positionId":"p8"},5,{"closed":true,"positionId":""}]})");
    EXPECT_EQ(BulkCloseResult::ClosedIds(answer), QSet<QString>({"p7"}));
    // An answer without a results list, or one that is an array at the top, yields an empty set
    // instead of an error.
    EXPECT_TRUE(BulkCloseResult::ClosedIds(ondel::io::ParseJson(R"({"ok":true})")).isEmpty());
    EXPECT_TRUE(BulkCloseResult::ClosedIds(ondel::io::ParseJson(R"([1])")).isEmpty());
}
