/*
 * Reads the server's answer to closing hedge legs into plain structs, with the totals and one
 * result per leg. Str writes a JSON number with two decimals, which suits money but would cut a
 * price such as 1.08537, so the close price goes through a reader of its own.
 */
#include "shared/backoffice/hedging/CloseLegsAnswer.h"

#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

using io::JsonElement;

std::optional<QString> CloseLegsAnswer::Str(const JsonElement& e, QStringView name) { return CoverageBook::Money(e, name); }

CloseLegsAnswer CloseLegsAnswer::FromJson(const JsonElement& root) {
    CloseLegsAnswer a;
    a.CoverageAccountNumber = BookJson::GetStringOrLocal(root, u"coverageAccountNumber");
    a.Symbol = Str(root, u"symbol");
    a.Requested = BookJson::GetIntOrLocal(root, u"requested");
    a.Successful = BookJson::GetIntOrLocal(root, u"successful");
    a.Failed = BookJson::GetIntOrLocal(root, u"failed");
    // A root that is no object passes an empty element on. The totals above are taken as sent and
    // not compared with this list.
    a.Legs = bo::ItemsOf<CloseLegResult>(root.IsObject() ? root.Get(u"legs") : JsonElement(), [](const JsonElement& item) {
        CloseLegResult r;
        r.PositionId = BookJson::GetStringOrLocal(item, u"positionId");
        r.Ticket = bo::Ticket(item.Get(u"ticket"));
        r.Symbol = BookJson::GetStringOrLocal(item, u"symbol");
        r.Side = BookJson::GetStringOrLocal(item, u"side");
        r.Lots = BookJson::GetDoubleOrLocal(item, u"lots");
        // A missing or mistyped flag counts as not closed.
        r.Closed = item.IsObject() && item.Get(u"closed").Bool().value_or(false);
        r.ClosePrice = HedgeSymbolsAnswer::PriceText(item, u"closePrice");   // a price keeps its digits
        r.RealizedPnl = Str(item, u"realizedPnl");
        r.Error = Str(item, u"error");
        return r;
    });
    return a;
}

}  // namespace ondel::backoffice
