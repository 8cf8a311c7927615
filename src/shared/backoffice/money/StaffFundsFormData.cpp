/*
 * Reads the server's description of one account into the data that the staff funds form and its
 * gate work from. FromJson takes each member by itself, so one that is missing or of the wrong
 * kind costs only its own default.
 */
#include "shared/backoffice/money/StaffFundsFormData.h"

#include "shared/api/records/JsonExt.h"
#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace f = api::fields;

std::optional<double> StaffFundsFormData::Num(const io::JsonElement& answer, QStringView key) {
    if (!answer.IsObject())
        return std::nullopt;
    return bo::NumOrText(answer.Get(key));
}

StaffFundsFormData StaffFundsFormData::FromJson(const io::JsonElement& a) {
    using api::JsonExt;
    StaffFundsFormData d;
    d.AccountId = f::Text(a, u"accountId");
    d.AccountNumber = f::Text(a, u"accountNumber");
    d.AccountFullName = f::Text(a, u"accountFullName");
    d.Currency = f::Text(a, u"currency");
    d.Status = f::Text(a, u"status");
    // Only the balance falls back to 0. The margin figures stay empty when absent, so the form can
    // leave out a free margin it does not know instead of showing zero.
    d.Balance = Num(a, u"balance").value_or(0);
    d.Equity = Num(a, u"equity");
    d.UsedMargin = Num(a, u"usedMargin");
    d.FreeMargin = Num(a, u"freeMargin");
    d.MarginLevel = Num(a, u"marginLevel");
    d.MarginCallLevel = Num(a, u"marginCallLevel");
    d.OpenPositions = bo::Int(a.Get(u"openPositions"));
    d.KycApproved = JsonExt::GetBoolOr(a, u"kycApproved", false);
    d.WithdrawalApproval = f::Text(a, u"withdrawalApproval");
    d.DepositCompletesAtOnce = JsonExt::GetBoolOr(a, u"depositCompletesAtOnce", false);
    d.WithdrawalCompletesAtOnce = JsonExt::GetBoolOr(a, u"withdrawalCompletesAtOnce", false);
    for (const io::JsonElement& m : a.Get(u"paymentMethods").Items()) {
        const QString id = f::Text(m, u"id");
        // A method without an id is dropped, since the request names its method by id. One without
        // a name is shown by its id.
        if (id.isEmpty())
            continue;
        d.Methods.append({id, JsonExt::GetStringOr(m, u"name", id), f::Text(m, u"minAmount"), f::Text(m, u"maxAmount")});
    }
    return d;
}

}  // namespace ondel::backoffice
