/*
 * Tests the dialog model that changes stop loss and take profit on several positions at once. The
 * constructor derives the offered modes from the positions; the mode and text setters then feed
 * both a preview and Prepare, which yields bulk levels or an error text. A removal has its own
 * question to confirm first. ShowResults takes the server's answer and turns the form into a list
 * of outcomes, matching rows to positions by id.
 */
#include "app/viewmodels/ModifyAllViewModel.h"

#include "shared/io/Json.h"
#include "shared/trading/ticket/AmountSupport.h"

#include <QAbstractItemModelTester>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::BulkLevel;
using ondel::api::BulkModifyRow;
using ondel::api::PositionInfo;

namespace {

PositionInfo Pos(const QString& id, qint64 ticket, bool buy, double lots, std::optional<double> sl, int digits = 5) {
    PositionInfo p;
    p.Id = id;
    p.Ticket = ticket;
    p.Symbol = "EURUSD";
    p.IsBuy = buy;
    p.Volume = lots;
    p.OpenPrice = 1.10000;
    p.Digits = digits;
    p.SlPrice = sl;
    return p;
}

QStringList PreviewOf(ModifyAllViewModel& m) { return m.Preview().Items(); }

}  // namespace

TEST(ModifyAll, OffersKeepMixedWhenTheLevelsDifferAndAmountsOnlyOnceProven) {
    // Checked first because the Amount mode depends on state shared by the whole process, which a
    // later step of this test switches on.
    ModifyAllViewModel none("EURUSD", {Pos("a", 1, true, 1, std::nullopt), Pos("b", 2, true, 1, std::nullopt)});
    EXPECT_EQ(none.SlModes(), (QStringList{"No change", "Price", "Pips", "Remove"}));
    EXPECT_EQ(none.Title(), "Modify all \u00B7 EURUSD");
    EXPECT_EQ(none.CountText(), "2 positions");
    // The second level differs by 1e-10, far below a tick, and still counts as equal.
    ModifyAllViewModel equal("EURUSD", {Pos("a", 1, true, 1, 1.0900), Pos("b", 2, true, 1, 1.09 + 1e-10)});
    EXPECT_EQ(equal.SlModes().first(), "No change");
    // A position with a level next to one without counts as mixed too.
    ModifyAllViewModel mixed("EURUSD", {Pos("a", 1, true, 1, 1.0900), Pos("b", 2, true, 1, std::nullopt)});
    EXPECT_EQ(mixed.SlMode(), "No change (mixed)");
    EXPECT_EQ(mixed.TpMode(), "No change");

    // The presence of the slAmount field is the proof that amounts are supported, even with a null
    // value. The finding is kept outside the view models, so models built afterwards in this
    // process see it as well.
    ondel::trading::AmountSupport::Shared().NoteRow(ondel::io::JsonDocument::Parse(QByteArray(R"({"slAmount":null})")).Root());
    ModifyAllViewModel proven("EURUSD", {Pos("a", 1, true, 1, std::nullopt)});
    EXPECT_EQ(proven.SlModes(), (QStringList{"No change", "Price", "Pips", "Amount", "Remove"}));
}

TEST(ModifyAll, PreparesBulkLevelsFromEachMode) {
    struct Case { QString mode; QString text; int digits; std::optional<BulkLevel> sl; QString error; };
    // Pips become points by the number of digits: at 5 or 3 digits a pip is ten points, so 20
    // gives 200 and 1.5 gives 15, while at 0 digits a pip is one point. A price may use a decimal
    // comma, but zero is rejected. Remove ignores the text, and a blank price counts as no change
    // rather than as a bad number.
    const Case cases[] = {
        {"Pips", "20", 5, BulkLevel::Points("200"), ""},
        {"Pips", "20", 0, BulkLevel::Points("20"), ""},
        {"Pips", "1.5", 3, BulkLevel::Points("15"), ""},
        {"Price", "1,08", 5, BulkLevel::Price("1.08"), ""},
        {"Price", "0", 5, std::nullopt, "Stop loss is not a number"},
        {"Price", "abc", 5, std::nullopt, "Stop loss is not a number"},
        {"Remove", "whatever", 5, BulkLevel::Clear, ""},
        {"No change", "1.2", 5, std::nullopt, "Nothing to change"},
        {"Price", "  ", 5, std::nullopt, "Nothing to change"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE((c.mode + " " + c.text).toStdString());
        ModifyAllViewModel m("X", {Pos("a", 1, true, 1, std::nullopt, c.digits)});
        m.SetSlMode(c.mode);
        m.SetSlText(c.text);
        const auto p = m.Prepare();
        // Success and an empty error text must go together.
        EXPECT_EQ(p.Ok, c.error.isEmpty());
        EXPECT_EQ(p.Sl, c.sl);
        EXPECT_EQ(p.Tp, std::nullopt);
        EXPECT_EQ(m.Error(), c.error);
    }
    // With 5 and 0 digits, 10 pips would be 100 points for one position and 10 for the other, and
    // a single bulk level can't carry both.
    ModifyAllViewModel mixedPips("X", {Pos("a", 1, true, 1, std::nullopt, 5), Pos("b", 2, true, 1, std::nullopt, 0)});
    mixedPips.SetTpMode("Pips");
    mixedPips.SetTpText("10");
    EXPECT_FALSE(mixedPips.Prepare().Ok);
    EXPECT_EQ(mixedPips.Error(), "Take profit: these positions have different pip sizes; set it in price instead");
}

TEST(ModifyAll, AsksBeforeRemovingAndNamesWhatGoes) {
    ModifyAllViewModel m("X", {Pos("a", 1, true, 1, std::nullopt), Pos("b", 2, true, 1, std::nullopt)});
    // No value means there is nothing to confirm, so the change can go ahead without a question.
    EXPECT_EQ(m.RemoveQuestion(), std::nullopt);
    m.SetSlMode("Remove");
    EXPECT_EQ(m.RemoveQuestion(), QString("Remove the stop loss from 2 positions?"));
    m.SetTpMode("Remove");
    EXPECT_EQ(m.RemoveQuestion(), QString("Remove the stop loss and take profit from 2 positions?"));
    EXPECT_FALSE(m.SlTextEnabled());
}

TEST(ModifyAll, PreviewsWhatEachPositionWouldGet) {
    ModifyAllViewModel m("EURUSD", {Pos("a", 11, true, 1, std::nullopt), Pos("b", 12, false, 0.5, std::nullopt)});
    QAbstractItemModelTester tester(&m.Preview(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_TRUE(PreviewOf(m).isEmpty());
    m.SetSlMode("Pips");
    m.SetSlText("20");
    // 20 pips = 200 points of 0.00001 from the open price 1.10000, below a buy and above a sell.
    EXPECT_EQ(PreviewOf(m), (QStringList{"#11 Buy 1.00 \u00B7 SL 1.09800", "#12 Sell 0.50 \u00B7 SL 1.10200"}));
    m.SetSlMode("Price");
    m.SetSlText("nope");
    EXPECT_TRUE(PreviewOf(m).isEmpty());
    m.SetTpMode("Remove");
    // The unreadable stop loss stays out of the line, but it doesn't block the preview of the
    // other level.
    EXPECT_EQ(PreviewOf(m).first(), "#11 Buy 1.00 \u00B7 TP removed");
}

TEST(ModifyAll, TurnsTheServersRowsIntoResultLines) {
    ModifyAllViewModel m("EURUSD", {Pos("a", 11, true, 1, std::nullopt, 3)});
    QAbstractItemModelTester tester(&m.Results(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    // The row's price is rounded to the position's 3 digits, giving 1.095, and the take profit
    // comes back as an amount, shown with two decimals and the currency.
    BulkModifyRow ok{"a", true, "", QString("1.0949999"), std::nullopt, "", "", std::nullopt, QString("25")};
    // No position has this id, so the line shows the id itself and formats the price with five
    // digits. The unreadable take profit is dropped.
    BulkModifyRow gone{"zz", true, "", QString("1.2"), QString("bad"), "", "", std::nullopt, std::nullopt};
    BulkModifyRow bare{"a", true, "", std::nullopt, std::nullopt, "", "", std::nullopt, std::nullopt};
    BulkModifyRow refused{"a", false, "Market closed", std::nullopt, std::nullopt, "MARKET_CLOSED", "", std::nullopt, std::nullopt};
    m.ShowResults(false, "2 of 4 changed", {ok, gone, bare, refused});
    ASSERT_EQ(m.Results().Count(), 4);
    EXPECT_EQ(m.Results().At(0), (ModifyAllResultRow{"#11 Buy 1.00", true, "Passed \u00B7 SL 1.095 TP 25.00 USD"}));
    EXPECT_EQ(m.Results().At(1), (ModifyAllResultRow{"zz", true, "Passed \u00B7 SL 1.20000"}));
    EXPECT_EQ(m.Results().At(2).Text, "Passed");
    EXPECT_EQ(m.Results().At(3), (ModifyAllResultRow{"#11 Buy 1.00", false, "Refused \u00B7 Market closed"}));
    // Applied is set although the overall result is false: some rows may have passed, so the form
    // gives way to the results.
    EXPECT_TRUE(m.Applied());
    EXPECT_FALSE(m.ShowForm());
    EXPECT_FALSE(m.SummaryOk());
    EXPECT_EQ(m.Summary(), "2 of 4 changed");
}
