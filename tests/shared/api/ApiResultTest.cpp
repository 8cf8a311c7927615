/*
 * Fixes how a result behaves as a value: what a success, a failure and an unknown outcome report,
 * how the count headers are read, and when two results are equal. The With... calls return changed
 * copies, so one base result can serve several comparisons. Delivery and header identity take part
 * in equality, which matters to code that compares results to see whether something changed.
 */
#include "shared/api/ApiFailure.h"
#include "shared/api/ApiResult.h"
#include "shared/api/PlainError.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ondel::api;

namespace {
// Builds a success that carries the given headers. Nothing here changes the case of the keys, so
// they are written in lower case, the form in which the client stores them.
ApiResult<int> WithHeaders(std::initializer_list<std::pair<QString, QString>> entries) {
    auto map = std::make_shared<ApiHeaders>();
    for (const auto& [k, v] : entries)
        map->insert(k, v);
    return ApiResult<int>::Success(1, 200).WithHeaders(map);
}
}  // namespace

TEST(ApiResult, SuccessAndFailHaveEmptyTextsAndTheSharedEmptyHeaders) {
    const auto ok = ApiResult<QString>::Success("v", 200);
    EXPECT_TRUE(ok.Ok());
    EXPECT_EQ(ok.Value(), "v");
    EXPECT_TRUE(ok.Error().isEmpty());
    EXPECT_TRUE(ok.ErrorBody().isEmpty());
    EXPECT_FALSE(ok.ServerMs().has_value());
    // Compares pointers: a result without headers refers to the shared empty map.
    EXPECT_EQ(ok.HeadersPtr(), ApiResult<QString>::EmptyHeaders());
    EXPECT_FALSE(ok.Truncated());
    EXPECT_FALSE(ok.TotalCount().has_value());
    EXPECT_FALSE(ok.RowLimit().has_value());

    const auto failed = ApiResult<QString>::Fail("request timed out", 0, "");
    EXPECT_FALSE(failed.Ok());
    // A failure still has a value, an empty one, so reading it without asking Ok() first looks
    // like an empty answer.
    EXPECT_TRUE(failed.Value().isEmpty());
    EXPECT_EQ(failed.Error(), "request timed out");
    EXPECT_EQ(failed.Status(), 0);
}

struct HeaderCase { QString total; std::optional<int> expected; };

TEST(ApiResult, CountHeadersReadOnlyWholeThirtyTwoBitNumbers) {
    // Spaces around the number and a sign are accepted, a space inside it is not. 99999999999 is
    // above the 32-bit limit of 2147483647 and reads as no number instead of being cut to fit.
    const HeaderCase cases[] = {
        {" 42 ", 42}, {"-7", -7}, {"+7", 7}, {"4.2", std::nullopt}, {"abc", std::nullopt},
        {"", std::nullopt}, {"99999999999", std::nullopt}, {"4 2", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.total.toStdString());
        const auto r = WithHeaders({{"x-total-count", c.total}, {"x-row-limit", c.total}});
        EXPECT_EQ(r.TotalCount(), c.expected);
        EXPECT_EQ(r.RowLimit(), c.expected);
    }
}

TEST(ApiResult, TruncatedOnlyForExactlyTrue) {
    // Unlike the counts, this header is neither trimmed nor read without regard to case.
    EXPECT_TRUE(WithHeaders({{"x-truncated", "true"}}).Truncated());
    EXPECT_FALSE(WithHeaders({{"x-truncated", "True"}}).Truncated());
    EXPECT_FALSE(WithHeaders({{"x-truncated", " true"}}).Truncated());
}

TEST(ApiResult, EqualityComparesHeaderMapsByIdentityAndNaNServerTimesAsEqual) {
    auto map = std::make_shared<const ApiHeaders>(ApiHeaders{{"x-a", "1"}});
    // The same entries in a second allocation. Comparing by pointer keeps equality cheap, at the
    // price that equal contents in two maps count as different.
    auto sameEntries = std::make_shared<const ApiHeaders>(ApiHeaders{{"x-a", "1"}});
    const auto base = ApiResult<int>::Success(5, 200);
    EXPECT_EQ(base.WithHeaders(map), base.WithHeaders(map));
    EXPECT_FALSE(base.WithHeaders(map) == base.WithHeaders(sameEntries));
    EXPECT_EQ(base, ApiResult<int>::Success(5, 200));
    // NaN is not equal to itself as a plain double, so without special handling a result with such
    // a time would differ from its own copy.
    EXPECT_EQ(base.WithServerMs(std::nan("")), base.WithServerMs(std::nan("")));
    EXPECT_FALSE(base.WithServerMs(1.5) == base);
    EXPECT_FALSE(base == ApiResult<int>::Success(6, 200));
    // A failure carried over to another value type keeps its texts and status.
    const auto failed = ApiResult<int>::Fail("NOT_ENOUGH_MARGIN", 400, R"({"error":"NOT_ENOUGH_MARGIN"})");
    // The value types differ, so the parts are passed one by one, with an empty value in between.
    // Delivery and headers are not among them.
    const ApiResult<QString> carried(false, {}, failed.Error(), failed.Status(), failed.ErrorBody());
    EXPECT_EQ(carried.Error(), "NOT_ENOUGH_MARGIN");
    EXPECT_EQ(carried.ErrorBody(), R"({"error":"NOT_ENOUGH_MARGIN"})");
}

TEST(ApiFailure, ComparesAllFiveMembers) {
    const ApiFailure a{"POST", "/api/trade/orders?x=1", 426, "UPDATE_REQUIRED", "{}"};
    EXPECT_EQ(a, (ApiFailure{"POST", "/api/trade/orders?x=1", 426, "UPDATE_REQUIRED", "{}"}));
    // Only the letter case of the method differs, and that is enough: the text is compared
    // exactly.
    EXPECT_FALSE(a == (ApiFailure{"post", "/api/trade/orders?x=1", 426, "UPDATE_REQUIRED", "{}"}));
}

TEST(ApiResult, AnUnknownOutcomeIsToldApartAndNeverInvitesASecondSend) {
    const auto unknown = ApiResult<QString>::Unknown("{\"error\":\"DUPLICATE_REQUEST\"}");
    EXPECT_FALSE(unknown.Ok());
    EXPECT_TRUE(unknown.OutcomeUnknown());
    EXPECT_FALSE(unknown.NotSent());
    // The status is 0 even though the server's body is kept, so the status alone cannot tell this
    // from a request that got no answer.
    EXPECT_EQ(unknown.Status(), 0);
    EXPECT_EQ(unknown.ErrorBody(), "{\"error\":\"DUPLICATE_REQUEST\"}");
    // The wording reaches the trader as it is, and does not ask for a retry.
    EXPECT_EQ(PlainError::Map(unknown.Error(), true), unknown.Error());
    EXPECT_FALSE(unknown.Error().contains("again", Qt::CaseInsensitive));

    const auto notSent = ApiResult<QString>::Fail("network error: could not connect", 0, "").WithDelivery(Delivery::NotSent);
    EXPECT_TRUE(notSent.NotSent());
    EXPECT_FALSE(notSent.OutcomeUnknown());
    // Both have the same text, status and body; the delivery mark alone makes them different.
    EXPECT_FALSE(notSent == ApiResult<QString>::Fail("network error: could not connect", 0, ""));
    // A success is never "unknown", whatever it is marked.
    EXPECT_FALSE(ApiResult<QString>::Success("x", 200).WithDelivery(Delivery::OutcomeUnknown).OutcomeUnknown());
}
