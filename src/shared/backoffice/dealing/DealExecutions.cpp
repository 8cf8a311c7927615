#include "shared/backoffice/dealing/ExecutionCard.h"

#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/backoffice/dealing/ExposureScreen.h"

#include <cmath>
#include <functional>
#include <limits>

namespace ondel::backoffice {

std::optional<ManageExecution> ExecutionCard::DealOfFeed(const QList<ManageExecution>& executions, const DealerFeedRow& feed) {
    const QString kind = ExposureText::FeedKind(feed.Action);
    const auto fits = [&kind](const QString& entry) {
        if (kind == u"OPEN")
            return entry == u"IN";
        if (kind == u"CLOSE" || kind == u"STOP OUT")
            return entry == u"OUT" || entry == u"OUT_BY";
        return false;
    };
    const auto at = Time(feed.At);
    if (!at)
        return std::nullopt;
    const ManageExecution* best = nullptr;
    double bestGap = 0;
    for (const ManageExecution& e : executions) {
        if (!fits(e.Entry))
            continue;
        const auto executed = Time(e.Executed);
        const double gap = executed ? std::abs(double(executed->msecsTo(*at))) / 1000.0 : std::numeric_limits<double>::max();
        if (gap > 120 || e.AccountNumber != feed.AccountNumber || e.Symbol.compare(feed.Symbol, Qt::CaseInsensitive) != 0 ||
            !e.Execution || e.Execution->isEmpty())
            continue;
        if (!best || gap < bestGap) {
            best = &e;
            bestGap = gap;
        }
    }
    return best ? std::optional<ManageExecution>(*best) : std::nullopt;
}

QList<ManageExecution> DealExecutions::Filter(const QList<ManageExecution>& executions, const std::optional<QString>& chip,
                                              const QString& today) {
    const QString c = chip.value_or(QString());
    std::function<bool(const ManageExecution&)> keep;
    if (c == u"IN")
        keep = [](const ManageExecution& e) { return e.Entry == u"IN"; };
    else if (c == u"OUT")
        keep = [](const ManageExecution& e) { return e.Entry == u"OUT" || e.Entry == u"OUT_BY"; };
    else if (c == u"VOIDED")
        keep = [](const ManageExecution& e) { return e.Voided; };
    else if (c == u"TODAY")
        keep = [&today](const ManageExecution& e) { return e.Executed.startsWith(today); };
    else
        return executions;
    QList<ManageExecution> kept;
    for (const ManageExecution& e : executions)
        if (keep(e))
            kept.append(e);
    return kept;
}

bool DealExecutions::Matches(const ManageExecution& e, const QString& query) {
    if (query.isEmpty())
        return true;
    if (const auto ticket = DealsText::TicketQuery(query); ticket && (*ticket == e.Ticket || *ticket == e.PositionTicket))
        return true;
    return e.AccountNumber.contains(query, Qt::CaseInsensitive) || e.AccountFullName.contains(query, Qt::CaseInsensitive) ||
           e.Symbol.contains(query, Qt::CaseInsensitive);
}

trading::CurrencyTotals DealExecutions::Net(const QList<ManageExecution>& executions) {
    QList<ManageExecution> closes;
    for (const ManageExecution& e : executions)
        if (!e.Voided && e.Reason != u"REVERSE" && (e.Entry == u"OUT" || e.Entry == u"OUT_BY"))
            closes.append(e);
    return trading::CurrencyTotals::Of(
        closes, [](const ManageExecution& e) { return e.Currency; }, [](const ManageExecution& e) { return std::optional<double>(e.Profit); });
}

QString DealExecutions::Stat(int shown, int loaded, bool truncated, std::optional<int> total, std::optional<int> limit,
                             const QString& from, const QString& to, const QString& net) {
    return DealsHeader::Text(shown, loaded, truncated, total, limit, from, to) + QStringLiteral(" \u00B7 CLOSES P/L ") + net;
}

QString DealExecutions::Empty(bool rowsLoaded, bool filtersActive, bool rangeChosen) {
    if (rowsLoaded)
        return filtersActive ? NoMatch : NoDeals;
    return rangeChosen ? NoneInRange : NoDeals;
}

bool DealExecutions::IsExecutionList(const QList<ManageExecution>& executions) {
    for (const ManageExecution& e : executions)
        if (e.Entry.isEmpty())
            return false;
    return true;
}

std::optional<QString> DealExecutions::Direction(const std::optional<QString>& entry) {
    if (entry && *entry == u"OUT_BY")
        return QStringLiteral("OUT BY");
    return entry;
}

QString DealExecutions::Reason(const QString& code) {
    static const QHash<QString, QString> words{
        {"", ""},           {"SL", "Stop loss"},   {"TP", "Take profit"}, {"BULK", "Bulk close"},   {"ADMIN", "Staff"},
        {"CLIENT", "Client"}, {"DEALER", "Dealer"}, {"EXPIRY", "Expiry"}, {"MIRROR", "Mirror"},     {"REVERSE", "Reverse"},
        {"CLOSE_BY", "Close by"}, {"COVERAGE", "Coverage"}, {"STOP_OUT", "Stop out"}};
    if (const auto hit = words.constFind(code); hit != words.constEnd())
        return *hit;
    const QString lower = QString(code).replace(u'_', u' ').toLower();
    return lower.left(1).toUpper() + lower.mid(1);
}

double DealExecutions::BrokerCommission(const ManageExecution& e) { return std::abs(e.Commission); }

double DealExecutions::BrokerSwap(const ManageExecution& e) { return e.Swap == 0 ? 0 : -e.Swap; }

}  // namespace ondel::backoffice
