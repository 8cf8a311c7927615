/*
 * Pins how report rows are narrowed to a time window, and how a history preset or two typed days
 * become such a window. ReportRange looks for a date column by the contents of the cells and then
 * filters on it, so a failed search decides what the filter returns. HistoryRange supplies the
 * From and To instants and the text that names them. The expected instants are built in UTC by one
 * helper, which keeps the results independent of the machine's time zone.
 */
#include "shared/backoffice/statements/ReportRange.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace ondel::backoffice {
namespace {

QDateTime Utc(int y, int m, int d, int h = 0, int min = 0, int s = 0) { return QDateTime(QDate(y, m, d), QTime(h, min, s), QTimeZone::utc()); }

TEST(ReportRange, DateColumnFindsTheFirstLongDateAmongTheFirstTwentyRows) {
    const QStringList header{"Name", "Code", "When"};
    const struct {
        const char* Case;
        QList<QStringList> Rows;
        int Column;
    } cases[] = {
        {"third column", {{"Ann", "X1", "2026-12-18T10:00:00Z"}}, 2},
        {"a later row counts", {{"Ann", "X1", ""}, {"Bob", "X2", "2026-12-18 10:00:00"}}, 2},
        {"short dates do not", {{"Ann", "2026-1-5", "x"}}, -1},
        {"short rows are skipped", {{"Ann"}, {"Bob", "2026-12-18"}}, 1},
        {"no rows", {}, -1},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ReportRange::DateColumn(header, c.Rows), c.Column) << c.Case;

    // Twenty undated rows use up the sample, so the date in row 21 is not looked at.
    QList<QStringList> late(20, QStringList{"Ann", "X", "-"});
    late.append({"Ann", "X", "2026-12-18"});
    EXPECT_EQ(ReportRange::DateColumn(header, late), -1);
    EXPECT_EQ(ReportRange::DateColumn({}, {{"2026-12-18"}}), -1);
}

TEST(ReportRange, InRangeKeepsFromInclusiveToExclusiveAndDropsRowsWithoutADate) {
    const QStringList header{"Who", "When"};
    const QList<QStringList> rows{{"a", "2026-12-18T00:00:00Z"}, {"b", "2026-12-17T23:59:59Z"}, {"c", "2026-12-19T00:00:00+00:00"},
                                  {"d", "soon"},                 {"e"},                          {"f", "2026-12-18T12:00:00+02:00"}};
    // Without bounds nothing is filtered, so even the undated rows "d" and "e" stay.
    EXPECT_EQ(ReportRange::InRange(header, rows, std::nullopt, std::nullopt), rows);
    // Row "a" lies exactly on the start and stays, "c" exactly on the end and goes; "f" is 10:00
    // in UTC and stays.
    EXPECT_EQ(ReportRange::InRange(header, rows, Utc(2026, 12, 18), Utc(2026, 12, 19)), (QList<QStringList>{rows[0], rows[5]}));
    EXPECT_EQ(ReportRange::InRange(header, rows, std::nullopt, Utc(2026, 12, 18)), (QList<QStringList>{rows[1]}));
    // When no column holds dates, the rows come back whole instead of all being dropped.
    const QList<QStringList> undated{{"a", "x"}};
    EXPECT_EQ(ReportRange::InRange(header, undated, Utc(2026, 12, 18), std::nullopt), undated);
}

TEST(ReportRange, PresetsNormalizeExactlyAndCustomDaysMustBeFullyWritten) {
    EXPECT_EQ(HistoryRange::Normalize(QStringLiteral("1Y")), QStringLiteral("1Y"));
    // Matching is case-sensitive, so "1y" falls back to 90D just as an unknown or empty preset
    // does.
    for (const char* other : {"90d", "", "1y", "2W"})
        EXPECT_EQ(HistoryRange::Normalize(QString::fromUtf8(other)), QStringLiteral("90D")) << other;

    const QDateTime now = Utc(2026, 12, 18, 14, 30);
    EXPECT_EQ(HistoryRange::Resolve(QStringLiteral("1Y"), now, {}, {}), (HistoryRange::Window{true, Utc(2025, 12, 18, 14, 30), now}));
    EXPECT_EQ(HistoryRange::Resolve(QStringLiteral("3D"), now, {}, {}).From, Utc(2026, 12, 15, 14, 30));
    // One bad day is enough to refuse the window: a month and day without leading zeros, an empty
    // start, or 30 February.
    for (const auto& [from, to] : {std::pair{"2026-12-01", "2026-1-5"}, std::pair{"", "2026-12-01"}, std::pair{"2026-02-30", "2026-03-01"}})
        EXPECT_FALSE(HistoryRange::Resolve(QStringLiteral("CUSTOM"), now, QString::fromUtf8(from), QString::fromUtf8(to)).Ok) << from << to;
    EXPECT_EQ(HistoryRange::TryDay(QStringLiteral(" 2026-12-01 ")), Utc(2026, 12, 1));
    EXPECT_EQ(HistoryRange::TryDay(QStringLiteral("2026-12-1x")), std::nullopt);

    // The days are given in reverse, and the resolved window still runs from the earlier to the
    // later.
    const auto span = HistoryRange::Resolve(QStringLiteral("CUSTOM"), now, QStringLiteral("2026-12-10"), QStringLiteral("2026-12-01"));
    EXPECT_EQ(HistoryRange::Label(span.From, span.To), QStringLiteral("2026-12-01 \u2192 2026-12-10"));
}

}  // namespace
}  // namespace ondel::backoffice
