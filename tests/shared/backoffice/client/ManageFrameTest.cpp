/*
 * Checks how raw answers of the manage API become typed results, without a server: each test
 * builds a JSON element or an ApiResult in memory and passes it to static functions of ApiClient,
 * BackOfficeClient, ManageAnswers or ClientAnswers. Two rules run through the tests. An answer of
 * the wrong shape becomes a failed result with an exact error text, not an exception, and the HTTP
 * status and delivery state given in must come out again. How strict a reader is differs by
 * endpoint, so several cases fix what is tolerated (a missing list, a number in quotes) as well as
 * what is refused.
 */
#include "shared/backoffice/client/BackOfficeClient.h"
#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/client/ManageAnswers.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <functional>

namespace ondel::backoffice {
namespace {

using api::ApiClient;
using api::ApiResult;
using io::JsonElement;

// QByteArray reads up to the terminating NUL, so the bodies must be plain C strings. Callers
// handle nullptr themselves, because "no body" has to become a default JsonElement and not parsed
// empty text.
JsonElement Parse(const char* text) { return io::ParseJson(QByteArray(text)); }

// Wraps a body as the successful HTTP answer that the ManageAnswers readers receive. A null
// pointer gives the default element, which error texts call Undefined; that is a different case
// from the JSON text null, which they call Null.
ApiResult<JsonElement> Answer(const char* body, int status = 200) {
    return ApiResult<JsonElement>::Success(body ? Parse(body) : JsonElement(), status);
}

ManageNotification ReadNotification(const JsonElement& e) { return ManageNotification::FromJson(e); }

struct ListCase {
    const char* Body;            // nullptr: no body at all
    // Without a key only a bare array is accepted, so {"rows":[]} fails as an Object; with "rows"
    // the same body is an empty list. The key also changes the refusal text, which then names both
    // accepted forms.
    std::optional<QString> RowsKey;
    bool Ok;
    // Also compared for refused bodies, where it is 0: a failed result must still hold an empty
    // list.
    int Rows;
    // The part after the common prefix "unexpected response from ", which is added where the texts
    // are compared. Empty for accepted bodies.
    QString Error;
};

// The kind named in the error is that of the whole body, not of the member: {"rows":5} is reported
// as Object, not Number. The key is matched by exact case, so "Rows" does not count as "rows". An
// empty object is still an element, which is why the list with n1 and {} has two rows.
TEST(ManageFrame, ListAnswersAreReadByTheListRule) {
    const QString p = QStringLiteral("/api/manage/notifications");
    const ListCase cases[] = {
        {nullptr, std::nullopt, false, 0, p + ": expected a list, got Undefined"},
        {"{\"rows\":5}", QStringLiteral("rows"), false, 0, p + ": expected a list or \"rows\", got Object"},
        {"[]", std::nullopt, true, 0, {}},
        {"{\"rows\":[]}", QStringLiteral("rows"), true, 0, {}},
        {"{\"rows\":[]}", std::nullopt, false, 0, p + ": expected a list, got Object"},
        {"{\"Rows\":[{}]}", QStringLiteral("rows"), false, 0, p + ": expected a list or \"rows\", got Object"},
        {"[{\"id\":\"n1\"},{}]", std::nullopt, true, 2, {}},
        {"\"x\"", std::nullopt, false, 0, p + ": expected a list, got String"},
        {"3", std::nullopt, false, 0, p + ": expected a list, got Number"},
        {"true", std::nullopt, false, 0, p + ": expected a list, got True"},
        {"false", std::nullopt, false, 0, p + ": expected a list, got False"},
        {"null", std::nullopt, false, 0, p + ": expected a list, got Null"},
    };
    for (const ListCase& c : cases) {
        SCOPED_TRACE(c.Body ? c.Body : "(no body)");
        // Status 207 goes in with each body and must come back on success and failure alike, so a
        // refusal by shape may not replace the status the server sent.
        const auto r = ApiClient::ParseListBody<ManageNotification>(c.Body ? Parse(c.Body) : JsonElement(), &ReadNotification,
                                                                    p, 207, c.RowsKey);
        EXPECT_EQ(r.Ok(), c.Ok);
        EXPECT_EQ(r.Status(), 207);
        EXPECT_EQ(r.Value().size(), c.Rows);
        EXPECT_TRUE(r.ErrorBody().isEmpty());
        if (!c.Ok) {
            EXPECT_EQ(r.Error(), QStringLiteral("unexpected response from ") + c.Error);
        }
    }
}

// The first element is readable and the second is the number 7. One bad element fails the whole
// list, so a caller never gets a shortened list that looks complete.
TEST(ManageFrame, AReaderThatRefusesAnElementRefusesTheListWithoutThrowing) {
    const auto r = ApiClient::ParseListBody<ManageAuditRow>(Parse("[{\"id\":\"a\"},7]"), &ManageAuditRow::FromJson,
                                                            QStringLiteral("/api/manage/audit"), 200);
    EXPECT_FALSE(r.Ok());
    EXPECT_TRUE(r.Error().startsWith(QStringLiteral("unexpected response from /api/manage/audit: "))) << r.Error().toStdString();
    // A refused shape keeps HTTP 200, so callers have to ask Ok() and cannot judge success by the
    // status.
    EXPECT_EQ(r.Status(), 200);
}

// Status 403 is needed in each accepted case. Beyond that, either the JSON body carries the code
// in "error", or the error text contains the spelled-out phrase. The code as bare error text, or a
// body that is not JSON, does not count.
TEST(ManageFrame, TwoFactorSetupRefusalsAreToldFromOthers) {
    struct Case { int Status; QString Error; QString Body; bool Expected; };
    const Case cases[] = {
        {403, QStringLiteral("FORBIDDEN"), QStringLiteral("{\"error\":\"TWO_FACTOR_SETUP_REQUIRED\"}"), true},
        {401, QStringLiteral("x"), QStringLiteral("{\"error\":\"TWO_FACTOR_SETUP_REQUIRED\"}"), false},
        {403, QStringLiteral("Two-Factor Setup Required before anything else"), QString(), true},
        {403, QStringLiteral("TWO_FACTOR_SETUP_REQUIRED"), QString(), false},
        {403, QStringLiteral("x"), QStringLiteral("two_factor_setup_required"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Error.toStdString());
        // Fail takes error, status, body, while Case lists the status first; keep the order in
        // mind when adding cases.
        EXPECT_EQ(ApiClient::IsTwoFactorSetupRequired(ApiResult<int>::Fail(c.Error, c.Status, c.Body)), c.Expected);
    }
    // A successful result is never such a refusal, even when it carries status 403.
    EXPECT_FALSE(ApiClient::IsTwoFactorSetupRequired(ApiResult<int>::Success(1, 403)));
}

TEST(ManageFrame, IsoKeepsTheClockDigitsInUtcAsPlainText) {
    const QDateTime utc(QDate(2024, 3, 5), QTime(7, 8, 9, 500), QTimeZone::utc());
    EXPECT_EQ(ApiClient::Iso(utc), QStringLiteral("2024-03-05T07:08:09.500Z"));
    // With local time the expected text is still fixed, so the test gives the same result in
    // whatever zone the machine runs.
    const QDateTime local(QDate(2024, 3, 5), QTime(7, 8, 9, 500), Qt::LocalTime);
    EXPECT_EQ(ApiClient::Iso(local), QStringLiteral("2024-03-05T07:08:09.500Z"));
    const QDateTime offset(QDate(2024, 12, 31), QTime(23, 59, 59, 7), QTimeZone(3600));
    EXPECT_EQ(ApiClient::Iso(offset), QStringLiteral("2024-12-31T23:59:59.007Z"));
}

// The prefix is matched without regard to case, but the type must be png and the payload must be
// clean base64. QByteArray::fromBase64 skips illegal characters by default, so without a strict
// check the payload with "*" would decode as if it were whole.
TEST(ManageFrame, PngDataUrisAreDecodedOnlyWhenWhole) {
    struct Case { QString Text; std::optional<QByteArray> Expected; };
    const Case cases[] = {
        {QStringLiteral("data:image/png;base64,iVBORw=="), QByteArray::fromBase64("iVBORw==")},
        {QStringLiteral("DATA:IMAGE/PNG;BASE64,iVBORw=="), QByteArray::fromBase64("iVBORw==")},
        {QString(), std::nullopt},
        {QStringLiteral("data:image/jpeg;base64,iVBORw=="), std::nullopt},
        {QStringLiteral("data:image/png;base64,iVB*ORw=="), std::nullopt},
        {QStringLiteral("data:image/png;base64,iVBéORw=="), std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Text.toStdString());
        EXPECT_EQ(ApiClient::PngFromDataUri(c.Text), c.Expected);
    }
}

TEST(ManageFrame, IdentifiersAndQueriesAreEscapedAndDotSegmentsRefused) {
    // The slash is escaped so that an identifier cannot add a path level; é becomes its two UTF-8
    // bytes C3 A9, and ~ stays because it is an unreserved URL character.
    EXPECT_EQ(BackOfficeClient::Segment(QStringLiteral("a/b é~ 1")), QStringLiteral("a%2Fb%20%C3%A9~%201"));
    // An empty segment and the dot segments would change which path the URL names, so they give no
    // segment at all. Three dots have no such meaning and pass.
    for (const QString& id : {QString(), QStringLiteral("."), QStringLiteral("..")})
        EXPECT_EQ(BackOfficeClient::Segment(id), std::nullopt) << id.toStdString();
    EXPECT_EQ(BackOfficeClient::Segment(QStringLiteral("...")), QStringLiteral("..."));
    // A blank value drops its whole parameter, so the question mark goes before the first
    // parameter that is left. When none is left the result is empty, without a lone question mark.
    EXPECT_EQ(BackOfficeClient::Query({{"q", QStringLiteral("  ")}, {"beforeId", QStringLiteral("a:1")}}),
              QStringLiteral("?beforeId=a%3A1"));
    EXPECT_EQ(BackOfficeClient::Query({{"q", QString()}}), QString());
    const auto refused = BackOfficeClient::RefusedIdentifier<JsonElement>();
    // Marked as not sent, so the caller can tell that the server never saw the request.
    EXPECT_TRUE(refused.NotSent());
    EXPECT_EQ(refused.Error(), QStringLiteral("invalid identifier"));
}

// A failure has to change its value type on the way up, here from JsonElement to QString. If the
// delivery state were lost in that step, an unknown outcome would look like a plain failure and
// invite sending again.
TEST(ManageFrame, CarriedFailuresKeepTheirDeliveryState) {
    const auto lost = ApiResult<JsonElement>::Unknown();
    const auto carried = BackOfficeClient::Carried<QString>(lost);
    EXPECT_TRUE(carried.OutcomeUnknown());
    EXPECT_EQ(carried.Error(), lost.Error());
    const auto never = ApiResult<JsonElement>::Fail(QStringLiteral("network error: x"), 0, QString()).WithDelivery(api::Delivery::NotSent);
    EXPECT_TRUE(ManageAnswers::Admins(never, QStringLiteral("/api/manage/admins")).NotSent());
    const auto refused = ApiResult<JsonElement>::Fail(QStringLiteral("FORBIDDEN"), 403, QStringLiteral("{\"error\":\"FORBIDDEN\"}"));
    // NewPassword hands the server's error body on, while Admins drops it in the next check; only
    // the first kind can be searched for an error code later.
    EXPECT_TRUE(ManageAnswers::NewPassword(refused).ErrorBody().contains(QStringLiteral("FORBIDDEN")));   // with body
    EXPECT_TRUE(ManageAnswers::Admins(refused, QStringLiteral("/api/manage/admins")).ErrorBody().isEmpty());
}

TEST(ManageAnswers, RecordAnswersOfTheWrongShapeFailInsteadOfThrowing) {
    const QString admins = QStringLiteral("/api/manage/admins");
    // No body at all is refused like a body of the wrong kind.
    EXPECT_EQ(ManageAnswers::Admins(Answer(nullptr), admins).Error(), QStringLiteral("unexpected answer"));
    EXPECT_EQ(ManageAnswers::Admins(Answer("[]", 201), admins).Status(), 201);
    EXPECT_EQ(ManageAnswers::SignIns(Answer("\"x\"")).Error(), QStringLiteral("unexpected answer"));
    const auto dashboard = ManageAnswers::Dashboard(Answer("[]", 200));
    EXPECT_EQ(dashboard.Error(), QStringLiteral("unexpected answer"));
    EXPECT_EQ(dashboard.Status(), 200);

    // A missing "rows" is no error here: the answer is read with an empty list. The same holds for
    // "rows" that is an object, so only the outer shape is strict.
    const auto onlyId = ManageAnswers::Admins(Answer("{\"currentAdminId\":\"a1\"}"), admins);
    ASSERT_TRUE(onlyId.Ok());
    EXPECT_EQ(onlyId.Value().CurrentAdminId, QStringLiteral("a1"));
    EXPECT_TRUE(onlyId.Value().Rows.isEmpty());
    const auto rowsObject = ManageAnswers::Admins(Answer("{\"rows\":{}}"), admins);
    ASSERT_TRUE(rowsObject.Ok());
    EXPECT_TRUE(rowsObject.Value().Rows.isEmpty());
    // Once "rows" is an array its elements are read strictly, and the error now names the path
    // that was passed in.
    const auto badRow = ManageAnswers::Admins(Answer("{\"rows\":[3]}"), admins);
    EXPECT_TRUE(badRow.Error().startsWith(QStringLiteral("unexpected response from /api/manage/admins: ")));

    // Either of the two lists may be missing; the one that is present is still read.
    const auto devices = ManageAnswers::SignIns(Answer("{\"devices\":[{\"ip\":\"1.2.3.4\"}]}"));
    ASSERT_TRUE(devices.Ok());
    EXPECT_EQ(devices.Value().Devices.size(), 1);
    EXPECT_TRUE(devices.Value().SignIns.isEmpty());
}

// The written form of a number counts, not only its value: 2.0 and 1e3 are whole numbers, yet both
// are refused, while 2 and 1000 are read below.
TEST(ManageAnswers, AnswersWhoseReaderRefusesFailWithTheReason) {
    struct Outcome {
        bool Ok;
        QString Error;
        int Status;
    };
    // Reduces results of different value types to one plain struct, so that a single table can
    // hold lead, audit and dashboard answers.
    const auto outcome = [](const auto& r) { return Outcome{r.Ok(), r.Error(), r.Status()}; };
    const QString leads = QStringLiteral("/api/manage/crm/leads"), audit = QStringLiteral("/api/manage/audit");
    const struct {
        const char* Name;
        // Kept as a function and not as a finished result, so that the reading happens inside
        // EXPECT_NO_THROW in the loop.
        std::function<Outcome()> Read;
        QString Error;
    } cases[] = {
        {"lead count 2.0", [&] { return outcome(ClientAnswers::LeadList(Answer(R"({"rows":[],"counts":{"NEW":2.0}})", 203), leads)); },
         "unexpected response from /api/manage/crm/leads: lead count NEW 2.0 is not a whole 32-bit number"},
        {"audit ticket 1e3", [&] { return outcome(ManageAnswers::Audit(Answer(R"([{"id":"a","order":{"ticket":1e3}}])", 203), audit)); },
         "unexpected response from /api/manage/audit: order ticket 1e3 is not a whole 64-bit number"},
        {"dashboard currency entry", [&] { return outcome(ManageAnswers::Dashboard(Answer(R"({"clients":{"byCurrency":[{},5]}})", 203))); },
         "unexpected answer: clients: currency entry: expected an object, got Number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        // Starts with values that fail the checks below, so a reader that throws before assigning
        // cannot pass by accident.
        Outcome o{true, {}, 0};
        EXPECT_NO_THROW(o = c.Read());
        EXPECT_FALSE(o.Ok);
        EXPECT_EQ(o.Error, c.Error);
        EXPECT_EQ(o.Status, 203);
    }
    // The same answers with whole numbers and objects are read.
    EXPECT_EQ(ClientAnswers::LeadList(Answer(R"({"rows":[],"counts":{"NEW":2}})"), leads).Value().Counts.value(QStringLiteral("NEW")), 2);
    EXPECT_TRUE(ManageAnswers::Audit(Answer(R"([{"id":"a","order":{"ticket":1000}}])"), audit).Ok());
    EXPECT_EQ(ManageAnswers::Dashboard(Answer(R"({"clients":{"byCurrency":[{"currency":"EUR"}]}})")).Value().Clients->ByCurrency.size(), 1);
}

TEST(ManageAnswers, SignInAndTwoFactorAnswers) {
    // While the second factor is pending, the id and role in the answer are left out of the
    // outcome. Only the token and the typed address are kept, so a half-finished login carries no
    // identity.
    const auto pending = ManageAnswers::Login(Answer("{\"requiresTwoFactor\":true,\"pendingToken\":\"t\",\"id\":\"x\",\"role\":\"R\"}"),
                                              QStringLiteral("a@b"));
    ASSERT_TRUE(pending.Ok());
    EXPECT_EQ(pending.Value(), (ManageLoginOutcome{true, QStringLiteral("t"), {}, QStringLiteral("a@b"), {}, {}, false}));
    EXPECT_EQ(ManageAnswers::Login(Answer("{\"id\":\"1\"}"), QString()).Value().Email, QString());
    // The answer has no address of its own, so the typed one is used.
    EXPECT_EQ(ManageAnswers::Login(Answer("{\"id\":\"1\"}"), QStringLiteral("typed@x")).Value().Email, QStringLiteral("typed@x"));

    // Entries that are not strings are skipped and do not fail the answer: "a", 1, "b" gives two
    // codes.
    EXPECT_EQ(ManageAnswers::BackupCodes(Answer("{\"backupCodes\":[\"a\",1,\"b\"]}")).Value(), (QStringList{"a", "b"}));
    EXPECT_TRUE(ManageAnswers::BackupCodes(Answer("{}")).Value().isEmpty());
    EXPECT_TRUE(ManageAnswers::BackupCodes(Answer("[\"a\"]")).Ok());
    // Lenient reading of a count: a quoted number is accepted, a missing one is 0, and 2.5 gives
    // 2.
    EXPECT_EQ(ManageAnswers::RevokedSessions(Answer("{\"revokedSessions\":\"2\"}")).Value(), 2);
    EXPECT_EQ(ManageAnswers::RevokedSessions(Answer("{}")).Value(), 0);
    EXPECT_EQ(ManageAnswers::RevokedSessions(Answer("{\"revokedSessions\":2.5}")).Value(), 2);

    // "3.5" is read as 4 while 2.5 above gave 2, so cutting off decimals would not satisfy this
    // check.
    const auto status = ManageAnswers::TwoFactorStatus(Answer("{\"unusedBackupCodes\":\"3.5\"}"));
    EXPECT_EQ(status.Value(), (AdminTwoFactorStatus{false, 4}));
    const auto setup = ManageAnswers::Setup(Answer("{\"secret\":\"S\",\"uri\":\"otpauth://x\"}"));
    EXPECT_EQ(setup.Value().Secret, QStringLiteral("S"));
    // The QR image is optional: a missing or non-PNG data URI leaves it unset, and the setup is
    // still read with its secret.
    EXPECT_EQ(setup.Value().QrPng, std::nullopt);
    EXPECT_EQ(ManageAnswers::Setup(Answer("{\"qrCodeDataUri\":\"data:image/gif;base64,R0lG\"}")).Value().QrPng, std::nullopt);
}

TEST(ManageAnswers, IncidentsReportsAndSettings) {
    const QString p = QStringLiteral("/api/manage/emergency/incidents");
    // Looser than the common list rule: "rows" that is not an array gives an empty list here and
    // no failure.
    const auto numberRows = ManageAnswers::Incidents(Answer("{\"rows\":5}"), p);
    EXPECT_TRUE(numberRows.Ok());
    EXPECT_TRUE(numberRows.Value().isEmpty());
    EXPECT_EQ(ManageAnswers::Incidents(Answer("[{\"id\":\"i1\"}]"), p).Value().size(), 1);
    EXPECT_EQ(ManageAnswers::Incidents(Answer("{\"rows\":[{\"id\":\"i1\"},{\"id\":\"i2\"}]}"), p).Value().size(), 2);

    // The text covers the CSV edge cases in one go: CRLF and LF line ends, a quoted field with a
    // comma and a doubled quote (read as x,"y), a blank line that gives no row, and a lone comma
    // that gives a row of two empty fields.
    const auto report = ManageAnswers::Report(
        QStringLiteral("clients"), ApiResult<ApiClient::Download>::Success({QByteArray("a,b\r\n\"x,\"\"y\",2\r\n\r\n,\n"), "text/csv"}, 200));
    ASSERT_TRUE(report.Ok());
    EXPECT_EQ(report.Value().Header, (QStringList{"a", "b"}));
    EXPECT_EQ(report.Value().Rows, (QList<QStringList>{{"x,\"y", "2"}, {"", ""}}));
    const auto missing = ManageAnswers::Report(QStringLiteral("x"), ApiResult<ApiClient::Download>::Fail(QStringLiteral("request failed (404)"), 404, QString()));
    EXPECT_EQ(missing.Error(), QStringLiteral("request failed (404)"));

    // One body is read into a pair, the settings first and the feature flags second.
    const auto flags = ManageAnswers::SettingsWithFlags(Answer("{\"name\":\"B\",\"pricingEngineEnabled\":true}"), QStringLiteral("/s"));
    ASSERT_TRUE(flags.Ok());
    EXPECT_EQ(flags.Value().first.Name, QStringLiteral("B"));
    EXPECT_EQ(flags.Value().second.PricingEngineEnabled, true);
    EXPECT_FALSE(ManageAnswers::SettingsWithFlags(Answer("[]"), QStringLiteral("/s")).Ok());

    // Only values that are set are written. An unset one is left out entirely and not sent as
    // null, so saving one setting does not mention the others.
    EXPECT_EQ(api::JsonBody::Serialize(ManageAnswers::SaveSettingsBody(std::nullopt, 200, std::nullopt)),
              QStringLiteral("{\"defaultAccountLeverage\":200}"));
    EXPECT_EQ(api::JsonBody::Serialize(ManageAnswers::SaveSettingsBody(std::nullopt, std::nullopt, std::nullopt)), QStringLiteral("{}"));
}

TEST(ManageAnswers, AuditPagesKeepTheServersCut) {
    // The paging facts travel in the headers and not in the body, so they have to survive the
    // change from a JsonElement result to a page result.
    const auto headers = std::make_shared<const api::ApiHeaders>(api::ApiHeaders{
        {"x-truncated", "true"}, {"x-total-count", "900"}, {"x-row-limit", "100"}});
    const auto page = ManageAnswers::Audit(Answer("[{\"id\":\"a\",\"action\":\"X\"}]").WithHeaders(headers), QStringLiteral("/api/manage/audit"));
    ASSERT_TRUE(page.Ok());
    // The array itself says nothing about older rows; HasOlder follows the truncation header, and
    // without headers it is false.
    EXPECT_TRUE(page.Value().HasOlder);
    EXPECT_TRUE(page.Truncated());
    EXPECT_EQ(page.TotalCount(), 900);
    EXPECT_EQ(page.RowLimit(), 100);
    const auto whole = ManageAnswers::Audit(Answer("[]"), QStringLiteral("/api/manage/audit"));
    EXPECT_FALSE(whole.Value().HasOlder);
    EXPECT_FALSE(whole.Truncated());
    EXPECT_EQ(ManageAnswers::Audit(Answer("{}"), QStringLiteral("/api/manage/audit")).Error(),
              QStringLiteral("unexpected response from /api/manage/audit: expected a list, got Object"));
}

}  // namespace
}  // namespace ondel::backoffice
