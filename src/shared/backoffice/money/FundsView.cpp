/*
 * Splits one funds answer into four parts, each read separately from the same root, and decides
 * which withdrawals to mark as lacking KYC.
 */
#include "shared/backoffice/money/FundsView.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::backoffice {

FundsView FundsView::FromJson(const io::JsonElement& root) {
    return {FundsRequests::FromJson(root), FundsKpis::FromJson(root), ExtrasFromJson(root), FundsCards::FromJson(root)};
}

QMap<QString, FundsRowExtra> FundsView::ExtrasFromJson(const io::JsonElement& root) {
    QMap<QString, FundsRowExtra> out;
    // The rows may sit under "rows" or be the root itself; if neither is an array, there are no
    // extras.
    const io::JsonElement rows = root.IsObject() && root.Has(u"rows") ? root.Get(u"rows") : root;
    if (!rows.IsArray())
        return out;
    for (const io::JsonElement& e : rows.Items()) {
        FundsRowExtra x;
        x.ReviewNote = api::fields::Text(e, u"reviewNote");
        x.KycApproved = e.Get(u"kycApproved").Bool();
        out.insert(api::fields::Text(e, u"id"), x);
    }
    return out;
}

bool FundsView::KycNotVerified(const FundsRequest& request, const FundsRowExtra& extra) {
    // An unknown KYC state is not equal to false, so it raises no mark.
    return request.Type == u"WITHDRAWAL" && request.Status == u"PENDING" && extra.KycApproved == false && !request.IsStaff();
}

}  // namespace ondel::backoffice
