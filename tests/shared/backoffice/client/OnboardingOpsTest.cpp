/*
 * Checks the onboarding calls of the back-office client at the level of single requests: the
 * method, target and body that go out, and how the answer is read. Most calls sit in one table
 * that RunOpsTable compares with the broker's log, where later rows use ids and states produced by
 * earlier ones. The other tests cover what is refused before sending, what the server refuses by
 * role, scope or value, and which e-mails a resend causes. Uploads read files the fixture writes
 * to a temporary folder. The record of a missing resend route is shared by the process and has to
 * be reset around its test.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/onboarding/LarApproval.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <cmath>

namespace ondel::test {
namespace {

using backoffice::BackOfficeClient;
using backoffice::ResendVerificationSupport;

// A file signature followed by filler, which is enough for the server to accept the file as a
// picture. The length is given explicitly so that exactly these eight bytes are taken.
const QByteArray KycPng = QByteArray("\x89PNG\r\n\x1a\n", 8) + QByteArray(300, 'a');
// 204 bytes in all. The table uploads them as the back side and later expects the very same bytes
// in the download.
const QByteArray KycJpeg = QByteArray("\xff\xd8\xff\xe0", 4) + QByteArray(200, 'b');
const QByteArray KycPdf = QByteArray("%PDF-1.7\n") + QByteArray(100, 'c');

class OnboardingOpsTest : public StaffSuite {
protected:
    static QString Made(const char* path, const QString& json) { return broker->Made(QLatin1String(path), json); }
    // Writes a file into the fixture's folder and returns its path. The QFile closes on return, so
    // the bytes are on disk before an upload opens them. Using a name twice replaces the earlier
    // file.
    QString File(const char* name, const QByteArray& bytes) {
        const QString path = _files.filePath(QLatin1String(name));
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // The e-mails the broker sent to one address, by kind.
    static QStringList EmailsTo(const QString& to) {
        // Reads the mail log through a client of its own, so the staff client under test is not
        // involved. The kinds keep the order of the broker's list, which callers compare exactly.
        auto c = broker->NewClient();
        QStringList kinds;
        for (const io::JsonElement& e : Await(c.Api->GetJsonAsync(QStringLiteral("/dev/emails"))).Value().Get(u"emails").Items())
            if (e.Get(u"to").String() == to)
                kinds.append(e.Get(u"kind").String());
        return kinds;
    }
    // The form fields of a logged multipart body, in order.
    static QStringList PartNames(const QString& body) {
        QStringList names;
        // The lookbehind skips a name that is only the tail of a longer word. A part headed
        // name="front"; filename="front.png" therefore yields front once and not front.png as
        // well.
        static const QRegularExpression name(QStringLiteral("(?<![a-z])name=\"([^\"]*)\""));
        for (auto it = name.globalMatch(body); it.hasNext();)
            names.append(it.next().captured(1));
        return names;
    }

    // Removed with its contents when the fixture is destroyed. GoogleTest builds a new fixture for
    // each test, so files never carry over.
    QTemporaryDir _files;
};

TEST_F(OnboardingOpsTest, EveryKycApplicationAndPartnerOperationSendsItsRequestAndReadsItsAnswer) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    BackOfficeClient& o = *c.Office;
    // Ids by the names used in braces in the row targets. The rows capture this map by reference,
    // and two entries, uploaded and ib, get their value only while the rows run.
    QHash<QString, QString> v;
    v["client"] = Made("/dev/registration", R"({"email":"ana@portal.localhost","fullName":"Ana Portal","country":"PT","phone":"+351 1"})");
    v["kyc"] = Made("/dev/kyc-submission", R"({"account":"5002","documentType":"passport","addressProof":true})");
    v["ckyc"] = Made("/dev/kyc-submission", QStringLiteral(R"({"clientId":"%1","documentType":"national_id"})").arg(v["client"]));
    // Three applications, one for each decision below: approved with nothing chosen, approved with
    // every choice made, and rejected. A decided application cannot be decided again, so they
    // cannot share one.
    v["lar1"] = Made("/dev/application", QStringLiteral(R"({"clientId":"%1"})").arg(v["client"]));
    v["lar2"] = Made("/dev/application", QStringLiteral(R"({"clientId":"%1","accountTypeName":"Pro"})").arg(v["client"]));
    v["lar3"] = Made("/dev/application", QStringLiteral(R"({"clientId":"%1"})").arg(v["client"]));
    // The account that becomes the client side of the partner relationship with 5001.
    ASSERT_EQ(broker->Control("/dev/client-account", R"({"number":"7201","owner":"cli-ib","balance":500})"), 200);
    const QString front = File("front.png", KycPng), back = File("back.jpg", KycJpeg), proof = File("bill.pdf", KycPdf);

    // A form upload's row names its part names joined by ",".
    const std::vector<OpsRow> rows = {
        {"GET", "/api/manage/kyc-requests", "", [&] {
             const auto r = Await(o.FetchKycRequestsAsync());
             ASSERT_TRUE(r.Ok());
             ASSERT_FALSE(r.Value().isEmpty());
             EXPECT_EQ(r.Value()[0].Id, v["kyc"]);
             EXPECT_TRUE(r.Value()[0].HasAddressProof);
             EXPECT_EQ(r.Value()[0].AccountFullName, QStringLiteral("Bo Live"));
         }},
        {"GET", "/api/manage/kyc-requests/{kyc}/document?side=addressProof", "", [&] {
             const auto r = Await(o.FetchKycDocumentAsync(v["kyc"], "addressProof"));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().MediaType, QStringLiteral("application/pdf"));
         }},
        {"GET", "/api/manage/kyc-requests/{kyc}/document?side=the%20back", "", [&] {
             // The space in the side has to travel as %20, as the target shows. No such side
             // exists, so the answer is 404, but the request is still sent and logged.
             EXPECT_EQ(Await(o.FetchKycDocumentAsync(v["kyc"], "the back")).Status(), 404);
         }},
        {"PATCH", "/api/manage/kyc-requests/{kyc}", R"({"action":"REJECT","rejectionReason":"blurred"})", [&] {
             EXPECT_TRUE(Await(o.KycActionAsync(v["kyc"], "REJECT", "blurred")).Ok());
         }},
        {"GET", "/api/manage/client-kyc-requests", "", [&] {
             const auto r = Await(o.FetchClientKycRequestsAsync());
             ASSERT_TRUE(r.Ok());
             // This check was submitted with a clientId instead of an account number, which is why
             // it is read from the client list and not from the account list above.
             EXPECT_EQ(r.Value()[0].ClientId, v["client"]);
             // The registration was never confirmed, so the check must report the client's e-mail
             // as unverified.
             EXPECT_EQ(r.Value()[0].ClientEmailVerified, false);
             EXPECT_EQ(r.Value()[0].SourceOfFunds, QStringLiteral("salary"));
         }},
        {"GET", "/api/manage/client-kyc-requests/{ckyc}/document?side=front", "", [&] {
             const auto r = Await(o.FetchClientKycDocumentAsync(v["ckyc"], "front"));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().MediaType, QStringLiteral("image/png"));
         }},
        {"PATCH", "/api/manage/client-kyc-requests/{ckyc}", R"({"action":"APPROVE","rejectionReason":""})", [&] {
             EXPECT_TRUE(Await(o.ClientKycActionAsync(v["ckyc"], "APPROVE", "")).Ok());
         }},
        // The three part sets: the front alone, front and back, all three in their order.
        {"POST", "/api/manage/accounts/5001/kyc", "documentType,front", [&] {
             // The empty back and proof paths leave their parts out of the form altogether, so the
             // log shows documentType and front and no empty parts.
             EXPECT_EQ(Await(o.UploadAccountKycAsync("5001", "passport", front, "", "")).Status(), 201);
         }},
        {"POST", "/api/manage/accounts/5001/kyc", "documentType,front,back", [&] {
             EXPECT_EQ(Await(o.UploadAccountKycAsync("5001", "national_id", front, back, "")).Status(), 201);
         }},
        {"POST", "/api/manage/accounts/5001/kyc", "documentType,front,back,addressProof", [&] {
             const auto r = Await(o.UploadAccountKycAsync("5001", "drivers_license", front, back, proof));
             EXPECT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             // Kept for the next row, which downloads the back side of this very upload.
             v["uploaded"] = r.Value().Get(u"id").String();
         }},
        {"GET", "/api/manage/kyc-requests/{uploaded}/document?side=back", "", [&] {
             const auto r = Await(o.FetchKycDocumentAsync(v["uploaded"], "back"));
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value().Bytes, KycJpeg);   // kept and served back byte for byte
             EXPECT_EQ(r.Value().MediaType, QStringLiteral("image/jpeg"));
         }},
        {"GET", "/api/manage/live-account-requests", "", [&] {
             const auto r = Await(o.FetchLiveAccountRequestsAsync());
             ASSERT_TRUE(r.Ok());
             // The list comes newest first: lar3 was made last and leads, and lar2, the one with
             // the Pro type, follows it.
             EXPECT_EQ(r.Value()[0].Id, v["lar3"]);
             EXPECT_EQ(r.Value()[1].AccountTypeName, QStringLiteral("Pro"));
         }},
        {"PATCH", "/api/manage/live-account-requests/{lar1}", R"({"action":"APPROVE"})", [&] {
             // Choices that were not made are left out of the body instead of being sent as empty
             // or null, so the action stands alone in it.
             const auto r = Await(o.ApproveLiveAccountRequestAsync(v["lar1"], "", std::nullopt, ""));
             ASSERT_TRUE(r.Ok()) << r.ErrorBody().toStdString();
             EXPECT_FALSE(backoffice::LarApproval::CreatedAccountNumber(r.Value()).isEmpty());
         }},
        {"PATCH", "/api/manage/live-account-requests/{lar2}", R"({"action":"APPROVE","groupId":"grp-pro","leverage":200,"accountTypeId":"pro"})", [&] {
             const auto r = Await(o.ApproveLiveAccountRequestAsync(v["lar2"], "grp-pro", 200, "pro"));
             ASSERT_TRUE(r.Ok());
             // The leverage goes out as a number and is read back from the answer, which shows
             // that the server applied the choice.
             EXPECT_EQ(r.Value().Get(u"leverage").Int64(), 200);
         }},
        {"PATCH", "/api/manage/live-account-requests/{lar3}", R"({"action":"REJECT","rejectionReason":"incomplete"})", [&] {
             EXPECT_TRUE(Await(o.LiveAccountRequestActionAsync(v["lar3"], "REJECT", "incomplete")).Ok());
         }},
        {"GET", "/api/manage/clients", "", [&] {
             const auto r = Await(o.FetchRegistrationsAsync());
             ASSERT_TRUE(r.Ok());
             EXPECT_EQ(r.Value()[0].Email, QStringLiteral("ana@portal.localhost"));
             EXPECT_FALSE(r.Value()[0].Verified);
         }},
        {"POST", "/api/manage/clients/{client}/resend-verification", "", [&] {
             const auto r = Await(o.ResendClientVerificationAsync(v["client"]));
             EXPECT_TRUE(r.Sent);
             EXPECT_EQ(r.To, QStringLiteral("ana@portal.localhost"));
         }},
        {"POST", "/api/manage/ib-relationships", R"({"ibAccountId":"5001","clientAccountId":"7201","commissionType":"PER_LOT","commissionRate":"12.3457"})", [&] {
             // The rate is passed as a double but sent as text. 12.3457 uses all four decimals
             // that are allowed and must arrive without rounding or extra digits.
             const auto r = Await(o.CreateIbRelationshipAsync("5001", "7201", "PER_LOT", 12.3457));
             ASSERT_EQ(r.Status(), 201) << r.ErrorBody().toStdString();
             v["ib"] = r.Value().Get(u"id").String();
         }},
        {"GET", "/api/manage/ib-relationships", "", [&] {
             const auto r = Await(o.FetchIbRelationshipsAsync());
             ASSERT_TRUE(r.Ok());
             // The relationship created in the row above is expected at the end of this list,
             // unlike the applications, where the newest leads.
             EXPECT_EQ(r.Value().last().CommissionRate, QStringLiteral("12.3457"));
         }},
        {"PATCH", "/api/manage/ib-relationships/{ib}", R"({"commissionType":"PERCENTAGE","commissionRate":"0.5"})", [&] {
             EXPECT_TRUE(Await(o.SetIbCommissionAsync(v["ib"], "PERCENTAGE", "0.5")).Ok());
             // Gives the relationship 25.00 of commission after its terms were edited, so that the
             // PAY row below has an amount to pay.
             broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"25.00"})").arg(v["ib"]));
         }},
        {"PATCH", "/api/manage/ib-relationships/{ib}", R"({"action":"PAY"})", [&] {
             const auto r = Await(o.PayIbCommissionAsync(v["ib"]));
             EXPECT_EQ(r.Status(), 202);   // waits for a second staff member
             EXPECT_EQ(r.Value().Get(u"amount").String(), QStringLiteral("25.00"));
         }},
        {"POST", "/api/manage/ib-partners/5001/suspend", R"({"reason":"audit"})", [&] { EXPECT_TRUE(Await(o.SuspendPartnerAsync("5001", "audit")).Ok()); }},
        {"POST", "/api/manage/ib-partners/5001/resume", "{}", [&] {
             EXPECT_TRUE(Await(o.ResumePartnerAsync("5001")).Ok());
             // Adds 10.00 while the 25.00 from the PAY row still waits for its second approval.
             // The release below must therefore report 10.00 and not 35.00.
             broker->Control("/dev/ib-commission", QStringLiteral(R"({"relationshipId":"%1","amount":"10.00"})").arg(v["ib"]));
         }},
        {"POST", "/api/manage/ib-partners/5001/release-owed", R"({"note":"q3"})", [&] {
             const auto r = Await(o.ReleaseOwedAsync("5001", "q3"));
             EXPECT_EQ(r.Value().Get(u"amount").String(), QStringLiteral("10.00"));   // what is not already waiting
         }},
    };
    // Only the three upload targets end in /kyc. Their logged multipart body holds a boundary and
    // file bytes, so it is reduced to its part names, such as documentType,front,back. Other
    // bodies are compared as logged.
    RunOpsTable(*broker, rows, v, [](const OpsRow& row, const QString& logged) {
        return row.Target.endsWith(u"/kyc") ? PartNames(logged).join(u',') : logged;
    });
}

TEST_F(OnboardingOpsTest, AnUnreadableOrOversizedDocumentFailsTheUploadBeforeAnythingIsSent) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    const QString front = File("front.png", KycPng);
    const QString huge = _files.filePath(QStringLiteral("huge.png"));
    {
        QFile f(huge);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // One byte above the limit, the smallest size that has to be refused. The inner block
        // closes the file before the upload looks at it.
        ASSERT_TRUE(f.resize(BackOfficeClient::MaxKycFileBytes + 1));   // sparse: never read
    }
    // In turn: a front that does not exist, a good front with a missing back, no front at all, and
    // a good front with an oversized proof.
    const struct {
        QString Front, Back, Proof;
        const char* Reason;
    } cases[] = {
        {_files.filePath("missing.png"), "", "", ""},
        {front, _files.filePath("missing.jpg"), "", ""},
        {"", "", "", ""},
        {front, "", huge, "the file is larger than 25 MiB"},
    };
    broker->ClearRequests();
    for (const auto& t : cases) {
        SCOPED_TRACE((t.Front + u' ' + t.Back + u' ' + t.Proof).toStdString());
        const auto r = Await(c.Office->UploadAccountKycAsync("5001", "passport", t.Front, t.Back, t.Proof));
        EXPECT_FALSE(r.Ok());
        // Status 0 means that there was no HTTP answer, unlike the 400 and 413 further down, which
        // come from the server.
        EXPECT_EQ(r.Status(), 0);
        EXPECT_TRUE(r.Error().startsWith(BackOfficeClient::CouldNotReadFile)) << r.Error().toStdString();
        EXPECT_TRUE(r.Error().endsWith(QLatin1String(t.Reason)));
    }
    // Two of the cases have a readable front, so an empty log shows that all files are checked
    // before any part of the form is sent.
    EXPECT_TRUE(broker->Requests().isEmpty());

    // The server reads what arrives: a file that is no picture is refused, a body beyond its cap is 413.
    const auto text = Await(c.Office->UploadAccountKycAsync("5001", "passport", File("note.txt", "just text"), "", ""));
    EXPECT_EQ(text.Status(), 400);
    EXPECT_TRUE(text.ErrorBody().contains(QStringLiteral("FILE_TYPE_INVALID")));
    // About 9 MiB passes the client's own limit of 25 MiB, so this body does go out and it is the
    // server's smaller cap that answers.
    const auto big = Await(c.Office->UploadAccountKycAsync("5001", "passport", File("big.png", KycPng + QByteArray(9 * 1024 * 1024, 'x')), "", ""));
    EXPECT_EQ(big.Status(), 413);
}

TEST_F(OnboardingOpsTest, EachAcceptedResendSendsOneVerificationEmailAndARefusedOneNone) {
    auto c = broker->Staff(QStringLiteral("kyc"));
    // Starts from a known state, since the record of a missing route is shared with the other
    // tests in the process.
    ResendVerificationSupport::Reset();
    const QString email = QStringLiteral("resend@portal.localhost");
    const QString id = Made("/dev/registration", QStringLiteral(R"({"email":"%1","fullName":"Re Send"})").arg(email));
    EXPECT_TRUE(Await(c.Office->ResendClientVerificationAsync(id)).Sent);
    EXPECT_TRUE(Await(c.Office->ResendClientVerificationAsync(id)).Sent);
    // The registration itself sends the WELCOME mail, and the two accepted resends add one
    // VERIFY_EMAIL each.
    EXPECT_EQ(EmailsTo(email), (QStringList{"WELCOME", "VERIFY_EMAIL", "VERIFY_EMAIL"}));

    ASSERT_EQ(broker->Control("/dev/verify-email", QStringLiteral(R"({"clientId":"%1"})").arg(id)), 200);
    const auto verified = Await(c.Office->ResendClientVerificationAsync(id));
    EXPECT_FALSE(verified.Sent);
    EXPECT_EQ(verified.Code, QStringLiteral("ALREADY_VERIFIED"));
    EXPECT_EQ(verified.Status, 409);
    const auto unknown = Await(c.Office->ResendClientVerificationAsync(QStringLiteral("no-such-client")));
    EXPECT_EQ(unknown.Code, QStringLiteral("CLIENT_NOT_FOUND"));
    EXPECT_FALSE(ResendVerificationSupport::Missing());   // a 404 with a code is no missing route

    ASSERT_EQ(broker->Control("/dev/resend-verification", R"({"enabled":false})"), 200);
    // Registered while the resend route is off. The registration still sends its WELCOME mail, so
    // that is the one mail expected for this address below.
    const QString other = Made("/dev/registration", R"({"email":"off@portal.localhost"})");
    const auto off = Await(c.Office->ResendClientVerificationAsync(other));
    EXPECT_FALSE(off.Sent);
    EXPECT_EQ(off.Status, 404);
    EXPECT_TRUE(ResendVerificationSupport::Missing());
    // Still the three mails from before: the resend refused as ALREADY_VERIFIED added none.
    EXPECT_EQ(EmailsTo(email).size(), 3);
    EXPECT_EQ(EmailsTo(QStringLiteral("off@portal.localhost")), QStringList{"WELCOME"});
    ASSERT_EQ(broker->Control("/dev/resend-verification", R"({"enabled":true})"), 200);
    // Nobody signs in again here, so the record has to be cleared by hand once the route is back.
    // Otherwise later tests would find the resend items off.
    ResendVerificationSupport::Reset();
}

// The first half collects refusals that come from the server. The second half covers values the
// client stops itself, proved by an empty request log.
TEST_F(OnboardingOpsTest, OnboardingRoutesRefuseByKycRightReadOnlyAndScopeAndBadValuesNeverLeave) {
    auto support = broker->Staff(QStringLiteral("support"));
    auto kyc = broker->Staff(QStringLiteral("kyc"));
    auto readonly = broker->Staff(QStringLiteral("readonly"));
    auto teller = broker->Staff(QStringLiteral("teller"));
    const auto forbidden = Await(support.Office->FetchKycRequestsAsync());
    EXPECT_EQ(forbidden.Status(), 403);
    EXPECT_TRUE(Await(kyc.Office->FetchKycRequestsAsync()).Ok());
    EXPECT_TRUE(Await(kyc.Office->FetchRegistrationsAsync()).Ok());
    EXPECT_EQ(Await(kyc.Office->FetchIbRelationshipsAsync()).Status(), 403);   // partners are client money
    // A check that stays open throughout, so the two refusals below are due to the role and to the
    // reason, not to an earlier decision.
    const QString sub = Made("/dev/kyc-submission", R"({"account":"5001","documentType":"passport"})");
    const auto ro = Await(readonly.Office->KycActionAsync(sub, "APPROVE", ""));
    EXPECT_EQ(ro.Status(), 403);
    EXPECT_TRUE(ro.ErrorBody().contains(QStringLiteral("READ_ONLY")));
    // A reason made only of spaces counts as no reason.
    const auto noReason = Await(kyc.Office->KycActionAsync(sub, "REJECT", "  "));
    EXPECT_TRUE(noReason.ErrorBody().contains(QStringLiteral("REASON_REQUIRED")));
    // The refusal names the scope: the teller may not link these two accounts. The later calls use
    // 7201 and are stopped before any scope can be checked.
    const auto scope = Await(teller.Office->CreateIbRelationshipAsync("5001", "5002", "PER_LOT", 1));
    EXPECT_EQ(scope.Status(), 403);
    EXPECT_TRUE(scope.ErrorBody().contains(QStringLiteral("ACCOUNT_OUT_OF_SCOPE")));

    // The log must stay empty from here to the check after the identifier test, so nothing in
    // between may seed records or fetch anything.
    broker->ClearRequests();
    // Not a number and both infinities have no decimal form that could be sent as a rate.
    for (double rate : {std::nan(""), HUGE_VAL, -HUGE_VAL}) {
        const auto r = Await(teller.Office->CreateIbRelationshipAsync("5001", "7201", "PER_LOT", rate));
        EXPECT_EQ(r.Error(), backoffice::ClientAnswers::InvalidCommissionRate);
        EXPECT_EQ(r.DeliveryState(), api::Delivery::NotSent);
    }
    // A rate finer than the four stored decimals would be stored as another one: refused on creating and editing.
    for (const char* rate : {"0.00004", "12.34567"}) {
        SCOPED_TRACE(rate);
        // Creating takes a double and editing takes text, so the same rate is tried in both forms.
        // Rounded to four decimals, 0.00004 would become 0 and 12.34567 would become 12.3457.
        const auto made = Await(teller.Office->CreateIbRelationshipAsync("5001", "7201", "PER_LOT", QString::fromLatin1(rate).toDouble()));
        // The relationship need not exist, because the rate is refused before the id is used in a
        // request.
        const auto edited = Await(teller.Office->SetIbCommissionAsync(QStringLiteral("ib-1"), "PER_LOT", QString::fromLatin1(rate)));
        for (const auto* r : {&made, &edited}) {
            EXPECT_EQ(r->Error(), backoffice::ClientAnswers::CommissionRateTooFine);
            EXPECT_EQ(r->DeliveryState(), api::Delivery::NotSent);
        }
    }
    // As a path segment, two dots mean one level up, so the request would address another route.
    // The identifier is refused before a target is built from it.
    EXPECT_EQ(Await(kyc.Office->ResendClientVerificationAsync(QStringLiteral(".."))).Error, BackOfficeClient::InvalidIdentifier);
    EXPECT_TRUE(broker->Requests().isEmpty());
    // Leverage 0 is sent as given (only an absent one is left out) and the server refuses it.
    const QString client = Made("/dev/registration", R"({"email":"lev@portal.localhost"})");
    const QString lar = Made("/dev/application", QStringLiteral(R"({"clientId":"%1"})").arg(client));
    const auto zero = Await(kyc.Office->ApproveLiveAccountRequestAsync(lar, "", 0, ""));
    EXPECT_EQ(zero.Status(), 400);
    // The body keeps the explicit 0, while the group and account type that were not chosen are
    // absent. A test for zero in place of a test for a missing value would drop the field.
    EXPECT_EQ(broker->Requests().last().Body, QStringLiteral(R"({"action":"APPROVE","leverage":0})"));
}

}  // namespace
}  // namespace ondel::test
