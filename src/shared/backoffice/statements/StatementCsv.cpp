/*
 * Writes one account's statement by appending to a single string, section after section. Each
 * section puts out its title and column names first, then either one ERROR line or its rows, so a
 * list that failed to load does not stop the others and the layout stays the same. Result.Missing
 * counts the failed lists, which lets a caller tell a partial statement from a full one.
 */
#include "shared/backoffice/statements/StatementCsv.h"

#include "shared/backoffice/dealing/ClosedTrades.h"
#include "shared/core/CsvField.h"
#include "shared/core/Decimal.h"
#include "shared/core/ExactDecimal.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

namespace {

const QString CsvEol = QStringLiteral("\r\n");

QString CsvFixed(double v) { return core::Decimal::Format(v, u"0.00", core::Decimal::Minus::Hyphen); }
// An absent number becomes an empty field, which keeps "not known" apart from 0.00.
QString CsvFixed(std::optional<double> v) { return v ? CsvFixed(*v) : QString(); }
// Used for prices, where two decimals would lose digits: 1.08543 would turn into 1.09.
QString CsvRoundTrip(double v) { return core::Decimal::ToText(v); }
QString CsvRoundTrip(std::optional<double> v) { return v ? CsvRoundTrip(*v) : QString(); }

// True means the section is finished and the caller must not touch Rows, which is absent then. A
// list that loaded empty is no failure: its column names simply stand alone. The error text goes
// through Q, so commas in it cannot split the field.
template <typename T>
bool CsvFailed(QString& out, int& missing, const StatementCsv::Section<T>& section, const char* name) {
    if (section.Rows)
        return false;
    out += QStringLiteral("ERROR,") + StatementCsv::Q(QString::fromUtf8(name) + QStringLiteral(" could not be loaded: ") + section.Error) + CsvEol;
    ++missing;
    return true;
}

void CsvLine(QString& out, std::initializer_list<QString> fields) { core::CsvField::AppendLine(out, fields, QLatin1StringView("\r\n")); }

}  // namespace

// The guard has to run before the quoting, as it must see the text's own first character and not
// the opening quote.
QString StatementCsv::Q(const QString& text) { return core::CsvField::Quoted(core::FormulaGuard::Cell(text)); }

// The number test comes first so that "-12.50" stays a number in the sheet, while "=A1" goes
// through the guard.
QString StatementCsv::F(const QString& text) {
    return core::CsvField::WhenNeeded(core::ExactDecimal::Parse(text) ? text : core::FormulaGuard::Cell(text));
}

StatementCsv::Result StatementCsv::Build(const ManageAccount& account, const Section<ManagePosition>& positions,
                                         const Section<ManageDeal>& deals, const Section<AccountTimelineRow>& ledger,
                                         const QDateTime& generatedUtc) {
    Result r;
    QString& out = r.Text;
    // A rough size per row, only to save reallocations: 10 positions alone reserve 1024 + 1200
    // characters. Rows filtered out later are counted too.
    out.reserve(1024 + (positions.Rows ? positions.Rows->size() * 120 : 0) + (deals.Rows ? deals.Rows->size() * 140 : 0) +
                (ledger.Rows ? ledger.Rows->size() * 80 : 0));
    out += QStringLiteral("Statement,") + Q(account.AccountNumber) + u',' + Q(account.FullName) + u',' + Q(account.Email) +
           QStringLiteral(",generated,") + generatedUtc.toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) + QStringLiteral(" UTC") + CsvEol;
    out += QStringLiteral("Balance,") + CsvFixed(account.Balance) + QStringLiteral(",Credit,") + CsvFixed(account.Credit) +
           QStringLiteral(",Leverage,1:") + QString::number(account.Leverage) + QStringLiteral(",Group,") + Q(account.GroupName) + CsvEol;
    out += CsvEol;

    out += QStringLiteral("OPEN POSITIONS") + CsvEol + QStringLiteral("ticket,symbol,side,lots,open,current,sl,tp,swap,commission,floating_pnl,opened_utc") + CsvEol;
    // Positions are matched by account id but deals by account number, so a list may hold other
    // accounts' rows.
    if (!CsvFailed(out, r.Missing, positions, "open positions"))
        for (const ManagePosition& p : *positions.Rows)
            if (p.AccountId == account.Id)
                CsvLine(out, {F(p.TicketText()), F(p.SymbolName), F(p.Side), CsvFixed(p.Volume), CsvRoundTrip(p.OpenPrice),
                              CsvRoundTrip(p.CurrentPrice), CsvRoundTrip(p.SlPrice), CsvRoundTrip(p.TpPrice), CsvFixed(p.Swap),
                              CsvFixed(p.Commission), CsvFixed(p.FloatingPnl), F(p.OpenedAt)});

    out += CsvEol + QStringLiteral("CLOSED DEALS") + CsvEol +
           QStringLiteral("ticket,symbol,side,lots,open,close,commission,swap,realized_pnl,opened_utc,closed_utc,status") + CsvEol;
    if (!CsvFailed(out, r.Missing, deals, "closed deals")) {
        for (const ManageDeal& d : *deals.Rows)
            if (d.AccountNumber == account.AccountNumber)
                CsvLine(out, {F(d.TicketText()), F(d.Symbol), F(d.Side), CsvFixed(d.Volume), F(d.OpenPrice), F(d.ClosePrice),
                              CsvFixed(d.Commission), CsvFixed(d.Swap), CsvFixed(d.RealizedPnl), F(d.OpenedAt), F(d.ClosedAt), F(d.Status)});
        // Inside the loaded branch, so the note follows the rows it speaks of.
        if (deals.Truncated)
            out += QStringLiteral("NOTE,") + Q(QStringLiteral("only the latest closed deals the server returns are listed")) + CsvEol;
    }

    out += CsvEol + QStringLiteral("LEDGER") + CsvEol + QStringLiteral("time_utc,type,amount,status,note") + CsvEol;
    // Rows are chosen by kind alone, with no account test, so the caller must pass this account's
    // own timeline.
    if (!CsvFailed(out, r.Missing, ledger, "ledger"))
        for (const AccountTimelineRow& row : *ledger.Rows)
            if (row.Kind == u"Ledger")
                CsvLine(out, {F(row.Time), F(row.TxType), F(row.Amount), F(row.Status), Q(CloseReasonLabel::Display(row.Note))});
    return r;
}

}  // namespace ondel::backoffice
