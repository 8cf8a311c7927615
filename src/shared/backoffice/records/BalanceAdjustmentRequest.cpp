/*
 * Reads a balance request from JSON into a flat record and names its kind for display. Members are
 * matched by name in whatever order they come, and unknown ones are ignored. The nested account
 * objects are set aside during the first pass and read after it.
 */
#include "shared/backoffice/records/BalanceAdjustmentRequest.h"

namespace ondel::backoffice {

using io::JsonElement;

// Any kind other than the two tested, including an empty one, is labelled as an adjustment.
QString BalanceAdjustmentRequest::KindLabel() const {
    if (Kind == u"TRANSFER")
        return QStringLiteral("TRANSFER");
    if (Kind == u"IB_PAYOUT")
        return QStringLiteral("IB PAYOUT");
    return QStringLiteral("ADJUSTMENT");
}

ReadResult<BalanceAdjustmentRequest> BalanceAdjustmentRequest::FromJson(const JsonElement& row) {
    // This is the one case refused here; members that are absent simply leave their fields as they
    // were initialised.
    if (!row.IsObject())
        return ReadResult<BalanceAdjustmentRequest>::Refused(bo::NotAnObject(row));
    BalanceAdjustmentRequest r;
    JsonElement account;
    JsonElement toAccount;
    QString currency;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("status") r.Status = bo::Str(v); break;
            BO_CASE("amount") r.Amount = bo::Num(v); break;
            BO_CASE("note") r.Note = bo::Str(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
            BO_CASE("requestedByName") r.RequestedBy = bo::Str(v); break;
            BO_CASE("reviewedByName") r.ReviewedBy = bo::Str(v); break;
            BO_CASE("reviewNote") r.ReviewNote = bo::Str(v); break;
            BO_CASE("account") account = v.Element(); break;
            BO_CASE("kind") r.Kind = bo::Str(v, QStringLiteral("ADJUSTMENT")); break;
            BO_CASE("toAccount") toAccount = v.Element(); break;
            BO_CASE("ibClientAccountNumber") r.IbClientAccountNumber = bo::Str(v); break;
            BO_CASE("currency") currency = bo::Str(v); break;
        default: break;
        }
    });
    // Both levels have a "currency" member, so the account's value is kept apart until the two can
    // be compared.
    QString accountCurrency;
    bo::ForEachMember(account, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.AccountId = bo::Str(v); break;
            BO_CASE("accountNumber") r.AccountNumber = bo::Str(v); break;
            BO_CASE("fullName") r.AccountFullName = bo::Str(v); break;
            BO_CASE("balance") r.AccountBalance = bo::Num(v); break;
            BO_CASE("currency") accountCurrency = bo::Str(v); break;
        default: break;
        }
    });
    r.ToAccountNumber = bo::Str(toAccount.Get(u"accountNumber"));
    // The request's own currency wins and the account's is the fallback: "EUR" on the request with
    // "USD" on the account gives "EUR", and an empty request currency gives "USD".
    r.Currency = currency.isEmpty() ? accountCurrency : currency;
    return r;
}

}  // namespace ondel::backoffice
