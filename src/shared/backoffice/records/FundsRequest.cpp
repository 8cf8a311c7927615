#include "shared/backoffice/records/FundsRequest.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

QString BookedBalance::Of(const io::JsonElement& element) { return bo::Raw(element.Get(u"bookedBalanceAfter")); }

FundsRequest FundsRequest::FromJson(const io::JsonElement& e) {
    FundsRequest r{f::Text(e, u"id"),
                   f::Text(e, u"type"),
                   f::Text(e, u"status"),
                   f::Number(e, u"amount"),
                   f::Text(e, u"note"),
                   f::Text(e, u"accountId"),
                   f::Text(e, u"accountNumber"),
                   f::Text(e, u"accountFullName"),
                   f::Number(e, u"currentBalance"),
                   f::Text(e, u"markedByAdminId"),
                   f::Text(e, u"markedByAdminEmail"),
                   f::Text(e, u"createdAt")};
    r.Currency = f::Text(e, u"currency");
    r.Source = f::Text(e, u"source");
    r.CreatedByAdminName = f::Text(e, u"createdByAdminName");
    r.PaymentMethodName = f::Text(e, u"paymentMethodName");
    r.Reference = f::Text(e, u"reference");
    r.BookedBalanceAfter = BookedBalance::Of(e);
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
