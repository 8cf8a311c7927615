#include "shared/backoffice/records/FundsRequest.h"

#include "shared/api/records/RecordFields.h"
#include "shared/api/records/TextPack.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/core/ExactDecimal.h"

namespace ondel::backoffice {

namespace f = api::fields;

QString BookedBalance::Of(const io::JsonElement& element) { return bo::Raw(element.Get(u"bookedBalanceAfter")); }

QString BookedBalance::Text(const QString& text) {
    if (text.isEmpty())
        return text;
    // Exact first, so that a long balance keeps its cents; a number beyond the exact range goes through a double.
    if (const auto exact = core::ExactDecimal::Parse(text))
        return exact->Format(u"#,##0.00");
    if (const auto value = io::ParseInvariantDouble(text))
        return core::Decimal::Format(*value, u"#,##0.00");
    return text;
}

namespace {

// One row from a borrowed view, read in place, so that a list is read in one walk without an element per row.
void ReadFundsRequest(const io::JsonValue& row, FundsRequest& r) {
    // The request's own texts (ids, account, note, time, balance, reference) in one string.
    api::fields::TextPack texts;
    row.ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") texts.Text(v, r.Id); break;
            BO_CASE("type") r.Type = bo::SharedStr(v); break;
            BO_CASE("status") r.Status = bo::SharedStr(v); break;
            BO_CASE("amount") r.Amount = bo::Num(v); break;
            BO_CASE("note") texts.Text(v, r.Note); break;
            BO_CASE("accountId") texts.Text(v, r.AccountId); break;
            BO_CASE("accountNumber") texts.Text(v, r.AccountNumber); break;
            BO_CASE("accountFullName") texts.Text(v, r.AccountFullName); break;
            BO_CASE("currentBalance") r.CurrentBalance = bo::Num(v); break;
            BO_CASE("markedByAdminId") r.MarkedByAdminId = bo::SharedStr(v); break;
            BO_CASE("markedByAdminEmail") r.MarkedByAdminEmail = bo::SharedStr(v); break;
            BO_CASE("createdAt") texts.Text(v, r.CreatedAt); break;
            // A number exactly as written, as bo::Raw reads it.
            BO_CASE("bookedBalanceAfter")
                if (v.IsNumber())
                    texts.Latin1(v.NumberText(), r.BookedBalanceAfter);
                else
                    texts.Text(v, r.BookedBalanceAfter);
                break;
            BO_CASE("currency") r.Currency = bo::SharedStr(v); break;
            BO_CASE("source") r.Source = bo::SharedStr(v); break;
            BO_CASE("createdByAdminName") r.CreatedByAdminName = bo::SharedStr(v); break;
            BO_CASE("paymentMethodName") r.PaymentMethodName = bo::SharedStr(v); break;
            BO_CASE("reference") texts.Text(v, r.Reference); break;
        default: break;
        }
    });
    texts.Finish();
}

}  // namespace

FundsRequest FundsRequest::FromJson(const io::JsonElement& e) {
    FundsRequest r;
    ReadFundsRequest(e.View(), r);
    return r;
}

FundsRequests FundsRequests::FromJson(const io::JsonElement& answer) {
    FundsRequests out;
    const io::JsonElement rows = answer.IsArray() ? answer : answer.Get(u"rows");
    const io::JsonValue items = rows.View();
    out.Rows.reserve(items.IsArray() ? items.Size() : 0);
    items.ForEachItem([&](const io::JsonValue& row) { ReadFundsRequest(row, out.Rows.emplaceBack()); });
    out.CurrentAdminId = f::Text(answer, u"currentAdminId");
    out.WithdrawalApproval = f::Text(answer, u"withdrawalApproval");
    return out;
}

}  // namespace ondel::backoffice
