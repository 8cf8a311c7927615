/*
 * Renders the statement as a single HTML page with inline styling. The page grows by appending to
 * one string, in order: style, broker block, open positions, closed deals, ledger and summary.
 * Each of the three lists ends up as a load error, a message for an empty list or a table. Cells
 * are formatted here from the rows, while the totals come from sums the statement already holds,
 * so nothing is added up during rendering.
 */
#include "shared/backoffice/statements/AccountStatement.h"

#include "shared/backoffice/statements/StatementHtml.h"
#include "shared/backoffice/statements/StatementMoney.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/statement/StatementExport.h"

namespace ondel::backoffice {

using core::ExactDecimal;

namespace {

// Text from the account or its rows goes through here before it joins the markup, so a note such
// as "a < b" shows as text and does not open a tag.
QString AsE(const QString& text) { return trading::StatementExport::Escape(text); }

QString AsMoney(double v) { return core::NumberFormat::Unsigned(v, 2, true); }

// "n pos", "n neg" or "n" by the value rounded to cents.
QString AsTone(const ExactDecimal& v) {
    // Rounding comes before the sign test so that the colour follows whole cents: 0.004 becomes
    // 0.00 and stays plain, while -0.005 rounds away from zero to -0.01 and turns red.
    const ExactDecimal cents = v.Round(2, ExactDecimal::Rounding::HalfAwayFromZero);
    return cents.IsNegative() ? QStringLiteral("n neg") : cents.IsZero() ? QStringLiteral("n") : QStringLiteral("n pos");
}
QString AsTone(double v) {
    // The sign is tested on the value as Shown gives it at two places, not on the raw double.
    const double cents = core::NumberFormat::Shown(v, 2);
    return cents < 0 ? QStringLiteral("n neg") : cents > 0 ? QStringLiteral("n pos") : QStringLiteral("n");
}

// A missing price gives an empty cell, so a stop that is not set cannot be read as a price of
// zero.
QString AsPrice(std::optional<double> price, int digits) { return price ? core::PriceRounding::Format(*price, digits) : QString(); }

}  // namespace

QString AccountStatement::ToHtml() const {
    QString out;
    // A size guess to save reallocations, not a limit: 8192 characters for the frame plus 400 a
    // row, so 50 rows in all reserve 28192, and a longer page still grows.
    out.reserve(8192 + (_open.size() + _closed.size() + _ledger.size()) * 400);
    // The page declares UTF-8 and contains characters outside ASCII, such as the middle dot, so
    // whoever stores the returned string has to encode it as UTF-8.
    out += QStringLiteral("<!doctype html><html><head><meta charset=\"utf-8\"><title>Statement ") + AsE(_a.AccountNumber) +
           QStringLiteral("</title><style>");
    // The class names are shared with the code below: AsTone yields "n", "pos" and "neg", and the
    // row tags use "tot" and "void", so a rename has to happen in both places. Accent falls back
    // to a grey for a value that is no colour, which keeps the border rule valid. The print rules
    // repeat table headings across pages and keep a row from being split.
    out += QStringLiteral("body{font:12px/1.4 Arial,Helvetica,sans-serif;color:#111;margin:24px}"
                          ".top{display:flex;align-items:center;justify-content:space-between;border-bottom:2px solid ") +
           Accent(_b.AccentHex) +
           QStringLiteral(
               ";padding-bottom:10px;margin-bottom:14px}"
               ".top img{max-height:40px;max-width:220px}h1{font-size:16px;margin:0 0 2px}h2{font-size:13px;margin:22px 0 6px}.sub{font-size:12px;color:#555;margin:0}"
               "table{border-collapse:collapse;width:100%}th,td{border:1px solid #bbb;padding:3px 6px;font-size:11px}th{background:#e9e9e9;text-align:left}td.n,th.n{text-align:right;font-variant-numeric:tabular-nums;white-space:nowrap}"
               ".hdr td{border:none;padding:1px 12px 1px 0}.hdr td:first-child{color:#555;width:110px}.tot td{font-weight:bold;background:#f3f3f3}.void td{color:#888}.pos{color:#0a7a3d}.neg{color:#c0262d}"
               ".err{color:#c0262d;margin:4px 0}.note{color:#555;margin:4px 0}.empty{color:#555;margin:4px 0}"
               "thead{display:table-header-group}tr{page-break-inside:avoid}@media print{body{margin:10mm}h2{page-break-after:avoid}}");
    out += QStringLiteral("</style></head><body><div class=\"top\"><div><h1>") + AsE(_b.Broker) +
           QStringLiteral(" · Account statement</h1><p class=\"sub\">") + AsE(_a.AccountNumber) + QStringLiteral(" · ") + AsE(_a.FullName) +
           QStringLiteral("</p></div>");
    if (!_b.LogoDataUri.isEmpty())
        out += Logo(_b.LogoDataUri, _b.Broker);
    out += QStringLiteral("</div><table class=\"hdr\" style=\"width:auto\">");
    for (const auto& [label, value] : HeaderRows())
        out += QStringLiteral("<tr><td>") + AsE(label) + QStringLiteral("</td><td>") + AsE(value) + QStringLiteral("</td></tr>");
    out += QStringLiteral("</table>");

    out += QStringLiteral("<h2>Open positions</h2>");
    // A missing Rows means the load failed, and its error is printed; a load that worked but left
    // nothing to list falls to the next branch. The two must stay apart, or a failed load would
    // read as an account with no positions.
    if (!_pos.Rows) {
        out += QStringLiteral("<p class=\"err\">Open positions could not be loaded: ") + AsE(_pos.Error) + QStringLiteral("</p>");
    } else if (_open.isEmpty()) {
        out += QStringLiteral("<p class=\"empty\">No open positions.</p>");
    } else {
        // The flag is true for the columns whose cells carry class "n". Head has to leave the
        // table body open, because the rows follow directly and the total row closes both tbody
        // and table.
        StatementHtml::Head(out, {{"Ticket", false}, {"Open time", false}, {"Type", false}, {"Volume", true}, {"Symbol", false}, {"Price", true},
                     {"S / L", true}, {"T / P", true}, {"Current", true}, {"Commission", true}, {"Swap", true}, {"Floating P/L", true}});
        for (const ManagePosition& p : _open) {
            out += QLatin1String("<tr>");
            StatementHtml::Td(out, AsE(Ticket(p.Ticket, p.Id)));
            StatementHtml::Td(out, AsE(T(p.OpenedAt)));
            StatementHtml::Td(out, AsE(Side(p.Side)));
            StatementHtml::Td(out, core::NumberFormat::Unsigned(p.Volume, 2, false), QStringLiteral("n"));
            StatementHtml::Td(out, AsE(p.SymbolName));
            StatementHtml::Td(out, core::PriceRounding::Format(p.OpenPrice, p.Digits), QStringLiteral("n"));
            StatementHtml::Td(out, AsPrice(p.SlPrice, p.Digits), QStringLiteral("n"));
            StatementHtml::Td(out, AsPrice(p.TpPrice, p.Digits), QStringLiteral("n"));
            StatementHtml::Td(out, AsPrice(p.CurrentPrice, p.Digits), QStringLiteral("n"));
            StatementHtml::Td(out, AsMoney(Commission(p.Commission)), QStringLiteral("n"));
            StatementHtml::Td(out, AsMoney(p.Swap), QStringLiteral("n"));
            // Without a floating result the cell is empty, and the tone is taken from 0, which
            // gives plain "n".
            StatementHtml::Td(out, p.FloatingPnl ? AsMoney(*p.FloatingPnl) : QString(), AsTone(p.FloatingPnl.value_or(0)));
            out += QLatin1String("</tr>");
        }
        const int n = int(_open.size());
        // The label spans nine columns, and commission, swap and floating P/L fill the other three
        // of the twelve, so adding a column means changing the span too.
        out += QStringLiteral("<tr class=\"tot\"><td colspan=\"9\">Total · ") + QString::number(n) +
               (n == 1 ? QStringLiteral(" position") : QStringLiteral(" positions")) + QStringLiteral("</td>");
        StatementHtml::Td(out, StatementMoney::M(_openCommission), QStringLiteral("n"));
        StatementHtml::Td(out, StatementMoney::M(_openSwap), QStringLiteral("n"));
        StatementHtml::Td(out, StatementMoney::M(_floating), AsTone(_floating));
        out += QStringLiteral("</tr></tbody></table>");
    }

    out += QStringLiteral("<h2>Closed deals</h2>");
    if (!_deals.Rows) {
        out += QStringLiteral("<p class=\"err\">Closed deals could not be loaded: ") + AsE(_deals.Error) + QStringLiteral("</p>");
    } else if (_closed.isEmpty()) {
        out += QStringLiteral("<p class=\"empty\">No closed deals.</p>");
    } else {
        StatementHtml::Head(out, {{"Ticket", false}, {"Open time", false}, {"Type", false}, {"Volume", true}, {"Symbol", false}, {"Price", true},
                     {"Close time", false}, {"Price", true}, {"Commission", true}, {"Swap", true}, {"Profit", true}, {"Status", false}});
        bool anyVoided = false;
        for (const ManageDeal& d : _closed) {
            // A voided deal keeps its row, but greyed and without a gain or loss colour on the
            // profit. The flag is remembered so that the note below the table appears only when
            // such a row was listed.
            const bool voided = Voided(d);
            anyVoided = anyVoided || voided;
            out += voided ? QLatin1String("<tr class=\"void\">") : QLatin1String("<tr>");
            StatementHtml::Td(out, AsE(Ticket(d.Ticket, d.Id)));
            StatementHtml::Td(out, AsE(T(d.OpenedAt)));
            StatementHtml::Td(out, AsE(Side(d.Side)));
            StatementHtml::Td(out, core::NumberFormat::Unsigned(d.Volume, 2, false), QStringLiteral("n"));
            StatementHtml::Td(out, AsE(d.Symbol));
            // A deal's prices are text already and are printed as received, unlike a position's,
            // which are formatted to its digits.
            StatementHtml::Td(out, AsE(d.OpenPrice), QStringLiteral("n"));
            StatementHtml::Td(out, AsE(T(d.ClosedAt)));
            StatementHtml::Td(out, AsE(d.ClosePrice), QStringLiteral("n"));
            StatementHtml::Td(out, AsMoney(Commission(d.Commission)), QStringLiteral("n"));
            StatementHtml::Td(out, AsMoney(d.Swap), QStringLiteral("n"));
            StatementHtml::Td(out, d.RealizedPnl ? AsMoney(*d.RealizedPnl) : QString(),
                 voided ? QStringLiteral("n") : AsTone(d.RealizedPnl.value_or(0)));
            StatementHtml::Td(out, voided ? QStringLiteral("voided") : QStringLiteral("closed"));
            out += QLatin1String("</tr>");
        }
        // _counted is used instead of the length of _closed, since that list includes the voided
        // rows. Eight spanned columns, three sums and an empty status cell make up the twelve.
        out += QStringLiteral("<tr class=\"tot\"><td colspan=\"8\">Total · ") + QString::number(_counted) + QStringLiteral(" deals · ") +
               QString::number(_wins) + QStringLiteral(" profitable</td>");
        StatementHtml::Td(out, StatementMoney::M(_closedCommission), QStringLiteral("n"));
        StatementHtml::Td(out, StatementMoney::M(_closedSwap), QStringLiteral("n"));
        StatementHtml::Td(out, StatementMoney::M(_closedPnl), AsTone(_closedPnl));
        out += QStringLiteral("<td></td></tr></tbody></table>");
        if (anyVoided)
            out += QStringLiteral("<p class=\"note\">Voided deals are listed but not counted in the totals.</p>");
        if (_deals.Truncated)
            out += QStringLiteral("<p class=\"note\">Only the latest closed deals the server returns are listed.</p>");
    }

    out += QStringLiteral("<h2>Ledger</h2>");
    if (!_led.Rows) {
        out += QStringLiteral("<p class=\"err\">The ledger could not be loaded: ") + AsE(_led.Error) + QStringLiteral("</p>");
    } else if (_ledger.isEmpty()) {
        out += QStringLiteral("<p class=\"empty\">No ledger entries.</p>");
    } else {
        StatementHtml::Head(out, {{"Time", false}, {"Type", false}, {"Amount", true}, {"Status", false}, {"Note", false}});
        for (const AccountTimelineRow& r : _ledger) {
            out += QLatin1String("<tr>");
            StatementHtml::Td(out, AsE(T(r.Time)));
            StatementHtml::Td(out, AsE(r.TxType));
            // An amount that reads as a number is shown as money with a tone by its sign; other
            // text, for instance "1,234.50" with its grouping comma, is printed as it came and
            // without colour.
            if (const auto amount = Amount(r.Amount))
                StatementHtml::Td(out, AsMoney(*amount), AsTone(*amount));
            else
                StatementHtml::Td(out, AsE(r.Amount), QStringLiteral("n"));
            StatementHtml::Td(out, AsE(r.Status));
            StatementHtml::Td(out, AsE(Note(r)));
            out += QLatin1String("</tr>");
        }
        out += QStringLiteral("</tbody></table>");
    }

    out += QStringLiteral("<h2>Summary</h2><table class=\"hdr\" style=\"width:auto\">");
    for (const SummaryRow& row : SummaryRows()) {
        out += QStringLiteral("<tr><td>") + AsE(row.Label) + QStringLiteral("</td>");
        // Rows not marked Toned keep the plain number class, so a negative value there is not
        // coloured.
        StatementHtml::Td(out, StatementMoney::M(row.Number) + u' ' + AsE(Ccy()), row.Toned ? AsTone(row.Number) : QStringLiteral("n"));
        out += QStringLiteral("</tr>");
    }
    out += QStringLiteral("</table></body></html>");
    return out;
}

}  // namespace ondel::backoffice
