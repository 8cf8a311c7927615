#include "shared/backoffice/money/FundsKpis.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"

namespace ondel::backoffice {

namespace {

struct KpiPair {
    int Count = 0;
    double Amount = 0;
};

// {"count", "amount"} under a name; both 0 when the member is no object.
KpiPair KpiPairOf(const io::JsonElement& owner, QStringView name) {
    const io::JsonElement pair = owner.Get(name);
    if (!pair.IsObject())
        return {};
    return {bo::Int(pair.Get(u"count")), bo::Num(pair.Get(u"amount"))};
}

template <class K>
void ReadKpiPairs(const io::JsonElement& owner, K& k) {
    const KpiPair pd = KpiPairOf(owner, u"pendingDeposits");
    const KpiPair pw = KpiPairOf(owner, u"pendingWithdrawals");
    const KpiPair d30 = KpiPairOf(owner, u"deposits30d");
    const KpiPair w30 = KpiPairOf(owner, u"withdrawals30d");
    k.PendingDepositCount = pd.Count;
    k.PendingDepositAmount = pd.Amount;
    k.PendingWithdrawalCount = pw.Count;
    k.PendingWithdrawalAmount = pw.Amount;
    k.Deposits30dCount = d30.Count;
    k.Deposits30dAmount = d30.Amount;
    k.Withdrawals30dCount = w30.Count;
    k.Withdrawals30dAmount = w30.Amount;
    k.AvgDeposit30d = bo::NumOrText(owner.Get(u"avgDeposit30d"));
}

}  // namespace

std::optional<FundsKpis> FundsKpis::FromJson(const io::JsonElement& root) {
    const io::JsonElement kpis = root.IsObject() ? root.Get(u"kpis") : io::JsonElement();
    if (!kpis.IsObject())
        return std::nullopt;
    FundsKpis k;
    ReadKpiPairs(kpis, k);
    k.MarkedWithdrawals = bo::Int(kpis.Get(u"markedWithdrawals"));
    k.RejectedAllTime = bo::Int(kpis.Get(u"rejectedAllTime"));
    k.FromServer = true;
    k.ByCurrency = bo::ItemsOf<FundsKpisCcy>(root.Get(u"kpisByCurrency"), [](const io::JsonElement& e) {
        FundsKpisCcy c;
        c.Currency = api::fields::Text(e, u"currency");
        ReadKpiPairs(e, c);
        return c;
    });
    return k;
}

}  // namespace ondel::backoffice
