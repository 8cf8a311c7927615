#include "shared/backoffice/client/ChangeAnswer.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using R = api::ApiResult<io::JsonElement>;
using K = ChangeAnswer::Kind;

// Which answers to a change say what became of it; the others leave its outcome to a look-up. A server's own
// refusal, on any status, stays a refusal.
TEST(ChangeAnswer, OnlyAnAnswerThatCanBeReadTellsTheOutcomeOfAChange) {
    const auto ok = [](const char* json) { return R::Success(json ? io::ParseJson(json) : io::JsonElement(), 200); };
    const auto failed = [](int status, const char* body) { return R::Fail(QStringLiteral("refused"), status, QString::fromUtf8(body)); };
    const struct {
        const char* Name;
        R Answer;
        bool Unknown;
        bool Counted = false;   // read as an answer that must carry "requested"
    } cases[] = {
        {"an object", ok(R"({"pending":false,"requestId":null})"), false},
        {"an object without the members read", ok("{}"), false},
        {"empty", ok(nullptr), true},
        {"an array", ok("[]"), true},
        {"a text", ok(R"("done")"), true},
        {"a member of another kind", ok(R"({"pending":"false"})"), true},
        {"the required count missing", ok(R"({"pending":false})"), true, true},
        {"a bare 502 page", failed(502, "<html>Bad gateway</html>"), true},
        {"a bare 504 object", failed(504, "{}"), true},
        {"the server's 502 refusal", failed(502, R"({"error":"UPSTREAM_REFUSED"})"), false},
        {"a 503 page", failed(503, "<html>busy</html>"), false},
        {"a 400 refusal", failed(400, R"({"code":"AMOUNT_INVALID"})"), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const R read = c.Counted ? ChangeAnswer::Of(c.Answer, {{"pending", K::Bool}, {"requested", K::Number, true}})
                               : ChangeAnswer::Of(c.Answer, {{"pending", K::Bool}, {"requestId", K::String}});
        EXPECT_EQ(read.OutcomeUnknown(), c.Unknown);
        if (!c.Unknown) {
            EXPECT_EQ(read, c.Answer);
        }
    }
    // A change that never left stays not sent.
    const R unsent = R::Fail(QStringLiteral("network error"), 0, QString()).WithDelivery(api::Delivery::NotSent);
    EXPECT_TRUE(ChangeAnswer::Of(unsent).NotSent());
}

// The answer to a booking the server does not de-duplicate: it must say whether the change waits and, when it does,
// for which request; a 5xx or 408, whatever its body, may come after the booking and is unknown, in its own words.
TEST(ChangeAnswer, ABookingsAnswerMustSayWhatBecameOfItAndAServerFailureIsUnknown) {
    const auto ok = [](const char* json, int status = 200) { return R::Success(io::ParseJson(json), status); };
    const auto failed = [](int status, const char* body) { return R::Fail(QStringLiteral("refused"), status, QString::fromUtf8(body)); };
    const struct {
        const char* Name;
        R Answer;
        bool Entry;         // read as an entry of its own (a staff deposit or withdrawal)
        bool Unknown;
        int FailedStatus = 0;   // the status named in the words of a server failure
    } cases[] = {
        {"booked", ok(R"({"pending":false,"balance":"10.00"})"), false, false},
        {"held", ok(R"({"pending":true,"requestId":"bar-1"})", 202), false, false},
        {"held, told by its status only", ok(R"({"requestId":"bar-1"})", 202), false, false},
        {"an empty object", ok("{}"), false, true},
        {"ok and nothing else", ok(R"({"ok":true})"), false, true},
        {"held without its request", ok(R"({"pending":true})"), false, true},
        {"the amount after of another kind", ok(R"({"pending":false,"balance":12})"), false, true},
        {"500 with the server's body", failed(500, R"({"error":"INTERNAL"})"), false, true, 500},
        {"503 page", failed(503, "<html>busy</html>"), false, true, 503},
        {"408", failed(408, "{}"), false, true, 408},
        {"a 409 refusal", failed(409, R"({"error":"CONFLICT"})"), false, false},
        {"an entry", ok(R"({"status":"COMPLETED","pending":false,"transactionId":"sf-1"})"), true, false},
        {"an entry without its id", ok(R"({"status":"COMPLETED","pending":false})"), true, true},
        {"an entry as an empty object", ok("{}"), true, true},
        {"an entry answered 502 with the server's body", failed(502, R"({"error":"UPSTREAM"})"), true, true, 502},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        const R read = c.Entry ? ChangeAnswer::Entry(c.Answer) : ChangeAnswer::Booking(c.Answer, {{"balance", K::String}});
        EXPECT_EQ(read.OutcomeUnknown(), c.Unknown);
        if (!c.Unknown) {
            EXPECT_EQ(read, c.Answer);
        }
        if (c.FailedStatus) {
            EXPECT_EQ(read.Error(), ChangeAnswer::ServerFailedText.arg(c.FailedStatus));
        }
    }
}

}  // namespace
}  // namespace ondel::backoffice
