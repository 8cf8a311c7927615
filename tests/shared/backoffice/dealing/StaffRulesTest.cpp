/*
 * Checks the rules behind staff order entry: who may trade, which input is refused, what JSON is
 * sent, what the confirmation asks, and how the server's refusals and answers are read. The tests
 * follow an order from the right to use the ticket, through the input checks and request bodies,
 * to the server's reply. Most are tables whose rows pair an input with its exact text or flag.
 * Each test builds its own data, and times are fixed wherever the result depends on them.
 */
#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/dealing/StaffOrders.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::api::JsonBody;

namespace {

// A body that cannot be serialized becomes "?", which matches none of the expected texts.
// Comparing text rather than parsed objects is what makes the key order count.
QString Text(const JsonBody::Object& body) { return JsonBody::Serialize(JsonBody::Value(body)).value_or("?"); }

ShellInfo RulesShell(const QString& role, const QStringList& permissions = {}, bool readOnly = false) {
    ShellInfo shell;
    shell.Role = role;
    shell.Permissions = permissions;
    shell.ReadOnly = readOnly;
    return shell;
}

// The result is dereferenced unchecked, so the JSON must be something ShellInfo::FromJson accepts.
ShellInfo ReadRulesShell(const char* json) { return *ShellInfo::FromJson(ondel::io::ParseJson(QByteArrayView(json))); }

}  // namespace

TEST(StaffTicket, UseAndManualRightsFollowRolePermissionAndReadOnly) {
    struct Case {
        const char* name;
        std::optional<ShellInfo> shell;
        bool canUse, canManual;
    };
    // Read-only overrides both the role and the permission. A manager needs CLIENT_TRADING in the
    // list, while the same permission gives another role nothing. The rows read from JSON also
    // cover a permissions value that is a plain string instead of an array; it grants no right.
    const Case cases[] = {
        {"admin in lower case", RulesShell("broker_admin"), true, true},
        {"read-only admin", RulesShell("BROKER_ADMIN", {}, true), false, false},
        {"manager with the right in any case", RulesShell("MANAGER", QStringList{"client_trading"}), true, false},
        {"manager without a permission list", RulesShell("MANAGER"), false, false},
        {"manager with other rights", RulesShell("MANAGER", QStringList{"CLIENT_VIEW"}), false, false},
        {"read-only manager with the right", RulesShell("MANAGER", QStringList{"CLIENT_TRADING"}, true), false, false},
        {"other role with the right", RulesShell("SUPPORT", QStringList{"CLIENT_TRADING"}), false, false},
        {"no shell", std::nullopt, false, false},
        {"manager read with the right", ReadRulesShell(R"({"role":"MANAGER","permissions":["CLIENT_TRADING"],"screens":[]})"), true, false},
        {"manager read without permissions", ReadRulesShell(R"({"role":"MANAGER","permissions":"CLIENT_TRADING"})"), false, false},
        {"admin read as read-only", ReadRulesShell(R"({"role":"BROKER_ADMIN","readOnly":true})"), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(StaffTicket::CanUse(c.shell), c.canUse);
        EXPECT_EQ(StaffTicket::CanManual(c.shell), c.canManual);
        // Without the manual right the mode list shrinks to the three ordinary order types, so the
        // screen does not offer a mode that CanManual refuses.
        EXPECT_EQ(StaffTicket::ModesFor(c.shell), c.canManual ? StaffTicket::Modes : QStringList({"MARKET", "LIMIT", "STOP"}));
    }
    // Mode names are matched in exact upper case, unlike roles and permissions.
    EXPECT_TRUE(StaffTicket::Available("MANUAL"));
    EXPECT_FALSE(StaffTicket::Available("market"));
}

TEST(StaffTicket, LotAndManualChecksNameTheFirstFault) {
    struct Lots {
        std::optional<QString> lots, min, max, error;
    };
    // The number itself is checked before the bounds, so "0" is reported as not being above 0 and
    // not as below the minimum of 0.01. A bound that is empty, not a number or 0 sets no limit:
    // 2.5 passes with "abc" and "0". The maximum itself is allowed, as 100 of 100 shows.
    const Lots lots[] = {
        {"0.005", "0.01", "", "Min 0.01 lots"},
        {"0", "0.01", "100", "Lots: a number above 0"},
        {std::nullopt, "", "", "Lots: a number above 0"},
        {"0,5", "", "", "Lots: a number above 0"},    // a decimal comma is not half a lot
        {"1,000", "", "", "Lots: a number above 0"},
        {"150", "0.01", "100", "Max 100 lots"},
        {"100", "0.01", "100", std::nullopt},
        {" 2.5 ", "abc", "0", std::nullopt},
    };
    for (const Lots& c : lots)
        EXPECT_EQ(StaffTicket::CheckLots(c.lots, c.min, c.max), c.error) << c.lots.value_or("null").toStdString();

    // The clock stands at 12:00:30 so that the rows can probe the small allowance for future
    // times: 12:01:00 is 30 seconds ahead and passes, 12:02 is 90 seconds ahead and is refused.
    const QDateTime now(QDate(2024, 3, 1), QTime(12, 0, 30), Qt::UTC);
    struct Manual {
        QString reason;
        std::optional<QString> lots, price;
        QString time;
        std::optional<QString> error;
    };
    // The open time needs two-digit months and days, so "2024-3-1" is refused, while spaces around
    // the text and added seconds are accepted. A comment made up of spaces counts as missing.
    const Manual manual[] = {
        {" ", "1", "1.1", "2024-03-01 11:00", "Comment is required (the reason)"},
        {"fix", "-1", "1.1", "2024-03-01 11:00", "Lots: a number above 0"},
        {"fix", "1", "0", "2024-03-01 11:00", "Open price: a number above 0"},
        {"fix", "1", "1.1", "01 Mar 2024 11:00", "Open time: yyyy-MM-dd HH:mm (UTC)"},
        {"fix", "1", "1.1", "2024-3-1 11:00", "Open time: yyyy-MM-dd HH:mm (UTC)"},
        {"fix", "1", "1.1", " 2024-03-01 11:00 ", std::nullopt},
        {"fix", "1", "1.1", "2024-03-01 12:01:00", std::nullopt},
        {"fix", "1", "1.1", "2024-03-01 12:02", "Open time cannot be in the future"},
    };
    for (const Manual& c : manual)
        EXPECT_EQ(StaffTicket::CheckManual(c.reason, c.lots, c.price, c.time, now), c.error) << c.time.toStdString();

    // The default keeps the clock reading, drops the seconds and labels the result UTC. 09:41:59.5
    // at +01:00 therefore becomes 09:41 UTC, not the converted 08:41.
    const QDateTime local(QDate(2024, 3, 1), QTime(9, 41, 59, 500), QTimeZone(3600));
    const QDateTime open = StaffTicket::DefaultOpenTime(local);
    EXPECT_EQ(open, QDateTime(QDate(2024, 3, 1), QTime(9, 41), Qt::UTC));
    EXPECT_EQ(StaffTicket::OpenTimeText(open), "2024-03-01 09:41");
    // An empty P/L leaves out the whole second sentence instead of showing a blank figure.
    EXPECT_EQ(StaffTicket::ConfirmManual("BUY", "1.00", "EURUSD", "1.10000", "1001", ""), "Add BUY 1.00 EURUSD @ 1.10000 for 1001?");
    EXPECT_EQ(StaffTicket::ConfirmManual("BUY", "1.00", "EURUSD", "1.10000", "1001", "-12.00"),
              "Add BUY 1.00 EURUSD @ 1.10000 for 1001? Floating P/L now: -12.00");
}

TEST(StaffOrders, BodiesKeepTheirKeyOrderTrimAndLeaveOutEmptyLegs) {
    // Values are trimmed, and a stop or target that is then empty gets no key: the take-profit
    // price of three spaces disappears while its amount of 25 is sent. The symbol keeps its letter
    // case, and volumes and prices stay strings, so "0.10" keeps its last zero.
    EXPECT_EQ(Text(StaffTicket::MarketBody("5001", "eurusd", "BUY", " 0.10 ", " 1.09000 ", "   ", " why ", "", "25")),
              R"({"accountId":"5001","symbolId":"eurusd","side":"BUY","volume":"0.10","slPrice":"1.09000","tpAmount":"25","note":"why"})");
    // A pending body has no accountId, and its note comes before the amounts, whereas the market
    // body puts the note last.
    EXPECT_EQ(Text(StaffOrders::PendingBody("eurusd", "SELL", "LIMIT", "0.50", "1.27150", "", "1.26000", " n ", "10", "")),
              R"({"symbolId":"eurusd","side":"SELL","type":"LIMIT","volume":"0.50","price":"1.27150","tpPrice":"1.26000","note":"n","slAmount":"10"})");

    // 14:05 at +02:00 is 12:05 UTC; a source in another letter case is left out; no dryRun key without a dry run.
    const QDateTime at(QDate(2026, 10, 29), QTime(14, 5), QTimeZone(2 * 3600));
    // The reason differs from the stops: when blank it is still sent, as an empty string.
    EXPECT_EQ(Text(StaffOrders::ManualBody("eurusd", "BUY", "1.00", " 1.08412 ", at, "Edited", "", "", "  ", false)),
              R"({"symbolId":"eurusd","side":"BUY","volume":"1.00","openPrice":"1.08412","openedAt":"2026-10-29T12:05:00.000Z","reason":""})");
    // Without an open time the openedAt key is left out, and the source tells where the time is to
    // come from.
    EXPECT_EQ(Text(StaffOrders::ManualBody("eurusd", "SELL", "1.00", "1.08412", std::nullopt, "price-lookup", "1.09", "", "r", true)),
              R"({"symbolId":"eurusd","side":"SELL","volume":"1.00","openPrice":"1.08412","openedAtSource":"price-lookup","slPrice":"1.09","reason":"r","dryRun":true})");
}

TEST(StaffOrders, QuestionsNameTheOrderAndThePreviewFigures) {
    EXPECT_EQ(StaffTicket::ConfirmMarket("BUY", "0.10", "EURUSD", "5001"), "Open BUY 0.10 EURUSD for 5001 at market?");
    EXPECT_EQ(StaffOrders::ConfirmPending("SELL", "LIMIT", "0.50", "GBPUSD", "1.27150", "5001"),
              "Place SELL LIMIT 0.50 GBPUSD @ 1.27150 for 5001?");
    // Only these three preview fields are filled, because the question is built from them; the
    // rest stay at their defaults.
    ManualPreview p;
    p.FloatingPnl = "12.50";
    p.Currency = "USD";
    p.MarginLevelAfter = "250.3";
    const QString base = "Add manual BUY 1.00 EURUSD @ 1.08412 at 29 Oct 2026 14:05:00 UTC for 5001?";
    EXPECT_EQ(StaffOrders::ConfirmManual("BUY", "1.00", "EURUSD", "1.08412", "29 Oct 2026 14:05:00", "5001", p),
              base + " Floating P/L now: 12.50 USD. Margin level after: 250.3%.");
    // Each part depends on its own field: without a currency the amount stands alone, and without
    // a margin level that sentence goes. With no preview at all the bare question remains.
    p.Currency.clear();
    p.MarginLevelAfter.clear();
    EXPECT_EQ(StaffOrders::ConfirmManual("BUY", "1.00", "EURUSD", "1.08412", "29 Oct 2026 14:05:00", "5001", p),
              base + " Floating P/L now: 12.50.");
    EXPECT_EQ(StaffOrders::ConfirmManual("BUY", "1.00", "EURUSD", "1.08412", "29 Oct 2026 14:05:00", "5001", std::nullopt), base);
}

TEST(ServerRefusal, WordsPermissionFieldRowAndPlainRefusals) {
    struct Case {
        int status;
        const char* error;
        const char* body;
        const char* message;
    };
    // A permission refusal names the permission when the body has a label and is worded generally
    // when not. Field names are turned into words, so openedAt reads "Opened at". Row indexes
    // count from 0 and are shown from 1: index 0 is row 1, and the string "2" is row 3. A row
    // error without an index keeps just its reason.
    const Case cases[] = {
        {403, "FORBIDDEN", R"({"error":"FORBIDDEN","permissionLabel":"Client trading"})",
         "You need the \"Client trading\" permission to do this."},
        {403, "FORBIDDEN", R"({"error":"FORBIDDEN"})", "You do not have permission to do this."},
        {400, "INVALID_REQUEST", R"({"error":"x","fieldErrors":[{"field":"openedAt","reason":"cannot be in the future"},{"field":"reason","reason":"is required"}]})",
         "Opened at cannot be in the future \u00B7 Reason is required"},
        {400, "", R"({"rowErrors":[{"index":0,"reason":"bad"},{"reason":"worse"},{"index":"2","reason":"odd"}]})",
         "Row 1: bad \u00B7 worse \u00B7 Row 3: odd"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body);
        // The table's texts are read as UTF-8 because the expected messages contain a middle dot,
        // which Latin-1 decoding would split into two characters.
        const ServerRefusal r = ServerRefusal::From(c.status, QString::fromUtf8(c.error), QString::fromUtf8(c.body));
        EXPECT_EQ(r.Message, QString::fromUtf8(c.message));
        EXPECT_EQ(r.Status, c.status);
    }
    // The label is also kept as a field of its own, so callers need not take it out of the
    // message.
    EXPECT_EQ(ServerRefusal::From(403, "FORBIDDEN", QString(R"({"permissionLabel":"Client trading"})")).PermissionLabel, "Client trading");
    // A body that does not parse leaves the call's own error text to the plain wording.
    EXPECT_FALSE(ServerRefusal::From(500, "boom", QString("not json")).Message.isEmpty());
}

TEST(OpenTimeText, ParsesTheAcceptedFormatsAsUtcAndShowsOne) {
    const QDateTime expected(QDate(2026, 10, 29), QTime(14, 5), Qt::UTC);
    // Day-first and ISO forms both have to give the same instant, with or without seconds. Text
    // without a zone is taken as UTC.
    for (const char* text : {"29 Oct 2026 14:05:00", " 29 Oct 2026 14:05 ", "2026-10-29 14:05", "2026-10-29 14:05:00",
                             "2026-10-29T14:05:00Z", "2026-10-29T14:05:00.000Z"}) {
        SCOPED_TRACE(text);
        const auto at = OpenTimeText::TryParse(QString::fromLatin1(text));
        ASSERT_TRUE(at.has_value());
        EXPECT_EQ(*at, expected);
        // Comparing two QDateTime values compares instants, so a result in another zone could
        // still be equal; the time spec is therefore checked separately.
        EXPECT_EQ(at->timeSpec(), Qt::UTC);
    }
    // A slashed date, empty text and a date without a time are refused instead of being completed
    // with a guess.
    for (const char* text : {"2026/10/29 14:05", "", "2026-10-29"})
        EXPECT_FALSE(OpenTimeText::TryParse(QString::fromLatin1(text))) << text;
    // The time is converted before it is shown: 16:05:09 at +02:00 reads 14:05:09. The day has no
    // leading zero.
    EXPECT_EQ(OpenTimeText::Show(QDateTime(QDate(2026, 3, 1), QTime(16, 5, 9), QTimeZone(2 * 3600))), "1 Mar 2026 14:05:09");
}

TEST(OpenTimeText, PrecisionNotesNameTheSeriesOnlyWithAPrecision) {
    // The precision is trimmed and matched in any letter case. Hour and day also carry the
    // older-history remark. Without a precision the note is empty even when a series is given, as
    // the last row shows.
    const struct { const char* precision; const char* series; const char* note; } cases[] = {
        {"Minute", "bid", "to the minute \u00B7 matched on the bid"},
        {"5 minutes", "", "to 5 minutes"},
        {"hour", "", "to the hour (older history)"},
        {" DAY ", "ask", "to the day (older history) \u00B7 matched on the ask"},
        {"Second", "", "to the second"},
        {"", "bid", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(OpenTimeText::Precision({QDateTime::currentDateTimeUtc(), c.precision, c.series}), QString::fromUtf8(c.note)) << c.precision;
}

TEST(ManualRecords, AnswersAndPreviewsReadOnlyWhatTheyShould) {
    const auto answer = PriceTimeAnswer::FromJson(ondel::io::ParseJson(QByteArray(R"({"at":"2026-10-29T14:05:00+02:00","precision":"minute","series":"bid"})")));
    // This has to be an ASSERT, because the next line dereferences At.
    ASSERT_TRUE(answer.Found());
    EXPECT_EQ(*answer.At, QDateTime(QDate(2026, 10, 29), QTime(12, 5), Qt::UTC));
    EXPECT_EQ(answer.Precision, "minute");
    // An answer counts as found only when "at" is a readable time string. A missing key, a number,
    // free text, a null and even a top-level array give "not found" rather than an error.
    for (const char* body : {R"({"precision":"minute"})", R"({"at":5})", R"({"at":"soon"})", R"([1])", R"({"at":null})"})
        EXPECT_FALSE(PriceTimeAnswer::FromJson(ondel::io::ParseJson(QByteArray(body))).Found()) << body;

    // The expected previews are filled by position, so reordering the fields of ManualPreview
    // changes what these lines compare.
    const auto refused = ManualPreview::FromJson(ondel::io::ParseJson(QByteArray(R"({"refused":"No margin"})")));
    EXPECT_EQ(refused, (ManualPreview{{}, {}, {}, {}, {}, {}, "No margin"}));
    // Amounts are read from strings: the JSON number 12.5 is ignored and its field stays empty,
    // while the currency beside it is still taken.
    const auto numbers = ManualPreview::FromJson(ondel::io::ParseJson(QByteArray(R"({"preview":{"floatingPnl":12.5,"currency":"USD"}})")));
    EXPECT_EQ(numbers, (ManualPreview{{}, {}, {}, {}, {}, "USD", {}}));
}
