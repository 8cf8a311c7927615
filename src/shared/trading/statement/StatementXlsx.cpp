#include "shared/trading/statement/StatementExport.h"

#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistorySummary.h"
#include "shared/trading/statement/WorkbookPackage.h"

#include <stdexcept>

namespace ondel::trading {

namespace {

// The running state of one sheet.
class Sheet {
public:
    int r = 1;
    QString rows;
    QList<int> priceStyles;
    QString cells;

    QString Ref(QChar column) const { return column + QString::number(r); }

    void Str(QChar column, const QString& text) { WorkbookPackage::Str(cells, Ref(column), text); }
    // A money cell (style 2) holds the amount as it shows, so that a sum over the column matches the totals.
    void Num(QChar column, double value, int style) {
        if (style == 2)
            value = StatementExport::Cents(value);
        WorkbookPackage::Num(cells, Ref(column), value, style, u"0.#####");
    }
    void Row() {
        WorkbookPackage::Row(rows, r, cells);
        cells.clear();
        ++r;
    }
    int PriceStyle(int digits) {
        qsizetype i = priceStyles.indexOf(digits);
        if (i < 0) {
            priceStyles.append(digits);
            i = priceStyles.size() - 1;
        }
        return 3 + int(i);
    }

    void TradeRow(const api::HistoryRow& row) {
        using E = StatementExport;
        if (row.Ticket > 0)
            Num(u'A', double(row.Ticket), 0);
        else
            Str(u'A', row.Id);
        Str(u'B', E::T(row.OpenedAt));
        Str(u'C', row.IsBuy ? QStringLiteral("buy") : QStringLiteral("sell"));
        Num(u'D', E::RowVolume(row), 1);
        Str(u'E', row.Symbol);
        Num(u'F', row.OpenPrice, PriceStyle(row.Digits));
        Str(u'G', E::T(row.ClosedAt));
        if (const auto close = E::RowClose(row))
            Num(u'H', *close, PriceStyle(row.Digits));
        else
            Str(u'H', QString());
        Num(u'I', HistoryTotals::ClientCommission(row.Commission), 2);
        Num(u'J', row.Swap, 2);
        Num(u'K', E::RowPnl(row), 2);
        Str(u'L', E::RowReason(row));
        Row();
        if (row.Deal || !HistoryGroups::IsGroup(row))
            return;
        const double whole = HistoryGroups::OriginalVolume(row);
        for (const api::HistoryClose& c : row.Closes) {
            Str(u'A', QStringLiteral("    \u21B3"));
            Str(u'D', core::NumberFormat::Unsigned(c.Volume, 2, false) + QStringLiteral(" of ") +
                          core::NumberFormat::Unsigned(whole, 2, false));
            Str(u'G', E::T(c.At));
            if (c.Price)
                Num(u'H', *c.Price, PriceStyle(row.Digits));
            else
                Str(u'H', QString());
            Num(u'K', c.Pnl, 2);
            Str(u'L', HistoryReasons::Text(row, &c));
            Row();
        }
    }

    QString Styles() const { return WorkbookPackage::Styles(priceStyles, false); }
};

// A summary value as a number when it reads as one once its "−", "," and "%" are taken out.
std::optional<double> SummaryNumber(const QString& value) {
    QString t = value;
    t.replace(QChar(0x2212), QLatin1Char('-')).remove(QLatin1Char(',')).remove(QLatin1Char('%'));
    t = t.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

}  // namespace

QByteArray StatementExport::ToXlsx() const {
    Sheet s;
    s.Str(u'A', _h.Broker + QStringLiteral(" · Account statement"));
    s.Row();
    const std::pair<QString, QString> head[] = {
        {QStringLiteral("Account"), _h.Account},
        {QStringLiteral("Name"), _h.Name},
        {QStringLiteral("Currency"), _h.Currency},
        {QStringLiteral("Leverage"), QStringLiteral("1:") + QString::number(_h.Leverage)},
        {QStringLiteral("Period"), _h.Period},
        {QStringLiteral("Generated"), _h.GeneratedUtc + QStringLiteral(" UTC")},
    };
    for (const auto& [label, value] : head) {
        s.Str(u'A', label);
        s.Str(u'B', value);
        s.Row();
    }
    s.Row();
    const char16_t* captions[] = {u"Ticket",     u"Open time",   u"Type",       u"Volume", u"Symbol", u"Open price",
                                  u"Close time", u"Close price", u"Commission", u"Swap",   u"Profit", u"Reason"};
    for (int i = 0; i < 12; ++i)
        s.Str(QChar(u'A' + i), QString::fromUtf16(captions[i]));
    s.Row();
    for (const auto& r : _rows)
        if (!r.IsVoided())
            s.TradeRow(r);
    s.Str(u'A', TotalText());
    s.Num(u'I', Commission(), 2);
    s.Num(u'J', Swap(), 2);
    s.Num(u'K', Profit(), 2);
    s.Row();
    const auto voided = VoidedRows();
    if (!voided.isEmpty()) {
        s.Row();
        s.Str(u'A', QStringLiteral("Voided (not counted in the totals)"));
        s.Row();
        for (const auto& r : voided)
            s.TradeRow(r);
    }
    s.Row();
    if (_summary) {
        const auto figures = HistorySummary::Of(_summary->Summary, _summary->InitialBalance);
        s.Str(u'A', QStringLiteral("Cash flow"));
        s.Row();
        s.Str(u'A', QStringLiteral("Date"));
        s.Str(u'B', QStringLiteral("Type"));
        s.Str(u'C', QStringLiteral("Amount"));
        s.Str(u'D', QStringLiteral("Reason"));
        s.Row();
        for (const auto& t : _summary->CashFlow) {
            s.Str(u'A', T(t.CreatedAt));
            s.Str(u'B', InitialFunding::Is(t) ? QStringLiteral("Initial balance") : t.Label());
            s.Num(u'C', t.Amount, 2);
            s.Str(u'D', t.Note);
            s.Row();
        }
        s.Row();
        s.Str(u'A', QStringLiteral("Opening balance"));
        s.Num(u'B', figures.Opening, 2);
        s.Row();
        for (const auto& g : HistorySummary::Groups(figures))
            for (const auto& item : g.Items) {
                s.Str(u'A', g.Code);
                s.Str(u'B', item.Label);
                if (const auto v = SummaryNumber(item.Value))
                    s.Num(u'C', *v, item.Value.endsWith(QLatin1Char('%')) ? 0 : 2);
                else
                    s.Str(u'C', item.Value);
                s.Row();
            }
        s.Str(u'A', QStringLiteral("Closing balance"));
        s.Num(u'B', figures.Closing, 2);
        s.Row();
        s.Str(u'A', HistorySummary::Reconciliation(figures, _h.Currency));
        s.Row();
    } else {
        const std::pair<QString, double> foot[] = {
            {QStringLiteral("Closed P/L"), Profit()}, {QStringLiteral("Commission"), Commission()},
            {QStringLiteral("Swap"), Swap()},         {QStringLiteral("Net"), Net()},
            {QStringLiteral("Balance"), _h.Balance},
        };
        for (const auto& [label, value] : foot) {
            s.Str(u'A', label);
            s.Num(u'B', value, 2);
            s.Row();
        }
    }

    const WorkbookPackage::Result book = WorkbookPackage::Build(
        {{QStringLiteral("Statement"), WorkbookPackage::Width(1, 1, 14) + WorkbookPackage::Width(2, 2, 20) + WorkbookPackage::Width(7, 7, 20), s.rows}}, s.Styles());
    if (!book.Ok())
        throw std::runtime_error(book.Error.toStdString());
    return book.Bytes;
}

}  // namespace ondel::trading
