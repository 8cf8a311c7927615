/*
 * Decides whether the answer to a staff change can be believed, and turns it into an unknown
 * outcome when it cannot. Of is the common check: it sorts out gateway failures and then tests the
 * members the caller names. Booking, Decision and Entry first catch a 5xx or 408 and then hand
 * over to Of, and Booking adds its own rules about held changes.
 */
#include "shared/backoffice/client/ChangeAnswer.h"

namespace ondel::backoffice {

namespace {

bool ChangeMemberReads(const io::JsonElement& value, ChangeAnswer::Kind kind) {
    switch (kind) {
    case ChangeAnswer::Kind::String: return value.IsString();
    case ChangeAnswer::Kind::Bool: return value.IsBool();
    case ChangeAnswer::Kind::Number: return value.IsNumber();
    case ChangeAnswer::Kind::Array: return value.IsArray();
    }
    // Reached only by a value outside the four kinds, which then counts as unreadable.
    return false;
}

}  // namespace

bool ChangeAnswer::GatewayWithoutAnswer(int status, const QString& errorBody) {
    if (status != 502 && status != 504)
        return false;
    const io::JsonDocument doc = io::JsonDocument::Parse(errorBody.toUtf8());
    if (!doc.IsValid() || !doc.Root().IsObject())
        return true;
    const io::JsonElement root = doc.Root();
    // Only a string under "error" or "code" marks the body as the server's own. A 502 with
    // "error": "X" is therefore an answer, while one with "error": 5 is not.
    return !root.Get(u"error").IsString() && !root.Get(u"code").IsString();
}

api::ApiResult<io::JsonElement> ChangeAnswer::Of(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members) {
    using Result = api::ApiResult<io::JsonElement>;
    if (!r.Ok()) {
        // Only a failure with known delivery is reclassified; one already marked otherwise is
        // returned as it came. The headers are attached again because Unknown builds a new result.
        if (r.DeliveryState() == api::Delivery::Known && GatewayWithoutAnswer(r.Status(), r.ErrorBody()))
            return Result::Unknown(r.ErrorBody()).WithHeaders(r.HeadersPtr());
        return r;
    }
    const io::JsonElement& answer = r.Value();
    bool readable = answer.IsObject();
    for (const Member& m : members) {
        if (!readable)
            break;
        const io::JsonElement value = answer.Get(QLatin1StringView(m.Name));
        // A missing or null member ends the check only if it is required. One that is present must
        // have the right kind even when it is optional.
        if (value.IsUndefined() || value.IsNull())
            readable = !m.Required;
        else
            readable = ChangeMemberReads(value, m.Is);
    }
    return readable ? r : Result::Unknown().WithHeaders(r.HeadersPtr());
}

namespace {

api::ApiResult<io::JsonElement> ChangeServerFailed(const api::ApiResult<io::JsonElement>& r) {
    using Result = api::ApiResult<io::JsonElement>;
    return Result::Fail(ChangeAnswer::ServerFailedText.arg(r.Status()), r.Status(), r.ErrorBody())
        .WithDelivery(api::Delivery::OutcomeUnknown)
        .WithHeaders(r.HeadersPtr());
}

}  // namespace

api::ApiResult<io::JsonElement> ChangeAnswer::Booking(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members) {
    using Result = api::ApiResult<io::JsonElement>;
    // This has to come before Of, which would let a 500, or a 502 with an "error" text, through as
    // an ordinary refusal.
    if (!r.Ok() && r.DeliveryState() == api::Delivery::Known && ServerFailed(r.Status()))
        return ChangeServerFailed(r);
    const Result read = Of(r, members);
    if (!read.Ok())
        return read;
    const io::JsonElement pending = read.Value().Get(u"pending");
    // A 202 already says that the change is held, so "pending" may be missing there. A 200 with an
    // empty object ends here as unknown.
    if (!pending.IsBool() && read.Status() != 202)
        return Result::Unknown().WithHeaders(r.HeadersPtr());
    // A held change without its request id could not be followed up. A 200 with "pending": false
    // passes without one.
    if ((pending.Bool().value_or(false) || read.Status() == 202) && !read.Value().Get(u"requestId").IsString())
        return Result::Unknown().WithHeaders(r.HeadersPtr());
    return read;
}

api::ApiResult<io::JsonElement> ChangeAnswer::Decision(const api::ApiResult<io::JsonElement>& r, std::initializer_list<Member> members) {
    if (!r.Ok() && r.DeliveryState() == api::Delivery::Known && ServerFailed(r.Status()))
        return ChangeServerFailed(r);
    return Of(r, members);
}

api::ApiResult<io::JsonElement> ChangeAnswer::Entry(const api::ApiResult<io::JsonElement>& r) {
    using Result = api::ApiResult<io::JsonElement>;
    if (!r.Ok() && r.DeliveryState() == api::Delivery::Known && ServerFailed(r.Status()))
        return ChangeServerFailed(r);
    // This goes straight to Of, so "pending" may be missing and no "requestId" is asked for.
    return Of(r, {{"status", Kind::String, true}, {"pending", Kind::Bool}, {"transactionId", Kind::String, true}});
}

}  // namespace ondel::backoffice
