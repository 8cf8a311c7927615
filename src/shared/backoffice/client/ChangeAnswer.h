#pragma once

#include "shared/api/ApiResult.h"
#include "shared/io/Json.h"

#include <initializer_list>

namespace ondel::backoffice {

// The back office's reading of the answer to a staff change (money, a dealing decision, a close). A change answered
// 2xx without an answer to read (empty, not JSON, cut short, not an object, a member it reads of another kind), or
// answered 502 or 504 by something other than the server, may well have happened: its outcome is unknown and only a
// look-up can tell, so it is never read as a success and never as a refusal.
class ChangeAnswer {
public:
    enum class Kind { String, Bool, Number, Array };
    struct Member {
        const char* Name;
        Kind Is;
        bool Required = false;   // when false, a missing or null member is read as its default
    };
    static api::ApiResult<io::JsonElement> Of(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members = {});
    // A 502 or 504 whose body is not the server's refusal (an object with "error" or "code"): a proxy's page.
    static bool GatewayWithoutAnswer(int status, const QString& errorBody);
};

}  // namespace ondel::backoffice
