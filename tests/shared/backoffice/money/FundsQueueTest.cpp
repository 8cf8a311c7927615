/*
 * Checks the list side of the funds queue: tab labels and titles, shortened staff names, the
 * filter by account scope and date range, and the CSV export. The filter first receives the
 * accounts and later resolves each row's id or number against them, so its scope answers depend on
 * that earlier call. Date tests pass a fixed current time, which keeps the range edges exact. The
 * export is parsed back into a table to confirm that guarded text, embedded quotes and plain
 * numbers arrive as intended.
 */
#include "shared/backoffice/framework/ListFilters.h"
#include "shared/backoffice/money/FundsQueue.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace ondel::backoffice {
namespace {

// Number, group and category may each be empty; the filter test uses such gaps to check how
// incomplete accounts are classed.
ManageAccount QueueAccount(const char* id, const char* number, const char* group, const char* category) {
    ManageAccount a;
    a.Id = QString::fromUtf8(id);
    a.AccountNumber = QString::fromUtf8(number);
    a.GroupName = QString::fromUtf8(group);
    a.GroupCategory = QString::fromUtf8(category);
    return a;
}

TEST(FundsQueue, TabsTitlesAndShortNames) {
    EXPECT_EQ(DepTabs::For(true, false).size(), 3);
    // The second right alone brings just the transfers tab, while the first right alone already
    // shows three tabs.
    EXPECT_EQ(DepTabs::For(false, true), (QList<std::pair<QString, QString>>{{"TRANSFER", "TRANSFERS"}}));
    EXPECT_TRUE(DepTabs::For(false, false).isEmpty());
    EXPECT_EQ(DepTabs::Label("DEPOSIT", "DEPOSITS", 0), QStringLiteral("DEPOSITS"));
    EXPECT_EQ(DepTabs::Label("WITHDRAWAL", "WITHDRAWALS", 4), QStringLiteral("WITHDRAWALS 4"));
    // A transfer tab never carries a count in its label here, even with 5 waiting, and a count of
    // zero is left out for the others.
    EXPECT_EQ(DepTabs::Label("TRANSFER", "TRANSFERS", 5), QStringLiteral("TRANSFERS"));
    EXPECT_EQ(DepText::Stat(0), QString());
    EXPECT_EQ(DepText::RejectManyTitle(1), QStringLiteral("REJECT REQUEST"));
    // Zero takes the plural; the singular title without a number is kept for exactly one request.
    EXPECT_EQ(DepText::RejectManyTitle(0), QStringLiteral("REJECT 0 REQUESTS"));

    // The part before the @ is split at dots, underscores and blanks, then the first word is kept
    // with the initial of the last: "john_smith_jr" gives "John J.", not "John S.". A leading @
    // does not end the name, and text made of separators alone gives nothing.
    const struct {
        const char* In;
        const char* Short;
    } names[] = {{"jane.doe@broker.com", "Jane D."}, {"john_smith_jr", "John J."}, {"admin", "Admin"},
                 {"  mary   ann  lee ", "Mary L."}, {"@desk.team", "@desk T."},   {"", ""}, {" . _ ", ""}};
    for (const auto& n : names)
        EXPECT_EQ(StepText95::ShortName(QString::fromUtf8(n.In)), QString::fromUtf8(n.Short)) << n.In;
    EXPECT_EQ(StepText95::Recorded(""), QStringLiteral("Recorded"));
    EXPECT_EQ(StepText95::Recorded("ann@x"), QStringLiteral("Recorded \u00B7 Ann"));
}

TEST(FundsQueue, FilterScopesByIdOrNumberAndRangesInclusively) {
    FundsFilter95 f;
    f.SetAccounts({QueueAccount("a1", "5001", "Gold", "A_BOOK"), QueueAccount("a2", "5002", "", "B_BOOK"),
                   QueueAccount("a3", "", "Silver", ""), QueueAccount("a4", "5004", "Gold", "A_BOOK")});
    // Gold occurs on two accounts but is listed once, and the account without a group adds no
    // blank entry.
    EXPECT_EQ(f.GroupNames(), (QStringList{"Gold", "Silver"}));
    EXPECT_TRUE(f.IsDefault());
    EXPECT_TRUE(f.InScope("unknown"));   // "ALL" keeps even an account never seen

    // Group names match in any case, and a key may be an account id or number. Account a3 has no
    // category and still falls under B, while an account not in the list is in neither book. An
    // unknown scope such as "X" filters nothing.
    const struct {
        const char* Scope;
        const char* Key;
        bool In;
    } scopes[] = {{"G:gold", "5001", true}, {"G:gold", "a3", false}, {"A", "a1", true}, {"A", "a2", false},
                  {"B", "a3", true},        {"B", "nope", false},    {"X", "a2", true}};
    for (const auto& s : scopes) {
        f.ScopeKey = QString::fromUtf8(s.Scope);
        EXPECT_EQ(f.InScope(QString::fromUtf8(s.Key)), s.In) << s.Scope << " " << s.Key;
    }
    // The loop left the scope at its last value, so it has to be set again before the next checks.
    f.ScopeKey = QStringLiteral("A");
    EXPECT_FALSE(f.IsDefault());
    // The range is still at its default, so a time that cannot be parsed does not exclude the row.
    EXPECT_TRUE(f.Passes("not a time", "gone", "5001"));   // the number stands in for an unknown id
    EXPECT_FALSE(f.Passes("not a time", "gone", "5002"));

    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());
    // Seven days back from noon on the 18th is noon on the 11th. Both ends belong to the range,
    // and one second beyond either end falls out.
    f.RangeKey = QStringLiteral("7D");
    EXPECT_TRUE(f.InRange("2026-12-11T12:00:00Z", now));
    EXPECT_FALSE(f.InRange("2026-12-11T11:59:59Z", now));
    EXPECT_TRUE(f.InRange("2026-12-18T12:00:00Z", now));
    EXPECT_FALSE(f.InRange("2026-12-18T12:00:01Z", now));
    f.RangeKey = QStringLiteral("CUSTOM");
    // The same day at both ends covers that whole day, up to its last millisecond; the following
    // midnight is outside.
    f.From = QStringLiteral("2026-12-01");
    f.To = QStringLiteral("2026-12-01");
    EXPECT_TRUE(f.InRange("2026-12-01T23:59:59.999Z", now));
    EXPECT_FALSE(f.InRange("2026-12-02T00:00:00Z", now));
    f.To = QStringLiteral("bad");
    EXPECT_TRUE(f.InRange("2020-01-01T00:00:00Z", now));   // a custom range without a window keeps every row

    EXPECT_EQ(ScopeFilter::Label("G:Gold"), QStringLiteral("Gold"));
    EXPECT_EQ(ScopeFilter::Label("G:"), QString());
    // Groups that differ in case merge under the first spelling, so "silver" wins over "SILVER".
    // They are sorted without regard to case between the fixed ALL and the two books.
    const QList<PickerItem> items = ScopeFilter::Items({"silver", "Gold", "SILVER", ""});
    QStringList ids;
    for (const PickerItem& i : items)
        ids << i.Id;
    EXPECT_EQ(ids, (QStringList{"ALL", "G:Gold", "G:silver", "A", "B"}));
}

TEST(FundsQueue, ExportReadsBackWithGuardedCellsAndPlainNumbers) {
    FundsRequest r;
    r.Id = QStringLiteral("fr-1");
    // A cell starting with an equals sign would be read as a formula by a spreadsheet, so the
    // export puts an apostrophe in front of it.
    r.AccountFullName = QStringLiteral("=cmd|' /C calc'!A0");
    r.AccountNumber = QStringLiteral("5001");
    r.Type = QStringLiteral("WITHDRAWAL");
    r.Status = QStringLiteral("PENDING");
    // A withdrawal's amount is exported without its sign, as 120.50, since the type column gives
    // the direction. The balance keeps its minus.
    r.Amount = -120.5;
    r.CurrentBalance = -3;
    // Comma, line break and quotes in one note check that the cell is quoted, with inner quotes
    // escaped, and reads back unchanged.
    r.Note = QStringLiteral("line one,\n\"two\"");
    r.CreatedAt = QStringLiteral("2026-12-18T10:00:00Z");
    FundsRequest minus = r;
    // A leading minus in text needs the apostrophe too, but one inside a name such as "Ann - Lee"
    // does not.
    minus.Note = QStringLiteral("-5 fee");
    minus.AccountFullName = QStringLiteral("Ann - Lee");
    const auto table = test::ReadCsv(FundsCsv::Build({r, minus}, [](const FundsRequest&) { return QStringLiteral("USD"); }));
    ASSERT_EQ(table.size(), 3);
    EXPECT_EQ(table[0], FundsCsv::Header());
    EXPECT_EQ(table[1], (QStringList{"fr-1", "'=cmd|' /C calc'!A0", "5001", "WITHDRAWAL", "WAITING", "USD", "120.50", "-3.00", "",
                                     "line one,\n\"two\"", "2026-12-18T10:00:00Z"}));
    EXPECT_EQ(table[2][1], QStringLiteral("Ann - Lee"));
    EXPECT_EQ(table[2][9], QStringLiteral("'-5 fee"));
    // Empty text stays empty; a lone apostrophe would make a blank cell look filled.
    EXPECT_EQ(FundsCsv::G(""), QString());
}

}  // namespace
}  // namespace ondel::backoffice
