/*
 * Checks how audit rows, audit entries, dealing rows and notifications are read from JSON, and
 * which input is refused rather than replaced by a fallback. Audit entries and dealing rows carry
 * an audit row read from the same object, so their tests compare that part with what the AuditRow
 * helper reads. Tests that expect a refusal call FromJson or ListFromJson directly, because the
 * helper reports a refusal as a failure.
 */
#include "shared/backoffice/records/DealingAuditRow.h"
#include "shared/backoffice/records/ManageAuditRow.h"

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

namespace {


// Reads a row that the test expects to be accepted. A refusal is recorded with the JSON and its
// reason, and an empty row is returned so that the caller can go on comparing without
// dereferencing a refused result.
ManageAuditRow AuditRow(const QByteArray& json) {
    const auto row = ManageAuditRow::FromJson(J(json));
    EXPECT_TRUE(row.Ok()) << json.toStdString() << ": " << row.Refusal().toStdString();
    return row.Ok() ? *row : ManageAuditRow{};
}

}  // namespace

TEST(AuditRow, DiffLinesAreTheElementsAsPlainText) {
    // Numbers keep their literal digits, so 1.50 does not become 1.5, and booleans come out
    // capitalised. Null gives an empty line instead of being dropped, which keeps each line at its
    // element's position.
    EXPECT_EQ(AuditRow(R"({"diffLines":["leverage: 100 -> 200",5,1.50,true,false,null,{"a":1,"b":[2.0]},["x"],"<b>"]})").DiffLines,
              (QStringList{"leverage: 100 -> 200", "5", "1.50", "True", "False", "", R"({"a":1,"b":[2.0]})", R"(["x"])", "<b>"}));
    // Objects and arrays keep the answer's own text, blanks and escapes included.
    EXPECT_EQ(AuditRow(R"({"diffLines":[{"a": 1}, [ "x" ,2.50 ], {"\u00e9":  {}}]})").DiffLines,
              (QStringList{R"({"a": 1})", R"([ "x" ,2.50 ])", R"({"\u00e9":  {}})"}));
    // A missing diffLines and one that is an object both give an empty list, not a refusal.
    EXPECT_TRUE(AuditRow(R"({})").DiffLines.isEmpty());
    EXPECT_TRUE(AuditRow(R"({"diffLines":{"a":"b"}})").DiffLines.isEmpty());
}

TEST(AuditRow, OrderSummaryJoinsTheTextsAndAPositiveTicket) {
    struct Case {
        const char* order;
        const char* text;
    };
    // Only strings count for symbol, side and lots, so the number 0.10 is left out, and only a
    // positive JSON number counts as ticket, so "77" is too. 9007199254740993 is 2^53 + 1, which a
    // double cannot hold. Blanks are trimmed at the ends of the joined text, not inside it:
    // "EURUSD", " SELL" and "0.5 " give "EURUSD  SELL 0.5" with two blanks in the middle. Of a
    // repeated member the last one wins.
    const Case cases[] = {
        {R"({"symbol":"EURUSD","side":"BUY","lots":"0.10","ticket":123})", "EURUSD BUY 0.10 \u00B7 #123"},
        {R"({"symbol":"EURUSD","side":"BUY","lots":0.10,"ticket":9007199254740993})", "EURUSD BUY \u00B7 #9007199254740993"},
        {R"({"ticket":42})", "\u00B7 #42"},
        {R"({"symbol":"XAUUSD","ticket":0})", "XAUUSD"},
        {R"({"symbol":"XAUUSD","ticket":-5})", "XAUUSD"},
        {R"({"symbol":"XAUUSD","ticket":"77"})", "XAUUSD"},
        {R"({"side":" SELL ","ticket":null})", "SELL"},
        {R"({"symbol":"  ","lots":" "})", ""},
        {R"({"symbol":"\u00C4PFEL ","side":"BUY","ticket":7})", "\u00C4PFEL  BUY \u00B7 #7"},
        {R"({"symbol":"EUR\u0055SD","lots":" 0.10"})", "EURUSD  0.10"},
        {"{\"symbol\":\"\xC3\x96l\",\"side\":\" SELL\"}", "\xC3\x96l  SELL"},
        {R"({"symbol":"EURUSD","side":" SELL","lots":"0.5 "})", "EURUSD  SELL 0.5"},
        {R"({"symbol":"A","symbol":"B","ticket":1,"ticket":2})", "B \u00B7 #2"},
        {"null", ""},
        {R"("EURUSD BUY")", ""},
    };
    for (const Case& c : cases) {
        // The order is pasted in as raw JSON, so null and a bare string can also take its place;
        // both give an empty text.
        const ManageAuditRow row = AuditRow(QByteArray(R"({"order":)") + c.order + "}");
        EXPECT_EQ(row.OrderText, QString(c.text)) << c.order;
    }
    // The account number is taken from a string; the same digits sent as a JSON number leave it
    // empty.
    EXPECT_EQ(AuditRow(R"({"order":{"accountNumber":"100234"}})").OrderAccount, "100234");
    EXPECT_EQ(AuditRow(R"({"order":{"accountNumber":100234}})").OrderAccount, "");
}

TEST(AuditRow, ATicketThatIsNoWhole64BitNumberRefusesTheRow) {
    // The spelling decides, not the value: 12.0 and 1e3 are refused although they are whole.
    // 9223372036854775808 is one more than the largest qint64, which itself is accepted below.
    for (const char* ticket : {"1e3", "12.5", "12.0", "9223372036854775808"}) {
        const auto row = ManageAuditRow::FromJson(J(QByteArray(R"({"order":{"ticket":)") + ticket + "}}"));
        ASSERT_FALSE(row.Ok()) << ticket;
        EXPECT_TRUE(row.Refusal().contains(ticket)) << row.Refusal().toStdString();
    }
    EXPECT_TRUE(ManageAuditRow::FromJson(J(R"({"order":{"ticket":9223372036854775807}})")).Ok());
}

TEST(AuditRow, ReadsItsTextsAndTheLaterFields) {
    // id occurs twice and the later e2 wins. Members that are not sent stay empty.
    const ManageAuditRow row = AuditRow(R"({"id":"e1","actorEmail":"SYSTEM","actionLabel":"Changed leverage","entityType":"TRADING_ACCOUNT",
        "entityId":"a1","href":"/accounts/a1","createdAtLabel":"today 10:00","entityLabel":"100234","actorKind":"DIRECT",
        "source":"mt bridge","id":"e2"})");
    EXPECT_EQ(row, (ManageAuditRow{"e2", "SYSTEM", "Changed leverage", "TRADING_ACCOUNT", "a1", "/accounts/a1", "", "", {},
                                   "today 10:00", "100234", "DIRECT", "mt bridge"}));
    const ManageAuditRow old = AuditRow(R"({"id":"e1"})");
    EXPECT_EQ(old.ActorKind, "");
    EXPECT_EQ(old.Source, "");
}

TEST(AuditRow, ListFailsAsAWholeOnOneBadElement) {
    // One bad element refuses the whole list instead of shortening it, whether it is of the wrong
    // kind (5) or an object whose ticket is refused (1e3).
    const auto good = ManageAuditRow::ListFromJson(J(R"([{"id":"a"},{"id":"b"}])"));
    ASSERT_TRUE(good.Ok());
    EXPECT_EQ(good->size(), 2);
    EXPECT_FALSE(ManageAuditRow::ListFromJson(J(R"([{"id":"a"},5])")).Ok());
    EXPECT_FALSE(ManageAuditRow::ListFromJson(J(R"([{"id":"a"},{"order":{"ticket":1e3}}])")).Ok());
}

TEST(AuditEntry, TheRowIsReadFromTheEntryItself) {
    const auto entry = AuditEntry::FromJson(
        J(R"({"id":"e1","action":"ACCOUNT_LEVERAGE","createdAt":"2026-01-02T10:00:00Z","diffLines":["a"],"order":{"ticket":7}})"));
    ASSERT_TRUE(entry.Ok());
    // The row's members lie beside action and createdAt, not in an object of their own, so the
    // entry's row equals one read from those members alone.
    EXPECT_EQ(entry->Row, AuditRow(R"({"id":"e1","diffLines":["a"],"order":{"ticket":7}})"));
    EXPECT_EQ(entry->Action, "ACCOUNT_LEVERAGE");
    EXPECT_EQ(entry->CreatedAt, "2026-01-02T10:00:00Z");
    EXPECT_FALSE(AuditEntry::FromJson(J("[]")).Ok());
    EXPECT_FALSE(AuditEntry::ListFromJson(J(R"([{"id":"a"},"b"])")).Ok());
    EXPECT_EQ((AuditPage{{*entry}, true}), (AuditPage{{*entry}, true}));
}

TEST(DealingAuditRow, TakesTheTimeSentElseTheTimeLabel) {
    struct Case {
        const char* json;
        const char* action;
        const char* at;
    };
    // A createdAt that is a string wins even when empty, so "" gives an empty time and not the
    // label. Null, a number or a missing member falls back to createdAtLabel, which must itself be
    // a string.
    const Case cases[] = {
        {R"({"action":"DEALER_FILL","createdAt":"2026-01-02T10:00:00Z","createdAtLabel":"today 10:00"})", "DEALER_FILL",
         "2026-01-02T10:00:00Z"},
        {R"({"createdAt":"","createdAtLabel":"today 10:00"})", "", ""},
        {R"({"createdAt":null,"createdAtLabel":"today 10:00"})", "", "today 10:00"},
        {R"({"createdAt":1767348000,"createdAtLabel":"today 10:00"})", "", "today 10:00"},
        {R"({"action":5,"createdAtLabel":7})", "", ""},
        {R"({})", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const auto row = DealingAuditRow::FromJson(J(c.json));
        ASSERT_TRUE(row.Ok());
        EXPECT_EQ(row->Action, QString(c.action));
        EXPECT_EQ(row->At, QString(c.at));
        EXPECT_EQ(row->Row, AuditRow(c.json));
    }
}

TEST(DealingAuditRow, AListFailsOnAnElementTheAuditRowRefuses) {
    const auto good = DealingAuditRow::ListFromJson(J(R"([{"id":"a","action":"X"},{"id":"b","order":{"ticket":9}}])"));
    ASSERT_TRUE(good.Ok());
    ASSERT_EQ(good->size(), 2);
    EXPECT_EQ(good->at(1).Row.OrderText, "\u00B7 #9");
    // An object in place of the array reads as an empty list, while a bad element inside an array
    // refuses it.
    EXPECT_TRUE(DealingAuditRow::ListFromJson(J(R"({"rows":[]})"))->isEmpty());
    EXPECT_EQ(DealingAuditRow::ListFromJson(J(R"([{"id":"a"},"b"])")).Refusal(), "expected an object, got String");
    EXPECT_EQ(DealingAuditRow::ListFromJson(J(R"([{"order":{"ticket":1e3}}])")).Refusal(),
              "order ticket 1e3 is not a whole 64-bit number");
}

TEST(ManageNotification, ReadsOnlyThroughItsFallbacks) {
    // FromJson returns a notification directly, with no refusal to check: an answer of the wrong
    // kind gives a default one. The string "true" does not mark it as read.
    EXPECT_TRUE(ManageNotification::FromJson(J(R"({"read":true})")).Read);
    EXPECT_FALSE(ManageNotification::FromJson(J(R"({"read":"true"})")).Read);
    EXPECT_EQ(ManageNotification::FromJson(J("5")), ManageNotification{});
    EXPECT_EQ(ManageNotification::FromJson(J(R"({"id":"n1","type":"STOP_OUT","title":"Stop-out","body":"A <i>b</i>",
        "entityType":"account","entityId":"a1","createdAt":"t","entityLabel":"100234"})")),
              (ManageNotification{"n1", "STOP_OUT", "Stop-out", "A <i>b</i>", "account", "a1", false, "t", "100234"}));
}
