#include "shared/backoffice/records/FundsRequest.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

QString BookedBalance::Of(const io::JsonElement& element) { return bo::Raw(element.Get(u"bookedBalanceAfter")); }

FundsRequest FundsRequest::FromJson(const io::JsonElement& e) {
    FundsRequest r;
    bo::ForEachMember(e, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("type") r.Type = bo::SharedStr(v); break;
            BO_CASE("status") r.Status = bo::SharedStr(v); break;
            BO_CASE("amount") r.Amount = bo::Num(v); break;
            BO_CASE("note") r.Note = bo::Str(v); break;
            BO_CASE("accountId") r.AccountId = bo::Str(v); break;
            BO_CASE("accountNumber") r.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") r.AccountFullName = bo::Str(v); break;
            BO_CASE("currentBalance") r.CurrentBalance = bo::Num(v); break;
            BO_CASE("markedByAdminId") r.MarkedByAdminId = bo::SharedStr(v); break;
            BO_CASE("markedByAdminEmail") r.MarkedByAdminEmail = bo::SharedStr(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
            BO_CASE("bookedBalanceAfter") r.BookedBalanceAfter = bo::Raw(v); break;
            BO_CASE("currency") r.Currency = bo::SharedStr(v); break;
            BO_CASE("source") r.Source = bo::SharedStr(v); break;
            BO_CASE("createdByAdminName") r.CreatedByAdminName = bo::SharedStr(v); break;
            BO_CASE("paymentMethodName") r.PaymentMethodName = bo::SharedStr(v); break;
            BO_CASE("reference") r.Reference = bo::Str(v); break;
        default: break;
        }
    });
    return r;
}

FundsRequests FundsRequests::FromJson(const io::JsonElement& answer) {
    FundsRequests out;
    const io::JsonElement rows = answer.IsArray() ? answer : answer.Get(u"rows");
    const int size = rows.IsArray() ? rows.Size() : 0;
    out.Rows.reserve(size);
    for (int i = 0; i < size; ++i)
        out.Rows.append(FundsRequest::FromJson(rows.At(i)));
    out.CurrentAdminId = f::Text(answer, u"currentAdminId");
    out.WithdrawalApproval = f::Text(answer, u"withdrawalApproval");
    return out;
}

}  // namespace ondel::backoffice
