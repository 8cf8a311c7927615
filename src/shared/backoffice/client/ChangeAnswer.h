#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/Changes.h"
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
    // The answer to a booking the server does not de-duplicate (a balance or credit change, a transfer, a staff
    // deposit or withdrawal): as Of, and a 5xx or 408, whatever its body, may come after the booking was made, so
    // its outcome is unknown too. A 2xx must say whether the change waits for a second staff member ("pending", or
    // 202) and, when it waits, name the request that holds it ("requestId").
    static api::ApiResult<io::JsonElement> Booking(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members = {});
    // The answer to a decision on a held item (a funds request, an approval request): as Of, and a 5xx or 408 may
    // come after the decision was carried out, so its outcome is unknown until the item's status is read.
    static api::ApiResult<io::JsonElement> Decision(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members = {});
    // Booking, for a change answered with an entry of its own ("status" and "transactionId", "pending" when held).
    static api::ApiResult<io::JsonElement> Entry(const api::ApiResult<io::JsonElement>& r);
    // A 5xx or a 408 to a change: the server (or the way to it) failed while the change may have been carried out.
    static bool ServerFailed(int status) { return status >= 500 || status == 408; }
    // What a press is told of such an answer: all that is known.
    static inline const QString& ServerFailedText = api::ServerFailedText;
    // A 502 or 504 whose body is not the server's refusal (an object with "error" or "code"): a proxy's page.
    static bool GatewayWithoutAnswer(int status, const QString& errorBody);
};

}  // namespace ondel::backoffice
