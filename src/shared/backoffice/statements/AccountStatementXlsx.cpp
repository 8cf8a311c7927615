/*
 * Writes the statement as a workbook of four sheets: open positions, closed deals, ledger and
 * summary. A small builder collects cells into a row, rows into a sheet and sheets into a list,
 * and the last step packs that list into bytes. Amounts and prices are stored as numbers with a
 * style where they can be, and missing ones become empty text cells. Order matters: cells come
 * before the Row that ends them, and Build comes last because the price styles depend on the digit
 * counts gathered on the way.
 */
#include "shared/backoffice/statements/AccountStatement.h"

#include "shared/trading/statement/WorkbookPackage.h"

#include <array>

namespace ondel::backoffice {

namespace {

using Pkg = trading::WorkbookPackage;

// The account statement's workbook under construction: sheets so far, the current sheet's rows and row number,
// and the price digit counts in order of first use over the whole workbook.
class AccountBook {
public:
    // Style numbers of the fixed formats, 0 being the default. They and the price styles, which
    // start at 4, must match the order in which Pkg::Styles lays them out.
    static constexpr int Vol = 1, Money = 2, Bold = 3;

    void Sheet(const QString& name, const QString& cols) {
        // The previous sheet is stored before its name is overwritten; on the first call the name
        // is empty and nothing is stored.
        Close();
        _name = name;
        _cols = cols;
        _r = 1;
    }
    void Str(int col, const QString& text, int style = 0) { Pkg::Str(_cells, Ref(col), text, style); }
    void Num(int col, double value, int style = 0) { Pkg::Num(_cells, Ref(col), value, style, u"0.##########"); }
    void Num(int col, const core::ExactDecimal& value, int style) { Num(col, value.ToDouble(), style); }
    // A price style is 4 plus the position of its digit count in _digits: calls with 5, 2 and 5
    // digits give 4, 5 and 4. Cells already written hold these numbers, so entries may be appended
    // but not moved or removed.
    int PriceStyle(int digits) {
        qsizetype i = _digits.indexOf(digits);
        if (i < 0) {
            _digits.append(digits);
            i = _digits.size() - 1;
        }
        return 4 + int(i);
    }
    void Price(int col, double price, int digits) { Num(col, price, PriceStyle(digits)); }
    void Price(int col, std::optional<double> price, int digits) {
        if (price)
            Price(col, *price, digits);
        else
            Str(col, QString());
    }
    // Deal prices arrive as text: "1.08500" becomes the number 1.085 under the style for its digit
    // count, and text that does not read as a number is kept as text.
    void PriceText(int col, const QString& text, int digits) {
        if (const auto v = AccountStatement::Amount(text))
            Price(col, *v, digits);
        else
            Str(col, text);
    }
    // Ends the current row and moves to the next; called with no cells pending, it leaves a row
    // without cells as a spacer.
    void Row() {
        Pkg::Row(_rows, _r, _cells);
        _cells.clear();
        ++_r;
    }
    void Line(const QString& text, int style = 0) {
        Str(0, text, style);
        Row();
    }
    AccountStatement::Workbook Build() {
        // Closing stores the last sheet, which no further Sheet call would do. The styles are made
        // only now, when _digits holds the digit counts of all sheets.
        Close();
        const auto r = Pkg::Build(_sheets, Pkg::Styles(_digits, true));
        return {r.Bytes, r.Error};
    }

private:
    QString Ref(int col) const { return Pkg::Col(col) + QString::number(_r); }
    void Close() {
        // An empty name means that no sheet is open, so a repeated Close adds nothing.
        if (!_name.isEmpty())
            _sheets.append({_name, _cols, _rows});
        _name.clear();
        _rows.clear();
    }
    QList<Pkg::Sheet> _sheets;
    QString _name, _cols, _rows, _cells;
    int _r = 1;
    QList<int> _digits;
};

// Each span is first column, last column and width, counted from 1, whereas cell columns count
// from 0: {3, 12, 12} sets the third to twelfth columns, which are cells 2 to 11.
QString AccountWidths(std::initializer_list<std::array<int, 3>> spans) {
    QString cols;
    for (const auto& s : spans)
        cols += Pkg::Width(s[0], s[1], s[2]);
    return cols;
}

}  // namespace

AccountStatement::Workbook AccountStatement::ToXlsx() const {
    AccountBook b;
    const auto title = [&](const QString& sheet) {
        b.Line(_b.Broker + QStringLiteral(" · Account statement · ") + sheet, AccountBook::Bold);
        b.Line(_a.AccountNumber + QStringLiteral(" · ") + _a.FullName + QStringLiteral(" · ") + Ccy() + QStringLiteral(" · generated ") + Generated());
        b.Row();
    };
    const auto header = [&](std::initializer_list<const char*> titles) {
        int c = 0;
        for (const char* t : titles)
            b.Str(c++, QString::fromUtf8(t), AccountBook::Bold);
        b.Row();
    };
    const auto ticket = [&](qint64 t, const QString& id) {
        // Without a positive ticket number the id stands in as text. A double holds whole numbers
        // exactly up to 2^53, so tickets up to there keep all their digits.
        if (t > 0)
            b.Num(0, double(t));
        else
            b.Str(0, id);
    };

    b.Sheet(QStringLiteral("Open positions"), AccountWidths({{1, 1, 14}, {2, 2, 20}, {3, 12, 12}}));
    title(QStringLiteral("Open positions"));
    if (!_pos.Rows) {
        b.Line(QStringLiteral("Open positions could not be loaded: ") + _pos.Error);
    } else if (_open.isEmpty()) {
        b.Line(QStringLiteral("No open positions."));
    } else {
        header({"Ticket", "Open time", "Type", "Volume", "Symbol", "Price", "S / L", "T / P", "Current", "Commission", "Swap", "Floating P/L"});
        for (const ManagePosition& p : _open) {
            ticket(p.Ticket, p.Id);
            b.Str(1, T(p.OpenedAt));
            b.Str(2, Side(p.Side));
            b.Num(3, p.Volume, AccountBook::Vol);
            b.Str(4, p.SymbolName);
            b.Price(5, p.OpenPrice, p.Digits);
            b.Price(6, p.SlPrice, p.Digits);
            b.Price(7, p.TpPrice, p.Digits);
            b.Price(8, p.CurrentPrice, p.Digits);
            b.Num(9, Commission(p.Commission), AccountBook::Money);
            b.Num(10, p.Swap, AccountBook::Money);
            // Empty text rather than 0, so that a position without a floating result is not read
            // as breaking even.
            if (p.FloatingPnl)
                b.Num(11, *p.FloatingPnl, AccountBook::Money);
            else
                b.Str(11, QString());
            b.Row();
        }
        const int n = int(_open.size());
        b.Str(0, QStringLiteral("Total · ") + QString::number(n) + (n == 1 ? QStringLiteral(" position") : QStringLiteral(" positions")),
              AccountBook::Bold);
        // The sums stand under the columns they add up, so these column numbers have to move
        // together with those in the loop.
        b.Num(9, _openCommission, AccountBook::Money);
        b.Num(10, _openSwap, AccountBook::Money);
        b.Num(11, _floating, AccountBook::Money);
        b.Row();
    }

    b.Sheet(QStringLiteral("Closed deals"), AccountWidths({{1, 1, 14}, {2, 2, 20}, {3, 6, 12}, {7, 7, 20}, {8, 12, 12}}));
    title(QStringLiteral("Closed deals"));
    if (!_deals.Rows) {
        b.Line(QStringLiteral("Closed deals could not be loaded: ") + _deals.Error);
    } else if (_closed.isEmpty()) {
        b.Line(QStringLiteral("No closed deals."));
    } else {
        header({"Ticket", "Open time", "Type", "Volume", "Symbol", "Open price", "Close time", "Close price", "Commission", "Swap", "Profit",
                "Status"});
        bool anyVoided = false;
        for (const ManageDeal& d : _closed) {
            anyVoided = anyVoided || Voided(d);
            ticket(d.Ticket, d.Id);
            b.Str(1, T(d.OpenedAt));
            b.Str(2, Side(d.Side));
            b.Num(3, d.Volume, AccountBook::Vol);
            b.Str(4, d.Symbol);
            b.PriceText(5, d.OpenPrice, d.Digits);
            b.Str(6, T(d.ClosedAt));
            b.PriceText(7, d.ClosePrice, d.Digits);
            b.Num(8, Commission(d.Commission), AccountBook::Money);
            b.Num(9, d.Swap, AccountBook::Money);
            if (d.RealizedPnl)
                b.Num(10, *d.RealizedPnl, AccountBook::Money);
            else
                b.Str(10, QString());
            b.Str(11, Voided(d) ? QStringLiteral("voided") : QStringLiteral("closed"));
            b.Row();
        }
        b.Str(0, QStringLiteral("Total · ") + QString::number(_counted) + QStringLiteral(" deals · ") + QString::number(_wins) +
                     QStringLiteral(" profitable"),
              AccountBook::Bold);
        b.Num(8, _closedCommission, AccountBook::Money);
        b.Num(9, _closedSwap, AccountBook::Money);
        b.Num(10, _closedPnl, AccountBook::Money);
        b.Row();
        if (anyVoided)
            b.Line(QStringLiteral("Voided deals are listed but not counted in the totals."));
        if (_deals.Truncated)
            b.Line(QStringLiteral("Only the latest closed deals the server returns are listed."));
    }

    b.Sheet(QStringLiteral("Ledger"), AccountWidths({{1, 1, 20}, {2, 4, 14}, {5, 5, 48}}));
    title(QStringLiteral("Ledger"));
    if (!_led.Rows) {
        b.Line(QStringLiteral("The ledger could not be loaded: ") + _led.Error);
    } else if (_ledger.isEmpty()) {
        b.Line(QStringLiteral("No ledger entries."));
    } else {
        header({"Time", "Type", "Amount", "Status", "Note"});
        for (const AccountTimelineRow& r : _ledger) {
            b.Str(0, T(r.Time));
            b.Str(1, r.TxType);
            if (const auto amount = Amount(r.Amount))
                b.Num(2, *amount, AccountBook::Money);
            else
                b.Str(2, r.Amount);
            b.Str(3, r.Status);
            b.Str(4, Note(r));
            b.Row();
        }
    }

    b.Sheet(QStringLiteral("Summary"), AccountWidths({{1, 1, 22}, {2, 2, 30}}));
    title(QStringLiteral("Summary"));
    for (const auto& [label, value] : HeaderRows()) {
        b.Str(0, label);
        b.Str(1, value);
        b.Row();
    }
    b.Row();
    for (const SummaryRow& row : SummaryRows()) {
        b.Str(0, row.Label);
        // The cell holds the bare number so that it can be calculated with; the currency stands in
        // the title line of the sheet.
        b.Num(1, row.Number, AccountBook::Money);
        b.Row();
    }
    return b.Build();
}

}  // namespace ondel::backoffice
