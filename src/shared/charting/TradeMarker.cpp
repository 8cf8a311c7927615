/*
 * Turns trades and price alerts into chart markers and their texts. TradeMarker describes one
 * trade or one partial close of it, while TradeHistoryMarks::Build gathers the marks of one symbol
 * from closed history and open positions, for Describe to put into lines. Alert markers are kept
 * as a list that Add returns anew, without changing the one passed in. Times are Unix
 * milliseconds, with 0 standing for a missing one.
 */
#include "shared/charting/TradeMarker.h"

#include "shared/core/Decimal.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryTotals.h"

#include <algorithm>
#include <cmath>

namespace ondel::charting {

namespace {
QString UpToTwo(double v) { return core::Decimal::Format(v, u"0.##"); }
QString SideWord(bool isBuy) { return isBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }
}  // namespace

// Blank, unparsable and invalid times all give 0, so callers can test for a usable time with a
// single comparison.
qint64 TradeMarker::Ms(const QString& iso) {
    if (iso.trimmed().isEmpty())
        return 0;
    const auto t = core::DisplayTime::ParseUtc(iso);
    return t && t->isValid() ? t->toMSecsSinceEpoch() : 0;
}

// With a leg, the closing time, price, volume and result come from that partial close; without one
// they come from the whole row. The opening side is the row's in both cases.
std::optional<TradeMarker> TradeMarker::From(const api::HistoryRow& r, const std::optional<api::HistoryClose>& leg) {
    const qint64 openMs = Ms(r.OpenedAt);
    // Written as !(x > 0) so that a NaN price is rejected too, which x <= 0 would let through.
    if (openMs <= 0 || !(r.OpenPrice > 0))
        return std::nullopt;
    TradeMarker m;
    m.Symbol = r.Symbol;
    m.IsBuy = r.IsBuy;
    m.OpenMs = openMs;
    m.OpenPrice = r.OpenPrice;
    // A missing close does not prevent the marker: its time and price are then 0.
    m.CloseMs = Ms(leg ? leg->At : r.ClosedAt);
    m.ClosePrice = leg ? leg->Price.value_or(0) : r.ClosePrice.value_or(0);
    const double pnl = leg ? leg->Pnl : r.RealizedPnl.value_or(0);
    m.Volume = leg ? leg->Volume : r.ClosedVolume.value_or(r.Volume);
    // A result of exactly 0 counts as profit.
    m.Profit = pnl >= 0;
    return m;
}

QString TradeMarker::EntryLabel(int digits) const {
    return SideWord(IsBuy) + u' ' + UpToTwo(Volume) + QStringLiteral(" @ ") + core::PriceRounding::Format(OpenPrice, digits);
}

QString TradeMarker::ExitLabel(int digits) const {
    return QStringLiteral("CLOSE @ ") + core::PriceRounding::Format(ClosePrice, digits);
}

QList<TradeHistoryMark> TradeHistoryMarks::Build(const QString& symbol, const QList<api::HistoryRow>& history,
                                                 const QList<api::PositionInfo>& open) {
    QList<TradeHistoryMark> marks;
    for (const api::HistoryRow& r : history) {
        const qint64 openMs = Ms(r.OpenedAt);
        // The symbol is compared without regard to case, and a row without a usable opening cannot
        // be placed on the chart.
        if (r.Symbol.compare(symbol, Qt::CaseInsensitive) != 0 || openMs < 1 || !(r.OpenPrice > 0))
            continue;
        bool added = false;
        // A row with partial closes gives one mark for each usable close, all sharing the row's
        // opening.
        if (!r.Deal && !r.Closes.isEmpty()) {
            for (int i = 0; i < r.Closes.size(); ++i) {
                const api::HistoryClose& c = r.Closes[i];
                const qint64 at = Ms(c.At);
                if (!(c.Price && *c.Price > 0) || at <= 0 || !(c.Volume > 0))
                    continue;
                // The suffix is the close's position in the row, not a running count, so ids stay
                // tied to their close: if the second of three is skipped, the marks are #0 and #2.
                marks.append({r.Id + u'#' + QString::number(i), r.Ticket, r.IsBuy, c.Volume, openMs, r.OpenPrice, at,
                              *c.Price, c.Pnl, false});
                added = true;
            }
        }
        // The single mark for the whole row is only a fallback, used when no partial close gave
        // one. A row still open gets none here, since open positions have their own loop below.
        if (added || r.IsOpen())
            continue;
        const auto avg = trading::HistoryGroups::AverageClosePrice(r);
        marks.append({r.Id, r.Ticket, r.IsBuy, trading::HistoryGroups::OriginalVolume(r), openMs, r.OpenPrice,
                      Ms(r.ClosedAt), avg ? *avg : r.ClosePrice.value_or(0),
                      trading::HistoryTotals::DealNet(r.RealizedPnl.value_or(0), r.Swap, r.Commission), false});
    }
    for (const api::PositionInfo& p : open) {
        const qint64 openMs = Ms(p.OpenedAt);
        if (p.Symbol.compare(symbol, Qt::CaseInsensitive) != 0 || openMs <= 0 || !(p.OpenPrice > 0))
            continue;
        // An open position has no result, so Pnl stays empty instead of 0, which Describe would
        // print as a P/L line.
        marks.append({p.Id, p.Ticket, p.IsBuy, p.Volume, openMs, p.OpenPrice, 0, 0, std::nullopt, true});
    }
    // Stability matters because the closes of one row share an opening time: they keep their
    // order, and history stays ahead of open positions on a tie.
    std::stable_sort(marks.begin(), marks.end(),
                     [](const TradeHistoryMark& a, const TradeHistoryMark& b) { return a.OpenMs < b.OpenMs; });
    return marks;
}

QStringList TradeHistoryMarks::Describe(const TradeHistoryMark& m, const QString& symbol, int digits,
                                        const QString& currency, const std::function<QString(qint64)>& time) {
    QStringList lines;
    // A ticket of 0 or less is left out, and the line then starts with the side.
    lines << (m.Ticket > 0 ? u'#' + QString::number(m.Ticket) + u' ' : QString()) + SideWord(m.IsBuy) + u' '
            + Inv().toString(m.Volume, 'f', 2) + u' ' + symbol;
    lines << QStringLiteral("Open ") + core::PriceRounding::Format(m.OpenPrice, digits) + QStringLiteral(" · ") + time(m.OpenMs);
    if (m.HasExit())
        lines << QStringLiteral("Close ") + core::PriceRounding::Format(m.ClosePrice, digits) + QStringLiteral(" · ")
                + time(m.CloseMs);
    // A known result takes precedence, so "Open position" appears only for an open mark without
    // one.
    if (m.Pnl)
        lines << QStringLiteral("P/L ") + core::NumberFormat::Unsigned(*m.Pnl, 2, true) + u' ' + currency;
    else if (m.IsOpen)
        lines << QStringLiteral("Open position");
    return lines;
}

QList<AlertMarker> AlertMarker::Add(const QList<AlertMarker>& current, const AlertMarker& m) {
    QList<AlertMarker> out;
    // An alert for the same symbol and price in the same clock minute is replaced by the new one.
    // Minutes are cut, not measured: 59999 and 60000 ms lie one millisecond apart but count as two
    // alerts.
    for (const AlertMarker& c : current)
        if (!(c.Symbol == m.Symbol && c.AlertPrice == m.AlertPrice && c.TimeMs / 60'000 == m.TimeMs / 60'000))
            out.append(c);
    out.append(m);
    // Only the new marker's symbol can have grown, so only its markers are counted against Keep.
    QList<AlertMarker> same;
    for (const AlertMarker& c : std::as_const(out))
        if (c.Symbol == m.Symbol)
            same.append(c);
    // Newest first, so that the entries from index Keep on are the oldest. A new marker older than
    // Keep others is therefore dropped itself.
    std::stable_sort(same.begin(), same.end(), [](const AlertMarker& a, const AlertMarker& b) { return a.TimeMs > b.TimeMs; });
    for (qsizetype i = Keep; i < same.size(); ++i)
        out.removeAll(same[i]);
    // The returned list runs from oldest to newest across all symbols.
    std::stable_sort(out.begin(), out.end(), [](const AlertMarker& a, const AlertMarker& b) { return a.TimeMs < b.TimeMs; });
    return out;
}

QString AlertMarker::Label(int digits) const {
    // A condition other than the three below is shown as it was given.
    QString symbol = Condition;
    if (Condition.compare(u"above", Qt::CaseInsensitive) == 0)
        symbol = QStringLiteral("≥");
    else if (Condition.compare(u"below", Qt::CaseInsensitive) == 0)
        symbol = QStringLiteral("≤");
    else if (Condition.compare(u"crosses", Qt::CaseInsensitive) == 0)
        symbol = QStringLiteral("crosses");
    return QStringLiteral("ALERT ") + symbol + u' ' + core::PriceRounding::Format(AlertPrice, digits);
}

}  // namespace ondel::charting
