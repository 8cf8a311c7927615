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

}  // namespace
}  // namespace ondel::backoffice
