/*
 * Pins how the server's answer to a trial import is read into rows, verdicts and counts. FromJson
 * is lenient about types, and Verdict, Reason and Summary work from the rows it keeps.
 */
#include "shared/backoffice/symbols/ImportPreview.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::ImportPreview;

TEST(ImportPreview, ReadsEveryRowAndCountsOnlyTheKnownActionsOfOkRows) {
    const auto p = ImportPreview::FromJson(io::ParseJson(R"({"rows":[
        {"line":2,"symbol":"A","action":"create","ok":true},
        {"line":"3","symbol":"B","action":"update","ok":true},
        {"line":4.5,"symbol":"C","ok":true},
        {"line":5,"symbol":"D","action":"create","ok":false,"errors":["minLot: a decimal",7,null,"maxLot: a decimal"]},
        {"line":6,"symbol":"E","action":"rename","ok":true}]})"));
    // A line number may come as text, and 4.5 is cut to 4. "D" counts as an error despite its
    // action, and the unknown "rename" as no change.
    ASSERT_EQ(p.Rows.size(), 5);
    EXPECT_EQ(p.Rows[1].Line, 3);
    EXPECT_EQ(p.Rows[2].Line, 4);
    const char* verdicts[] = {"To add", "To update", "No change", "Not imported", "No change"};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(p.Rows[i].Verdict(), QString::fromUtf8(verdicts[i])) << i;
    // Entries that are not text, here 7 and null, are left out.
    EXPECT_EQ(p.Rows[3].Reason(), QStringLiteral("minLot: a decimal; maxLot: a decimal"));
    EXPECT_EQ(p.Summary(), QStringLiteral("1 to add · 1 to update · 1 unchanged · 1 with errors"));
    // One to add plus one to update.
    EXPECT_EQ(p.Applicable(), 2);
    EXPECT_EQ(ImportPreview::FromJson(io::ParseJson(R"({"rows":5})")).Summary(),
              QStringLiteral("0 to add · 0 to update · 0 unchanged · 0 with errors"));
}

}  // namespace
}  // namespace ondel::test
