/*
 * Checks the records about money and clients: funding requests, identity checks, payment methods,
 * transfers, partners, leads and reports. Nearly all the cases turn on how strict a field is about
 * the JSON kind it accepts, since some amounts are read as numbers and others are kept as the text
 * that was sent. Most readers answer a row of the wrong shape with a default record, while
 * PortalRegistration refuses it. ReportTable is the exception in its input, as it splits plain CSV
 * text instead of JSON.
 */
#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/KycRequest.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/PaymentMethod.h"

#include "RecordsJsonII.h"

#include <gtest/gtest.h>

using namespace ondel::backoffice;
using ondel::io::JsonElement;

TEST(BookedBalance, KeepsTheLiteralTextOfANumber) {
    // Numbers are kept character by character: "1.25e3" is not expanded, "1250.50" keeps its zero
    // and "-0.0" its sign. A text comes through without its quotes, and null, booleans and objects
    // give an empty text.
    const std::pair<const char*, const char*> cases[] = {
        {"1250.5", "1250.5"}, {"1.25e3", "1.25e3"}, {"1250.50", "1250.50"}, {"\"1,250.50\"", "1,250.50"},
        {"null", ""},         {"true", ""},         {"{}", ""},             {"-0.0", "-0.0"},
    };
    for (const auto& [value, text] : cases) {
        const JsonElement row = J(QByteArray(R"({"bookedBalanceAfter":)") + value + "}");
        // The value is checked on its own and through the whole request, so the two ways of
        // reading it cannot drift apart.
        EXPECT_EQ(BookedBalance::Of(row), QString(text)) << value;
        EXPECT_EQ(FundsRequest::FromJson(row).BookedBalanceAfter, QString(text)) << value;
    }
    EXPECT_EQ(BookedBalance::Of(J("{}")), "");
    // A row that is no object has no balance and gives the same empty text.
    EXPECT_EQ(BookedBalance::Of(J("[1]")), "");
}

TEST(FundsRequest, ReadsEveryFieldWithoutACurrencyDefault) {
    const FundsRequest r = FundsRequest::FromJson(J(R"({"id":"f1","type":"WITHDRAWAL","status":"PENDING","amount":"250.75",
        "note":"rent\n<b>","accountId":"a1","accountNumber":"100","accountFullName":"Ann","currentBalance":1000,
        "markedByAdminId":"s1","markedByAdminEmail":"s@x","createdAt":"t","bookedBalanceAfter":1.25e3,"source":"STAFF",
        "createdByAdminName":"Sam","paymentMethodName":"Wire","reference":"R-1"})"));
    // The braces follow the declaration order of the fields; the later ones are set by name
    // because Currency and others in between stay at their defaults.
    FundsRequest expected{"f1", "WITHDRAWAL", "PENDING", 250.75, "rent\n<b>", "a1", "100", "Ann", 1000, "s1", "s@x", "t"};
    expected.BookedBalanceAfter = "1.25e3";
    expected.Source = "STAFF";
    expected.CreatedByAdminName = "Sam";
    expected.PaymentMethodName = "Wire";
    expected.Reference = "R-1";
    EXPECT_EQ(r, expected);
    // No currency was sent and none is assumed, so callers have to handle the empty text.
    EXPECT_EQ(r.Currency, "");
    EXPECT_TRUE(r.IsMarked());
    EXPECT_TRUE(r.IsStaff());
    // An amount that cannot be read becomes 0, so a zero here does not prove that the row said
    // zero.
    EXPECT_EQ(FundsRequest::FromJson(J(R"({"amount":"lots"})")).Amount, 0);
    EXPECT_EQ(FundsRequest::FromJson(J("[1]")), FundsRequest{});
    // A repeated member: the last one wins, whatever its kind.
    const FundsRequest repeated = FundsRequest::FromJson(
        J(R"({"id":"f1","bookedBalanceAfter":1.5,"id":7,"bookedBalanceAfter":null,"reference":"\u00e9","reference":"R-2","note":"a","note":"\u00e9"})"));
    // The second id is a number, which reads as empty. The first value "f1" must not survive,
    // though it was the valid one.
    EXPECT_EQ(repeated.Id, "");
    EXPECT_EQ(repeated.BookedBalanceAfter, "");
    EXPECT_EQ(repeated.Reference, "R-2");
    // The winner here is written with an escape, while for the reference above it is the plain
    // text that wins; both orders have to work.
    EXPECT_EQ(repeated.Note, QString(QChar(0xE9)));
    EXPECT_EQ(FundsRequest::FromJson(J("\"f1\"")), FundsRequest{});
}

TEST(FundsRequest, StaffAndMarkedHintsAreExact) {
    struct Case {
        const char* json;
        bool staff, marked;
    };
    // The source has to be STAFF in capitals, and a request is marked only by an id that is a
    // non-empty text, so "" and 7 do not count.
    const Case cases[] = {
        {R"({"source":"STAFF"})", true, false},  {R"({"source":"Staff"})", false, false},
        {R"({"source":"staff"})", false, false}, {R"({"markedByAdminId":""})", false, false},
        {R"({"markedByAdminId":7})", false, false}, {R"({"markedByAdminId":"s1"})", false, true},
    };
    for (const Case& c : cases) {
        const FundsRequest r = FundsRequest::FromJson(J(c.json));
        EXPECT_EQ(r.IsStaff(), c.staff) << c.json;
        EXPECT_EQ(r.IsMarked(), c.marked) << c.json;
    }
}

TEST(FundsRequests, RowsFromAnArrayOrAnObjectsRows) {
    const FundsRequests view =
        FundsRequests::FromJson(J(R"({"currentAdminId":"s1","withdrawalApproval":"dual","rows":[{"id":"f1"},5]})"));
    EXPECT_EQ(view.CurrentAdminId, "s1");
    EXPECT_EQ(view.WithdrawalApproval, "dual");
    // The stray 5 becomes a blank request instead of being skipped, so row positions match the
    // array that was sent.
    ASSERT_EQ(view.Rows.size(), 2);
    EXPECT_EQ(view.Rows[1], FundsRequest{});
    const FundsRequests bare = FundsRequests::FromJson(J(R"([{"id":"f1"}])"));
    EXPECT_EQ(bare.Rows.size(), 1);
    // A bare array has no place for the view's own fields, so they stay empty.
    EXPECT_EQ(bare.CurrentAdminId, "");
    EXPECT_TRUE(FundsRequests::FromJson(J(R"({"rows":{}})")).Rows.isEmpty());
}

TEST(Onboarding, EmailVerifiedHasThreeStates) {
    // Only a real boolean gives an answer. Null, the text "false" and 0 all stay unknown, so
    // unknown must not be treated as not verified.
    const std::pair<const char*, std::optional<bool>> cases[] = {
        {"true", true}, {"false", false}, {"null", std::nullopt}, {"\"false\"", std::nullopt}, {"0", std::nullopt},
    };
    for (const auto& [value, state] : cases) {
        const QByteArray json = QByteArray(R"({"clientId":"c1","clientEmailVerified":)") + value + "}";
        EXPECT_EQ(ClientKycRequest::FromJson(J(json)).ClientEmailVerified, state) << value;
        EXPECT_EQ(LiveAccountRequest::FromJson(J(json)).ClientEmailVerified, state) << value;
        EXPECT_EQ(LiveAccountRequest::FromJson(J(json)).ClientId, "c1");
    }
    EXPECT_EQ(LiveAccountRequest::FromJson(J("{}")), LiveAccountRequest{});
}

TEST(Onboarding, RequestsCarryAnswersAsSentAndNeverFail) {
    const KycRequest kyc = KycRequest::FromJson(J(R"({"id":"k1","documentType":"Passport","hasAddressProof":"true"})"));
    EXPECT_EQ(kyc.DocumentType, "Passport");
    // The text "true" does not count as proof of address; the flag needs a real boolean.
    EXPECT_FALSE(kyc.HasAddressProof);
    EXPECT_TRUE(KycRequest::FromJson(J(R"({"hasAddressProof":true})")).HasAddressProof);
    EXPECT_EQ(KycRequest::FromJson(J("[]")), KycRequest{});
    // The j in the raw string marks is needed: the value =SUM(A1) is followed by a quote, and that
    // pair would end a plain raw string early.
    const ClientKycRequest c = ClientKycRequest::FromJson(
        J(R"j({"annualIncome":"50k-100k <USD>","sourceOfFunds":"=SUM(A1)","riskTolerance":3,"clientFullName":"Ann"})j"));
    EXPECT_EQ(c.AnnualIncome, "50k-100k <USD>");
    // Text that looks like a formula or a tag is stored unchanged; the record does no escaping.
    EXPECT_EQ(c.SourceOfFunds, "=SUM(A1)");
    EXPECT_EQ(c.RiskTolerance, "");
    EXPECT_EQ(c.ClientFullName, "Ann");
}

TEST(Onboarding, PortalRegistrationNeedsAnObjectAndATrueVerified) {
    for (const char* verified : {"\"true\"", "1", "null"}) {
        const auto r = PortalRegistration::FromJson(J(QByteArray(R"({"id":"p1","verified":)") + verified + "}"));
        // Has to stop the test on a refusal, because the next line reads the value.
        ASSERT_TRUE(r.Ok());
        EXPECT_FALSE(r->Verified) << verified;
    }
    EXPECT_TRUE(PortalRegistration::FromJson(J(R"({"verified":true})"))->Verified);
    EXPECT_FALSE(PortalRegistration::FromJson(J("{}"))->Verified);
    // Unlike the other onboarding records, this one refuses a row that is no object, where a
    // default could pass for an unverified registration.
    for (const char* row : {"[]", "\"p1\"", "null", "5"})
        EXPECT_FALSE(PortalRegistration::FromJson(J(row)).Ok()) << row;
}

TEST(PaymentRecords, DecimalTextsStayTextsAndNumbersStayNumbers) {
    const PaymentMethod m = PaymentMethod::FromJson(J(R"({"minAmount":"10.00","maxAmount":5000,"enabled":"true","feePercent":"1.50"})"));
    EXPECT_EQ(m.MinAmount, "10.00");
    // The limits are decimal texts, so the number 5000 is not converted and reads as empty.
    EXPECT_EQ(m.MaxAmount, "");
    EXPECT_FALSE(m.Enabled);
    EXPECT_EQ(m.FeePercent, "1.50");
    EXPECT_EQ(PaymentMethod::FromJson(J(R"({"maxAmount":"5000.00"})")).MaxAmount, "5000.00");
    EXPECT_EQ(TransferRow::FromJson(J(R"({"type":"TRANSFER_OUT","amount":"12.5"})")),
              (TransferRow{"", "", "TRANSFER_OUT", 12.5, "", "", ""}));
    // The empty text after per_lot is the commission rate: the row sends the number 2.5, and the
    // rate is read from text only. The pending commission is a number and takes "12.40" as 12.4.
    IbRelationship expected{"i1", "", "", "", "", "", "", "per_lot", "", 12.4, "", ""};
    expected.Currency = "EUR";
    expected.PartnerAccountStatus = "ACTIVE";
    EXPECT_EQ(IbRelationship::FromJson(J(R"({"id":"i1","commissionType":"per_lot","commissionRate":2.5,"pendingCommission":"12.40",
        "currency":"EUR","partnerAccountStatus":"ACTIVE"})")),
              expected);
    EXPECT_EQ(IbRelationship::FromJson(J(R"({"commissionRate":"2.5"})")).CommissionRate, "2.5");
}

TEST(SalesRecords, LeadAndSummaryReadThroughTheGetters) {
    const Lead lead = Lead::FromJson(J(R"({"id":"l1","status":"converted","notes":"call <after> 5","assignedAdminEmail":"s@x"})"));
    EXPECT_EQ(lead.Status, "converted");
    EXPECT_EQ(lead.Notes, "call <after> 5");
    EXPECT_EQ(lead.AssignedAdminId, "");
    EXPECT_EQ(lead.AssignedAdminEmail, "s@x");
    // Client counts round halves to the even neighbour, 12.5 to 12 and 13.5 to 14, and accept a
    // number sent as text.
    const std::pair<const char*, int> cases[] = {{"12.5", 12}, {"13.5", 14}, {"\"7\"", 7}};
    for (const auto& [clients, expected] : cases)
        EXPECT_EQ(ReportSummary::FromJson(J(QByteArray(R"({"newClients":)") + clients + "}")).NewClients, expected);
    // Figures in a summary are numbers, so the text "1e3" becomes 1000, and fields that were not
    // sent stay 0.
    EXPECT_EQ(ReportSummary::FromJson(J(R"({"netDeposits":-250.5,"tradingVolume":"1e3"})")),
              (ReportSummary{1000, 0, -250.5, 0}));
}

TEST(ReportTable, SplitsTheReportTextIntoHeaderAndRows) {
    struct Case {
        const char* csv;
        QStringList header;
        QList<QStringList> rows;
    };
    // A line ends at \r\n, \n or a lone \r. After the header, a line with one empty field is
    // dropped, even when that field is quoted, but "," is kept as two empty fields. A blank first
    // line still becomes the header. Quoted fields may hold commas, line breaks and doubled
    // quotes. Spaces are kept, and rows longer or shorter than the header are neither cut nor
    // padded.
    const Case cases[] = {
        {"", {}, {}},
        {"Date,Amount\r\n\r\n2026-01-01,10.50\n2026-01-02,=1+1\n", {"Date", "Amount"}, {{"2026-01-01", "10.50"}, {"2026-01-02", "=1+1"}}},
        {"A,B\n,\n", {"A", "B"}, {{"", ""}}},
        {"A\n\"x, \"\"y\"\"\nz\",2", {"A"}, {{"x, \"y\"\nz", "2"}}},
        {"\nA", {""}, {{"A"}}},
        {"A,B\n 1 ,2,3\n4", {"A", "B"}, {{" 1 ", "2", "3"}, {"4"}}},
        {"A\r\"\"\r", {"A"}, {}},
    };
    for (const Case& c : cases) {
        const ReportTable t = ReportTable::FromCsv("deposits", c.csv);
        SCOPED_TRACE(c.csv);
        EXPECT_EQ(t.Kind, "deposits");
        // The original text is kept beside the split rows, unchanged down to its line ends and
        // blank lines.
        EXPECT_EQ(t.Csv, c.csv);
        EXPECT_EQ(t.Header, c.header);
        EXPECT_EQ(t.Rows, c.rows);
    }
}
