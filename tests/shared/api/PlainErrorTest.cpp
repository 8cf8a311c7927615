/*
 * Checks how raw error text becomes a sentence for the user, and when a failed request earns a
 * toast. Table rows go through Map, Friendly or the toast policy, and the result is compared with
 * the exact wording. The fixture collects whatever the mapping sends to the raw log, so a test can
 * also tell which texts were kept for diagnosis. The sink is shared by the whole mapper, so it is
 * set before each test and removed after it.
 */
#include "shared/api/ErrorToastPolicy.h"
#include "shared/api/Friendly.h"
#include "shared/api/PlainError.h"

#include <gtest/gtest.h>

using namespace ondel::api;

namespace {

// Captures what reaches the raw-error sink during one test.
class PlainErrorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The lambda holds this test object's address, so it must not outlive the object; TearDown
        // replaces it with null for that reason.
        PlainError::SetRawLog([this](const QString& raw) { logged << raw; });
    }
    void TearDown() override { PlainError::SetRawLog(nullptr); }
    QStringList logged;
};

}  // namespace

TEST_F(PlainErrorTest, MapsCodesPatternsAndUnknownCodesAndLogsOnlyTheTechnicalOnes) {
    struct Case {
        QString raw;
        bool terminal;
        QString sentence;
        // True when the trimmed raw text must reach the sink; false means nothing may be logged.
        bool logs;
    };
    // Known codes match in any case and stay out of the log, while FORBIDDEN is worded differently
    // for the terminal. Unrecognised text falls back to the general sentence and is logged. Short
    // capitals sit on a boundary: "OK" is passed through as a message, but "ABC" is treated as an
    // unknown code.
    const Case cases[] = {
        {"   ", false, "Something went wrong. Try again.", false},
        {"FORBIDDEN", true, "not allowed", false},
        {"FORBIDDEN", false, "not allowed for this role", false},
        {"forbidden", false, "not allowed for this role", false},
        {"rate limited", false, "too many attempts, wait a minute", false},
        {"HttpRequestException: No such host is known.", false, "Could not reach the server. Check your connection.", true},
        {"network error: could not connect to trade.example.com", false, "Could not reach the server. Check your connection.", true},
        {"Request Timed Out", false, "The server did not answer in time. Try again.", true},
        {"timeout after 1500 ms", false, "Live prices unavailable.", true},
        {"request failed (502)", false, "Could not load. Try again.", true},
        {"NullReferenceException: boom", false, "Something went wrong. Try again.", true},
        {"SOME_NEW_CODE", false, "Something went wrong. Try again.", true},
        {"ABC", false, "Something went wrong. Try again.", true},
        {"OK", false, "OK", false},
        {"Your password was changed.", false, "Your password was changed.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        // Cleared per row, so that an entry left by one case cannot satisfy or spoil the next.
        logged.clear();
        EXPECT_EQ(PlainError::Map(c.raw, c.terminal), c.sentence);
        EXPECT_EQ(logged, c.logs ? QStringList{c.raw.trimmed()} : QStringList{});
    }
    // IsPlain ignores surrounding spaces, as Map does, and rejects a known code even though Map
    // has a sentence for it.
    EXPECT_TRUE(PlainError::IsPlain("OK", false));
    EXPECT_TRUE(PlainError::IsPlain("  Your password was changed. ", true));
    EXPECT_FALSE(PlainError::IsPlain("FORBIDDEN", true));
}

// A sentence the terminal wrote for the user reaches them as written; only a raw cause in its brackets is worded.
TEST_F(PlainErrorTest, KeepsTheTerminalsOwnSentencesAndWordsOnlyTheirRawCause) {
    const QString own = PlainError::ChartSettingsUnread;
    struct Case {
        QString raw;
        QString sentence;
        QStringList logs;
    };
    // The terminal's sentence must come first to be kept. In "(request failed (503))" the inner
    // brackets belong to the cause, so the outer pair is what gets split off, and the cause alone
    // is logged. A cause that is already worded passes through unchanged.
    const Case cases[] = {
        {own, own, {}},
        {"  " + own + " ", own, {}},
        {own + " (request failed (503))", own + " (Could not load. Try again.)", {"request failed (503)"}},
        {own + " (UNAUTHORIZED)", own + " (session expired, sign in again)", {}},
        {own + " (session expired, sign in again)", own + " (session expired, sign in again)", {}},
        // Not as the terminal writes it: the whole text is a raw error.
        {"request failed (503): " + own, "Could not load. Try again.", {"request failed (503): " + own}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString());
        logged.clear();
        EXPECT_EQ(PlainError::Map(c.raw, true), c.sentence);
        EXPECT_EQ(Friendly(c.raw), c.sentence);
        // Map and Friendly each log the cause once, so the expected list appears twice.
        EXPECT_EQ(logged, c.logs + c.logs);
    }
}

TEST_F(PlainErrorTest, WordsVolumeRefusalsFromTheAnswerBody) {
    struct Case {
        QString raw;
        QString body;
        bool terminal;
        QString sentence;
    };
    // The body can identify the refusal even when the raw text is just "x". The limit may be a
    // number or a string and is shown with two decimals, so 0.5 becomes 0.50. Without minLot, the
    // number in the raw text is used, giving 2.00; with neither, the sentence omits the limit.
    // Empty symbol names are dropped from the list.
    const Case cases[] = {
        {"refused", R"({"code":"GROUP_MIN_VOLUME","minLot":0.5})", true, "The smallest trade allowed for this account is 0.50 lots."},
        {"refused", R"({"code":"GROUP_MIN_VOLUME","minLot":"0.5"})", false, "Below this group's minimum volume (0.50 lots)."},
        {"minimum is 2 lots", R"({"code":"GROUP_MIN_VOLUME"})", true, "The smallest trade allowed for this account is 2.00 lots."},
        {"group min volume", "not json", false, "Below this group's minimum volume."},
        {"x", R"({"code":"MIN_VOLUME_STEP","symbols":["EURUSD","","XAUUSD"]})", false,
         "This minimum does not fit the volume steps of EURUSD, XAUUSD."},
        {"MIN_VOLUME_STEP", "", false, "This minimum does not fit a symbol's volume step."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.raw.toStdString() + " " + c.body.toStdString());
        EXPECT_EQ(PlainError::Map(c.raw, c.terminal, c.body), c.sentence);
    }
    // The log is not cleared between rows, so this one check covers the whole table.
    EXPECT_TRUE(logged.isEmpty());
}

TEST_F(PlainErrorTest, ToastsFailedReadsOncePerFiveMinutesWordedByScreen) {
    // One policy serves all the rows and remembers earlier toasts, so the row order is part of the
    // test.
    ErrorToastPolicy policy;
    const QDateTime t0 = QDateTime::fromString("2024-05-01T10:00:00Z", Qt::ISODate);
    struct Case {
        ApiFailure failure;
        int afterSeconds;
        std::optional<QString> toast;
    };
    // The query string does not separate screens: page=3 at 299 seconds is silenced by the page=2
    // toast at 0, and the next toast comes at exactly 300. The drawings 404 shows nothing and does
    // not use up the window, so the 500 after it still toasts. Failures with status 0 share one
    // connection toast across paths, which silences positions ten seconds later.
    const Case cases[] = {
        {{"POST", "/api/trade/orders", 500, "request failed (500)", ""}, 0, std::nullopt},
        {{"GET", "/api/trade/me", 401, "UNAUTHORIZED", ""}, 0, std::nullopt},
        {{"GET", "/api/trade/drawings", 404, "request failed (404)", ""}, 0, std::nullopt},
        {{"GET", "/api/trade/drawings", 500, "request failed (500)", ""}, 0, "Could not load. Try again in a moment."},
        {{"GET", "/api/manage/symbols?page=2", 500, "request failed (500)", ""}, 0, "Could not load Symbols. Try again in a moment."},
        {{"GET", "/api/manage/symbols?page=3", 500, "request failed (500)", ""}, 299, std::nullopt},
        {{"GET", "/api/manage/symbols", 500, "request failed (500)", ""}, 300, "Could not load Symbols. Try again in a moment."},
        {{"GET", "/api/manage/groups", 504, "Request TIMED OUT", ""}, 0, "Groups: the server did not answer in time. Try again in a moment."},
        {{"GET", "/api/trade/me", 0, "request timed out", ""}, 0, "Connection lost. Retrying\u2026"},
        {{"get", "/api/trade/positions", 0, "network error: x", ""}, 10, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failure.Path.toStdString());
        EXPECT_EQ(policy.Decide(c.failure, t0.addSecs(c.afterSeconds)), c.toast);
    }
    // The policy writes its own log line with method, path, status and raw text.
    EXPECT_TRUE(logged.contains("GET /api/manage/symbols failed (500): request failed (500)"));
}
