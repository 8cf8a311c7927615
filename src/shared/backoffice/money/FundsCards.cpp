/*
 * Reads the per-currency cards from a funds answer, giving nothing when the answer has no cards
 * object.
 */
#include "shared/backoffice/money/FundsCards.h"

#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

std::optional<FundsCards> FundsCards::FromJson(const io::JsonElement& root) {
    // A root that is not an object is replaced by an empty element, so both failures end at the
    // one check below.
    const io::JsonElement cards = root.IsObject() ? root.Get(u"cards") : io::JsonElement();
    if (!cards.IsObject())
        return std::nullopt;
    FundsCards out;
    out.Range = bo::Str(cards.Get(u"range"));
    out.ByCurrency = bo::ItemsOf<FundsCardCcy>(cards.Get(u"byCurrency"), [](const io::JsonElement& e) {
        FundsCardCcy c{bo::Str(e.Get(u"currency")), bo::Num(e.Get(u"net")), bo::Num(e.Get(u"deposits")),
                       bo::Num(e.Get(u"withdrawals")), bo::Num(e.Get(u"rejected")), std::nullopt};
        // A text that is no number still counts as sent: a present 0.
        const io::JsonElement avg = e.Get(u"avgDeposit");
        // A missing, null or otherwise typed average leaves the optional empty, so no average
        // stays distinct from an average of 0.
        if (avg.IsNumber() || avg.IsString())
            c.AvgDeposit = bo::Num(avg);
        return c;
    });
    return out;
}

}  // namespace ondel::backoffice
