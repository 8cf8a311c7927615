/*
 * Builds the JSON body that approves an application and reads the new account's number from the
 * reply.
 */
#include "shared/backoffice/onboarding/LarApproval.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

api::JsonBody::Object LarApproval::Body(const QString& groupId, std::optional<int> leverage, const QString& accountTypeId) {
    api::JsonBody::Object body{{"action", "APPROVE"}};
    if (!groupId.isEmpty())
        body.emplace_back("groupId", groupId);
    // Tests for presence, not for a non-zero number, so a given leverage of 0 is still sent.
    if (leverage)
        body.emplace_back("leverage", *leverage);
    if (!accountTypeId.isEmpty())
        body.emplace_back("accountTypeId", accountTypeId);
    return body;
}

QString LarApproval::CreatedAccountNumber(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return {};
    // The order sets precedence, and an empty value does not end the search: an empty
    // "accountNumber" still lets "createdAccountNumber" answer.
    for (const QStringView key : {QStringView(u"accountNumber"), QStringView(u"createdAccountNumber")}) {
        const io::JsonElement v = answer.Get(key);
        if (v.IsString() || v.IsNumber())
            if (QString text = bo::Raw(v); !text.isEmpty())
                return text;
    }
    return {};
}

}  // namespace ondel::backoffice
