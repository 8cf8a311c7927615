/*
 * Builds the account statement as one HTML page and supplies the row figures and text helpers it
 * is made of. The constructor sorts its own copy of the rows by last close; totals and tables then
 * read that copy. Money totals come from the list of deals when one was given, otherwise from the
 * rows that are not voided. ToHtml prints trades, totals and voided rows, then ends with a short
 * account table or, when a period summary was given, with cash flow and the reconciled balances.
 * Text from outside passes through Escape once, just before it is put between tags.
 */
#include "shared/trading/statement/StatementExport.h"

#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/core/TimeText.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistorySummary.h"

#include <QDate>
#include <QDateTime>
#include <QTimeZone>

#include <algorithm>
#include <cmath>

namespace ondel::trading {

namespace {

// Embedded in the page, so the statement needs no second file. The class names are used as
// literals in the row helpers and in ToHtml; a rename has to be made in both places.
const QString Style = QStringLiteral(
    "body{font:12px/1.4 Arial,Helvetica,sans-serif;color:#111;margin:24px}"
    "h1{font-size:16px;margin:0 0 2px}"
    "h2{font-size:12px;font-weight:normal;color:#555;margin:0 0 14px}"
    "table{border-collapse:collapse;width:100%}"
    "th,td{border:1px solid #bbb;padding:3px 6px;font-size:11px}"
    "th{background:#e9e9e9;text-align:left}"
    "td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}"
    ".hdr td{border:none;padding:1px 6px 1px 0}"
    ".hdr td:first-child{color:#555;width:110px}"
    ".tot td{font-weight:bold;background:#f3f3f3}"
    ".parent td{background:#f7f7f7;font-weight:bold}"
    ".child td{background:#fcfcfc;color:#444}"
    ".child td.ind{padding-left:20px}"
    ".pos{color:#0a7a3d}"
    ".neg{color:#c0262d}"
    "@media print{body{margin:10mm}}"
    "h3{font-size:12px;margin:18px 0 6px}"
    ".void td{color:#888}"
    ".grp{display:flex;gap:28px;flex-wrap:wrap}"
    ".grp table{width:auto}"
    ".grp th{background:none;border:none;padding:0 0 3px;color:#555;font-size:10px;letter-spacing:.06em}"
    ".grp td{border:none;padding:1px 14px 1px 0}"
    ".ok{color:#0a7a3d}"
    ".bad{color:#c0262d}"
    ".note{color:#555}");

// Opens a table of twelve columns and leaves tbody open for the caller to close. Parent rows,
// child rows and the total row must each fill twelve columns.
const QString TradeHead = QStringLiteral(
    "<table><thead><tr><th>Ticket</th><th>Open time</th><th>Type</th><th class=\"n\">Volume</th><th>Symbol</th>"
    "<th class=\"n\">Price</th><th>Close time</th><th class=\"n\">Price</th><th class=\"n\">Commission</th>"
    "<th class=\"n\">Swap</th><th class=\"n\">Profit</th><th>Reason</th></tr></thead><tbody>");

// The cell helpers insert their text as it is, so anything that may hold markup has to be escaped
// by the caller.
QString Td(const QString& text) { return QStringLiteral("<td>") + text + QStringLiteral("</td>"); }
QString NumTd(const QString& text) { return QStringLiteral("<td class=\"n\">") + text + QStringLiteral("</td>"); }
// The value picks only the colour and the text is printed as given; zero counts as positive.
QString SignedTd(double value, const QString& text) {
    return (value >= 0 ? QStringLiteral("<td class=\"n pos\">") : QStringLiteral("<td class=\"n neg\">")) + text +
           QStringLiteral("</td>");
}
QString HdrRow(const QString& label, const QString& escapedValue) {
    return QStringLiteral("<tr><td>") + label + QStringLiteral("</td><td>") + escapedValue + QStringLiteral("</td></tr>");
}

// A row that carries a Deal stands for that single close, so it gets no child rows even if its
// position was closed in parts.
bool ShownAsGroup(const api::HistoryRow& row) { return !row.Deal && HistoryGroups::IsGroup(row); }

// Writes one row and, for a position closed in parts, one child row for each close. The void style
// takes precedence over the parent style, but a voided group still lists its closes.
void TradeRows(QString& out, const api::HistoryRow& row, bool voided) {
    using E = StatementExport;
    out += voided ? QStringLiteral("<tr class=\"void\">")
                  : (ShownAsGroup(row) ? QStringLiteral("<tr class=\"parent\">") : QStringLiteral("<tr>"));
    // A row without a positive ticket number is told by its id, which is text and therefore
    // escaped.
    out += Td(row.Ticket > 0 ? QString::number(row.Ticket) : E::Escape(row.Id));
    out += Td(E::Escape(E::T(row.OpenedAt)));
    out += Td(row.IsBuy ? QStringLiteral("buy") : QStringLiteral("sell"));
    out += NumTd(E::N(E::RowVolume(row)));
    out += Td(E::Escape(row.Symbol));
    out += NumTd(core::PriceRounding::Format(row.OpenPrice, row.Digits));
    out += Td(E::Escape(E::T(row.ClosedAt)));
    const auto close = E::RowClose(row);
    out += NumTd(close ? core::PriceRounding::Format(*close, row.Digits) : QString());
    out += NumTd(E::N(HistoryTotals::ClientCommission(row.Commission)));
    out += NumTd(E::N(row.Swap));
    const double pnl = E::RowPnl(row);
    // A voided result stays uncoloured because it does not count as a gain or loss.
    out += voided ? NumTd(E::N(pnl)) : SignedTd(pnl, E::N(pnl));
    out += Td(E::Escape(E::RowReason(row)));
    out += QStringLiteral("</tr>");
    if (!ShownAsGroup(row))
        return;
    // Each child shows its share of the volume the position started with: closes of 0.50 and 1.00
    // lots out of 1.50 read "0.50 of 1.50" and "1.00 of 1.50".
    const double whole = HistoryGroups::OriginalVolume(row);
    for (const api::HistoryClose& c : row.Closes) {
        // The empty cells keep the child in step with the header. Commission and swap stay blank
        // here because the parent row shows them.
        out += QStringLiteral("<tr class=\"child\"><td class=\"ind\">&#8627;</td><td></td><td></td>");
        out += NumTd(core::NumberFormat::Unsigned(c.Volume, 2, false) + QStringLiteral(" of ") +
                     core::NumberFormat::Unsigned(whole, 2, false));
        out += QStringLiteral("<td></td><td></td>");
        out += Td(E::Escape(E::T(c.At)));
        out += NumTd(c.Price ? core::PriceRounding::Format(*c.Price, row.Digits) : QString());
        out += QStringLiteral("<td></td><td></td>");
        out += SignedTd(c.Pnl, E::N(c.Pnl));
        out += Td(E::Escape(HistoryReasons::Text(row, &c)));
        out += QStringLiteral("</tr>");
    }
}

}  // namespace

namespace {

// Compares the times as text, which gives time order only while they share one format with the
// largest unit first. The sort is stable, so rows with equal times keep the order they came in.
void ByLastClose(QList<api::HistoryRow>& rows) {
    std::stable_sort(rows.begin(), rows.end(), [](const api::HistoryRow& a, const api::HistoryRow& b) {
        return QString::compare(a.LastAt(), b.LastAt(), Qt::CaseSensitive) < 0;
    });
}

}  // namespace

StatementExport::StatementExport(Header header, const QList<api::HistoryRow>& rows, std::optional<Period> summary)
    : _h(std::move(header)), _rows(rows), _summary(std::move(summary)) {
    ByLastClose(_rows);
}

// Gives the order in which ToHtml prints rows: trades first, voided ones after them, each part by
// last close. With rows closing at 1, 2 and 3 and the second voided, the result is 1, 3, 2. The
// partition must be stable, or it would undo the sort.
QList<api::HistoryRow> StatementExport::ReadingOrder(QList<api::HistoryRow> rows) {
    ByLastClose(rows);
    std::stable_partition(rows.begin(), rows.end(), [](const api::HistoryRow& r) { return !r.IsVoided(); });
    return rows;
}

// The deals replace the rows as the source of Profit, Commission and Swap only; tables and trade
// counts still come from the rows. An empty list counts as given too, and makes those three totals
// zero.
StatementExport::StatementExport(Header header, const QList<api::HistoryRow>& rows, QList<HistoryTotals::Deal> deals,
                                 std::optional<Period> summary)
    : StatementExport(std::move(header), rows, std::move(summary)) {
    _totals = std::move(deals);
}

StatementExport::Header StatementExport::HeaderFor(const api::AccountInfo& account, const QString& broker,
                                                   const QString& accountNumber, const QString& name,
                                                   const QString& period, const QString& generatedUtc) {
    // The values go in by position, so this order has to follow the fields of Header.
    return Header{broker, accountNumber, name, account.Currency, account.Leverage, period, account.Balance, generatedUtc};
}

// Trades and VoidedRows split the rows between them with no overlap, and both keep the order by
// last close.
QList<api::HistoryRow> StatementExport::Trades() const {
    QList<api::HistoryRow> out;
    for (const auto& r : _rows)
        if (!r.IsVoided())
            out.append(r);
    return out;
}

QList<api::HistoryRow> StatementExport::VoidedRows() const {
    QList<api::HistoryRow> out;
    for (const auto& r : _rows)
        if (r.IsVoided())
            out.append(r);
    return out;
}

int StatementExport::TradeCount() const {
    return int(std::count_if(_rows.begin(), _rows.end(), [](const auto& r) { return !r.IsVoided(); }));
}

// Each amount is rounded before it is added, so the total matches the figures as printed: three
// results of 0.004 each show as 0.00 and add up to 0.00, not 0.01. The last rounding clears the
// binary remainder of the additions.
double StatementExport::Profit() const {
    double sum = 0;
    // Deals are summed as they were given; the check for voided applies only to rows.
    if (_totals) {
        for (const auto& d : *_totals)
            sum += Cents(d.RealizedPnl);
        return Cents(sum);
    }
    for (const auto& r : _rows)
        if (!r.IsVoided())
            sum += Cents(RowPnl(r));
    return Cents(sum);
}

// ClientCommission is applied to each record before rounding, as in the table cells, so column and
// total use the same figure.
double StatementExport::Commission() const {
    double sum = 0;
    if (_totals) {
        for (const auto& d : *_totals)
            sum += Cents(HistoryTotals::ClientCommission(d.Commission));
        return Cents(sum);
    }
    for (const auto& r : _rows)
        if (!r.IsVoided())
            sum += Cents(HistoryTotals::ClientCommission(r.Commission));
    return Cents(sum);
}

double StatementExport::Swap() const {
    double sum = 0;
    if (_totals) {
        for (const auto& d : *_totals)
            sum += Cents(d.Swap);
        return Cents(sum);
    }
    for (const auto& r : _rows)
        if (!r.IsVoided())
            sum += Cents(r.Swap);
    return Cents(sum);
}

// A result of exactly zero is not a win. This counts rows even when the money totals come from
// deals, so a position closed in parts and held as one row is one win at most.
int StatementExport::Wins() const {
    return int(std::count_if(_rows.begin(), _rows.end(), [](const auto& r) { return !r.IsVoided() && RowPnl(r) > 0; }));
}

double StatementExport::RowVolume(const api::HistoryRow& row) {
    return row.Deal ? row.Deal->Volume : HistoryGroups::OriginalVolume(row);
}

// Empty when there is no close price to show; the callers then print a blank cell, not a zero.
std::optional<double> StatementExport::RowClose(const api::HistoryRow& row) {
    return row.Deal ? row.Deal->Price : HistoryGroups::AverageClosePrice(row);
}

double StatementExport::RowPnl(const api::HistoryRow& row) {
    return row.Deal ? row.Deal->Pnl : HistoryGroups::NetPnl(row);
}

// The order of the checks matters: a voided row says so even when it stands for a single close,
// and the number of closes is named only for a row that shows the whole group.
QString StatementExport::RowReason(const api::HistoryRow& row) {
    if (row.IsVoided())
        return QStringLiteral("Voided");
    if (row.Deal)
        return HistoryReasons::Text(row, &*row.Deal);
    if (!HistoryGroups::IsGroup(row))
        return HistoryReasons::Text(row, nullptr);
    return HistoryGroups::ClosesText(int(row.Closes.size()));
}

QString StatementExport::N(double value) { return core::NumberFormat::Unsigned(value, 2, true); }

// Text that does not parse as a time comes back unchanged, which is why callers escape the result.
QString StatementExport::T(const QString& text) {
    const auto ms = core::TimeText::ParseUtcMs(text);
    if (!ms)
        return text;
    // Written by hand: statements print two times a row, and QDateTime::toString is several times slower.
    constexpr qint64 DayMs = 86'400'000;
    // Rounds down for times before 1970 as well: -1 ms gives day -1 and second 86399, thus
    // 1969.12.31 23:59:59. Plain division would give day 0.
    const qint64 day = *ms >= 0 ? *ms / DayMs : -((-*ms + DayMs - 1) / DayMs);
    const qint64 secs = (*ms - day * DayMs) / 1000;
    const QDate date = QDate(1970, 1, 1).addDays(day);
    // The fixed layout below has room for a year of four digits; other dates take the slower way.
    if (!date.isValid() || date.year() < 0 || date.year() > 9999)
        return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc()).toString(QStringLiteral("yyyy.MM.dd HH:mm:ss"));
    char16_t out[19];
    // Fills the digits from right to left and pads with zeros, so a month of 3 becomes "03". A
    // value wider than its field would lose its leading digits.
    const auto put = [&out](int at, int value, int width) {
        for (int i = width - 1; i >= 0; --i, value /= 10)
            out[at + i] = char16_t(u'0' + value % 10);
    };
    put(0, date.year(), 4);
    out[4] = u'.';
    put(5, date.month(), 2);
    out[7] = u'.';
    put(8, date.day(), 2);
    out[10] = u' ';
    // Second 32700 of the day gives 32700 / 3600 = 9 hours and 545 % 60 = 5 minutes, written as
    // 09:05:00.
    put(11, int(secs / 3600), 2);
    out[13] = u':';
    put(14, int(secs / 60 % 60), 2);
    out[16] = u':';
    put(17, int(secs % 60), 2);
    // The buffer has no terminating zero, so the length must be passed.
    return QString::fromUtf16(out, 19);
}

QString StatementExport::TotalText() const {
    const int trades = TradeCount();
    return QStringLiteral("Total · ") + QString::number(trades) + (trades == 1 ? QStringLiteral(" trade · ") : QStringLiteral(" trades · ")) +
           QString::number(Wins()) + QStringLiteral(" profitable");
}

// Halves go away from zero: 0.125 becomes 0.13 and -0.125 becomes -0.13. An infinite or NaN amount
// counts as zero, since a single one would otherwise spoil the whole sum.
double StatementExport::Cents(double value) {
    return std::isfinite(value) ? core::Decimal::RoundHalfAway(value, 2) : 0.0;
}

// Removes what XML 1.0 does not allow in a document: control characters other than tab, LF and CR
// are dropped, while lone surrogates, U+FFFE and U+FFFF become the replacement character.
QString StatementExport::XmlSafe(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (qsizetype i = 0; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        // Whole pairs have to be recognised before the surrogate test below, which would replace
        // both halves. The second half is consumed here so that it is not looked at again.
        if (QChar::isHighSurrogate(c) && i + 1 < text.size() && QChar::isLowSurrogate(text[i + 1].unicode())) {
            out += text[i];
            out += text[++i];
        } else if (c < 0x20 && c != u'\t' && c != u'\n' && c != u'\r') {
            continue;
        } else if (QChar::isSurrogate(c) || c == 0xFFFE || c == 0xFFFF) {
            out += QChar(QChar::ReplacementCharacter);
        } else {
            out += text[i];
        }
    }
    return out;
}

// Must be applied exactly once: a second pass would turn "&lt;" into "&amp;lt;". Both quote signs
// are encoded too, so the result also fits inside a quoted attribute.
QString StatementExport::Escape(const QString& text) {
    // Most cells are plain ASCII with nothing to encode: they go out as they are, without a copy.
    bool plain = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u > 0x7E || u == u'&' || u == u'<' || u == u'>' || u == u'"' || u == u'\'') {
            plain = false;
            break;
        }
    }
    if (plain)
        return text;
    QString out;
    out.reserve(text.size() + 16);
    // XmlSafe runs first, so the conversion to code points meets no broken pairs.
    for (const char32_t c : XmlSafe(text).toUcs4()) {
        switch (c) {
        case U'&': out += QStringLiteral("&amp;"); continue;
        case U'<': out += QStringLiteral("&lt;"); continue;
        case U'>': out += QStringLiteral("&gt;"); continue;
        case U'"': out += QStringLiteral("&quot;"); continue;
        case U'\'': out += QStringLiteral("&#39;"); continue;
        default: break;
        }
        // Code points above 0xFFFF need the numeric form because the cast below keeps only 16
        // bits. For example U+00E9 becomes "&#233;", while U+20AC is written as itself.
        if ((c >= 0xA0 && c <= 0xFF) || c > 0xFFFF)
            out += QStringLiteral("&#") + QString::number(quint32(c)) + QLatin1Char(';');
        else
            out += QChar(char16_t(c));
    }
    return out;
}

QString StatementExport::ToHtml() const {
    QString out;
    out.reserve(4096 + int(_rows.size()) * 700);
    out += QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Statement ") + Escape(_h.Account) +
           QStringLiteral("</title><style>") + Style + QStringLiteral("</style></head><body>");
    out += QStringLiteral("<h1>") + Escape(_h.Broker) + QStringLiteral(" · Account statement</h1>");
    out += QStringLiteral("<h2>Closed trades · ") + Escape(_h.Period) + QStringLiteral("</h2>");
    out += QStringLiteral("<table class=\"hdr\" style=\"width:auto;margin-bottom:14px\">");
    out += HdrRow(QStringLiteral("Account"), Escape(_h.Account));
    out += HdrRow(QStringLiteral("Name"), Escape(_h.Name));
    out += HdrRow(QStringLiteral("Currency"), Escape(_h.Currency));
    out += HdrRow(QStringLiteral("Leverage"), QStringLiteral("1:") + QString::number(_h.Leverage));
    out += HdrRow(QStringLiteral("Period"), Escape(_h.Period));
    out += HdrRow(QStringLiteral("Generated"), Escape(_h.GeneratedUtc + QStringLiteral(" UTC")));
    out += QStringLiteral("</table>");

    out += TradeHead;
    for (const auto& r : _rows)
        if (!r.IsVoided())
            TradeRows(out, r, false);
    // Kept because both the total row and the short closing table print it.
    const double profit = Profit();
    // The label spans eight columns, so commission, swap and profit land under their own headings
    // and an empty cell fills Reason. TotalText holds only fixed words and numbers and needs no
    // escaping.
    out += QStringLiteral("<tr class=\"tot\"><td colspan=\"8\">") + TotalText() + QStringLiteral("</td>");
    out += NumTd(N(Commission())) + NumTd(N(Swap())) + SignedTd(profit, N(profit)) + QStringLiteral("<td></td></tr>");
    out += QStringLiteral("</tbody></table>");

    const auto voided = VoidedRows();
    if (!voided.isEmpty()) {
        out += QStringLiteral("<h3>Voided</h3>") + TradeHead;
        for (const auto& r : voided)
            TradeRows(out, r, true);
        out += QStringLiteral("</tbody></table><p class=\"note\">Voided trades are not counted in the totals: the broker "
                              "reversed their result with an adjustment.</p>");
    }

    // Without a period summary the page is closed in this branch; everything after it may rely on
    // _summary being set.
    if (!_summary) {
        const QString cur = Escape(_h.Currency);
        out += QStringLiteral("<table class=\"hdr\" style=\"width:auto;margin-top:14px\">");
        out += HdrRow(QStringLiteral("Closed P/L"), N(profit) + QLatin1Char(' ') + cur);
        out += HdrRow(QStringLiteral("Commission"), N(Commission()));
        out += HdrRow(QStringLiteral("Swap"), N(Swap()));
        out += HdrRow(QStringLiteral("Net"), N(Net()) + QLatin1Char(' ') + cur);
        out += HdrRow(QStringLiteral("Balance"), N(_h.Balance) + QLatin1Char(' ') + cur);
        out += QStringLiteral("</table></body></html>");
        return out;
    }

    const auto figures = HistorySummary::Of(_summary->Summary, _summary->InitialBalance);
    out += QStringLiteral("<h3>Cash flow</h3>");
    if (_summary->CashFlow.isEmpty()) {
        out += QStringLiteral("<p class=\"note\">No deposits, withdrawals, credit or adjustments in this period.</p>");
    } else {
        out += QStringLiteral("<table><thead><tr><th>Date</th><th>Type</th><th class=\"n\">Amount</th><th>Reason</th>"
                              "</tr></thead><tbody>");
        for (const auto& t : _summary->CashFlow) {
            // The initial funding gets its own name here, in place of the general label of its
            // kind.
            const QString type = InitialFunding::Is(t) ? QStringLiteral("Initial balance") : t.Label();
            out += QStringLiteral("<tr>") + Td(Escape(T(t.CreatedAt))) + Td(Escape(type)) + SignedTd(t.Amount, N(t.Amount)) +
                   Td(Escape(t.Note)) + QStringLiteral("</tr>");
        }
        out += QStringLiteral("</tbody></table>");
    }
    out += QStringLiteral("<h3>Summary</h3><p>Opening balance <b>") + N(figures.Opening) + QLatin1Char(' ') +
           Escape(_h.Currency) + QStringLiteral("</b></p><div class=\"grp\">");
    for (const auto& g : HistorySummary::Groups(figures)) {
        out += QStringLiteral("<table><thead><tr><th colspan=\"2\">") + Escape(g.Code) +
               QStringLiteral("</th></tr></thead><tbody>");
        for (const auto& item : g.Items) {
            // A tone other than "up" or "down" leaves the figure uncoloured.
            const QString open = item.Tone == QLatin1String("up")     ? QStringLiteral("<td class=\"n pos\">")
                                 : item.Tone == QLatin1String("down") ? QStringLiteral("<td class=\"n neg\">")
                                                                      : QStringLiteral("<td class=\"n\">");
            out += QStringLiteral("<tr>") + Td(Escape(item.Label)) + open + Escape(item.Value) + QStringLiteral("</td></tr>");
        }
        out += QStringLiteral("</tbody></table>");
    }
    out += QStringLiteral("</div><p>Closing balance <b>") + N(figures.Closing) + QLatin1Char(' ') + Escape(_h.Currency) +
           QStringLiteral("</b></p>");
    // The sentence is printed either way; the flag only decides between the green and the red
    // style.
    out += figures.Reconciled ? QStringLiteral("<p class=\"ok\">") : QStringLiteral("<p class=\"bad\">");
    out += Escape(HistorySummary::Reconciliation(figures, _h.Currency)) + QStringLiteral("</p></body></html>");
    return out;
}

}  // namespace ondel::trading
