/*
 * Sums account summaries into one total per currency and writes them as the "totals" array.
 * Amounts arrive as decimal text, are added as 64-bit cents and go back to text through
 * StaffMoney, so long sums gather no binary rounding error.
 */
#include "StaffOps.h"

#include "shared/io/JsonWriter.h"

#include <QMap>

#include <cmath>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonElement;
using ondel::io::JsonWriter;

// What the statements read that no other family serves: the per-currency totals of the accounts summary. Money is added in whole cents, as the booked texts carry it.
namespace {

// Rounds instead of truncating: "0.29" times 100 is 28.999999999999996 in binary, which a cast
// would turn into 28. Text that is not a number counts as 0.
qint64 StatementCents(const JsonElement& money) { return std::llround(money.String().toDouble() * 100); }

QString StatementCentsText(qint64 cents) { return StaffMoney(double(cents) / 100); }

}  // namespace

void WriteStatementTotals(JsonWriter& w, const QList<JsonElement>& summaries) {
    struct Total {
        int Accounts = 0, Count = 0, Wins = 0;
        qint64 Opening = 0, Closing = 0, Gross = 0, Commission = 0, Swap = 0, NetPnl = 0, Deposits = 0, Withdrawals = 0, Net = 0;
        // Starts true because each summary is and-ed into it.
        bool Reconciled = true;
    };
    // A QMap iterates in key order, so the currencies come out sorted whatever the order of the
    // summaries.
    QMap<QString, Total> totals;
    for (const JsonElement& s : summaries) {
        Total& t = totals[s["currency"].String()];
        const JsonElement trades = s["trades"], funds = s["funds"];
        ++t.Accounts;
        t.Count += int(trades["count"].Double().value_or(0));
        t.Wins += int(trades["wins"].Double().value_or(0));
        t.Opening += StatementCents(s["openingBalance"]);
        t.Closing += StatementCents(s["closingBalance"]);
        t.Gross += StatementCents(trades["grossPnl"]);
        t.Commission += StatementCents(trades["commission"]);
        t.Swap += StatementCents(trades["swap"]);
        t.NetPnl += StatementCents(trades["netPnl"]);
        t.Deposits += StatementCents(funds["deposits"]);
        t.Withdrawals += StatementCents(funds["withdrawals"]);
        t.Net += StatementCents(s["net"]);
        // A summary without a reconciliation result counts as reconciled; a single false one marks
        // its whole currency.
        t.Reconciled = t.Reconciled && s["reconciliation"]["ok"].Bool().value_or(true);
    }
    // Writes a key, so the caller must have an object open in w. No summaries give an empty array.
    w.Key("totals").BeginArray();
    for (auto it = totals.cbegin(); it != totals.cend(); ++it) {
        const Total& t = it.value();
        w.BeginObject().Key("currency").String(it.key()).Key("accounts").Int(t.Accounts);
        w.Key("openingBalance").String(StatementCentsText(t.Opening)).Key("closingBalance").String(StatementCentsText(t.Closing));
        // Every trade not counted as a win is a loss here: 8 trades with 5 wins give 3 losses.
        w.Key("trades").BeginObject().Key("count").Int(t.Count).Key("wins").Int(t.Wins).Key("losses").Int(t.Count - t.Wins);
        // The rate comes from the summed counts, not from the accounts' own rates: 1 win of 1 and
        // 1 of 9 give 2 of 10, "20.00". No trades give "0.00" instead of a division by zero.
        w.Key("winRate").String(StaffMoney(t.Count ? 100.0 * t.Wins / t.Count : 0)).Key("grossPnl").String(StatementCentsText(t.Gross));
        w.Key("commission").String(StatementCentsText(t.Commission)).Key("swap").String(StatementCentsText(t.Swap));
        w.Key("netPnl").String(StatementCentsText(t.NetPnl)).EndObject();
        w.Key("funds").BeginObject().Key("deposits").String(StatementCentsText(t.Deposits));
        w.Key("withdrawals").String(StatementCentsText(t.Withdrawals)).EndObject();
        w.Key("net").String(StatementCentsText(t.Net)).Key("reconciled").Bool(t.Reconciled).EndObject();
    }
    w.EndArray();
}
