/*
 * Builds the queries, paths and bodies of the client-side staff calls, checks amounts and rates
 * before they are sent, and reads some of the answers. The CRM query methods all go through
 * CrmQuery, and both CommissionRate overloads end in RateOf, so a filter or precision rule is
 * changed in one place. Nothing is kept between calls; problems are returned as values for the
 * caller to show.
 */
#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/client/StaffAmount.h"

#include "shared/api/records/RecordFields.h"
#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;
namespace f = api::fields;

QString ClientAnswers::FundsQuery(const QString& accountId, const QString& from, const QString& to, const QString& range) {
    QStringList parts;
    if (!accountId.isEmpty())
        parts.append(QStringLiteral("accountId=") + ApiClient::Escape(accountId));
    // A period needs both ends. With only one of them given, that end is ignored and the range is
    // used if there is one; with both given, the range is ignored.
    if (!from.isEmpty() && !to.isEmpty()) {
        parts.append(QStringLiteral("from=") + ApiClient::Escape(from));
        parts.append(QStringLiteral("to=") + ApiClient::Escape(to));
    } else if (!range.isEmpty()) {
        parts.append(QStringLiteral("range=") + ApiClient::Escape(range));
    }
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

std::pair<bool, QString> ClientAnswers::FundsAction(const Json& answer) {
    if (!answer.IsObject())
        return {false, QString()};
    // The flag falls back to false, so an answer that leaves out "marked" is not reported as
    // marked.
    return {api::JsonExt::GetBoolOr(answer, u"marked", false), f::Text(answer, u"status")};
}

QString ClientAnswers::StaffFundsPath(const QString& accountId) {
    return QStringLiteral("/api/manage/accounts/") + ApiClient::Escape(accountId) + QStringLiteral("/funds");
}

// Runs the checks in order and returns the first refusal, or nullopt when the request may go out:
// amount, then precision, then key. The status in a refusal is 0 because no server answer is
// involved. For a currency with two decimals, an amount that is too fine gets the general wording;
// for others the text is made for that currency.
std::optional<StaffFundsError> ClientAnswers::StaffFundsRefusal(const StaffFundsRequest& request) {
    const auto refuse = [](const char* code) {
        const QString c = QLatin1String(code);
        return StaffFundsError{0, c, StaffFundsError::Words(0, c, c)};
    };
    // Validity is tested before the comparison, and zero is refused along with negative amounts.
    if (!request.Amount.IsValid() || request.Amount <= core::ExactDecimal())
        return refuse("AMOUNT_INVALID");
    // An amount finer than the currency's smallest unit is refused rather than sent rounded.
    if (!StaffAmount::Fits(request.Amount, request.Currency))
        return StaffAmount::CurrencyDecimals(request.Currency) == 2
                   ? refuse("AMOUNT_INVALID")
                   : StaffFundsError{0, QStringLiteral("AMOUNT_INVALID"), StaffAmount::TooManyDecimals(request.Currency)};
    // A key made only of spaces counts as missing.
    if (request.IdempotencyKey.trimmed().isEmpty())
        return refuse("IDEMPOTENCY_KEY_REQUIRED");
    return std::nullopt;
}

JsonBody::Object ClientAnswers::PaymentMethodBody(const PaymentMethod& m) {
    // An empty maximum is sent as null, while the other fields, the minimum included, go out as
    // they are held.
    return JsonBody::Object{{"type", m.Type},
                            {"enabled", m.Enabled},
                            {"minAmount", m.MinAmount},
                            {"maxAmount", m.MaxAmount.isEmpty() ? JsonBody::Value(nullptr) : JsonBody::Value(m.MaxAmount)},
                            {"feePercent", m.FeePercent},
                            {"feeFixed", m.FeeFixed},
                            {"instructions", m.Instructions},
                            {"walletAddress", m.WalletAddress}};
}

namespace {

StaffAmount::Checked RateOf(const core::ExactDecimal& rate) {
    // A rate that changes when rounded to four decimals is refused, not altered: 0.12345 becomes
    // 0.1234 and is refused, while 0.125 stays equal and passes. The format below therefore cannot
    // drop a digit.
    if (rate.Round(4, core::ExactDecimal::Rounding::HalfEven) != rate)
        return {QString(), ClientAnswers::CommissionRateTooFine};
    return {rate.Format(u"0.####"), QString()};
}

}  // namespace

StaffAmount::Checked ClientAnswers::CommissionRate(double rate) {
    const auto exact = core::ExactDecimal::FromDouble(rate);
    if (!exact)
        return {QString(), InvalidCommissionRate};
    return RateOf(*exact);
}

StaffAmount::Checked ClientAnswers::CommissionRate(const QString& rate) {
    const QString typed = rate.trimmed();
    // The exact parse comes first. If only the looser Parse accepts the text, it is a number with
    // too many digits and gets that message, not the one for an invalid rate.
    if (const auto exact = core::ExactDecimal::ParseExact(typed))
        return RateOf(*exact);
    // A number with more digits than are kept is finer than four decimals as well.
    return {QString(), core::ExactDecimal::Parse(typed) ? CommissionRateTooFine : InvalidCommissionRate};
}

ResendVerificationResult ClientAnswers::Resend(const Result<Json>& r) {
    if (r.Ok())
        return {true, f::Text(r.Value(), u"to"), QString(), QString(), r.Status()};
    // The raw body is passed along with the status so that the code and the message can be taken
    // from what the server sent.
    const StaffFundsError e = StaffFundsError::From(r.Status(), r.ErrorBody(), r.Error());
    return {false, QString(), e.Code, e.Message, r.Status()};
}

QString ClientAnswers::CrmQuery(const QList<std::pair<QString, std::optional<QString>>>& pairs) {
    QStringList parts;
    // Absent, empty and "ALL" values mean no filter and leave their key out. The match is exact,
    // so "all" would be sent. A status of "ALL" with q "ann" gives ?q=ann.
    for (const auto& [key, value] : pairs)
        if (value && !value->isEmpty() && *value != u"ALL")
            parts.append(key + u'=' + ApiClient::Escape(*value));
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

QString ClientAnswers::CrmCsv(const QString& query) {
    // Expects a query as CrmQuery returns it, either empty or beginning with a question mark:
    // ?q=ann becomes ?q=ann&format=csv.
    return query.isEmpty() ? QStringLiteral("?format=csv") : query + QStringLiteral("&format=csv");
}

QString ClientAnswers::CrmLeadsQuery(const QString& status, const QString& source, const QString& owner, const QString& text) {
    return CrmQuery({{QStringLiteral("status"), status}, {QStringLiteral("source"), source}, {QStringLiteral("owner"), owner},
                     {QStringLiteral("q"), text}});
}

QString ClientAnswers::CrmClientsQuery(const QString& kyc, const QString& stage, const QString& owner, const QString& text) {
    return CrmQuery({{QStringLiteral("kyc"), kyc}, {QStringLiteral("stage"), stage}, {QStringLiteral("owner"), owner},
                     {QStringLiteral("q"), text}});
}

QString ClientAnswers::CrmTicketsQuery(const QString& status) { return CrmQuery({{QStringLiteral("status"), status}}); }

api::ApiResult<CrmLeadList> ClientAnswers::LeadList(const Result<Json>& r, const QString& path) {
    // The delivery state is kept, but the error body is replaced by an empty one, so callers get
    // only the error text and the status.
    if (!r.Ok())
        return Result<CrmLeadList>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
    const Json& answer = r.Value();
    // The shape is checked before the reader runs, so an answer without a "rows" array gets its
    // own message. A list that the reader refuses is reported with the path and the refusal
    // instead.
    if (!answer.IsObject() || !answer.Get(u"rows").IsArray())
        return Result<CrmLeadList>::Fail(NoLeadList, r.Status(), QString());
    ReadResult<CrmLeadList> list = CrmLeadList::FromJson(answer);
    if (!list.Ok())
        return Result<CrmLeadList>::Fail(ApiClient::UnexpectedFrom(path, list.Refusal()), r.Status(), QString());
    return Result<CrmLeadList>::Success(list.Take(), r.Status());
}

}  // namespace ondel::backoffice
