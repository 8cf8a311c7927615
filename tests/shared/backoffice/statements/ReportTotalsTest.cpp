/*
 * Pins the footer totals of a report table and the client columns added to it. Of picks the
 * columns worth adding up from their headers and cells and formats each sum to two decimals, while
 * TryNum and Unsigned fix how a single cell is read. WithClient works on the same header-and-rows
 * shape, looking accounts up by the text of the account column.
 */
#include "shared/backoffice/statements/ReportTotals.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using Total = ReportTotals::Total;

TEST(ReportTotals, TotalsOnlyAdditiveNumericColumnsExactlyAndCostsAsCosts) {
    const QStringList headers = {"Ticket", "Volume", "Price", "Commission", "Profit", "fee_rate", "deposit_amount", "Note", "Net"};
    const QList<QStringList> rows = {
        {"1", "0.1", "1.1", "-3", "-3", "1", "'-12.5", "x", "0.3"},
        {"2", "0.2", "1.2", "2", "2", "2", "", "y", "-0.1"},
        {"3", " ", "1.3", "0", "0", "3", "10"},
        {"4", "0.005", "1.4", "0", "0", "4", "2.5", "", "-0.2"},
    };
    // Volume is 0.1 + 0.2 + 0.005 = 0.305, shown as 0.31. Commission adds magnitudes, 3 + 2 = 5,
    // whereas Profit keeps its signs, -3 + 2 = -1. Blank cells and the short third row add
    // nothing.
    EXPECT_EQ(ReportTotals::Of(headers, rows),
              (QList<Total>{{"VOLUME", "0.31", ""}, {"COMMISSION", "5.00", ""}, {"PROFIT", "\u22121.00", ""}, {"DEPOSIT AMOUNT", "0.00", ""},
                            {"NET", "0.00", ""}}));
    // A single unreadable cell drops the whole column, since a partial sum would look complete.
    EXPECT_TRUE(ReportTotals::Of({"Profit"}, {{"1"}, {"oops"}}).isEmpty());
    EXPECT_TRUE(ReportTotals::Of({"Profit"}, {{" "}, {""}}).isEmpty());
    EXPECT_TRUE(ReportTotals::Of({"Profit"}, {}).isEmpty());
    // A thousand cells of 0.01 and one of 0.005 total 10.01 (binary addition shows 10.00).
    QList<QStringList> cents(1000, QStringList{"0.01"});
    cents.append({"0.005"});
    EXPECT_EQ(ReportTotals::Of({"amount"}, cents), (QList<Total>{{"AMOUNT", "10.01", ""}}));
    // A leading apostrophe is skipped, but an apostrophe alone is no number and neither is one
    // with a thousands comma.
    EXPECT_EQ(ReportTotals::TryNum("'-12.5"), -12.5);
    EXPECT_EQ(ReportTotals::TryNum("'"), std::nullopt);
    EXPECT_EQ(ReportTotals::TryNum("1,000"), std::nullopt);
    EXPECT_EQ(ReportTotals::Unsigned(" '-3.456 "), "3.46");
    EXPECT_EQ(ReportTotals::Unsigned("n/a"), "n/a");
}

TEST(ReportTotals, ClientAndGroupFollowTheAccountColumn) {
    ManageAccount a;
    a.FullName = QStringLiteral("Ann");
    a.GroupName = QStringLiteral("Gold");
    const QHash<QString, ManageAccount> accounts = {{"10042", a}};
    // The lookup trims " 10042 " while the cell keeps its blanks. Short rows are padded up to the
    // account column so that Client and Group land under their headers.
    const auto t = ReportTotals::WithClient({"Deal", "ACCOUNT", "Profit"}, {{"1", " 10042 ", "5"}, {"2", "777"}, {"3"}}, accounts);
    EXPECT_EQ(t.Headers, (QStringList{"Deal", "ACCOUNT", "Client", "Group", "Profit"}));
    EXPECT_EQ(t.Rows, (QList<QStringList>{{"1", " 10042 ", "Ann", "Gold", "5"}, {"2", "777", "", ""}, {"3", "", "", ""}}));
    const QList<QStringList> rows = {{"1", "10042"}};
    // The table comes back unchanged when it already has a client column in any case, has no
    // account column, or no accounts are known.
    EXPECT_EQ(ReportTotals::WithClient({"Deal", "Account", "client"}, rows, accounts), (ReportTotals::Table{{"Deal", "Account", "client"}, rows}));
    EXPECT_EQ(ReportTotals::WithClient({"Deal", "Login"}, rows, accounts), (ReportTotals::Table{{"Deal", "Login"}, rows}));
    EXPECT_EQ(ReportTotals::WithClient({"Deal", "Account"}, rows, {}), (ReportTotals::Table{{"Deal", "Account"}, rows}));
}

}  // namespace
}  // namespace ondel::backoffice
