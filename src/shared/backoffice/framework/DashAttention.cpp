/*
 * Picks the accounts that need attention, gives the reasons and sorts them by urgency, and holds
 * the rules of the LIVE/DEMO/ALL toggle. Build joins accounts with margin rows, radar flags and
 * large positions by account id, collects reason codes, ranks each account by its first reason and
 * returns self-contained rows. AttentionRow then turns the codes into words, while ChipOf, Matches
 * and Count filter the same rows by chip. The codes are plain strings compared in several places,
 * so a new or renamed one must be changed in all of them.
 */
#include "shared/backoffice/framework/DashAttention.h"

#include "shared/backoffice/accounts/GroupsAndSymbols.h"
#include "shared/backoffice/framework/DashboardTexts.h"

#include <algorithm>
#include <vector>

namespace ondel::backoffice {

// " demo " gives DEMO; anything unknown, empty text included, falls back to LIVE.
QString DashScope::Parse(const QString& text) {
    const QString t = text.trimmed().toUpper();
    return t == Demo || t == All ? t : Live;
}

// The mode is compared exactly, so an account with an unknown or blank mode is listed only under
// ALL.
bool DashScope::IncludesAccount(const QString& scope, const QString& accountMode) {
    if (scope == Demo)
        return accountMode == Demo;
    if (scope == All)
        return true;
    return accountMode == Live;
}

// Unlike the lists, money under DEMO still means the non-demo accounts: a DEMO account adds to the
// totals only under ALL, and a blank mode counts as money in every scope.
bool DashScope::IncludesMoney(const QString& scope, const QString& accountMode) { return scope == All || accountMode != Demo; }

// Trimming and lower case make spelling variants share one key: " A " and "B" give
// "dash-scope|a|b".
QString DashScope::Key(const QString& first, const QString& second) {
    return QStringLiteral("dash-scope|") + first.trimmed().toLower() + u'|' + second.trimmed().toLower();
}

QString DashScope::NewClientsNote(const DashNewClients& n) { return QStringLiteral("%1 LIVE / %2 DEMO").arg(n.Live).arg(n.Demo); }

QString DashScope::NewClientsText(const DashNewClients& n) {
    return QStringLiteral("%1 \u00B7 %2 live / %3 demo").arg(n.Total).arg(n.Live).arg(n.Demo);
}

QString DashScope::MoneyTail(const QString& scope) {
    return scope == All ? QStringLiteral(" \u00B7 money: live + demo accounts together (ALL)")
                        : QStringLiteral(" \u00B7 money: LIVE accounts only, whatever the toggle shows in the lists");
}

QString DashScope::Header(int count, const QString& scope) {
    return QString::number(count) + (count == 1 ? QStringLiteral(" ACCOUNT") : QStringLiteral(" ACCOUNTS")) + QStringLiteral(" \u00B7 ") + scope;
}

QString AttentionRow::Plain(const QString& reason) const {
    if (reason == u"STOP-OUT")
        return QStringLiteral("At stop-out");
    if (reason == u"MARGIN CALL")
        return QStringLiteral("Margin call");
    if (reason == u"MARTINGALE")
        return QStringLiteral("Martingale");
    if (reason == u"SCALPING")
        return QStringLiteral("Scalping");
    if (reason == u"LATENCY ARBITRAGE")
        return QStringLiteral("Latency arbitrage");
    if (reason == u"NEWS TRADING")
        return QStringLiteral("News trading");
    if (reason == u"KYC PENDING")
        return QStringLiteral("Documents waiting");
    if (reason == u"NEW 7D")
        return QStringLiteral("New this week");
    // Uses the row's own size text when Build found one, with the general wording as fallback.
    if (reason == DashAttention::LargePosition)
        return LargeText.isEmpty() ? QStringLiteral("Large position") : LargeText;
    return reason;
}

// Shows the most urgent reason and counts the rest: three reasons led by STOP-OUT give "At
// stop-out +2 more". Without reasons the tag is empty.
QString AttentionRow::Tag() const {
    if (Reasons.size() <= 1)
        return Plain(Primary());
    return Plain(Primary()) + QStringLiteral(" +%1 more").arg(Reasons.size() - 1);
}

QString AttentionRow::AllReasons() const {
    QStringList words;
    for (const QString& r : Reasons)
        words << Plain(r);
    return QStringLiteral("Flags: ") + words.join(QStringLiteral(" \u00B7 "));
}

QString AttentionRow::TagKind() const {
    const QString first = Primary();
    if (first == u"STOP-OUT" || first == u"MARGIN CALL")
        return QStringLiteral("bad");
    if (first.startsWith(QLatin1String("KYC")))
        return QStringLiteral("wait");
    return DashAttention::RiskNames.contains(first) ? QStringLiteral("bad") : QStringLiteral("a");
}

// Shared by Build and LargestIds so that both cover the same accounts. An unset IsInternal counts
// as not internal.
bool DashAttention::Kept(const ManageAccount& a, const QString& scope) {
    return !ClientList::IsSystem(a) && !a.IsInternal.value_or(false) && DashScope::IncludesAccount(scope, a.AccountMode);
}

QStringList DashAttention::Flags(const RiskRadarRow& row) {
    QStringList out;
    if (row.MartingaleFlag)
        out << QStringLiteral("MARTINGALE");
    if (row.ScalpFlag)
        out << QStringLiteral("SCALPING");
    if (row.LatencyArbFlag)
        out << QStringLiteral("LATENCY ARBITRAGE");
    if (row.NewsVurizeFlag)
        out << QStringLiteral("NEWS TRADING");
    return out;
}

namespace {

// An account with reasons, ranked once; the rows are sorted as these and copied out at the end.
struct AttnCandidate {
    // Account and Margin point into the containers passed to Build, which must stay unchanged
    // until the rows are copied out.
    const ManageAccount* Account = nullptr;
    const MarginRow* Margin = nullptr;
    QStringList Reasons;
    QString Large;
    int Rank = 0;
    double Exposure = 0;
};

// Lower is more urgent. The fallback 2 takes in the radar flags and any code not named here,
// placing them after margin trouble and before KYC.
int AttnRank(const QString& reason) {
    if (reason == u"STOP-OUT")
        return 0;
    if (reason == u"MARGIN CALL")
        return 1;
    if (reason == u"KYC PENDING")
        return 3;
    if (reason == u"NEW 7D")
        return 4;
    return reason == DashAttention::LargePosition ? 5 : 2;
}

}  // namespace

QList<AttentionRow> DashAttention::Build(const QList<ManageAccount>& accounts, const QHash<QString, MarginRow>& margins,
                                         const std::optional<QList<RiskRadarRow>>& risk, const QDateTime& now, const QString& scope,
                                         MarginFlagTracker* tracker, const std::optional<DashLargePositions>& large) {
    QHash<QString, QStringList> flags;
    if (risk) {
        for (const RiskRadarRow& r : *risk) {
            // An account may have several radar rows; their flags are merged without repeats, in
            // order of first appearance.
            QStringList& f = flags[r.AccountId];
            for (const QString& flag : Flags(r))
                if (!f.contains(flag))
                    f.append(flag);
        }
    }
    static const qint64 weekMs = qint64(7) * 24 * 3600 * 1000;
    static const QString stopOut = QStringLiteral("STOP-OUT");
    static const QString marginCall = QStringLiteral("MARGIN CALL");
    static const QString kycPending = QStringLiteral("KYC PENDING");
    static const QString new7d = QStringLiteral("NEW 7D");
    std::vector<AttnCandidate> found;
    for (const ManageAccount& a : accounts) {
        if (!Kept(a, scope))
            continue;
        QStringList reasons;
        const auto m = margins.constFind(a.Id);
        const MarginRow* margin = m == margins.cend() ? nullptr : &*m;
        // A missing, zero or negative margin level counts as no level, so it cannot pass for one
        // below stop-out.
        const std::optional<double> level =
            margin && margin->MarginLevel && *margin->MarginLevel > 0 ? margin->MarginLevel : std::nullopt;
        // The tracker is called for each kept account, even one with no margin row or level, so
        // that it also learns when a level is gone.
        if (tracker) {
            const int flag = tracker->Evaluate(a.Id, level, margin ? margin->MarginCallLevel : 0, margin ? margin->StopOutLevel : 0, now);
            if (flag == MarginFlagTracker::StopOut)
                reasons << stopOut;
            else if (flag == MarginFlagTracker::MarginCall)
                reasons << marginCall;
        } else if (level) {
            // Stop-out is tested first because a level under both limits would match either: with
            // stop-out 50 and margin call 100, a level of 40 is STOP-OUT and 80 is MARGIN CALL. A
            // level implies a margin row, so the pointer is set here.
            if (*level <= margin->StopOutLevel)
                reasons << stopOut;
            else if (*level <= margin->MarginCallLevel)
                reasons << marginCall;
        }
        if (!flags.isEmpty())
            if (const auto f = flags.constFind(a.Id); f != flags.cend())
                reasons += *f;
        if (a.KycStatus == u"PENDING")
            reasons << kycPending;
        // The window is 7 x 24 hours, 604,800,000 ms, not calendar days, and its end is included.
        // A date that cannot be parsed gives no reason.
        if (const QDateTime created = DayLabels::ParseUtc(a.CreatedAt); created.isValid() && created.msecsTo(now) <= weekMs)
            reasons << new7d;
        const std::optional<DashLargeRow> big = large ? large->For(a.Id, a.AccountNumber) : std::nullopt;
        if (big)
            reasons << LargePosition;
        if (reasons.isEmpty())
            continue;
        // Reasons were added in rank order, so the first is the most urgent; a new check must be
        // put at its matching place above. The rank is read before the list is moved away on the
        // next line.
        const int rank = AttnRank(reasons.front());
        found.push_back({&a, margin, std::move(reasons), big ? big->Text() : QString(), rank,
                         margin ? margin->Exposure : 0});
    }
    // Same rank: larger exposure first, then account number. A MARGIN CALL with exposure 10 still
    // stands above a risk flag with 5000. Accounts without a margin row have exposure 0.
    std::stable_sort(found.begin(), found.end(), [](const AttnCandidate& x, const AttnCandidate& y) {
        if (x.Rank != y.Rank)
            return x.Rank < y.Rank;
        if (x.Exposure != y.Exposure)
            return x.Exposure > y.Exposure;
        return x.Account->AccountNumber < y.Account->AccountNumber;
    });
    QList<AttentionRow> rows;
    rows.reserve(qsizetype(found.size()));
    for (AttnCandidate& c : found)
        rows.append({*c.Account, c.Margin ? std::optional<MarginRow>(*c.Margin) : std::nullopt, std::move(c.Reasons), std::move(c.Large)});
    return rows;
}

// Accounts with no positive exposure never qualify, so fewer than Largest ids may come back. On a
// tie the account earlier in the input wins.
QSet<QString> DashAttention::LargestIds(const QList<ManageAccount>& accounts, const QHash<QString, MarginRow>& margins, const QString& scope) {
    QList<std::pair<double, QString>> sized;
    for (const ManageAccount& a : accounts) {
        if (!Kept(a, scope))
            continue;
        const auto m = margins.constFind(a.Id);
        if (m != margins.cend() && m->Exposure > 0)
            sized.append({m->Exposure, a.Id});
    }
    std::stable_sort(sized.begin(), sized.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    QSet<QString> out;
    for (qsizetype i = 0; i < sized.size() && i < Largest; ++i)
        out.insert(sized[i].second);
    return out;
}

QString DashAttention::LargeText(const QString& lots, const QString& share) { return DashLargeRow::Describe(lots, share); }

QString DashAttention::ChipOf(const QString& reason) {
    if (reason == u"STOP-OUT" || reason == u"MARGIN CALL")
        return QStringLiteral("MARGIN");
    if (reason == u"KYC PENDING")
        return QStringLiteral("KYC");
    if (reason == u"NEW 7D")
        return QStringLiteral("NEW 7D");
    if (reason == LargePosition)
        return LargePosition;
    return QStringLiteral("RISK FLAGS");
}

// A row matches through any of its reasons, not just the first. One with STOP-OUT and KYC PENDING
// counts under both MARGIN and KYC, so the chip counts can add up to more than ALL.
bool DashAttention::Matches(const AttentionRow& row, const QString& chip) {
    if (chip == u"ALL")
        return true;
    return std::any_of(row.Reasons.cbegin(), row.Reasons.cend(), [&chip](const QString& r) { return ChipOf(r) == chip; });
}

int DashAttention::Count(const QList<AttentionRow>& rows, const QString& chip) {
    return int(std::count_if(rows.cbegin(), rows.cend(), [&chip](const AttentionRow& r) { return Matches(r, chip); }));
}

}  // namespace ondel::backoffice
