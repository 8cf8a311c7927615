/*
 * Renders a ranged statement as one HTML page with its styles inline. The page is a single string
 * appended to from top to bottom: title block, header rows, overview tables when there is more
 * than a single account, then a section per account with trades, cash flow, summary and closing
 * balance. Because tags are opened and closed in separate appends, the order of the steps is what
 * keeps the markup balanced. Small helpers escape text and choose the CSS class that aligns and
 * colours a figure.
 */
#include "shared/backoffice/statements/RangedStatement.h"

#include "shared/backoffice/statements/StatementHtml.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/backoffice/statements/SummaryBar.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/statement/StatementExport.h"

namespace ondel::backoffice {

namespace {

// Text from the server or the branding must pass through here before it joins the markup;
// otherwise a "<" or "&" in a name or note would be read as HTML.
QString RsE(const QString& text) { return trading::StatementExport::Escape(text); }

// Returns the whole class attribute of a cell: "n" right-aligns the figure, and "pos" or "neg"
// adds green or red. The text overload ends here too, so amounts held as text take their tone from
// StatementMoney.
QString RsTone(const core::ExactDecimal& v) {
    const QString tone = StatementMoney::Tone(v);
    return tone == u"up" ? QStringLiteral("n pos") : tone == u"dn" ? QStringLiteral("n neg") : QStringLiteral("n");
}
QString RsTone(const QString& amount) { return RsTone(StatementMoney::Of(amount)); }
// The dead band keeps a tiny remainder that prints as zero from being coloured: 0.003 stays
// neutral, while 0.01 is green and -0.01 is red.
QString RsTone(double v) { return v > 0.004 ? QStringLiteral("n pos") : v < -0.004 ? QStringLiteral("n neg") : QStringLiteral("n"); }

// The cash time as a date and a time to the second: "T" made a blank, milliseconds and "Z" cut.
QString RsCashTime(const QString& at) {
    // For example, "2026-03-05T10:20:30.123Z" becomes "2026-03-05 10:20:30". Cutting at the dot
    // already removes the "Z" here; the loop below serves times that have no fraction. An empty
    // text stays empty.
    QString t = at;
    t.replace(u'T', u' ');
    if (const qsizetype dot = t.indexOf(u'.'); dot >= 0)
        t.truncate(dot);
    while (t.endsWith(u'Z'))
        t.chop(1);
    return t;
}

}  // namespace

// Which parts appear depends on two flags. A single account gets its section with or without
// detail and no overview tables. Several accounts get the overview tables, and their sections only
// with detail. ToCsv follows the same rule, so a change here belongs there too.
QString RangedStatement::ToHtml() const {
    using Money = StatementMoney;
    QString out;
    qsizetype rows = 0;
    for (const StatementAccount& a : _accounts)
        rows += a.Trades.size() + a.Cash.size() + 1;
    // Room for the styles and about 450 characters per table row. This affects only how often the
    // string has to grow.
    out.reserve(8192 + rows * 450);
    out += QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Statement ") + RsE(_subject) +
           QStringLiteral("</title><style>");
    // The branding supplies just the accent colour of the top border. The class names defined here
    // are the ones used in the appends below and have to change together with them. In print,
    // table headings repeat on each page and a row is not split across two.
    out += QStringLiteral("body{font:12px/1.4 Arial,Helvetica,sans-serif;color:#111;margin:24px}"
                          ".top{display:flex;align-items:center;justify-content:space-between;border-bottom:2px solid ") +
           AccountStatement::Accent(_b.AccentHex) +
           QStringLiteral(
               ";padding-bottom:10px;margin-bottom:14px}"
               ".top img{max-height:40px;max-width:220px}h1{font-size:16px;margin:0 0 2px}h2{font-size:14px;margin:26px 0 6px;border-bottom:1px solid #ccc;padding-bottom:3px}h3{font-size:12px;margin:16px 0 6px}.sub{font-size:12px;color:#555;margin:0}"
               "table{border-collapse:collapse;width:100%}th,td{border:1px solid #bbb;padding:3px 6px;font-size:11px}th{background:#e9e9e9;text-align:left}td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
               ".hdr td{border:none;padding:1px 12px 1px 0}.hdr td:first-child{color:#555;width:130px}.tot td{font-weight:bold;background:#f3f3f3}.void td{color:#888}.pos{color:#0a7a3d}.neg{color:#c0262d}"
               ".grp{display:flex;gap:28px;flex-wrap:wrap}.grp table{width:auto}.grp th{background:none;border:none;padding:0 0 3px;color:#555;font-size:10px;letter-spacing:.06em}.grp td{border:none;padding:1px 14px 1px 0}"
               ".bal{font-size:13px;margin:6px 0}.ok{color:#0a7a3d;margin:4px 0}.bad{color:#c0262d;margin:4px 0}.note{color:#555;margin:4px 0}.empty{color:#555;margin:4px 0}"
               "thead{display:table-header-group}tr{page-break-inside:avoid}@media print{body{margin:10mm}h2{page-break-after:avoid}}");
    out += QStringLiteral("</style></head><body><div class=\"top\"><div><h1>") + RsE(_b.Broker) + QStringLiteral(" · Statement</h1><p class=\"sub\">") +
           RsE(_subject) + QStringLiteral(" · ") + RsE(Range()) + QStringLiteral("</p></div>");
    // The logo is optional, but the outer "top" block opened above is closed by the next append in
    // either case, so that closing tag must stay outside the condition.
    if (!_b.LogoDataUri.isEmpty())
        out += AccountStatement::Logo(_b.LogoDataUri, _b.Broker);
    out += QStringLiteral("</div><table class=\"hdr\" style=\"width:auto\">");
    for (const auto& [label, value] : HeaderRows())
        out += QStringLiteral("<tr><td>") + RsE(label) + QStringLiteral("</td><td>") + RsE(value) + QStringLiteral("</td></tr>");
    out += QStringLiteral("</table>");

    const bool single = Single();
    if (!single) {
        out += QStringLiteral("<h2>Accounts</h2>");
        // The flag beside a title marks a figure column and matches the cells below that are given
        // class "n". Titles and Td calls pair up by order alone, and the closing tags after the
        // loop end the table that Head began.
        StatementHtml::Head(out, {{"Account", false}, {"Name", false}, {"Ccy", false}, {"Opening", true}, {"Trades", true}, {"Gross P/L", true},
                     {"Commission", true}, {"Swap", true}, {"Deposits", true}, {"Withdrawals", true}, {"Net", true}, {"Closing", true},
                     {"Check", false}});
        for (const StatementAccount& a : _accounts) {
            const api::PeriodSummary& s = a.Summary;
            out += QLatin1String("<tr>");
            StatementHtml::Td(out, RsE(s.AccountNumber));
            StatementHtml::Td(out, RsE(a.FullName));
            StatementHtml::Td(out, RsE(s.Currency));
            StatementHtml::Td(out, M(s.OpeningBalance), QStringLiteral("n"));
            StatementHtml::Td(out, QString::number(s.Trades.Count), QStringLiteral("n"));
            // In this table only Gross P/L and Net are coloured by sign; the other figures stay
            // neutral.
            StatementHtml::Td(out, M(s.Trades.GrossPnl), RsTone(s.Trades.GrossPnl));
            StatementHtml::Td(out, M(s.Trades.Commission), QStringLiteral("n"));
            StatementHtml::Td(out, M(s.Trades.Swap), QStringLiteral("n"));
            StatementHtml::Td(out, M(s.Funds.Deposits), QStringLiteral("n"));
            StatementHtml::Td(out, M(s.Funds.Withdrawals), QStringLiteral("n"));
            StatementHtml::Td(out, M(s.Net), RsTone(s.Net));
            StatementHtml::Td(out, M(s.ClosingBalance), QStringLiteral("n"));
            StatementHtml::Td(out, s.Reconciliation.Ok ? QStringLiteral("ok") : QStringLiteral("diff ") + M(s.Reconciliation.Difference));
            out += QLatin1String("</tr>");
        }
        out += QStringLiteral("</tbody></table><h2>Totals per currency</h2>");
        StatementHtml::Head(out, {{"Ccy", false}, {"Accounts", true}, {"Opening", true}, {"Trades", true}, {"Win rate", true}, {"Gross P/L", true},
                     {"Commission", true}, {"Swap", true}, {"Deposits", true}, {"Withdrawals", true}, {"Net", true}, {"Closing", true},
                     {"Check", false}});
        for (const api::SummaryTotal& t : _totals) {
            out += QLatin1String("<tr class=\"tot\">");
            StatementHtml::Td(out, RsE(t.Currency));
            StatementHtml::Td(out, QString::number(t.Accounts), QStringLiteral("n"));
            StatementHtml::Td(out, M(t.OpeningBalance), QStringLiteral("n"));
            StatementHtml::Td(out, QString::number(t.Trades.Count), QStringLiteral("n"));
            // The rate arrives as a bare number text and gets two decimals and its percent sign
            // here, so "55.5" is shown as "55.50%".
            StatementHtml::Td(out, Money::Of(t.Trades.WinRate).Format(u"0.00") + u'%', QStringLiteral("n"));
            // Seven money columns in heading order, taken by pointer to avoid copying the strings.
            // The pointers stay valid because they refer into the total being iterated.
            for (const QString* v : {&t.Trades.GrossPnl, &t.Trades.Commission, &t.Trades.Swap, &t.Funds.Deposits, &t.Funds.Withdrawals, &t.Net,
                                     &t.ClosingBalance})
                StatementHtml::Td(out, M(*v), QStringLiteral("n"));
            StatementHtml::Td(out, t.Reconciled ? QStringLiteral("ok") : QStringLiteral("check accounts"));
            out += QLatin1String("</tr>");
        }
        out += QStringLiteral("</tbody></table>");
    }

    if (single || _detail)
        for (const StatementAccount& a : _accounts) {
            const api::PeriodSummary& s = a.Summary;
            const QString ccy = RsE(s.Currency);
            // A heading per account is needed only when several sections follow one another.
            if (!single)
                out += QStringLiteral("<h2>") + RsE(s.AccountNumber) + QStringLiteral(" · ") + RsE(a.FullName) + QStringLiteral("</h2>");
            out += QStringLiteral("<p class=\"bal\">Opening balance <b>") + M(s.OpeningBalance) + u' ' + ccy + QStringLiteral("</b></p>");
            if (_detail) {
                out += QStringLiteral("<h3>Trades</h3>");
                if (a.Trades.isEmpty()) {
                    out += QStringLiteral("<p class=\"empty\">No closed trades in this period.</p>");
                } else {
                    StatementHtml::Head(out, {{"Ticket", false}, {"Symbol", false}, {"Side", false}, {"Lots", true}, {"Open", true}, {"Close", true},
                                 {"Opened (UTC)", false}, {"Closed (UTC)", false}, {"Duration", true}, {"Commission", true}, {"Swap", true},
                                 {"P/L", true}, {"Status", false}});
                    bool anyVoided = false;
                    for (const ManageDeal& d : a.Trades) {
                        // Deleted and voided trades are both greyed, but only voided ones set
                        // anyVoided, since the note under the table speaks of voided trades alone.
                        const bool voidedStatus = d.Status == u"VOIDED";
                        const bool grey = d.Deleted || voidedStatus;
                        anyVoided = anyVoided || voidedStatus;
                        out += grey ? QLatin1String("<tr class=\"void\">") : QLatin1String("<tr>");
                        // The same "#" removal as RcTicket in the CSV export, so a ticket reads
                        // alike in both.
                        QString ticket = d.TicketText();
                        if (ticket.startsWith(u'#'))
                            ticket.remove(0, 1);
                        StatementHtml::Td(out, RsE(ticket));
                        StatementHtml::Td(out, RsE(d.Symbol));
                        StatementHtml::Td(out, RsE(Side(d.Side)));
                        StatementHtml::Td(out, core::NumberFormat::Unsigned(d.Volume, 2, false), QStringLiteral("n"));
                        StatementHtml::Td(out, RsE(d.OpenPrice), QStringLiteral("n"));
                        StatementHtml::Td(out, RsE(d.ClosePrice), QStringLiteral("n"));
                        StatementHtml::Td(out, RsE(d.OpenedAt));
                        StatementHtml::Td(out, RsE(d.ClosedAt));
                        StatementHtml::Td(out, Dur(d), QStringLiteral("n"));
                        StatementHtml::Td(out, M(CommissionCost(d)), QStringLiteral("n"));
                        StatementHtml::Td(out, M(SwapCost(d)), QStringLiteral("n"));
                        // A missing result leaves the cell empty, and the 0 passed for its tone
                        // gives the neutral class. Greyed rows skip the tone, because a "pos" or
                        // "neg" class would bring colour back into a line meant to look inactive.
                        StatementHtml::Td(out, d.RealizedPnl ? M(*d.RealizedPnl) : QString(),
                             grey ? QStringLiteral("n") : RsTone(d.RealizedPnl.value_or(0)));
                        StatementHtml::Td(out, Status(d));
                        out += QLatin1String("</tr>");
                    }
                    out += QStringLiteral("</tbody></table>");
                    if (anyVoided)
                        out += QStringLiteral("<p class=\"note\">Voided trades are listed but not counted in the trading result; their "
                                              "reversal is the voided line.</p>");
                    // Tells the reader why the listed trades may not add up to the summary below.
                    // It sits in the branch for a filled table, so it never appears next to the
                    // "No closed trades" text.
                    if (a.TradesTruncated)
                        out += QStringLiteral("<p class=\"note\">Only the latest trades the server returns for this period are listed; "
                                              "the summary covers all of them.</p>");
                }
            }
            out += QStringLiteral("<h3>Cash flow</h3>");
            // Shown regardless of the detail flag, as in the CSV. An empty list gets a sentence in
            // place of a bare table heading.
            if (a.Cash.isEmpty()) {
                out += QStringLiteral("<p class=\"empty\">No deposits, withdrawals, credit, adjustments or transfers in this period.</p>");
            } else {
                StatementHtml::Head(out, {{"Date (UTC)", false}, {"Type", false}, {"Amount", true}, {"Reason", false}});
                for (const FundsHistoryRow& c : a.Cash) {
                    out += QLatin1String("<tr>");
                    StatementHtml::Td(out, RsE(RsCashTime(c.At)));
                    StatementHtml::Td(out, RsE(CashType(c)));
                    StatementHtml::Td(out, M(c.Amount), RsTone(c.Amount));
                    StatementHtml::Td(out, RsE(c.Note));
                    out += QLatin1String("</tr>");
                }
                out += QStringLiteral("</tbody></table>");
            }
            // Here the bar's values are printed as formatted, with grouping and sign, and their
            // colour comes from the model's own tone. The exports strip that formatting because
            // they need plain numbers.
            const SummaryBar::Model bar = SummaryBar::Build(s, a.InitialBalance, QString());
            out += QStringLiteral("<h3>Summary</h3><div class=\"grp\">");
            for (const SummaryBar::Group& g : bar.Groups) {
                out += QStringLiteral("<table><tr><th colspan=\"2\">") + RsE(g.Code) + QStringLiteral("</th></tr>");
                for (const SummaryBar::Item& item : g.Items) {
                    out += QStringLiteral("<tr><td>") + RsE(item.Label) + QStringLiteral("</td>");
                    StatementHtml::Td(out, RsE(item.Value),
                         QStringLiteral("n") + (item.Tone == u"up" ? QStringLiteral(" pos") : item.Tone == u"dn" ? QStringLiteral(" neg") : QString()));
                    out += QStringLiteral("</tr>");
                }
                out += QStringLiteral("</table>");
            }
            // The net result is one more small table inside the "grp" flex block, which places it
            // beside the groups; the last append closes both the table and the block.
            out += QStringLiteral("<table><tr><th colspan=\"2\">NET P/L</th></tr><tr><td colspan=\"2\" class=\"n") +
                   (bar.NetTone == u"up" ? QStringLiteral(" pos") : bar.NetTone == u"dn" ? QStringLiteral(" neg") : QString()) +
                   QStringLiteral("\" style=\"font-size:15px;font-weight:bold\">") + bar.NetPnl + u' ' + ccy +
                   QStringLiteral("</td></tr></table></div>");
            // Explains the separate initial balance, and appears only when the model reports that
            // it split that amount off.
            if (bar.InitialSplit)
                out += QStringLiteral("<p class=\"note\">Initial balance: the account-creation funding, shown apart from adjustments (read "
                                      "from the ledger).</p>");
            out += QStringLiteral("<p class=\"bal\">Closing balance <b>") + M(s.ClosingBalance) + u' ' + ccy + QStringLiteral("</b></p>");
            // The server's verdict picks the green or red style, and Reconciled words it. The
            // check itself is not repeated here.
            out += (s.Reconciliation.Ok ? QStringLiteral("<p class=\"ok\">") : QStringLiteral("<p class=\"bad\">")) + RsE(Reconciled(s)) +
                   QStringLiteral("</p>");
        }
    out += QStringLiteral("</body></html>");
    return out;
}

}  // namespace ondel::backoffice
