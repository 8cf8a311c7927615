/*
 * Checks the words a dealer reads after desk actions: auto-fill flushes, slippage cap answers,
 * capped lists, bulk closes and audit rows. Literal JSON goes through DeskJson, the helpers turn
 * it into text, and the tests compare whole strings, so a changed separator, plural or thousands
 * comma fails here. Several helpers pair the text with a bool that says whether the outcome counts
 * as good. Others return nullopt when the answer isn't theirs to explain. A bulk close is parsed
 * once, and the same result then gives both a long and a short message.
 */
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/DeskToggle.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The view doesn't own the characters, so the text must outlive the parse. The string literals
// passed here last for the whole run.
io::JsonElement DeskJson(const char* text) { return io::ParseJson(QByteArrayView(text)); }

TEST(DeskAnswersTest, AutoFillAndUnreadMode) {
    // An empty queue still counts as a good outcome.
    EXPECT_EQ(DeskToggle::AutoFillMessage({}), std::pair(QStringLiteral("auto-fill on \u00B7 no orders were waiting"), true));
    EXPECT_EQ(DeskToggle::AutoFillMessage({{"o1", "100", "filled", ""}}),
              std::pair(QStringLiteral("auto-fill on \u00B7 1 queued order filled"), true));
    // Just the exact status "filled" counts, so o1 and o4 give 2, while "FILLED" and the empty
    // status fall among the 5 skipped. The message names the first three skipped and folds the
    // other two into "+2 more". o2 has an empty second field and is named by its id instead, and
    // o3 has no reason, so it reads "not filled".
    const QList<FlushedOrder> mixed{{"o1", "100", "filled", ""}, {"o2", "", "skipped", "no price"}, {"o3", "103", "skipped", ""},
                                    {"o4", "104", "filled", ""}, {"o5", "105", "FILLED", "x"},        {"o6", "106", "", "market closed"},
                                    {"o7", "107", "skipped", "y"}};
    EXPECT_EQ(DeskToggle::AutoFillMessage(mixed),
              std::pair(QStringLiteral("auto-fill on \u00B7 2 queued orders filled, 5 skipped: o2 no price; 103 not filled; 105 x (+2 more)"), false));
    EXPECT_EQ(DeskToggle::AutoFillMessage(DeskToggle::ParseFlushed(DeskJson(R"({"flushed":[{"orderId":"a","status":"filled"},{"orderId":"b","status":"filled"}]})"))),
              std::pair(QStringLiteral("auto-fill on \u00B7 2 queued orders filled"), true));
    // A known mode needs no state word, even next to a 403. The status is consulted when the mode
    // is missing: 403 reads as no access, 0 as unknown.
    EXPECT_EQ(DeskToggle::UnreadState(false, 403), std::nullopt);
    EXPECT_EQ(DeskToggle::UnreadState(std::nullopt, 403), QStringLiteral("NO ACCESS"));
    EXPECT_EQ(DeskToggle::UnreadState(std::nullopt, 0), QStringLiteral("UNKNOWN"));
}

TEST(DeskAnswersTest, SlippageCapRequotesAndRefusals) {
    const auto requote = SlippageCapAnswer::Of(true, 200, DeskJson(R"({"status":"REQUOTED","reason":"SLIPPAGE_CAP","requotedPrice":1.1})"), {});
    EXPECT_EQ(requote, std::pair(QStringLiteral("Requoted at 1.1: the price moved past the slippage cap"), true));
    // A price sent as text keeps its trailing zero, which a JSON number could not carry.
    EXPECT_EQ(SlippageCapAnswer::Of(true, 200, DeskJson(R"({"status":"REQUOTED","reason":"SLIPPAGE_CAP","requotedPrice":"1.27150"})"), {})->first,
              QStringLiteral("Requoted at 1.27150: the price moved past the slippage cap"));
    EXPECT_EQ(SlippageCapAnswer::Of(true, 200, DeskJson(R"({"status":"FILLED"})"), {}), std::nullopt);
    EXPECT_EQ(SlippageCapAnswer::Of(true, 200, std::nullopt, {}), std::nullopt);
    // A refusal is read from the raw body in the last argument, as there is no parsed answer to
    // use. One figure arrives as a number and the other as text, and both are accepted.
    EXPECT_EQ(SlippageCapAnswer::Of(false, 409, std::nullopt, R"({"code":"SLIPPAGE_CAP","adversePoints":12.5,"capPoints":"10"})"),
              std::pair(QStringLiteral("Refused: moved 12.5 points, cap 10"), false));
    // A body that doesn't parse gives nullopt instead of an error.
    EXPECT_EQ(SlippageCapAnswer::Of(false, 409, std::nullopt, "not json"), std::nullopt);
    EXPECT_EQ(SlippageCapAnswer::Of(false, 400, std::nullopt, R"({"code":"SLIPPAGE_CAP"})"), std::nullopt);
    // A tiny value prints as plain "0", not in exponent form, and a boolean isn't taken for a
    // number.
    EXPECT_EQ(SlippageCapAnswer::Num(DeskJson(R"({"p":0.000000001,"q":true})"), u"p"), QStringLiteral("0"));
    EXPECT_EQ(SlippageCapAnswer::Num(DeskJson(R"({"q":true})"), u"q"), QString());
}

TEST(DeskAnswersTest, ListCapNotes) {
    // The cap of 5,000 is quoted, not the 50 passed beside it. With neither total nor cap known,
    // the next case falls back to that count and the wording changes to "ONLY".
    EXPECT_EQ(ListCap::Note(true, 12000, 5000, 50, QStringLiteral("POSITIONS")),
              QStringLiteral("FIRST 5,000 OF 12,000 POSITIONS \u00B7 NARROW THE RANGE"));
    EXPECT_EQ(ListCap::Note(true, std::nullopt, std::nullopt, 1234, QStringLiteral("DEALS")),
              QStringLiteral("FIRST 1,234 DEALS ONLY \u00B7 NARROW THE RANGE"));
    EXPECT_EQ(ListCap::Note(false, 12000, 5000, 50, QStringLiteral("POSITIONS")), QString());
}

// Positions requested and not reported closed count as not closed, in both lines, and the outcome is not ok.
TEST(DeskAnswersTest, BulkCloseCountsEveryPositionNotClosed) {
    const auto label = [](const QString& id) { return QStringLiteral("#") + id; };
    const BulkCloseResult quiet = BulkCloseResult::Parse(DeskJson(R"({"requested":5,"successful":3,"failed":0})"));
    // 5 requested less 3 successful leaves 2, although the answer itself says 0 failed.
    EXPECT_EQ(quiet.NotClosed(), 2);
    EXPECT_EQ(quiet.Message("100", label), std::pair(QStringLiteral("100 \u00B7 3 of 5 closed, 2 NOT closed"), false));
    EXPECT_EQ(quiet.ShortMessage("100", label), std::pair(QStringLiteral("Close all: 3 closed \u00B7 2 failed"), false));

    // The requested count arrives as text and still parses: 6 less 2 gives 4 not closed. p3 has no
    // closed field and p4 has the text "true", not the boolean, so both are listed as not closed.
    // Three failures are spelled out and p5, which has no error, becomes the "+1 more".
    const BulkCloseResult listed = BulkCloseResult::Parse(DeskJson(R"({"requested":"6","successful":2,"failed":0,"results":[
        {"positionId":"p1","closed":false,"error":"NO_PRICE"},{"positionId":"p2","closed":true},{"positionId":"p3","error":"NO_PRICE"},
        {"positionId":"p4","closed":"true","error":"MARKET_CLOSED"},{"positionId":"p5","closed":false}]})"));
    EXPECT_EQ(listed.Requested, 6);
    EXPECT_EQ(listed.Failed, 4);
    EXPECT_EQ(listed.Message("100", label),
              std::pair(QStringLiteral("100 \u00B7 2 of 6 closed, 4 NOT closed \u00B7 #p1: NO_PRICE; #p3: NO_PRICE; #p4: MARKET_CLOSED (+1 more)"), false));
    const auto [text, ok] = listed.ShortMessage("100", label);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(text.startsWith(QStringLiteral("Close all: 2 closed \u00B7 4 failed\n100\n"))) << text.toStdString();
    // p1 and p3 share the error NO_PRICE and stand side by side in the short message.
    EXPECT_TRUE(text.contains(QStringLiteral("#p1, #p3"))) << text.toStdString();

    // The requested 2.5 ends up as 2 in the message, which matches the 2 closed, so the outcome is
    // ok.
    const BulkCloseResult all = BulkCloseResult::Parse(DeskJson(R"({"requested":2.5,"successful":2,"failed":0})"));
    EXPECT_EQ(all.Message("100", label), std::pair(QStringLiteral("100 \u00B7 2 of 2 positions closed"), true));
    // An answer with no usable counts means nothing was requested, and that is a good outcome.
    EXPECT_EQ(BulkCloseResult::Parse(DeskJson("[]")).Message("100", label), std::pair(QStringLiteral("100 \u00B7 no open positions to close"), true));
    EXPECT_EQ(BulkCloseResult::Parse(DeskJson("{}")).ShortMessage("100", label), std::pair(QStringLiteral("Close all: nothing open on 100"), true));
}

TEST(DeskAnswersTest, ActivityWordsAndTimes) {
    EXPECT_TRUE(DealingAudit::IsDeskDecision(QStringLiteral("DEALING_ORDER_ACCEPTED"), QString()));
    // The code is case-sensitive and wins when present: the same description that passes alone on
    // the next line can't rescue a lower-case code.
    EXPECT_FALSE(DealingAudit::IsDeskDecision(QStringLiteral("dealing_order_accepted"), QStringLiteral("Dealing accept")));
    EXPECT_TRUE(DealingAudit::IsDeskDecision(QString(), QStringLiteral("Dealing accept")));
    EXPECT_EQ(DealingAudit::Kind(QStringLiteral("DEALING_ORDER_REQUOTE_ACCEPTED")), QStringLiteral("RQ ACCEPT"));
    EXPECT_EQ(DealingAudit::Kind(QStringLiteral("DEALING_X")), QString());
    EXPECT_EQ(Bo1097Words::Count(99), QStringLiteral("99"));
    EXPECT_EQ(Bo1097Words::Count(100), QStringLiteral("99+"));
    // The zone is one hour ahead of UTC, so 09:07 local must print as 08:07.
    EXPECT_EQ(Bo1097Words::Updated(QDateTime(QDate(2026, 3, 5), QTime(9, 7), QTimeZone(3600))), QStringLiteral("Updated 08:07 UTC"));
    EXPECT_EQ(Bo1097Words::Closed(QStringLiteral("1D"), QStringLiteral("3"), false), QStringLiteral("Closed today: 3 client trades"));
    EXPECT_EQ(Bo1097Words::Closed(QStringLiteral("7D"), QStringLiteral("1"), true), QStringLiteral("Closed in 7D: 1 client trade"));
    EXPECT_EQ(Bo1097Words::ActivityLabel(QStringLiteral("Position-Coverage Booked")), QStringLiteral("Hedge opened"));
    // A label with no translation passes through unchanged.
    EXPECT_EQ(Bo1097Words::ActivityLabel(QStringLiteral("Manual position")), QStringLiteral("Manual position"));

    // The stamp without an offset sorts as 08:30 UTC, between the 09:00Z and 08:00Z rows.
    // Unreadable stamps go last and keep their own order, the empty one before "x".
    const QStringList rows{"", "2026-03-05T10:00:00+02:00", "x", "2026-03-05T08:30:00", "2026-03-05T09:00:00Z", "2026-03-05T08:00:00Z"};
    const QStringList ordered = ActivityTime::NewestFirst(rows, [](const QString& r) { return r; });
    // 10:00+02:00 and 08:00Z are one instant: they keep their order.
    EXPECT_EQ(ordered, (QStringList{"2026-03-05T09:00:00Z", "2026-03-05T08:30:00", "2026-03-05T10:00:00+02:00", "2026-03-05T08:00:00Z", "", "x"}));
}

}  // namespace
}  // namespace ondel::backoffice
