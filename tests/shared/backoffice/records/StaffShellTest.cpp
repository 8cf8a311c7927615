/*
 * Covers what a staff client reads around signing in: the shell description with its screen list,
 * the login outcome, two-factor setup, session rows and search results. Most tests parse a JSON
 * answer and compare the whole record, so an unexpected change in another field fails too. One
 * test instead prints the credential records in several ways and checks that their secrets stay
 * out of the text.
 */
#include "shared/backoffice/records/SearchHit.h"
#include "shared/backoffice/records/ShellInfo.h"
#include "shared/backoffice/records/StaffSession.h"

#include <QDebug>

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

namespace {


// EXPECT is used because an ASSERT returns without a value and cannot stand in a function that
// returns one. After a refusal the caller gets a default record, so the failure is reported here
// and the test goes on without dereferencing an empty result.
ShellInfo Shell(const char* json) {
    const auto shell = ShellInfo::FromJson(J(json));
    EXPECT_TRUE(shell.Ok()) << json;
    return shell.Ok() ? *shell : ShellInfo{};
}

}  // namespace

TEST(ShellInfo, AnEmptyObjectGivesTheFallbacks) {
    const ShellInfo s = Shell("{}");
    EXPECT_EQ(s.BrokerName, "Backoffice");
    EXPECT_EQ(s.Theme, "dark");
    // Unset means that no screen list was sent, which Allows treats differently from an empty
    // list.
    EXPECT_EQ(s.Screens, std::nullopt);
    EXPECT_TRUE(s.Permissions.isEmpty());
    // The default is true: an answer that leaves this member out still demands a second factor.
    EXPECT_TRUE(s.TwoFactorRequired);
    EXPECT_EQ(s.CrmEnabled, std::nullopt);
    EXPECT_FALSE(s.ReadOnly);
    EXPECT_EQ(s, ShellInfo{});
    for (const char* answer : {"[]", "null", "\"x\"", "5"})
        EXPECT_FALSE(ShellInfo::FromJson(J(answer)).Ok()) << answer;
}

TEST(ShellInfo, ReadsEachFieldByItsRule) {
    struct Case {
        const char* json;
        ShellInfo expected;
    };
    // Each expected record starts from the defaults and changes only what its case should change,
    // so the comparison also proves that the other fields kept their fallbacks.
    ShellInfo emptyName;
    emptyName.BrokerName = "";
    ShellInfo address;
    address.BrokerAddress = "1 Quay St, Valletta";
    ShellInfo required;
    required.TwoFactorRequired = false;
    ShellInfo crm;
    crm.CrmEnabled = false;
    ShellInfo lists;
    // Empty texts and values that are not texts are dropped from both lists, but a single space
    // and a repeated entry are kept. The lists are neither trimmed nor made unique.
    lists.Screens.emplace({QStringLiteral("CLI"), QStringLiteral(" ")});
    lists.Permissions = QStringList{"CLIENT_TRADING", "CLIENT_TRADING"};
    ShellInfo counts;
    counts.UnreadNotifications = 4;
    counts.Theme = "light";
    // An empty broker name is kept, while a number gives the fallback name. The address loses
    // white space and line breaks at both ends. The quoted "false" does not switch the second
    // factor off; only the literal does. An unread count of "3.5" is rounded to 4.
    const Case cases[] = {
        {R"({"brokerName":""})", emptyName},
        {R"({"brokerName":5,"theme":null})", ShellInfo{}},
        {"{\"brokerAddress\":\" \\n 1 Quay St, Valletta\\r\\n \"}", address},
        {R"({"twoFactorRequired":"false"})", ShellInfo{}},
        {R"({"twoFactorRequired":false})", required},
        {R"({"crmEnabled":"true"})", ShellInfo{}},
        {R"({"crmEnabled":false})", crm},
        {R"({"screens":["CLI","",5,null," "],"permissions":["CLIENT_TRADING",{},"CLIENT_TRADING"]})", lists},
        {R"({"permissions":"CLIENT_TRADING","screens":{}})", ShellInfo{}},
        {R"({"unreadNotifications":"3.5","theme":"light"})", counts},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Shell(c.json), c.expected) << c.json;
}

TEST(ShellInfo, AllowsEveryScreenWithoutAListAndListedOnesInAnyCase) {
    // Without a list nothing is restricted, not even an empty screen name; with an empty list
    // nothing is allowed.
    EXPECT_TRUE(Shell("{}").Allows("DEAL"));
    EXPECT_TRUE(Shell("{}").Allows(""));
    EXPECT_FALSE(Shell(R"({"screens":[]})").Allows("DEAL"));
    // Only the screen list decides here: neither the administrator role nor the "*" permission
    // opens a screen that is not listed. The listed "deal" matches "DEAL" because case is ignored.
    const ShellInfo s = Shell(R"({"screens":["deal"],"role":"BROKER_ADMIN","permissions":["*"]})");
    EXPECT_TRUE(s.Allows("DEAL"));
    EXPECT_FALSE(s.Allows("CLI"));
    EXPECT_FALSE(s.Allows("*"));
    EXPECT_EQ(ShellInfo::Strings(J(R"({"s":["a",""]})"), u"s"), QStringList{"a"});
    // A non-object yields no list rather than an empty one; for screens that is the difference
    // between allowing all and allowing none.
    EXPECT_EQ(ShellInfo::Strings(J(R"([])"), u"s"), std::nullopt);
}

TEST(ManageLoginOutcome, APendingSecondFactorCarriesOnlyTheTokenAndTypedEmail) {
    // While the second factor is pending, the id and role in the answer are dropped, and the email
    // is the typed one even though the answer carries "x@y".
    const auto pending = ManageLoginOutcome::Outcome(
        J(R"({"requiresTwoFactor":true,"pendingToken":"tok","id":"a1","role":"MANAGER","email":"x@y"})"), "typed@x");
    EXPECT_EQ(pending, (ManageLoginOutcome{true, "tok", "", "typed@x", "", "", false}));
    // The quoted "true" does not count as pending, so this is a completed sign-in: the token is
    // dropped and the id, role and broker are taken over.
    const auto signedIn = ManageLoginOutcome::Outcome(
        J(R"({"requiresTwoFactor":"true","pendingToken":"tok","id":"a1","role":"MANAGER","brokerId":"b1","twoFactorSetupRequired":true})"),
        "typed@x");
    EXPECT_EQ(signedIn, (ManageLoginOutcome{false, "", "a1", "typed@x", "MANAGER", "b1", true}));
    EXPECT_EQ(ManageLoginOutcome::Outcome(J("{}"), "").Email, "");
    // An answer that is not an object is not refused. It gives an outcome that is not pending and
    // has an empty id, so a caller cannot take "not pending" alone as proof of a sign-in.
    EXPECT_EQ(ManageLoginOutcome::Outcome(J("[]"), "t@x"), (ManageLoginOutcome{false, "", "", "t@x", "", "", false}));
}

TEST(TwoFactorSetup, OnlyAPngDataUriGivesTheImage) {
    EXPECT_EQ(TwoFactorSetup::PngFromDataUri("data:image/png;base64,iVBORw0KGgo="), QByteArray("\x89PNG\r\n\x1a\n"));
    // The prefix is matched without regard to case. The cases after this one give no image at all,
    // rather than empty bytes, for another image type, a payload that is not base64 and an empty
    // text.
    EXPECT_EQ(TwoFactorSetup::PngFromDataUri("DATA:IMAGE/PNG;BASE64,iVBORw0KGgo="), QByteArray("\x89PNG\r\n\x1a\n"));
    EXPECT_EQ(TwoFactorSetup::PngFromDataUri("data:image/jpeg;base64,iVBORw0KGgo="), std::nullopt);
    EXPECT_EQ(TwoFactorSetup::PngFromDataUri("data:image/png;base64,***"), std::nullopt);
    EXPECT_EQ(TwoFactorSetup::PngFromDataUri(""), std::nullopt);
}

TEST(StaffCredentials, NoTextFormShowsTheTokenSecretUriOrImage) {
    const QString token = "pend-7f3a9c-token";
    const QString secret = "JBFHX9CSUMMI2IFV";
    const QString uri = "otpauth://totp/Ondel:ann@x?secret=JBFHX9CSUMMI2IFV&issuer=Ondel";
    // The image bytes carry a readable marker and the secret, so printing them raw would be caught
    // by the checks below.
    const QByteArray png = QByteArray("\x89PNG-qr-of-") + secret.toLatin1();
    const ManageLoginOutcome outcome{true, token, "", "ann@x", "", "", false};
    const TwoFactorSetup setup{secret, uri, png};

    QString debug;
    // The temporary QDebug writes into the string and is gone at the end of this statement, so the
    // text is complete before it is examined.
    QDebug(&debug) << outcome << setup;
    std::ostringstream printed;
    // Found by argument-dependent lookup in the namespace of the records. GoogleTest looks for the
    // same function when it prints a value in a failure message, which is why PrintToString is
    // checked as well.
    PrintTo(outcome, &printed);
    PrintTo(setup, &printed);
    const QString gtest = QString::fromStdString(testing::PrintToString(outcome) + testing::PrintToString(setup));
    for (const QString& text : {debug, QString::fromStdString(printed.str()), gtest}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_FALSE(text.contains(token));
        EXPECT_FALSE(text.contains(secret));
        EXPECT_FALSE(text.contains("otpauth"));
        EXPECT_FALSE(text.contains("PNG-qr"));
        // Hiding must not mean printing nothing: the email stays visible for diagnosis, and the
        // word "hidden" shows that something was held back.
        EXPECT_TRUE(text.contains("ann@x"));
        EXPECT_TRUE(text.contains("hidden"));
    }
}

TEST(AdminSessionRow, ReadsThroughTheGettersOnly) {
    // The numeric createdAt is not converted to text; it leaves the field empty and the rest of
    // the row is still read.
    EXPECT_EQ(AdminSessionRow::FromJson(J(R"({"sessionId":"s1","userAgent":"Firefox","ip":"10.0.0.1","createdAt":5,"current":true})")),
              (AdminSessionRow{"s1", "Firefox", "10.0.0.1", "", true}));
    EXPECT_EQ(AdminSessionRow::FromJson(J("[1]")), AdminSessionRow{});
}

TEST(TicketHit, ReadsTheTicketExactlyAndCutsFractions) {
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so a reader that went through one
    // would return a neighbouring ticket. Fractions are cut towards zero, making -7.9 into -7, and
    // "#42" gives 0 because the sign is not skipped.
    const std::pair<const char*, qint64> cases[] = {
        {"1234567.9", 1234567},          {"\"42\"", 42},        {"\"#42\"", 0}, {"9007199254740993", 9007199254740993},
        {"9223372036854775807", INT64_MAX}, {"null", 0},       {"-7.9", -7},
    };
    for (const auto& [ticket, expected] : cases)
        EXPECT_EQ(TicketHit::FromJson(J(QByteArray(R"({"ticket":)") + ticket + "}")).Ticket, expected) << ticket;
    const TicketHit hit = TicketHit::FromJson(J(R"({"exact":1,"deleted":true,"status":"CLOSED"})"));
    // The number 1 does not count as true; only the literal does.
    EXPECT_FALSE(hit.Exact);
    EXPECT_TRUE(hit.Deleted);
    EXPECT_EQ(hit.Status, "CLOSED");
}

TEST(SearchHit, TicketHitsComeFirstAndWinOverTheSameId) {
    // Seven entries go in and six hits come out: order "o1" is already present as a ticket hit, so
    // its plain order entry is dropped. "O1" survives because ids are compared with case. The
    // result follows its own order (tickets, accounts, orders, transactions, symbols), whatever
    // the order of the members in the answer.
    const QList<SearchHit> hits = SearchHit::ListFromJson(J(R"({
        "symbols":[{"id":"s1","name":"EURUSD","category":"FX"}],
        "orders":[{"id":"o1","accountId":"a1","side":"BUY","type":"LIMIT","symbol":"EURUSD","accountNumber":"100","status":"OPEN"},
                  {"id":"O1","side":"SELL"}],
        "tickets":[{"type":"order","id":"o1","ticket":9007199254740993,"accountId":"a1","accountNumber":"100","side":"BUY",
                    "symbol":"EURUSD","status":"OPEN"},
                   {"type":"Position","id":"d1","ticket":5,"entry":"OUT","deleted":true,"status":"CLOSED"}],
        "accounts":[{"id":"a1","accountNumber":"100","fullName":"Ann","accountMode":"LIVE"}],
        "transactions":[{"id":"t1","type":"DEPOSIT","amount":100,"accountNumber":"100","status":"DONE"}]})"));
    const QString dot = " \u00B7 ";
    // Fatal on purpose, because the indexes below would run past the end of a shorter list.
    ASSERT_EQ(hits.size(), 6);
    EXPECT_EQ(hits[0].Kind, "ORD");
    EXPECT_EQ(hits[0].Title, "#9007199254740993 BUY EURUSD");
    EXPECT_EQ(hits[0].Detail, "100" + dot + "OPEN");
    ASSERT_TRUE(hits[0].Ticket.has_value());
    EXPECT_EQ(hits[0].Ticket->Ticket, 9007199254740993);
    EXPECT_EQ(hits[1].Kind, "DEAL");
    // A ticket hit leaves out missing parts with their separators, so no side or symbol gives just
    // "#5". In the detail, DELETED takes the place of the status CLOSED.
    EXPECT_EQ(hits[1].Title, "#5");
    EXPECT_EQ(hits[1].Detail, "OUT" + dot + "DELETED");
    // Unlike ticket hits, these keep the separators of missing parts: the account shows two dots
    // in a row, and the order below ends in two spaces with a lone dot as its detail.
    EXPECT_EQ(hits[2], (SearchHit{"CLI", "a1", "a1", "100", "Ann" + dot + dot + "LIVE", std::nullopt}));
    EXPECT_EQ(hits[3], (SearchHit{"ORD", "O1", "", "SELL  ", dot, std::nullopt}));
    // The amount was sent as a number, not a text, so its place in the title stays empty after the
    // space.
    EXPECT_EQ(hits[4], (SearchHit{"TRX", "t1", "", "DEPOSIT ", "100" + dot + "DONE", std::nullopt}));
    EXPECT_EQ(hits[5], (SearchHit{"SYM", "s1", "", "EURUSD", "FX", std::nullopt}));
    EXPECT_TRUE(SearchHit::ListFromJson(J("[]")).isEmpty());
}
