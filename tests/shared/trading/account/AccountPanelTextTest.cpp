/*
 * Pins the wording and small display rules around the account panel: value colours, the margin
 * gauge, account names, alert filters and expiry input, watchlist search and the spark line of a
 * shared trade. The helpers are called directly with plain values, and times are passed in, so no
 * test depends on the clock. The longest test uses random levels to check that SameWholePercent
 * never calls two levels alike when their formatted texts differ.
 */
#include "shared/core/NumberFormat.h"
#include "shared/trading/account/AccountPanelText.h"
#include "shared/trading/market/AlertFilter.h"
#include "shared/trading/history/ShareSpark.h"
#include "shared/trading/market/WatchSearch.h"

#include <QTimeZone>

#include <gtest/gtest.h>

#include <iomanip>
#include <limits>
#include <random>

using namespace ondel::trading;
using ondel::api::AlertInfo;
using ondel::api::CandleRow;

TEST(AccountPanelText, WordsValuesUnitsAndColours) {
    // Zero counts as up. NaN is not at or above zero and so falls to "down", while row 0 has no
    // sign colour even for a negative value.
    EXPECT_EQ(AccountPanelText::RowColorKey(2, 0), "up");
    EXPECT_EQ(AccountPanelText::RowColorKey(5, -0.01), "down");
    EXPECT_EQ(AccountPanelText::RowColorKey(6, std::numeric_limits<double>::quiet_NaN()), "down");
    EXPECT_EQ(AccountPanelText::RowColorKey(0, -5), "default");
    EXPECT_EQ(AccountPanelText::RowUnit(7, " eur"), "EUR");
    EXPECT_EQ(AccountPanelText::RowUnit(8, "eur"), "");
    // Staleness wins over the direction; with fresh data and an unknown direction the key is "up".
    EXPECT_EQ(AccountPanelText::FooterPnlKey(true, false), "stale");
    EXPECT_EQ(AccountPanelText::FooterPnlKey(false, std::nullopt), "up");
    EXPECT_EQ(AccountPanelText::FooterPnlKey(false, false), "down");
    EXPECT_EQ(AccountPanelText::CreditNote(0), "");
    EXPECT_EQ(AccountPanelText::CreditNote(1500), "  (1,500.00 credit)");
    // The credit is no gain: 110 equals the balance of 100 plus the credit of 10, and a tie counts
    // as up.
    EXPECT_TRUE(AccountPanelText::EquityUp(110, 100, 10));
    // An empty currency falls back to USD, and the minus is the typographic sign, not a hyphen.
    EXPECT_EQ(AccountPanelText::AccountDisplay::Of(-1234.5, ""),
              (AccountPanelText::AccountDisplay{u"−1,234.50"_qs, "EQUITY USD", "USD"}));
}

TEST(AccountPanelText, WordsTheMarginGauge) {
    using P = std::pair<QString, QString>;
    // The level is rounded to a whole percent with a half going up, so 1234.5 reads 1,235%. A
    // missing level or a call level of 0 drops its part together with the separator.
    EXPECT_EQ(AccountPanelText::Gauge(AccountPanelText::LevelPercent(1234.5), 50.0), (P{"", u"LEVEL 1,235% · CALL 50%"_qs}));
    EXPECT_EQ(AccountPanelText::Gauge(QString(), 50.0), (P{"", "CALL 50%"}));
    EXPECT_EQ(AccountPanelText::Gauge(AccountPanelText::LevelPercent(250), 0.0), (P{"", "LEVEL 250%"}));
    EXPECT_EQ(AccountPanelText::Gauge(QString(), std::nullopt), (P{"", ""}));
}

// Levels said to show alike give the same whole-percent text, through the gauge's and the command bar's readers,
// and the two readers write it alike;
// levels near a half, at or below one half, or too large are never said to.
TEST(AccountPanelText, LevelsThatShowAlikeHaveOneWholePercentText) {
    // A false answer does not prove that the texts differ: 1234.499999 and 1234.2 both round to
    // 1234, but the first lies too close to the half to be vouched for. By contrast 1233.6 and
    // 1234.4 are alike although 0.8 apart.
    const struct { double a, b; bool alike; } cases[] = {
        {1234.2, 1234.4, true},     {1233.6, 1234.4, true},    {1234.4, 1234.6, false},     {1234.5, 1234.2, false},
        {1234.499999, 1234.2, false}, {0.3, 0.4, false},       {0.6, 1.4, true},            {-5.2, -5.1, false},
        {1e9 + 0.1, 1e9 + 0.2, false}, {250, 250, true},        {99999.7, 100000.2, true},   {999999999.2, 999999998.6, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a << " " << c.b);
        EXPECT_EQ(AccountPanelText::SameWholePercent(c.a, c.b), c.alike);
    }
    // The fixed seed repeats the same number sequence, so a failing pair can be found again.
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> spread(-1, 1);
    int alike = 0;
    for (int i = 0; i < 20000; ++i) {
        // The factor lies between 0 and 2 and the exponent between 0 and 39, which spreads the
        // levels from near zero to about 2^40. Odd rounds move b by up to 0.5 and so often cross a
        // rounding border; even rounds move it by at most 0.001.
        const double a = std::ldexp(1.0 + spread(rng), int(rng() % 40));
        const double b = a + spread(rng) * (i % 2 ? 0.5 : 1e-3);
        // Only pairs said to be alike carry a promise, so the others are skipped.
        if (!AccountPanelText::SameWholePercent(a, b))
            continue;
        ++alike;
        SCOPED_TRACE(testing::Message() << std::setprecision(17) << a << " " << b);
        ASSERT_EQ(AccountPanelText::LevelPercent(a), AccountPanelText::LevelPercent(b));
        ASSERT_EQ(ondel::core::NumberFormat::Pattern(a, QStringLiteral("#,##0")), ondel::core::NumberFormat::Pattern(b, QStringLiteral("#,##0")));
        // Above one half the gauge's text is the command bar's, which takes it from the panel.
        ASSERT_EQ(AccountPanelText::LevelPercent(a), ondel::core::NumberFormat::Pattern(a, QStringLiteral("#,##0")) + u'%');
    }
    // Without this floor a function that answered false every time would pass the loop with
    // nothing checked.
    EXPECT_GT(alike, 5000);
}

TEST(AccountDisplayName, PrefersNicknameThenFullNameThenFallback) {
    EXPECT_EQ(AccountDisplayName::Of(" Ace ", "Jo Doe", "123"), "Ace");
    EXPECT_EQ(AccountDisplayName::Of("  ", "  Jo Doe ", "123"), "Jo Doe");
    // Nickname and full name are trimmed and skipped when blank, but the fallback is handed back
    // as it came, spaces included.
    EXPECT_EQ(AccountDisplayName::Of("", " ", " 123 "), " 123 ");
}

TEST(AlertFilter, FiltersAndCountsAlertsByState) {
    auto alert = [](const QString& status) { AlertInfo a; a.Status = status; return a; };
    const QList<AlertInfo> alerts = {alert("ACTIVE"), alert("TRIGGERED"), alert(""), alert("EXPIRED"), alert("PENDING")};
    EXPECT_EQ(AlertFilter::Apply(alerts, "TRIGGERED").size(), 1);
    EXPECT_EQ(AlertFilter::Apply(alerts, "ALL").size(), 5);
    EXPECT_EQ(AlertFilter::Apply(alerts, "triggered").size(), 3) << "unknown filters show the active alerts";
    // Just one alert has the status ACTIVE, yet three count as active, so that group is wider than
    // the one status. One alert is in neither group, which is why 3 and 1 do not add up to 5.
    EXPECT_EQ(AlertFilter::Counts(alerts), u"3 active · 1 triggered · 5 total"_qs);
}

TEST(AlertFilter, ReadsTheExpiryOfANewAlert) {
    const QDateTime now(QDate(2026, 3, 1), QTime(12, 0), QTimeZone::utc());
    struct Case { QString text; bool ok; std::optional<QDateTime> at; QString error; };
    const QString format = "expiry: yyyy-MM-dd HH:mm (UTC), or empty for never";
    // Blank input is valid and means no expiry, and a date alone means midnight UTC. An expiry
    // equal to now is already past. Unpadded parts, a "T" between date and time and impossible
    // days such as 30 February all give the format error.
    const Case cases[] = {
        {"  ", true, std::nullopt, ""},
        {"2026-03-02", true, QDateTime(QDate(2026, 3, 2), QTime(0, 0), QTimeZone::utc()), ""},
        {" 2026-03-01 12:30 ", true, QDateTime(QDate(2026, 3, 1), QTime(12, 30), QTimeZone::utc()), ""},
        {"2026-03-01 12:00", false, std::nullopt, "expiry is in the past"},
        {"2026-03-01T13:00", false, std::nullopt, format},
        {"2026-3-5", false, std::nullopt, format},
        {"2026-02-30", false, std::nullopt, format},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        const auto e = AlertFilter::TryParseExpiry(c.text, now);
        EXPECT_EQ(e.Ok, c.ok);
        EXPECT_EQ(e.At, c.at);
        EXPECT_EQ(e.Error, c.error);
    }
}

TEST(WatchSearch, MatchesNamesAndReadsCollapsedCategories) {
    EXPECT_TRUE(WatchSearch::Matches("eurusd", " USD "));
    EXPECT_TRUE(WatchSearch::Matches("eurusd", "  "));
    EXPECT_FALSE(WatchSearch::Matches("eurusd", "gbp"));
    const auto answer = ondel::io::ParseJson(R"({"collapsedCategories":["Forex","",3,"metals"]})");
    // The empty string and the number are dropped and the rest upper-cased. A value that is not a
    // list gives an empty set instead of an error.
    EXPECT_EQ(WatchSearch::CollapsedCategories(answer), QSet<QString>({"FOREX", "METALS"}));
    EXPECT_TRUE(WatchSearch::CollapsedCategories(ondel::io::ParseJson(R"({"collapsedCategories":"Forex"})")).isEmpty());
    EXPECT_EQ(WatchSearch::LoadFailed("timeout"), "Watchlist not loaded: timeout. Retrying with the next refresh.");
}

TEST(ShareSpark, PicksTheTimeframeAndBuildsThePoints) {
    EXPECT_EQ(ShareSpark::PickTimeframe(2 * 3600000LL).first, "M1");
    EXPECT_EQ(ShareSpark::PickTimeframe(5 * 3600000LL).first, "M5");
    EXPECT_EQ(ShareSpark::PickTimeframe(241LL * 86400000).first, "D1");

    auto candle = [](qint64 start, double close) { CandleRow c; c.BucketStartMs = start; c.Close = close; return c; };
    const QList<CandleRow> three = {candle(0, 1.1), candle(60000, 1.2), candle(120000, 1.3), candle(400000, 9), candle(-60000, 9)};
    // The candle at 0 starts before the opening at 30000 but its minute reaches past it, so it
    // stays; those at 400000 and -60000 lie outside. Entry, three closes and the exit make five
    // points. For a sell the signs flip: 1.0 - 1.1 = -0.1, and the exit gives 1.0 - 1.25 = -0.25.
    const auto points = ShareSpark::Build(three, 30000, 150000, 60000, 1.0, 1.25, false);
    ASSERT_TRUE(points.has_value());
    ASSERT_EQ(points->size(), 5);
    EXPECT_NEAR((*points)[1], -0.1, 1e-12);
    EXPECT_NEAR((*points)[4], -0.25, 1e-12);
    // Two candles are too few for a line, and so is a trade that opens and closes at the same
    // instant.
    EXPECT_FALSE(ShareSpark::Build(three.mid(0, 2), 30000, 150000, 60000, 1, 1, true).has_value());
    EXPECT_FALSE(ShareSpark::Build(three, 150000, 150000, 60000, 1, 1, true).has_value());

    QList<CandleRow> many;
    for (int i = 0; i < 500; ++i)
        many.append(candle(i * 60000LL, 1 + i));
    // 500 candles plus entry and exit make 502 points, thinned to 120 evenly spaced ones. Both
    // ends survive, so the line still starts at 0 and ends at the trade's result, 1000 - 1 = 999.
    const auto thinned = ShareSpark::Build(many, 0, 500 * 60000LL, 60000, 1, 1000, true);
    ASSERT_EQ(thinned->size(), 120);
    EXPECT_EQ(thinned->front(), 0);
    EXPECT_EQ(thinned->back(), 999);
    EXPECT_EQ((*thinned)[1], 3) << "index round(501 / 119) = 4: the fourth candle's close 4 less the entry";
}
