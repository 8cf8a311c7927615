/*
 * Checks how the CRM answers are read from JSON: settings and owners, then leads, clients,
 * tickets, and leverage and payout requests. Most readers return a value directly and replace
 * members of the wrong kind with empty ones; CrmLeadList returns a result that can be refused
 * because of its counts. List elements of the wrong kind become default rows, so positions are
 * kept. The same member can follow different rules in different records, above all owner, counts
 * and amounts, and the tests pin each of them.
 */
#include "shared/backoffice/records/CrmClientList.h"
#include "shared/backoffice/records/CrmLeadList.h"
#include "shared/backoffice/records/CrmLeverageList.h"
#include "shared/backoffice/records/CrmTicketList.h"

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

TEST(CrmShared, SettingsAndGateCountOnlyASuccessfulTrue) {
    EXPECT_TRUE(CrmSettings::FromJson(J(R"({"crmEnabled":true})")).Enabled);
    // Only the JSON value true enables the CRM: the string "true", a missing member and an answer
    // that is no object all leave it off.
    for (const char* answer : {"{}", R"({"crmEnabled":"true"})", "[true]", "null"})
        EXPECT_FALSE(CrmSettings::FromJson(J(answer)).Enabled) << answer;

    using Result = ondel::api::ApiResult<CrmSettings>;
    EXPECT_TRUE(CrmGate::IsEnabled(Result::Success({true}, 200)));
    EXPECT_FALSE(CrmGate::IsEnabled(Result::Success({false}, 200)));
    // The failed result carries enabled settings, yet the gate stays shut: success and the setting
    // are both needed.
    EXPECT_FALSE(CrmGate::IsEnabled(Result(false, {true}, "refused", 500, {})));
}

TEST(CrmShared, OwnerOnlyFromAnObject) {
    struct Case {
        const char* json;
        std::optional<CrmOwner> owner;
    };
    // A missing owner differs from an empty one: {} gives an owner with empty fields, while a
    // string, number, null or array gives none. Inside the object a handle that is a number
    // becomes empty, and of two handles the last one wins.
    const Case cases[] = {
        {R"({"owner":"jdoe"})", std::nullopt},
        {R"({"owner":7})", std::nullopt},
        {R"({"owner":null})", std::nullopt},
        {R"({"owner":[]})", std::nullopt},
        {R"({})", std::nullopt},
        {R"({"owner":{}})", CrmOwner{}},
        {R"({"owner":{"id":"a1","email":"j@x","handle":7,"role":"MANAGER"}})", CrmOwner{"a1", "j@x", "", "MANAGER"}},
        {R"({"owner":{"handle":"jd","handle":"JD"}})", CrmOwner{"", "", "JD", ""}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CrmOwner::Short(J(c.json), u"owner"), c.owner) << c.json;
    EXPECT_EQ(CrmOwner::Short(J("[1]"), u"owner"), std::nullopt);
}

TEST(CrmShared, TxtKeepsTheLiteralTextOfANumber) {
    // Strings and numbers give text, a number exactly as it was spelled, so 0.10 keeps its zero
    // and -0E+2 its exponent. Booleans, null, objects and missing members give an empty text.
    const JsonElement row = J(R"({"a":250,"b":0.10,"c":"0.10","d":true,"e":null,"f":1.25e3,"g":-0E+2,"h":{}})");
    const std::pair<const char16_t*, const char*> cases[] = {{u"a", "250"}, {u"b", "0.10"}, {u"c", "0.10"}, {u"d", ""},
                                                            {u"e", ""},    {u"f", "1.25e3"}, {u"g", "-0E+2"}, {u"h", ""},
                                                            {u"x", ""}};
    for (const auto& [key, text] : cases)
        EXPECT_EQ(CrmJson::Txt(row, key), QString(text)) << text;
    EXPECT_EQ(CrmJson::Txt(J("5"), u"a"), "");
}

TEST(CrmShared, PartGivesNullAsNullAndMissingAsAbsent) {
    // Part keeps a null member apart from a missing one, a difference that Txt drops. A row that
    // is no object has no members, so the part is undefined.
    const JsonElement row = J(R"({"a":null,"b":[1]})");
    EXPECT_TRUE(CrmJson::Part(row, u"a").IsNull());
    EXPECT_TRUE(CrmJson::Part(row, u"b").IsArray());
    EXPECT_TRUE(CrmJson::Part(row, u"c").IsUndefined());
    EXPECT_TRUE(CrmJson::Part(J("[]"), u"a").IsUndefined());
}

TEST(CrmShared, ItemsReadsEveryElementWhateverItsKind) {
    // The element reader is passed in as a function, which is why a list of owners can be read
    // here through CrmLeadList.
    const auto read = [](const char* json) { return CrmLeadList::Items(J(json), u"rows", CrmOwner::FromJson); };
    EXPECT_TRUE(read(R"({"rows":{"id":"a"}})").isEmpty());
    EXPECT_TRUE(read(R"({"rows":[]})").isEmpty());
    // The null in the middle becomes an empty owner, so b stays third.
    EXPECT_EQ(read(R"({"rows":[{"id":"a"},null,{"id":"b"}]})"),
              (QList<CrmOwner>{{"a", "", "", ""}, {}, {"b", "", "", ""}}));
}

TEST(CrmLeads, CountsKeepEveryNameAndZeroForOtherKinds) {
    const auto list = CrmLeadList::FromJson(J(
        R"({"counts":{"NEW":3,"LOST":"2","DEMO":null,"new":1,"FUNDED":4,"FUNDED":5},"total":"40","conversion30d":"12.5"})"));
    ASSERT_TRUE(list.Ok()) << list.Refusal().toStdString();
    // Names are taken as sent, so NEW and new are two entries. A count that is no number, such as
    // "2" or null, is kept as 0, and the second FUNDED replaces the first. The total, in contrast,
    // is also read from a string.
    EXPECT_EQ(list->Counts, (QMap<QString, int>{{"NEW", 3}, {"LOST", 0}, {"DEMO", 0}, {"new", 1}, {"FUNDED", 5}}));
    EXPECT_EQ(list->Total, 40);
    EXPECT_EQ(list->Conversion30d, "12.5");
    // Counts that are an array give an empty map, and the list is still accepted.
    EXPECT_TRUE(CrmLeadList::FromJson(J(R"({"counts":[1,2]})"))->Counts.isEmpty());
}

TEST(CrmLeads, ACountThatIsNoWholeLiteralRefusesTheList) {
    // Lead counts go by spelling: 2.0 and 1e3 are refused although they are whole, and 2147483648
    // is one more than an int holds. The refusal names the entry, here NEW.
    for (const char* count : {"2.5", "2.0", "1e3", "2147483648"}) {
        const auto list = CrmLeadList::FromJson(J(QByteArray(R"({"counts":{"NEW":)") + count + "}}"));
        ASSERT_FALSE(list.Ok()) << count;
        EXPECT_TRUE(list.Refusal().contains("NEW")) << list.Refusal().toStdString();
    }
    EXPECT_EQ(CrmLeadList::FromJson(J(R"({"counts":{"NEW":-2147483648}})"))->Counts.value("NEW"), -2147483648);
}

TEST(CrmLeads, TotalRoundsHalvesToEven) {
    // The total is lenient where the counts are strict: 12.5 rounds to the even 12 and 13.5 to the
    // even 14, and unreadable text gives 0 without a refusal.
    const std::pair<const char*, int> cases[] = {{"12.5", 12}, {"13.5", 14}, {"\"40\"", 40}, {"\"x\"", 0}};
    for (const auto& [total, expected] : cases)
        EXPECT_EQ(CrmLeadList::FromJson(J(QByteArray(R"({"total":)") + total + "}"))->Total, expected) << total;
}

TEST(CrmLeads, ListsKeepEveryElementInPlace) {
    // Sources that are no strings turn into empty texts, so four elements stay four. The number
    // sent as phone is not converted and leaves the field empty, and the owner "jd" is no object,
    // so the lead has no owner and an empty handle.
    const auto list = CrmLeadList::FromJson(J(R"({"sources":["web",5,null,""],
        "rows":[{"id":"l1","fullName":"Ann","phone":12345,"phoneMasked":"+44 *** 45","owner":"jd","clientRef":"C-1"},"x"],
        "owners":[{"handle":"jd"},3]})"));
    ASSERT_TRUE(list.Ok());
    EXPECT_EQ(list->Sources, (QStringList{"web", "", "", ""}));
    ASSERT_EQ(list->Rows.size(), 2);
    const CrmLead& lead = list->Rows[0];
    EXPECT_EQ(lead.Phone, "");
    EXPECT_EQ(lead.PhoneMasked, "+44 *** 45");
    EXPECT_EQ(lead.Owner, std::nullopt);
    EXPECT_EQ(lead.OwnerHandle(), "");
    EXPECT_EQ(lead.ClientRef, "C-1");
    EXPECT_EQ(list->Rows[1], CrmLead{});
    EXPECT_EQ(list->Owners, (QList<CrmOwner>{{"", "", "jd", ""}, {}}));
}

TEST(CrmLeads, OwnerHandleComesFromTheOwnerObject) {
    EXPECT_EQ(CrmLead::FromJson(J(R"({"owner":{"handle":"jd"}})")).OwnerHandle(), "jd");
    EXPECT_EQ(CrmLead::FromJson(J(R"({"owner":{"id":"a1"}})")).OwnerHandle(), "");
}

TEST(CrmLeads, DetailAlwaysHoldsALeadAndReadsItsLists) {
    // The lead is missing from the first answer and is a string in the second. Both must give a
    // default lead, with notes and tasks still read.
    const char* answers[] = {R"({"notes":[{"body":"Called <b>twice</b>\n"}],"tasks":[{"owner":{"id":"a"}}]})",
                             R"({"lead":"l1","notes":[{"body":"Called <b>twice</b>\n"}],"tasks":[{"owner":{"id":"a"}}]})"};
    for (const char* answer : answers) {
        const CrmLeadDetail d = CrmLeadDetail::FromJson(J(answer));
        EXPECT_EQ(d.Lead, CrmLead{});
        ASSERT_EQ(d.Notes.size(), 1);
        EXPECT_EQ(d.Notes[0].Body, "Called <b>twice</b>\n");
        ASSERT_EQ(d.Tasks.size(), 1);
        // An owner that has just an id leaves the task equal to an empty one.
        EXPECT_EQ(d.Tasks[0], CrmTask{});
    }
    EXPECT_EQ(CrmConvertResult::FromJson(J(R"({"clientId":"c1","invited":"true"})")), (CrmConvertResult{"c1", "", false}));
}

TEST(CrmClients, ListReadsCountsCurrencyAndRows) {
    const CrmClientList list = CrmClientList::FromJson(J(R"({"currency":"EUR","total":7.5,
        "rows":[{"id":"c1","accounts":2.5,"balance":1250.5,"depositsLtd":"1250.50","owner":"jd",
                 "suspended":"true","otherCurrency":true}]})"));
    EXPECT_EQ(list.Counts, CrmClientCounts{});
    EXPECT_EQ(list.Currency, "EUR");
    // The same rounding gives two directions: the total 7.5 goes up to 8, the accounts 2.5 down to
    // 2, each to the even neighbour.
    EXPECT_EQ(list.Total, 8);
    ASSERT_EQ(list.Rows.size(), 1);
    const CrmClientRow& row = list.Rows[0];
    EXPECT_EQ(row.Accounts, 2);
    // Amounts are taken from strings: the number 1250.5 leaves the balance empty, while "1250.50"
    // keeps its final zero.
    EXPECT_EQ(row.Balance, "");
    EXPECT_EQ(row.DepositsLtd, "1250.50");
    EXPECT_EQ(row.OwnerHandle(), "");
    EXPECT_FALSE(row.Suspended);
    EXPECT_TRUE(row.OtherCurrency);
    EXPECT_EQ(CrmClientList::FromJson(J(R"({"counts":[1],"total":"120"})")).Total, 120);
    // Client counts accept a numeric string, so "2" gives 2, unlike lead counts, where it gives 0.
    EXPECT_EQ(CrmClientList::FromJson(J(R"({"counts":{"total":3,"kycPending":"2","deposits30d":"10.00"}})")).Counts,
              (CrmClientCounts{3, 2, 0, 0, "10.00"}));
}

TEST(CrmClients, DetailHoldsAHeadAndLifetimeWhateverTheAnswer) {
    // lifetime is null and client is missing, and both still give default parts, so a caller can
    // read their fields without a check. The activity 4 is no object and becomes an empty entry in
    // its place.
    const CrmClientDetail d = CrmClientDetail::FromJson(J(R"({"lifetime":null,
        "accounts":[{"accountNumber":100234,"currency":"USD"}],
        "activity":[{"text":"a"},{"text":"b"},{"text":"c"},4]})"));
    EXPECT_EQ(d.Client, CrmClientHead{});
    EXPECT_EQ(d.Lifetime, CrmLifetime{});
    ASSERT_EQ(d.Accounts.size(), 1);
    EXPECT_EQ(d.Accounts[0].AccountNumber, "");
    EXPECT_EQ(d.Accounts[0].Currency, "USD");
    ASSERT_EQ(d.Activity.size(), 4);
    EXPECT_EQ(d.Activity[2].Text, "c");
    EXPECT_EQ(d.Activity[3], CrmActivity{});
    EXPECT_EQ(CrmClientDetail::FromJson(J(R"({"client":{"fullName":"Ann","owner":{"handle":"jd"}}})")).Client.Owner->Handle,
              "jd");
}

TEST(CrmTickets, ClientFieldsOnlyFromAClientObject) {
    // The three variants add no client, a null one and a string one; each must leave the client
    // fields empty. The owner "jd" is taken as plain text here, whereas a lead accepts an owner
    // only as an object.
    for (const char* client : {"", R"(,"client":null)", R"(,"client":"c1")"}) {
        const CrmTicketRow row = CrmTicketRow::FromJson(J(QByteArray(R"({"id":"t1","status":"open","owner":"jd")") + client + "}"));
        EXPECT_EQ(row, (CrmTicketRow{"t1", "", "", "open", "", "", "", "", "", "jd"})) << client;
    }
    const CrmTicketRow row =
        CrmTicketRow::FromJson(J(R"({"client":{"id":"c1","ref":"C-1","fullName":"Ann","email":"a@x"},"owner":{"id":"a"}})"));
    EXPECT_EQ(row.ClientName, "Ann");
    // The reverse of the case above: an owner sent as an object gives an empty text on a ticket
    // row.
    EXPECT_EQ(row.Owner, "");
}

TEST(CrmTickets, ListAndDetailReadTheirArrays) {
    const CrmTicketList list = CrmTicketList::FromJson(J(R"({"tickets":[{"id":"t1"},5]})"));
    EXPECT_EQ(list.Rows, (QList<CrmTicketRow>{CrmTicketRow{"t1"}, CrmTicketRow{}}));
    // The rows come from an array under tickets; an object in its place, or a bare array as the
    // whole answer, gives no rows.
    EXPECT_TRUE(CrmTicketList::FromJson(J(R"({"tickets":{"id":"t1"}})")).Rows.isEmpty());
    EXPECT_TRUE(CrmTicketList::FromJson(J(R"([{"id":"t1"}])")).Rows.isEmpty());

    const CrmTicketDetail d = CrmTicketDetail::FromJson(J(R"({"messages":[{"from":"Ann","staff":"true","body":"<script>x</script>"},
        {"from":"Desk","staff":true}]})"));
    EXPECT_EQ(d.Ticket, CrmTicketHead{});
    ASSERT_EQ(d.Messages.size(), 2);
    // The string "true" does not mark a message as written by staff. The body is kept as sent,
    // markup included, so what displays it has to treat it as plain text.
    EXPECT_FALSE(d.Messages[0].Staff);
    EXPECT_EQ(d.Messages[0].Body, "<script>x</script>");
    EXPECT_TRUE(d.Messages[1].Staff);
    // The client's email is lifted out of the nested client object into the ticket head.
    EXPECT_EQ(CrmTicketDetail::FromJson(J(R"({"ticket":{"id":"t1","client":{"email":"a@x"}}})")).Ticket.ClientEmail, "a@x");
}

TEST(CrmRequests, EveryFieldIsTextWithNumbersAsWritten) {
    const CrmLeverageList list = CrmLeverageList::FromJson(J(R"({"requests":[5,
        {"id":"r1","accountNumber":"100","fullName":"Ann","from":100,"to":"500","current":1.0,
         "marginLevel":1.0,"marginLevelAfter":2.5e2,"refusal":null}, {"refusal":false}]})"));
    ASSERT_EQ(list.Rows.size(), 3);
    EXPECT_EQ(list.Rows[0], CrmLeverageRow{});
    // Numbers and strings are equally accepted and keep their spelling: from is the number 100, to
    // is the string "500", and 2.5e2 is not turned into 250. A missing or null member gives an
    // empty text, as does the false in the row after it.
    EXPECT_EQ(list.Rows[1], (CrmLeverageRow{"r1", "100", "Ann", "100", "500", "1.0", "", "1.0", "2.5e2", ""}));
    EXPECT_EQ(list.Rows[2].Refusal, "");

    const CrmIbPayoutList payouts =
        CrmIbPayoutList::FromJson(J(R"({"requests":[{"client":{"n":1},"ibAccount":"IB1","amount":250},{"amount":"0.00"}]})"));
    ASSERT_EQ(payouts.Rows.size(), 2);
    // A client that is an object gives an empty text, while the amount 250 is taken over although
    // it is a number.
    EXPECT_EQ(payouts.Rows[0], (CrmIbPayoutRow{"", "", "IB1", "250", ""}));
    EXPECT_EQ(payouts.Rows[1].Amount, "0.00");
    EXPECT_TRUE(CrmIbPayoutList::FromJson(J("[]")).Rows.isEmpty());
}
