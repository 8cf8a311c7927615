/*
 * Checks trading hours from typed text to the weekly preview, with days numbered from Sunday as 0
 * to Saturday as 6. Parsing refuses a window that crosses midnight, while HoursModel splits one
 * when it prepares its rows, marks bad rows and hands over an ordered payload. That payload list
 * must be kept, because server errors refer to positions in it. The preview then shifts UTC
 * windows into other zones, which can move them to a neighbouring day.
 */
#include "shared/backoffice/symbols/TradingHours.h"

#include <gtest/gtest.h>

namespace ondel::test {
namespace {

using backoffice::HoursModel;
using backoffice::HoursPreview;
using backoffice::SymbolSession;
using backoffice::SymbolSessions;

TEST(SymbolSessionsParse, ReadsWindowsAndNamesTheFirstBadPiece) {
    struct Case {
        const char* text;
        int windows;
        const char* error;
    };
    // Empty pieces between semicolons are skipped, but a piece of blanks is an error. Parsing
    // keeps the windows read before the bad piece: the TUE window still counts as 1 when the mon
    // window after it fails. The suggested split wraps the week, from SAT to SUN.
    const Case cases[] = {
        {"", 0, ""},
        {";;", 0, ""},
        {"MON 09:00-17:00;;tue 09:00-17:00", 2, ""},
        {"MON 00:00-24:00", 1, ""},
        {"   ", 0, "'' is not 'DAY HH:MM-HH:MM'"},
        {"MON 09:00 - 17:00", 0, "'MON 09:00 - 17:00' is not 'DAY HH:MM-HH:MM'"},
        {"MONDAY 09:00-17:00", 0, "'MONDAY' is not a day (SUN…SAT)"},
        {"MON 24:00-24:00", 0, "'24:00-24:00' is not HH:MM-HH:MM (00:00 to 24:00)"},
        {"MON 9:30-17:00", 0, "'9:30-17:00' is not HH:MM-HH:MM (00:00 to 24:00)"},
        {"TUE 01:00-02:00; mon 22:00-02:00",
         1,
         "'mon 22:00-02:00' closes before it opens: a window cannot cross midnight yet. Split it: MON 22:00-24:00 ; TUE 00:00-02:00"},
        {"SAT 23:00-01:00", 0,
         "'SAT 23:00-01:00' closes before it opens: a window cannot cross midnight yet. Split it: SAT 23:00-24:00 ; SUN 00:00-01:00"},
    };
    for (const Case& c : cases) {
        const auto [windows, error] = SymbolSessions::Parse(QString::fromUtf8(c.text));
        EXPECT_EQ(windows.size(), c.windows) << c.text;
        EXPECT_EQ(error, QString::fromUtf8(c.error)) << c.text;
    }
    // Text without a kind leaves the kind empty. Reading with value(0) gives a default session if
    // parsing returned nothing, so the comparison fails instead of the test crashing.
    EXPECT_EQ(SymbolSessions::Parse(QStringLiteral("sun 10:00-11:00")).first.value(0), (SymbolSession{QString(), 0, "10:00", "11:00"}));
    EXPECT_EQ(SymbolSessions::CellText(QStringLiteral("crypto"), true), QStringLiteral("24/7 · CRYPTO"));
}

TEST(HoursModelTimes, ReadOnlyStrictTimes) {
    for (const char* bad : {"9:30", "09:60", "25:00", "24:01", "09: 30", " 09:30", "-1:00"})
        EXPECT_FALSE(HoursModel::Minutes(QString::fromUtf8(bad), true)) << bad;
    // The flag admits 24:00, as 24 × 60 = 1440, for use as a closing time; 24:01 above is refused
    // even with it.
    EXPECT_EQ(HoursModel::Minutes(QStringLiteral("24:00"), true), 1440);
    EXPECT_FALSE(HoursModel::Minutes(QStringLiteral("24:00"), false));
    EXPECT_EQ(HoursModel::Hhmm(545), QStringLiteral("09:05"));
}

TEST(HoursModelPrepare, SplitsMidnightMarksRowsAndOrdersThePayload) {
    HoursModel m({{"TRADE", 5, "22:00", "02:00"},    // Friday into Saturday
                  {"TRADE", 6, "22:00", "02:00"},    // Saturday into Sunday
                  {"TRADE", 1, "22:00", "00:00"},    // ends at midnight: no Tuesday row
                  {"", 3, "09:00", "12:00"},
                  {"TRADE", 3, "11:00", "13:00"},
                  {"TRADE", 3, "11:30", "11:45"},
                  {"QUOTE", 3, "09:00", "12:00"},    // another kind: no overlap
                  {"TRADE", 4, "24:00", "10:00"},
                  {"TRADE", 4, "10:00", "10:00"}});
    // Prepare changes the rows as well as checking them. Both overnight windows are cut at 24:00
    // and their remainders are appended at the end, so nine rows become eleven and the first nine
    // keep their positions. It returns false here because some rows carry errors.
    EXPECT_FALSE(m.Prepare());
    ASSERT_EQ(m.Rows.size(), 11);
    EXPECT_EQ(m.Rows[0]->Close, QStringLiteral("24:00"));
    EXPECT_EQ(m.Rows[2]->Close, QStringLiteral("24:00"));
    EXPECT_EQ(m.Rows[9]->ToSession(), (SymbolSession{"TRADE", 6, "00:00", "02:00"}));
    // The day after Saturday (6) wraps to Sunday (0).
    EXPECT_EQ(m.Rows[10]->ToSession(), (SymbolSession{"TRADE", 0, "00:00", "02:00"}));
    EXPECT_EQ(m.Rows[3]->Error, QString());
    // Row 3 has an empty kind yet collides with a TRADE row, so an empty kind counts as trade. The
    // error goes to the window that opens later and leaves the earlier one unmarked.
    EXPECT_EQ(m.Rows[4]->Error, QStringLiteral("Overlaps 09:00-12:00"));
    EXPECT_EQ(m.Rows[5]->Error, QStringLiteral("Overlaps 09:00-12:00"));
    EXPECT_EQ(m.Rows[6]->Error, QString());
    EXPECT_EQ(m.Rows[7]->Error, QStringLiteral("Open must be a time like 09:30"));
    EXPECT_EQ(m.Rows[8]->Error, QStringLiteral("Open and close must differ (use 00:00 to 24:00 for the whole day)"));

    HoursModel ok({{"TRADE", 0, "10:00", "11:00"}, {"TRADE", 1, "09:00", "10:00"}, {"QUOTE", 2, "bad", "x"}, {"TRADE", 1, "08:00", "09:00"}});
    // The lock has to come before Prepare, or the unreadable QUOTE row would be checked and fail
    // it.
    ok.LockQuote(HoursModel::QuoteRefusalText);
    EXPECT_TRUE(ok.Prepare()) << "a locked quote row is neither checked nor sent";
    QList<SymbolSession> sent;
    for (const auto& r : ok.PayloadRows())
        sent.append(r->ToSession());
    // The payload runs from Monday to Sunday and then by opening time, so day 0 comes last.
    EXPECT_EQ(sent, (QList<SymbolSession>{{"TRADE", 1, "08:00", "09:00"}, {"TRADE", 1, "09:00", "10:00"}, {"TRADE", 0, "10:00", "11:00"}}));
    ok.ApplyPreset({"p", "P", {{"QUOTE", 1, "00:00", "24:00"}, {"", 2, "00:00", "24:00"}}});
    EXPECT_EQ(ok.Count(HoursModel::QuoteKind), 1);
    // Three trade rows became one, so a preset replaces the trade rows and does not add to them.
    EXPECT_EQ(ok.Count(HoursModel::TradeKind), 1);

    const auto rows = ok.PayloadRows();
    // Index 0 matches a sent row, so its text gains the day and window and the row itself is
    // marked. Indexes -1 and 5 match no row, and their texts are passed on unchanged.
    const QStringList texts = HoursModel::MarkServerErrors(rows, {{0, QStringLiteral("closed that day")}, {-1, QStringLiteral("general")}, {5, QStringLiteral("far")}});
    EXPECT_EQ(texts, (QStringList{"Tue 00:00-24:00: closed that day", "general", "far"}));
    EXPECT_EQ(rows[0]->Error, QStringLiteral("closed that day"));
}

TEST(HoursPreviewWeek, ShowsEachDayInUtcTheBrokerZoneAndTheLocalZone) {
    const QDateTime now(QDate(2026, 1, 14), QTime(12, 0), QTimeZone::utc());   // a Wednesday, no summer time anywhere below
    const QList<SymbolSession> sessions{{"TRADE", 1, "00:00", "24:00"}, {"", 3, "09:00", "12:00"}, {"TRADE", 3, "12:00", "17:00"},
                                        {"QUOTE", 4, "01:00", "02:00"}, {"TRADE", 5, "10:00", "10:00"}};
    const auto week = HoursPreview::Week(sessions, QStringLiteral("TRADE"), QStringLiteral("Europe/Istanbul"),
                                         HoursPreview::Zone(QStringLiteral("America/New_York")), now);
    ASSERT_EQ(week.size(), 7);
    // Monday's full UTC day starts at 03:00 in Istanbul (UTC+3) and runs on to 03:00 on Tuesday.
    // In New York (UTC-5) it starts at 19:00 on Sunday, which is why the last line of the week has
    // local hours.
    EXPECT_EQ(week[0], (HoursPreview::DayLine{1, "Mon", "24h", "03:00-24:00", "00:00-19:00"}));
    EXPECT_EQ(week[1], (HoursPreview::DayLine{2, "Tue", "Closed", "00:00-03:00", "Closed"}));
    // The 09:00-12:00 and 12:00-17:00 windows touch, so they are shown as one.
    EXPECT_EQ(week[2], (HoursPreview::DayLine{3, "Wed", "09:00-17:00", "12:00-20:00", "04:00-12:00"}));
    EXPECT_EQ(week[3].Utc, QStringLiteral("Closed")) << "quote sessions are not in the trading week";
    EXPECT_EQ(week[6], (HoursPreview::DayLine{0, "Sun", "Closed", "Closed", "19:00-24:00"}));
    const auto india = HoursPreview::InZone({{"TRADE", 1, "20:00", "22:00"}}, HoursPreview::Zone(QStringLiteral("Asia/Kolkata")), now);
    EXPECT_EQ(HoursPreview::Text(india.value(1)), QStringLiteral("Closed"));
    // 20:00 plus 5:30 is 01:30 on the next day, so the whole window leaves Monday. The result is
    // looked up by day number.
    EXPECT_EQ(HoursPreview::Text(india.value(2)), QStringLiteral("01:30-03:30"));

    struct Label {
        const char* id;
        const char* label;
    };
    // Minutes appear in a label when the offset has them. A Windows zone name is accepted too, and
    // an unknown or blank one falls back to UTC.
    const Label labels[] = {{"Europe/Istanbul", "UTC+3"}, {"America/New_York", "UTC-5"}, {"Asia/Kolkata", "UTC+5:30"},
                            {"America/St_Johns", "UTC-3:30"}, {"Tokyo Standard Time", "UTC+9"}, {"Nowhere/Else", "UTC"}, {"  ", "UTC"}};
    for (const Label& l : labels)
        EXPECT_EQ(HoursPreview::ZoneLabel(HoursPreview::Zone(QString::fromUtf8(l.id)), now), QString::fromUtf8(l.label)) << l.id;
}

}  // namespace
}  // namespace ondel::test
