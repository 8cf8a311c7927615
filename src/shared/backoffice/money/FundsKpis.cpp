/*
 * Produces the key figures above the funds queue in one of two ways: read from the server's
 * answer, or counted from the request rows. FromJson returns none when the answer has no figures,
 * which lets a caller turn to FromRows instead. FromServer records which way was taken. Only the
 * server's answer fills the list per currency; counting from rows leaves it empty.
 */
#include "shared/backoffice/money/FundsKpis.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/TimeText.h"

#include <QTimeZone>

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

// K is either the overall figures or those of one currency. Both use the same field names here, so
// renaming one in a single struct stops this from compiling.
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
    // A root that is no object ends as none, like a root without the member.
    const io::JsonElement kpis = root.IsObject() ? root.Get(u"kpis") : io::JsonElement();
    if (!kpis.IsObject())
        return std::nullopt;
    FundsKpis k;
    ReadKpiPairs(kpis, k);
    k.MarkedWithdrawals = bo::Int(kpis.Get(u"markedWithdrawals"));
    k.RejectedAllTime = bo::Int(kpis.Get(u"rejectedAllTime"));
    k.FromServer = true;
    // Inside "kpis"; a server that sends it beside "kpis" is still read.
    const io::JsonElement inside = kpis.Get(u"kpisByCurrency");
    k.ByCurrency = bo::ItemsOf<FundsKpisCcy>(inside.IsArray() ? inside : root.Get(u"kpisByCurrency"), [](const io::JsonElement& e) {
        FundsKpisCcy c;
        c.Currency = api::fields::Text(e, u"currency");
        ReadKpiPairs(e, c);
        return c;
    });
    return k;
}

namespace {

// A count and an exact running total of absolute amounts.
struct KpiTally {
    int Count = 0;
    core::ExactDecimal Sum;

    // The sign is dropped before adding: −50 and 20 make a count of 2 and a sum of 70. The sum
    // stays decimal until Total turns it into a double, so rounding does not build up row by row.
    void Add(double amount) {
        ++Count;
        Sum += core::ExactDecimal::FromDouble(amount).value_or(core::ExactDecimal()).Abs();
    }
    double Total() const { return Sum.ToDouble(); }
};

}  // namespace

QDateTime FundsKpis::Ts(const QString& text) {
    if (const auto at = core::TimeText::ParseUtc(text))
        return *at;
    return QDateTime(QDate(1, 1, 1), QTime(0, 0), QTimeZone::utc());
}

FundsKpis FundsKpis::FromRows(const QList<FundsRequest>& rows, const QDateTime& now) {
    // Counted in UTC, so a clock change in a local zone cannot shift the limit: for 31 March 12:00
    // the window opens on 1 March 12:00.
    const qint64 windowStart = now.toUTC().addDays(-30).toMSecsSinceEpoch();
    KpiTally pendingDeposits, pendingWithdrawals, deposits30, withdrawals30;
    FundsKpis k;
    for (const FundsRequest& r : rows) {
        const bool deposit = r.Type == u"DEPOSIT";
        const bool withdrawal = r.Type == u"WITHDRAWAL";
        if (r.Status == u"PENDING") {
            if (deposit)
                pendingDeposits.Add(r.Amount);
            if (withdrawal) {
                pendingWithdrawals.Add(r.Amount);
                // Marked withdrawals are still pending, so they are counted here as well as in the
                // pending figures.
                if (!r.MarkedByAdminId.isEmpty())
                    ++k.MarkedWithdrawals;
            }
        } else if (r.Status == u"COMPLETED" && (deposit || withdrawal)) {
            // The creation time decides, and a row whose time cannot be read is left out of the
            // 30-day figures.
            const auto at = core::TimeText::ParseUtcMs(r.CreatedAt);
            if (at && *at >= windowStart)
                (deposit ? deposits30 : withdrawals30).Add(r.Amount);
        } else if (r.Status == u"REJECTED") {
            // Rejected requests count whatever their type or age.
            ++k.RejectedAllTime;
        }
    }
    k.PendingDepositCount = pendingDeposits.Count;
    k.PendingDepositAmount = pendingDeposits.Total();
    k.PendingWithdrawalCount = pendingWithdrawals.Count;
    k.PendingWithdrawalAmount = pendingWithdrawals.Total();
    k.Deposits30dCount = deposits30.Count;
    k.Deposits30dAmount = deposits30.Total();
    k.Withdrawals30dCount = withdrawals30.Count;
    k.Withdrawals30dAmount = withdrawals30.Total();
    // Avoids dividing by zero and leaves the average unset when there were no deposits, which
    // differs from an average of 0. Deposits of 100 and 50.50 give 150.50 / 2 = 75.25.
    if (deposits30.Count > 0)
        k.AvgDeposit30d = (deposits30.Sum / core::ExactDecimal(deposits30.Count)).ToDouble();
    k.FromServer = false;
    return k;
}

}  // namespace ondel::backoffice
