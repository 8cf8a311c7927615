/*
 * Checks what the symbols screen shows, exports and accepts, by setting a few fields on a
 * BrokerSymbol and comparing the resulting text. Stored spread markup is in pips while the list,
 * the export and the typed input use points, so the tests cover the conversion in both directions.
 * The menu tests pin the reason shown beside an action, and the export test covers both the raw
 * CSV line and the cells read back from it.
 */
#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "support/SpreadsheetReader.h"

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
    // No BrokerSymbolId has been set yet, and the hours action depends on a saved symbol.
    EXPECT_EQ(menu.Item("hours")->Reason, QStringLiteral("save the symbol first"));
    EXPECT_EQ(menu.Item("enable")->Reason, SymbolText::NotSupportedTip);
    EXPECT_EQ(menu.Item("undo")->Reason, QStringLiteral("no unsaved changes"));
    // The copy keeps Supported false, so this also shows that an enabled but unsupported symbol
    // gets the passed-in reason on its disable action, not the unsupported one.
    BrokerSymbol on = off;
    on.Enabled = true;
    on.BrokerSymbolId = QStringLiteral("bs-x");
    EXPECT_EQ(SymbolMenu::Build(on, true, false, {}, QStringLiteral("market closed")).Item("disable")->Reason, QStringLiteral("market closed"));
    EXPECT_EQ(SymbolMenu::PlanResult(1, 2, true, 1), QStringLiteral("1 enabled, not saved · 1 already enabled · 1 not supported"));
    // The tip drops the "is not set" or "are not set" ending and lowers the first letter, so the
    // problem sentences passed in must keep that form.
    EXPECT_EQ(SymbolText::IncompleteTip({"Digits is not set", "Swap rates are not set"}), QStringLiteral("Missing: digits, swap rates"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("0.0")), QStringLiteral("0"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("-3")), QStringLiteral("-3"));
    EXPECT_EQ(SymbolText::SignedMarkup(QStringLiteral("2.5")), QStringLiteral("+2.5"));
    BrokerSymbol markup;
    markup.SpreadMarkup = QStringLiteral("0.5");
    // Digits is still at its default of 5, where one pip is ten points: 0.5 × 10 gives +5. With 0
    // digits a pip equals a point and 0.5 stays as it is.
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
    // Section 1 skips the header line. The markup of 1.5 pips is written as 15 points, unset
    // amounts stay empty between their commas, and 5, 200 and BOTH SIDES come from fields this
    // test leaves at their defaults.
    EXPECT_EQ(csv.section(u'\n', 1, 1), QStringLiteral("EURUSD,FOREX,5,15,,-1.25,,,,,,200,BOTH SIDES,Yes"));
    // Server text that a spreadsheet would run is guarded; a stored plain number, negative or not, stays bare.
    BrokerSymbol odd = s;
    odd.SymbolName = QStringLiteral("=EVIL()");
    odd.Category = QStringLiteral("@cmd");
    odd.CommissionPerLot = QStringLiteral("-1+2");
    // A leading plus is guarded even before a valid number, unlike the leading minus of -0.01
    // below.
    odd.SwapShort = QStringLiteral("+0.5");
    odd.MinLot = QStringLiteral("-0.01");
    odd.MaxLot = QStringLiteral("=A1");
    odd.LotStep = QStringLiteral("0.01");
    odd.MaxExposure = QStringLiteral("@SUM(1)");
    // The comma makes this cell need quoting as well as a guard; reading the file back proves it
    // is still one column.
    odd.HedgedMarginPct = QStringLiteral("-50, x");
    const auto table = ReadCsv(backoffice::SymbolListCsv::Build({odd}));
    ASSERT_EQ(table.size(), 2);
    EXPECT_EQ(table[1], (QStringList{"'=EVIL()", "'@CMD", "5", "15", "'-1+2", "-1.25", "'+0.5", "-0.01", "'=A1", "0.01", "'@SUM(1)", "'-50, x",
                                     "BOTH SIDES", "Yes"}));
    const auto figures = backoffice::SymbolFigures::For(s, QStringLiteral("Custom"), QString());
    // The checks below go by position, so a figure inserted ahead of them shifts what they test.
    ASSERT_EQ(figures.size(), 14);
    EXPECT_EQ(figures[4].Tone, QStringLiteral("dn"));
    EXPECT_EQ(figures[9].Tone, QStringLiteral("mu"));
    EXPECT_EQ(figures[10].Value, QStringLiteral("no limit"));
}

TEST(SymbolsScreenMenu, CopiesTheNameAndOnlyASavedSymbolsSettingsId) {
    BrokerSymbol s;
    s.SymbolName = QStringLiteral("EURUSD");
    const auto unsaved = SymbolMenu::CopyItems(s);
    // The ID row stays in the list without an ID, disabled and with a reason, so the row positions
    // are the same before and after saving.
    EXPECT_EQ(unsaved, (backoffice::PickerModel{{{"name", "Symbol", "EURUSD", true, {}, {}},
                                                 {"id", "Symbol settings ID", "", false, "not saved yet", {}}},
                                                {}}));
    s.BrokerSymbolId = QStringLiteral("bs-eurusd");
    const auto saved = SymbolMenu::CopyItems(s);
    EXPECT_TRUE(saved.Items.value(1).Enabled);
    EXPECT_EQ(saved.Items.value(1).Reason, QString());
    EXPECT_EQ(SymbolMenu::CopyValue(s, QStringLiteral("id")), QStringLiteral("bs-eurusd"));
    EXPECT_EQ(SymbolMenu::CopyValue(s, QStringLiteral("name")), QStringLiteral("EURUSD"));
    // An unknown key falls back to the symbol name.
    EXPECT_EQ(SymbolMenu::CopyValue(s, QStringLiteral("other")), QStringLiteral("EURUSD"));
}

TEST(SymbolsScreenWords, NameTheSymbolAndItsSwitchState) {
    EXPECT_EQ(SymbolText::HoursTitle(QStringLiteral("EURUSD")), QStringLiteral("TRADING HOURS (UTC) · EURUSD"));
    EXPECT_EQ(SymbolText::HedgedTitle(QStringLiteral("EURUSD")), QStringLiteral("HEDGED MARGIN (%) · EURUSD"));
    EXPECT_EQ(SymbolText::AssetClass(QStringLiteral("Metals")), QStringLiteral("METALS"));
    EXPECT_EQ(SymbolText::AssetClass(QString()), QString());
    struct Cell {
        bool enabled, supported, added;
        QString text, tip;
    };
    // Enabled wins over the other two flags: the first row reads ON although the symbol is neither
    // supported nor added. They matter once it is off.
    const Cell cells[] = {
        {true, false, false, "ON", ""},
        {false, false, true, "OFF · not supported", SymbolText::NotSupportedTip},
        {false, true, true, "OFF", ""},
        {false, true, false, "OFF · not added", SymbolText::NotAddedTip},
    };
    for (const Cell& c : cells) {
        BrokerSymbol s;
        s.Enabled = c.enabled;
        s.Supported = c.supported;
        s.Added = c.added;
        EXPECT_EQ(SymbolText::EnabledCell(s), std::make_pair(c.text, c.tip)) << c.text.toStdString();
    }
}

TEST(SymbolsScreenWords, TypedMarkupPointsBecomePipsByTheSymbolsDigits) {
    struct Case {
        const char* points;
        int digits;
        const char* pips;
        const char* error;
    };
    // At 5 and 3 digits the points are divided by ten, so 15 becomes 1.5; at 0 digits they pass
    // unchanged. Surrounding blanks are ignored and blank input gives an empty value without an
    // error. A result too small to keep, 0.00000015, becomes 0, and a decimal comma is refused.
    const Case cases[] = {
        {"15", 5, "1.5", ""},        {"15", 3, "1.5", ""},  {"15", 0, "15", ""},
        {"-2", 5, "-0.2", ""},       {" 0.5 ", 5, "0.05", ""}, {"0.0000015", 5, "0", ""},
        {"", 5, "", ""},             {"  ", 0, "", ""},
        {"1,5", 5, "", "not a number: 1,5"}, {"abc", 5, "", "not a number: abc"},
    };
    for (const Case& c : cases) {
        const auto r = SymbolText::MarkupPipsFromPoints(QString::fromUtf8(c.points), c.digits);
        EXPECT_EQ(r.Value, QString::fromUtf8(c.pips)) << c.points << " at " << c.digits;
        EXPECT_EQ(r.Error, QString::fromUtf8(c.error)) << c.points << " at " << c.digits;
    }
}

}  // namespace
}  // namespace ondel::test
