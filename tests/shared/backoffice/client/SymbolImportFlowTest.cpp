/*
 * Takes symbol import files from raw text to applied rows, with SymbolImport holding the client's
 * state and BackOfficeClient carrying the requests. A file is loaded, sent as a dry run and its
 * answer handed to Previewed; then the text is taken for the real import and that answer goes to
 * Applied. The steps depend on this order, because each works on what the one before it left in
 * the model. Files that would lose rows are turned away at loading, so they yield no text to send.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/symbols/SymbolImport.h"

namespace ondel::test {
namespace {

using backoffice::ImportRowView;
using backoffice::SymbolImport;

class SymbolImportFlowTest : public StaffSuite {};

// Fetches the list again on each call, so the answer is what the server holds and not what the
// import model believes. The name must match exactly, case included.
bool HasSymbol(backoffice::BackOfficeClient& o, const QString& name) {
    const auto r = Await(o.FetchBrokerSymbolsAsync());
    return std::any_of(r.Value().cbegin(), r.Value().cend(), [&](const backoffice::BrokerSymbol& s) { return s.SymbolName == name; });
}

TEST_F(SymbolImportFlowTest, TheDryRunReportsEveryBadLineAndTheImportAppliesExactlyThePreviewedRows) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    backoffice::BackOfficeClient& o = *c.Office;
    // One text gathers the awkward inputs: a byte order mark, a blank line, quoted cells, a line
    // break inside quotes and a last row with no line end.
    const QString file = QStringLiteral("\uFEFFsymbolName,digits,spreadMarkup\r\n"
                                        "NEWONE,3,0.2\r\n"
                                        "\r\n"
                                        "EURUSD,5,0.9\r\n"
                                        "BADDIGITS,x5,0.1\r\n"
                                        "\"WIDE\",2,0.1,extra\r\n"
                                        "\"TWO\r\nLINES\",4,0.3\r\n"
                                        "LASTONE,2,0.1");
    SymbolImport im;
    ASSERT_EQ(im.Load(file).Error, QString());
    const auto dry = Await(o.ImportSymbolsAsync(*im.DryRunText(), true));
    ASSERT_TRUE(dry.Ok()) << dry.ErrorBody().toStdString();
    im.Previewed(dry.Value());
    const auto& rows = im.Preview()->Rows;
    const QList<std::tuple<int, QString, QString, QString>> expected{
        {2, "NEWONE", "To add", ""},
        {4, "EURUSD", "To update", ""},
        {5, "BADDIGITS", "Not imported", "digits: a whole number from 0 to 10"},
        {6, "WIDE", "Not imported", "4 cells, the header has 3"},
        {7, "TWO\r\nLINES", "Not imported", "symbolName: no line breaks or control characters"},
        {9, "LASTONE", "To add", ""},
    };
    // The sizes must agree before the loop, which uses the index of one list to read the other.
    ASSERT_EQ(rows.size(), expected.size());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        const auto& [line, symbol, verdict, reason] = expected[i];
        EXPECT_EQ(rows[i].Line, line) << i;
        EXPECT_EQ(rows[i].Symbol, symbol) << i;
        EXPECT_EQ(rows[i].Verdict(), verdict) << i;
        EXPECT_EQ(rows[i].Reason(), reason) << i;
    }
    EXPECT_EQ(im.Preview()->Summary(), QStringLiteral("2 to add · 1 to update · 0 unchanged · 3 with errors"));
    EXPECT_FALSE(HasSymbol(o, QStringLiteral("NEWONE"))) << "a dry run changes nothing";

    const auto text = im.TakeForApply();
    ASSERT_TRUE(text);
    const auto real = Await(o.ImportSymbolsAsync(*text, false));
    ASSERT_TRUE(real.Ok());
    im.Applied(real.Value());
    EXPECT_EQ(im.Result()->AppliedSummary(), QStringLiteral("2 added · 1 updated · 0 unchanged · 3 not imported"));
    // The text is handed out once, so a repeated confirmation has nothing left to send.
    EXPECT_FALSE(im.TakeForApply());
    EXPECT_TRUE(HasSymbol(o, QStringLiteral("NEWONE")));
    EXPECT_FALSE(HasSymbol(o, QStringLiteral("TWO\r\nLINES")));
    EXPECT_FALSE(HasSymbol(o, QStringLiteral("BADDIGITS")));
    EXPECT_FALSE(HasSymbol(o, QStringLiteral("WIDE")));

    // The prefix matches both forms of the request, so an extra, missing or reordered send would
    // change this list.
    QStringList imports;
    for (const auto& r : broker->Requests())
        if (r.Target.startsWith(QStringLiteral("/api/manage/symbols/import")))
            imports << r.Target;
    EXPECT_EQ(imports, (QStringList{"/api/manage/symbols/import?dryRun=1", "/api/manage/symbols/import"}));
}

TEST_F(SymbolImportFlowTest, AFileThatWouldLoseRowsNeverLeaves) {
    QString many = QStringLiteral("symbolName\n");
    // Writes S0 to S2000, which is 2,001 data rows and so one past the limit; the header is not
    // counted.
    for (int i = 0; i < 2001; ++i)
        many += QStringLiteral("S%1\n").arg(i);
    const std::pair<QString, QString> refused[] = {
        {QStringLiteral("symbolName,description\nA,\"open\nB,x\nC,y\n"), QStringLiteral("A quoted value opened on line 2 is never closed")},
        {many, QStringLiteral("At most 2,000 rows in one import")},
    };
    for (const auto& [file, error] : refused) {
        SymbolImport im;
        EXPECT_EQ(im.Load(file).Error, error);
        EXPECT_FALSE(im.DryRunText());
    }
    // The server holds the same line on an unclosed quote, should a file reach it unchecked.
    auto c = broker->Staff(QStringLiteral("admin2"));
    const auto r = Await(c.Office->ImportSymbolsAsync(refused[0].first, true));
    EXPECT_EQ(r.Status(), 400);
}

}  // namespace
}  // namespace ondel::test
