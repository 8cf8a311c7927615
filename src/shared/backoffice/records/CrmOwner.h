#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/api/ApiResult.h"
#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The broker's CRM switch.
struct CrmSettings {
    bool Enabled = false;

    BO_RECORD(CrmSettings)
    static CrmSettings FromJson(const io::JsonElement& element);
};

// A failed or empty settings call counts as the CRM switched off; there is no third state.
class CrmGate {
public:
    static bool IsEnabled(const api::ApiResult<CrmSettings>& result);
};

// A staff member as owner of CRM records; the handle is shown as the server sends it, never built.
struct CrmOwner {
    QString Id;
    QString Email;
    QString Handle;
    QString Role;

    BO_RECORD(CrmOwner)
    static CrmOwner FromJson(const io::JsonElement& element);
    // An owner only when the member holds an object; an empty object is an owner of empty texts.
    static std::optional<CrmOwner> Short(const io::JsonElement& element, QStringView key);
};

// Readers the CRM records share.
class CrmJson {
public:
    // A string as sent, a number as its literal text (1.50 stays 1.50, 2e3 stays 2e3), else empty.
    static QString Txt(const io::JsonElement& element, QStringView key);
    // The member whatever its kind (null included), or the absent value when there is none.
    static io::JsonElement Part(const io::JsonElement& element, QStringView key);
};

}  // namespace ondel::backoffice
