/*
 * Turns the server's period summary into signed figures and words them for the history tab. Of
 * comes first: it parses the amounts, flips the charges to negative and settles whether the books
 * agree; TradeParts, FundsParts, Groups and Reconciliation then only format the Figures it
 * returns. InitialFunding picks the account's opening money out of the transaction list by type,
 * status and note, which gives a sum and a date label for that money. FundsNotice stands apart and
 * words one decided request.
 */
#include "shared/trading/history/HistorySummary.h"

#include "shared/io/Json.h"
#include "shared/core/Decimal.h"
#include "shared/core/DisplayTime.h"
#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/core/NumberFormat.h"

#include <QLocale>

#include <algorithm>

namespace ondel::trading {

namespace {

// Below half a cent the books agree.
constexpr double CentTolerance = 0.005;

// An empty status counts as completed, so rows that carry no status still enter the sums and lists
// below.
bool IsCompleted(const QString& status) {
    return status.isEmpty() || status.compare(QLatin1String("completed"), Qt::CaseInsensitive) == 0;
}

// Takes the list by value, so sorting leaves the caller's rows in their order. Rows with equal
// times keep their incoming order because the sort is stable.
QList<api::TransactionRow> ByCreatedAt(QList<api::TransactionRow> rows) {
    std::stable_sort(rows.begin(), rows.end(),
                     [](const api::TransactionRow& a, const api::TransactionRow& b) { return a.CreatedAt < b.CreatedAt; });
    return rows;
}

}  // namespace

// Charges and withdrawals arrive as positive texts and leave negative: a commission of "3.50"
// becomes -3.50. Code that formats or adds these figures must not negate them again.
HistorySummary::Figures HistorySummary::Of(const api::PeriodSummary& s, double initial) {
    Figures f;
    f.Trades = s.Trades.Count;
    f.Lots = D(s.Trades.VolumeLots);
    f.WinRate = D(s.Trades.WinRate);
    f.Gross = D(s.Trades.GrossPnl);
    f.Commission = -D(s.Trades.Commission);
    f.Swap = -D(s.Trades.Swap);
    f.TradeNet = D(s.Trades.NetPnl);
    f.Deposits = D(s.Funds.Deposits);
    f.Withdrawals = -D(s.Funds.Withdrawals);
    // Credit is the net of both directions: 200 in and 50 out gives 150. Transfers below follow
    // the same pattern.
    f.Credit = D(s.Funds.CreditIn) - D(s.Funds.CreditOut);
    f.CreditUsed = D(s.Funds.CreditUsed);
    // Supplied by the caller, not read from the summary, and taken out of the adjustments next:
    // adjustments of 1000, an initial 1000 and deleted trades of 25 leave 25. Without the
    // subtraction the funding would be counted on two lines.
    f.Initial = initial;
    // The server books the initial funding as an adjustment; it is shown on its own line instead.
    f.Adjustments = D(s.Funds.Adjustments) - initial + D(s.Funds.DeletedTrades);
    f.Transfers = D(s.Funds.TransfersIn) - D(s.Funds.TransfersOut);
    f.WriteOff = D(s.Funds.Nbp);
    f.IbCommission = D(s.Funds.IbCommission);
    f.Voided = s.Voided.Count;
    f.VoidedReversal = D(s.Voided.Reversal);
    f.VoidedNet = D(s.Voided.Net);
    f.Net = D(s.Net);
    f.Opening = D(s.OpeningBalance);
    f.Closing = D(s.ClosingBalance);
    f.Reconciled = s.Reconciliation.Ok;
    f.Difference = D(s.Reconciliation.Difference);
    // A summary that calls itself reconciled while its own figures disagree (a difference, or a computed
    // closing balance off the closing balance) does not reconcile.
    if (f.Reconciled) {
        // The parse may yield nothing; then only the reported difference can overturn the server's
        // verdict.
        const auto computed = io::ParseInvariantDouble(s.Reconciliation.ComputedClosing);
        // The reported difference is checked first and kept as the one to show. The branch after
        // it runs only when that difference is under half a cent.
        if (NonZero(f.Difference)) {
            f.Reconciled = false;
        } else if (computed && NonZero(f.Closing - *computed)) {
            f.Reconciled = false;
            // The reported difference was practically zero here, so the gap itself replaces it:
            // closing 1000.00 against a computed 990.00 shows 10.00.
            f.Difference = Decimal::RoundHalfAway(f.Closing - *computed, 2);
        }
    }
    return f;
}

QString HistorySummary::S(double amount) {
    return NumberFormat::Unsigned(amount, 2, true);
}

// Compares the magnitude, so -0.004 and 0.004 both count as zero while -0.01 does not. This one
// test decides both the reconciliation and which optional lines appear.
bool HistorySummary::NonZero(double amount) {
    return std::abs(amount) >= CentTolerance;
}

QString HistorySummary::MoneyValue(double amount, const QString& currency) {
    return S(amount) + u' ' + MoneyText::Unit(currency);
}

// The empty wording needs both counts at zero; with voided trades alone the line still reads "0
// TRADES" and so on. The first part has no separator, and each later one brings its own leading
// dot.
QList<FooterPart> HistorySummary::TradeParts(const Figures& f) {
    if (f.Trades == 0 && f.Voided == 0)
        return {{QStringLiteral("NO CLOSED TRADES IN THIS RANGE"), {}, {}, {}}};
    return {
        {{}, QString::number(f.Trades) + QStringLiteral(" TRADE") + (f.Trades == 1 ? QString() : QStringLiteral("S")), {}, {}},
        {{}, Decimal::Format(f.Lots, 2) + QStringLiteral(" LOTS"), {}, Dot},
        {QStringLiteral("P/L"), S(f.Gross), {}, Dot},
        {QStringLiteral("COMMISSION"), S(f.Commission), {}, Dot},
        {QStringLiteral("SWAP"), S(f.Swap), {}, Dot},
    };
}

// The first four parts are fixed, so the footer keeps its shape even for an idle period; the rest
// appear only when they have something to show. PROFIT shows the trades' net result, not the
// overall Net figure.
QList<FooterPart> HistorySummary::FundsParts(const Figures& f, const QString& currency, const QString& openedLabel) {
    QList<FooterPart> parts;
    parts.append({QStringLiteral("BALANCE"), MoneyValue(f.Closing, currency), {}, {}});
    parts.append({QStringLiteral("DEPOSITS"), S(f.Deposits), NonZero(f.Deposits) ? QStringLiteral("ok") : QString(), Dot});
    parts.append({QStringLiteral("WITHDRAWALS"), S(f.Withdrawals), {}, Dot});
    const QString profitTone = f.TradeNet < 0 ? QStringLiteral("down") : NonZero(f.TradeNet) ? QStringLiteral("up") : QString();
    parts.append({QStringLiteral("PROFIT"), S(f.TradeNet), profitTone, Dot});
    // Drops amounts under half a cent, which would otherwise add parts reading as zero. The labels
    // are read as Latin-1, so a label with characters beyond that set needs another conversion.
    auto optional = [&](const char* label, double amount) {
        if (NonZero(amount))
            parts.append({QString::fromLatin1(label), S(amount), {}, Dot});
    };
    optional("CREDIT", f.Credit);
    optional("INITIAL BALANCE", f.Initial);
    optional("ADJUSTMENTS", f.Adjustments);
    optional("TRANSFERS", f.Transfers);
    optional("CREDIT USED", f.CreditUsed);
    optional("WRITE-OFF", f.WriteOff);
    optional("IB COMMISSION", f.IbCommission);
    if (f.Voided > 0)
        parts.append({QStringLiteral("VOIDED ") + QString::number(f.Voided), QStringLiteral("REVERSAL ") + S(f.VoidedReversal), {}, Dot});
    // The opened label takes the place of the opening balance: at most one of the two is shown,
    // and neither when the label is empty and the opening is practically zero.
    if (!openedLabel.isEmpty())
        parts.append({QStringLiteral("OPENED"), openedLabel, {}, Dot});
    else if (NonZero(f.Opening))
        parts.append({QStringLiteral("OPENING"), MoneyValue(f.Opening, currency), {}, Dot});
    return parts;
}

// Builds the four groups in their display order. Unlike the footer, the cash flow group keeps some
// zero lines.
QList<HistorySummary::Group> HistorySummary::Groups(const Figures& f) {
    Group activity{Activity,
                   {{QStringLiteral("Closed trades"), QString::number(f.Trades), {}},
                    {QStringLiteral("Volume (lots)"), Decimal::Format(f.Lots, 2), {}},
                    {QStringLiteral("Win rate"), Decimal::Format(f.WinRate, 2) + u'%', {}}}};
    Group trading{Trading,
                  {{QStringLiteral("Gross P/L"), S(f.Gross), {}},
                   {QStringLiteral("Commission"), S(f.Commission), {}},
                   {QStringLiteral("Swap"), S(f.Swap), {}}}};
    if (f.Voided > 0)
        trading.Items.append({QStringLiteral("Voided (") + QString::number(f.Voided) + u')', QStringLiteral("reversal ") + S(f.VoidedReversal), {}});
    Group cash{CashFlow, {}};
    // With the flag set the line stays even at zero; without it the line needs at least half a
    // cent. Credit, initial balance and adjustments are therefore permanent here but optional in
    // FundsParts.
    auto line = [&](const char* label, double amount, bool always) {
        if (always || NonZero(amount))
            cash.Items.append({QString::fromLatin1(label), S(amount), {}});
    };
    line("Deposits", f.Deposits, true);
    line("Withdrawals", f.Withdrawals, true);
    line("Credit", f.Credit, true);
    line("Credit used", f.CreditUsed, false);
    line("Initial balance", f.Initial, true);
    line("Adjustments", f.Adjustments, true);
    line("Transfers", f.Transfers, false);
    line("Write-off", f.WriteOff, false);
    line("IB commission", f.IbCommission, false);
    // Filled from TradeNet, so deposits and other cash movements do not enter this figure.
    Group net{NetPnl, {{QStringLiteral("Net P/L"), S(f.TradeNet), {}}}};
    return {activity, trading, cash, net};
}

// Relies on the verdict Of has settled, including its own cross-checks; it compares no balances
// itself.
QString HistorySummary::Reconciliation(const Figures& f, const QString& currency) {
    if (f.Reconciled)
        return QStringLiteral("Reconciled: opening + every line = closing balance.");
    return QStringLiteral("Does not reconcile: difference ") + S(f.Difference) + u' ' + MoneyText::Unit(currency) + u'.';
}

const QStringList& InitialFunding::Notes() {
    static const QStringList notes = {"Initial balance on account creation", "Starting balance for a new LIVE account"};
    return notes;
}

// All three conditions must hold: an adjustment, completed, and a note that begins with one of the
// known wordings. Only the start is compared, so text after the wording does not matter, and an
// ordinary adjustment with another note is left out.
bool InitialFunding::Is(const api::TransactionRow& t) {
    if (t.Type.compare(QLatin1String("adjustment"), Qt::CaseInsensitive) != 0 || !IsCompleted(t.Status))
        return false;
    return std::any_of(Notes().begin(), Notes().end(),
                       [&](const QString& n) { return t.Note.startsWith(n, Qt::CaseInsensitive); });
}

// Adds the amounts with their signs; several funding rows in the range add up, and none gives 0.
double InitialFunding::In(const QList<api::TransactionRow>& transactions, const QDateTime& from, const QDateTime& to) {
    double sum = 0;
    for (const api::TransactionRow& t : transactions) {
        if (Is(t) && HistoryDeals::InRange(t.CreatedAt, from, to))
            sum += t.Amount;
    }
    return sum;
}

// Dates the earliest funding row in the range. It returns an empty text when there is no such row
// or its time cannot be read, and FundsParts then falls back to the opening balance.
QString InitialFunding::OpenedLabel(const QList<api::TransactionRow>& transactions, const QDateTime& from, const QDateTime& to) {
    QList<api::TransactionRow> funding;
    for (const api::TransactionRow& t : transactions) {
        if (Is(t) && HistoryDeals::InRange(t.CreatedAt, from, to))
            funding.append(t);
    }
    if (funding.isEmpty())
        return QString();
    const auto at = HistoryDeals::At(ByCreatedAt(funding).first().CreatedAt);
    if (!at)
        return QString();
    // The instant is rebuilt in UTC through its epoch milliseconds, so the display conversion
    // starts from a known zone whatever form the parsed time had.
    const QDateTime shown = DisplayTime::Of(QDateTime::fromMSecsSinceEpoch(at->toMSecsSinceEpoch(), QTimeZone::utc()));
    // The C locale keeps the month names English on every machine, as in "5 Mar".
    return QLocale::c().toString(shown, QStringLiteral("d MMM"));
}

// Keeps completed rows of every type, the initial funding included, oldest first.
QList<api::TransactionRow> InitialFunding::CashFlow(const QList<api::TransactionRow>& transactions, const QDateTime& from,
                                                    const QDateTime& to) {
    QList<api::TransactionRow> out;
    for (const api::TransactionRow& t : transactions) {
        if (IsCompleted(t.Status) && HistoryDeals::InRange(t.CreatedAt, from, to))
            out.append(t);
    }
    return ByCreatedAt(out);
}

// A ready message wins over the built sentence, but the flag still comes from the status.
// Otherwise "deposit", "rejected", "100 USD" and "limit reached" give "Your deposit of 100 USD was
// rejected: limit reached". Any other kind reads as a withdrawal, and any other status as
// approved.
FundsNotice::Notice FundsNotice::From(const QString& kind, const QString& status, const QString& amountText,
                                      const QString& reason, const QString& message) {
    const bool rejected = status.compare(QLatin1String("rejected"), Qt::CaseInsensitive) == 0;
    if (!message.trimmed().isEmpty())
        return {message.trimmed(), !rejected};
    QString text = QStringLiteral("Your ");
    text += kind.compare(QLatin1String("deposit"), Qt::CaseInsensitive) == 0 ? QStringLiteral("deposit") : QStringLiteral("withdrawal");
    if (!amountText.isEmpty())
        text += QStringLiteral(" of ") + amountText;
    text += QStringLiteral(" was ") + (rejected ? QStringLiteral("rejected") : QStringLiteral("approved"));
    if (!reason.trimmed().isEmpty())
        text += QStringLiteral(": ") + reason.trimmed();
    return {text, !rejected};
}

}  // namespace ondel::trading
