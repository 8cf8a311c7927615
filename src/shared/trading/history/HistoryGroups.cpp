/*
 * Decides which history rows are shown as a parent with its closes beneath, and works out the
 * figures and texts for both levels. Build makes the entries, asking IsGroup for each row, and
 * ChildOf later formats one close against its parent. Volumes come from the row's own closed
 * volume when it has one, because its list of closes may cover only a part of the position.
 */
#include "shared/trading/history/HistoryGroups.h"

#include "shared/core/Decimal.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"

#include <algorithm>

namespace ondel::trading {

namespace {

double SumOfCloses(const api::HistoryRow& row) {
    double sum = 0;
    for (const api::HistoryClose& c : row.Closes)
        sum += c.Volume;
    // Rounding drops the binary noise of adding lots: 0.1 + 0.2 becomes 0.3 again.
    return Decimal::RoundHalfEven(sum, 2);
}

}  // namespace

bool HistoryGroups::IsGroup(const api::HistoryRow& row) {
    // A row that already stands for a single deal has nothing to unfold.
    if (row.Deal)
        return false;
    if (row.Closes.size() > 1)
        return true;
    // Even a single close gets a child row when it was made against another ticket.
    if (std::any_of(row.Closes.begin(), row.Closes.end(), [](const api::HistoryClose& c) { return c.ClosedByTicket > 0; }))
        return true;
    if (row.Closes.isEmpty())
        return false;
    // A period's part of a position closed in several periods: its closes there are a part of the whole.
    return row.IsOpen() || (row.ClosedVolume && SumOfCloses(row) < *row.ClosedVolume - 1e-9);
}

double HistoryGroups::ClosedSoFar(const api::HistoryRow& row) {
    return row.ClosedVolume ? *row.ClosedVolume : SumOfCloses(row);
}

double HistoryGroups::OriginalVolume(const api::HistoryRow& row) {
    // An open row adds what is left to what was closed: 0.30 closed and 0.70 remaining give 1.00.
    // Without a remaining volume, the row's Volume counts as the remainder.
    if (row.IsOpen())
        return Decimal::RoundHalfEven(ClosedSoFar(row) + row.RemainingVolume.value_or(row.Volume), 2);
    if (row.ClosedVolume)
        return *row.ClosedVolume;
    if (!IsGroup(row))
        return row.Volume;
    return SumOfCloses(row);
}

std::optional<double> HistoryGroups::AverageClosePrice(const api::HistoryRow& row) {
    // The empty check is needed because all_of is true for an empty list. Requiring a positive
    // volume on each close also keeps the divisor below above zero.
    const bool allPriced = !row.Closes.isEmpty()
        && std::all_of(row.Closes.begin(), row.Closes.end(),
                       [](const api::HistoryClose& c) { return c.Price.has_value() && c.Volume > 0; });
    if (allPriced) {
        if (row.Closes.size() == 1)
            return row.Closes.first().Price;
        // Weighted by volume: 0.10 at 1.2000 and 0.30 at 1.2040 give 0.4812 / 0.40 = 1.2030. A
        // plain mean would give 1.2020.
        long double weighted = 0;
        long double volume = 0;
        for (const api::HistoryClose& c : row.Closes) {
            weighted += static_cast<long double>(c.Volume) * static_cast<long double>(*c.Price);
            volume += c.Volume;
        }
        return Decimal::RoundHalfAway(static_cast<double>(weighted / volume), std::max(0, row.Digits));
    }
    // When a close lacks a price or volume, the row's own prices are used, and the result is empty
    // if it has neither.
    return row.ClosePrice ? row.ClosePrice : row.AvgClosePrice;
}

double HistoryGroups::NetPnl(const api::HistoryRow& row) {
    // The row's realized figure counts only when no closes are listed; otherwise the closes alone
    // make up the sum.
    if (row.Closes.isEmpty())
        return row.RealizedPnl.value_or(0);
    double sum = 0;
    for (const api::HistoryClose& c : row.Closes)
        sum += c.Pnl;
    return sum;
}

QString HistoryGroups::OfText(double part, double whole) {
    return NumberFormat::Unsigned(part, 2, false) + QStringLiteral(" of ") + NumberFormat::Unsigned(whole, 2, false);
}

QString HistoryGroups::ClosesText(int count) {
    return count == 1 ? QStringLiteral("1 close") : QString::number(count) + QStringLiteral(" closes");
}

QString HistoryGroups::ClosedByText(qint64 ticket) {
    return ticket > 0 ? HistoryReasons::Text(HistoryReasonKind::CloseBy, ticket) : QString();
}

QList<HistoryEntry> HistoryGroups::Build(const HistoryRows& rows, bool flat) {
    QList<HistoryEntry> entries;
    entries.reserve(rows.size());
    // One entry per row in the same order, sharing the row itself. In a flat list each entry has
    // no children, so none reads as a group.
    for (const HistoryRows::Shared& row : rows.Shares())
        entries.append(HistoryEntry{row, !flat && IsGroup(*row) ? row->Closes : api::HistoryCloses()});
    return entries;
}

QString HistoryGroups::ChildLabel(const api::HistoryRow& row, const api::HistoryClose& close) {
    return HistoryReasons::Text(row, &close);
}

HistoryGroups::ChildCells HistoryGroups::ChildOf(const api::HistoryRow& row, const api::HistoryClose& close,
                                                 const std::function<QString(const QString&)>& timeText,
                                                 const std::function<QString(double)>& moneyText) {
    // The indent mark fills the Ticket column, since a child has no ticket text of its own. An
    // empty formatter is allowed: the time is then shown as it came, and the money in the default
    // format with two decimals.
    return {ChildCells::Indent,
            HistoryReasons::Text(row, &close),
            OfText(close.Volume, OriginalVolume(row)),
            close.Price ? PriceRounding::Format(*close.Price, row.Digits) : QString(),
            timeText ? timeText(close.At) : close.At,
            moneyText ? moneyText(close.Pnl) : NumberFormat::Money(close.Pnl, 2)};
}

}  // namespace ondel::trading
