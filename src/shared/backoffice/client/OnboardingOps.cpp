/*
 * Carries the back office's onboarding calls: KYC reviews and uploads, live-account applications,
 * client registrations, and introducing-broker and partner actions. List reads hand a path and a
 * record's FromJson to _api.ListAsync, document downloads go through BytesAtAsync, and decisions
 * build a JSON body that goes to Send with a route constant and the id it concerns. Files and
 * commission rates are checked before anything is sent, and a failed check comes back as a refusal
 * in the method's own result type. Coroutine arguments are taken by value, so they stay alive in
 * the coroutine frame while a request is awaited.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

#include "shared/backoffice/onboarding/LarApproval.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

#include <QCoroCore>
#include <QFile>
#include <QFileInfo>

#include <variant>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

// These paths serve reads only: lists, and for the two KYC paths the document downloads as well.
// The writes name their endpoint through a C constant instead, so changing a path here does not
// move the matching decision call.
const QString KycPath = QStringLiteral("/api/manage/kyc-requests");
const QString ClientKycPath = QStringLiteral("/api/manage/client-kyc-requests");
const QString LiveAccountPath = QStringLiteral("/api/manage/live-account-requests");
const QString IbPath = QStringLiteral("/api/manage/ib-relationships");

// One document read whole, or why it could not be; the size is checked before any byte is read, so a huge file
// never fills memory.
std::variant<ApiClient::FilePart, QString> ReadKycDocument(const QString& field, const QString& path) {
    QFile file(path);
    const QFileInfo info(path);
    // Only an existing regular file is judged by its reported size. A missing path or a folder
    // falls through to open, whose error text then becomes the reason. The 25 MiB in the message
    // is written by hand and does not follow MaxKycFileBytes, so both have to change together.
    if (info.exists() && info.isFile() && info.size() > BackOfficeClient::MaxKycFileBytes)
        return QStringLiteral("the file is larger than 25 MiB");
    if (!file.open(QIODevice::ReadOnly))
        return file.errorString();
    // Asking for one byte more than the limit shows whether the file outgrew the size check, or
    // never reported its true size. A file of exactly MaxKycFileBytes passes; one more byte makes
    // the array too long and is refused.
    QByteArray bytes = file.read(BackOfficeClient::MaxKycFileBytes + 1);
    if (bytes.size() > BackOfficeClient::MaxKycFileBytes)
        return QStringLiteral("the file is larger than 25 MiB");
    // QFile::read has no error return: a failed read just gives a short or empty array. Without
    // this check a damaged read would be uploaded as if it were the whole document.
    if (file.error() != QFileDevice::NoError)
        return file.errorString();
    // fileName drops the folders, so only the bare name goes into the part and not the local path.
    return ApiClient::FilePart{field, info.fileName(), std::move(bytes)};
}

}  // namespace

// Downloads the bytes at base/id plus suffix. With base /api/manage/kyc-requests, segment 42 and
// suffix /document?side=front the path is /api/manage/kyc-requests/42/document?side=front. The
// suffix is appended unchanged, so the caller must escape whatever it puts there.
BackOfficeClient::Task<ApiClient::Download> BackOfficeClient::BytesAtAsync(QString base, QString id, QString suffix,
                                                                          std::stop_token cancel) {
    const auto segment = Segment(id);
    if (!segment)
        co_return RefusedIdentifier<ApiClient::Download>();
    co_return co_await _api.GetBytesAsync(base + u'/' + *segment + suffix, cancel);
}

// ---- KYC ----

BackOfficeClient::Task<QList<KycRequest>> BackOfficeClient::FetchKycRequestsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<KycRequest>(KycPath, &KycRequest::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::KycActionAsync(QString requestId, QString action, QString rejectionReason,
                                                                         std::stop_token cancel) {
    // The reason goes into the body whatever the action is, an empty one included. The action word
    // is not checked here, so callers must pass one the server knows.
    JsonBody::Object body{{"action", action}, {"rejectionReason", rejectionReason}};
    co_return co_await Send({C::KycDecision, requestId}, std::move(body), cancel);
}

BackOfficeClient::Task<ApiClient::Download> BackOfficeClient::FetchKycDocumentAsync(QString requestId, QString side,
                                                                                   std::stop_token cancel) {
    // The side is escaped here because BytesAtAsync takes the suffix as it is; a raw & or # in it
    // would start another parameter or cut the query short.
    co_return co_await BytesAtAsync(KycPath, requestId, QStringLiteral("/document?side=") + ApiClient::Escape(side), cancel);
}

BackOfficeClient::Task<QList<ClientKycRequest>> BackOfficeClient::FetchClientKycRequestsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<ClientKycRequest>(ClientKycPath, &ClientKycRequest::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ClientKycActionAsync(QString requestId, QString action,
                                                                               QString rejectionReason, std::stop_token cancel) {
    JsonBody::Object body{{"action", action}, {"rejectionReason", rejectionReason}};
    // The body has the same shape as in KycActionAsync but the route differs, so ids from
    // FetchClientKycRequestsAsync belong here and not there.
    co_return co_await Send({C::ClientKycDecision, requestId}, std::move(body), cancel);
}

BackOfficeClient::Task<ApiClient::Download> BackOfficeClient::FetchClientKycDocumentAsync(QString requestId, QString side,
                                                                                         std::stop_token cancel) {
    co_return co_await BytesAtAsync(ClientKycPath, requestId, QStringLiteral("/document?side=") + ApiClient::Escape(side), cancel);
}

// Reads the chosen documents into memory and posts them as one multipart form. Nothing is sent
// until the last one has been read, so a single unreadable file stops the whole upload, and up to
// three documents of the maximum size are held at once.
BackOfficeClient::Task<io::JsonElement> BackOfficeClient::UploadAccountKycAsync(QString accountId, QString documentType,
                                                                                QString frontPath, QString backPath,
                                                                                QString addressPath, std::stop_token cancel) {
    // The segment serves only as a check; the route below gets the plain accountId. Checking first
    // means a bad id costs no file reads.
    const auto segment = Segment(accountId);
    if (!segment)
        co_return RefusedIdentifier<Json>();
    QList<ApiClient::FilePart> files;
    // The first of each pair becomes the form field's name. With a front and an address path but
    // no back path, two parts go out, front and then addressProof.
    const std::pair<const char*, QString> documents[] = {{"front", frontPath}, {"back", backPath}, {"addressProof", addressPath}};
    for (const auto& [field, path] : documents) {
        // The front is required: an empty front path fails like a missing file.
        if (path.isEmpty() && qstrcmp(field, "front") != 0)
            continue;
        auto read = ReadKycDocument(QLatin1String(field), path);
        if (auto* reason = std::get_if<QString>(&read))
            co_return RefusedLocally<Json>(CouldNotReadFile + *reason, 0);
        // The QString case has already returned, so this std::get cannot throw, and taking it from
        // the moved variant moves the file's bytes instead of copying them.
        files.append(std::get<ApiClient::FilePart>(std::move(read)));
    }
    QList<QPair<QString, QString>> fields{{QStringLiteral("documentType"), documentType}};
    co_return co_await _api.PostMultipartAsync({C::KycUpload, accountId}, std::move(fields), std::move(files), cancel);
}

// ---- live-account applications and registrations ----

BackOfficeClient::Task<QList<LiveAccountRequest>> BackOfficeClient::FetchLiveAccountRequestsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<LiveAccountRequest>(LiveAccountPath, &LiveAccountRequest::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::LiveAccountRequestActionAsync(QString requestId, QString action,
                                                                                        QString rejectionReason,
                                                                                        std::stop_token cancel) {
    JsonBody::Object body{{"action", action}, {"rejectionReason", rejectionReason}};
    co_return co_await Send({C::LiveAccountDecision, requestId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ApproveLiveAccountRequestAsync(QString requestId, QString groupId,
                                                                                         std::optional<int> leverage,
                                                                                         QString accountTypeId,
                                                                                         std::stop_token cancel) {
    // Approval shares its route with LiveAccountRequestActionAsync and differs only in the body.
    // The leverage is handed to LarApproval::Body still optional, so an unset one stays distinct
    // from 0.
    JsonBody::Object body = LarApproval::Body(groupId, leverage, accountTypeId);
    co_return co_await Send({C::LiveAccountDecision, requestId}, std::move(body), cancel);
}

BackOfficeClient::Task<QList<PortalRegistration>> BackOfficeClient::FetchRegistrationsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<PortalRegistration>(QStringLiteral("/api/manage/clients"), &PortalRegistration::FromJson, cancel,
                                                          QStringLiteral("registrations"));
}

QCoro::Task<ResendVerificationResult> BackOfficeClient::ResendClientVerificationAsync(QString clientId, std::stop_token cancel) {
    // The refusal is built by hand because this method answers with ResendVerificationResult, not
    // with the result type RefusedIdentifier makes.
    if (!Segment(clientId))
        co_return ResendVerificationResult{false, QString(), QString(), InvalidIdentifier, 0};
    // No body is passed at all, whereas ResumePartnerAsync passes an empty object.
    const Result<Json> r = co_await Send({C::ResendVerification, clientId}, std::nullopt, cancel);
    ResendVerificationResult result = ClientAnswers::Resend(r);
    // Only a failed send whose route is missing is reported to ResendVerificationSupport. Other
    // failures leave it untouched, since they say nothing about whether the endpoint exists.
    if (!result.Sent && result.RouteMissing())
        ResendVerificationSupport::RouteMissing();
    co_return result;
}

// ---- introducing brokers and partners ----

BackOfficeClient::Task<QList<IbRelationship>> BackOfficeClient::FetchIbRelationshipsAsync(std::stop_token cancel) {
    co_return co_await _api.ListAsync<IbRelationship>(IbPath, &IbRelationship::FromJson, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::CreateIbRelationshipAsync(QString ibAccountId, QString clientAccountId,
                                                                                    QString commissionType, double commissionRate,
                                                                                    std::stop_token cancel) {
    const StaffAmount::Checked rate = ClientAnswers::CommissionRate(commissionRate);
    if (!rate.Ok())
        co_return RefusedLocally<Json>(rate.Error, 400);
    // The body carries rate.Text, the text that came out of the check, and not the double, so what
    // was checked is what is sent.
    JsonBody::Object body{{"ibAccountId", ibAccountId}, {"clientAccountId", clientAccountId}, {"commissionType", commissionType},
                          {"commissionRate", rate.Text}};
    co_return co_await Send({C::IbCreate}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetIbCommissionAsync(QString relationshipId, QString commissionType,
                                                                               QString commissionRate, std::stop_token cancel) {
    // The rate arrives as text here and uses another overload of the same check. The body again
    // takes rate.Text rather than the caller's string.
    const StaffAmount::Checked rate = ClientAnswers::CommissionRate(commissionRate);
    if (!rate.Ok())
        co_return RefusedLocally<Json>(rate.Error, 400);
    JsonBody::Object body{{"commissionType", commissionType}, {"commissionRate", rate.Text}};
    co_return co_await Send({C::IbUpdate, relationshipId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PayIbCommissionAsync(QString relationshipId, std::stop_token cancel) {
    // Paying shares the IbUpdate route with SetIbCommissionAsync; the action key in the body is
    // what makes this request a payment instead of a change of terms.
    JsonBody::Object body{{"action", "PAY"}};
    co_return co_await Send({C::IbUpdate, relationshipId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SuspendPartnerAsync(QString partnerId, QString reason,
                                                                              std::stop_token cancel) {
    JsonBody::Object body{{"reason", reason}};
    co_return co_await Send({C::PartnerSuspend, partnerId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResumePartnerAsync(QString partnerId, std::stop_token cancel) {
    JsonBody::Object body{};
    co_return co_await Send({C::PartnerResume, partnerId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ReleaseOwedAsync(QString partnerId, QString note, std::stop_token cancel) {
    JsonBody::Object body{{"note", note}};
    co_return co_await Send({C::PartnerReleaseOwed, partnerId}, std::move(body), cancel);
}

}  // namespace ondel::backoffice
