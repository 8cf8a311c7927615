#include "shared/backoffice/money/FundsHistory.h"

#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/FundsRequest.h"

namespace ondel::backoffice {

FundsHistory FundsHistory::FromJson(const io::JsonElement& answer) {
    FundsHistory h;
    h.Currency = bo::Str(answer.Get(u"currency"));
    h.Rows = bo::ItemsOf<FundsHistoryRow>(answer.Get(u"rows"), [](const io::JsonElement& e) {
        return FundsHistoryRow{bo::Str(e.Get(u"id")),    bo::Str(e.Get(u"type")),
                               bo::Str(e.Get(u"status")), bo::Num(e.Get(u"amount")),
                               bo::Num(e.Get(u"balanceAfter")), bo::Str(e.Get(u"note")),
                               bo::Str(e.Get(u"at")),     api::JsonExt::GetBoolOr(e, u"hiddenFromClient", false),
                               BookedBalance::Of(e)};
    });
    h.Totals = bo::ItemsOf<FundsHistoryTotal>(answer.Get(u"totals"), [](const io::JsonElement& e) {
        return FundsHistoryTotal{bo::Str(e.Get(u"type")), bo::Num(e.Get(u"amount")), bo::Int(e.Get(u"count"))};
    });
    return h;
}

}  // namespace ondel::backoffice
