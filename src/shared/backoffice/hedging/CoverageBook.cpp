/*
 * Turns the server's coverage answer into a CoverageBook in one pass, from the root down through
 * symbols to client positions and hedge legs, with the dealer's P/L beside them. The row builders
 * in the unnamed namespace each read one JSON object and lean on the tolerant readers above them.
 * Two kinds of reader are used on purpose: some replace a missing value with a default, others
 * return none so that absence stays visible. No totals are worked out here; figures are copied as
 * sent, apart from rounding and formatting.
 */
#include "shared/backoffice/hedging/CoverageBook.h"

#include "shared/api/records/JsonExt.h"
#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::backoffice {

using api::JsonExt;

QString BookJson::GetStringOrLocal(const io::JsonElement& e, QStringView name) { return JsonExt::GetStringOr(e, name, QString()); }
double BookJson::GetDoubleOrLocal(const io::JsonElement& e, QStringView name) { return JsonExt::GetDoubleOr(e, name, 0); }
int BookJson::GetIntOrLocal(const io::JsonElement& e, QStringView name) {
    // Rounding comes before the narrowing to int, so 2.5 gives 2 and 3.5 gives 4 instead of both
    // being cut down.
    return JsonExt::ToInt32(JsonExt::RoundHalfEven(GetDoubleOrLocal(e, name)));
}
bool BookJson::GetBoolOrLocal(const io::JsonElement& e, QStringView name) { return JsonExt::GetBoolOr(e, name, false); }

std::optional<QString> CoverageBook::Money(const io::JsonElement& e, QStringView name) {
    const io::JsonElement v = e.Get(name);
    // A string amount is returned untouched, so its digits never pass through a double; a number
    // such as 12.5 becomes "12.50".
    if (v.IsString())
        return v.String();
    if (v.IsNumber())
        return core::Decimal::Format(v.Double().value_or(0), 2);
    return std::nullopt;
}

// None means the value is missing or of another type. A string that spells no number passes the
// type test and gives 0, not none.
std::optional<qint64> CoverageBook::LongOrNull(const io::JsonElement& e, QStringView name) {
    const io::JsonElement v = e.Get(name);
    if (!v.IsString() && !v.IsNumber())
        return std::nullopt;
    const double d = JsonExt::RoundHalfEven(BookJson::GetDoubleOrLocal(e, name));
    // Converting a double outside the qint64 range is undefined behaviour, so the bounds sit just
    // inside the limit of about 9.22e18. The test is written as a negation so that NaN, which
    // fails every comparison, also ends up as 0.
    if (!(d >= -9.2e18 && d <= 9.2e18))
        return 0;
    return qint64(d);
}

// A missing or non-array member gives an empty list, so callers can loop over the result without a
// test.
QList<io::JsonElement> CoverageBook::Arr(const io::JsonElement& e, QStringView name) {
    const io::JsonElement v = e.Get(name);
    return v.IsArray() ? v.Items() : QList<io::JsonElement>();
}

// Accepts a count or a boolean: 3 stays 3, true becomes 1, and false, text or a missing value
// becomes 0.
double CoverageBook::Flag(const io::JsonElement& e, QStringView name) {
    const io::JsonElement v = e.Get(name);
    if (v.IsNumber())
        return v.Double().value_or(0);
    return v.Bool() == std::optional<bool>(true) ? 1 : 0;
}

// Reads a number one level down, as in avgOpenPrice.buy. Unlike GetDoubleOrLocal it gives none for
// text that is not a number, so an average that is absent is not mistaken for a price of 0.
std::optional<double> CoverageBook::NumOrNull(const io::JsonElement& e, QStringView outer, QStringView inner) {
    const io::JsonElement o = e.Get(outer);
    if (!o.IsObject())
        return std::nullopt;
    const io::JsonElement v = o.Get(inner);
    if (!v.IsString() && !v.IsNumber())
        return std::nullopt;
    bool ok = false;
    const double d = (v.IsString() ? v.String().trimmed() : v.RawNumber()).toDouble(&ok);
    return ok && std::isfinite(d) ? std::optional<double>(d) : std::nullopt;
}

namespace {

// Applies the same rounding and range rule as LongOrNull, but a missing ticket becomes 0, which
// TicketText shows as an empty text.
qint64 BookTicket(const io::JsonElement& e, QStringView name) {
    const double d = JsonExt::RoundHalfEven(BookJson::GetDoubleOrLocal(e, name));
    return d >= -9.2e18 && d <= 9.2e18 ? qint64(d) : 0;
}

BookMoney BookMoneyRow(const io::JsonElement& e) { return {BookJson::GetStringOrLocal(e, u"currency"), CoverageBook::MoneyOr(e, u"amount")}; }

QList<BookMoney> BookMoneyRows(const QList<io::JsonElement>& items) {
    QList<BookMoney> out;
    out.reserve(items.size());
    for (const io::JsonElement& m : items)
        out.append(BookMoneyRow(m));
    return out;
}

BookClientPosition BookClient(const io::JsonElement& e) {
    BookClientPosition p;
    p.PositionId = BookJson::GetStringOrLocal(e, u"positionId");
    p.Ticket = BookTicket(e, u"ticket");
    p.AccountNumber = BookJson::GetStringOrLocal(e, u"accountNumber");
    p.Name = BookJson::GetStringOrLocal(e, u"name");
    p.Side = BookJson::GetStringOrLocal(e, u"side");
    p.Lots = BookJson::GetDoubleOrLocal(e, u"lots");
    p.OpenPrice = BookJson::GetDoubleOrLocal(e, u"openPrice");
    p.Currency = BookJson::GetStringOrLocal(e, u"currency");
    // Stays none when the server sent no amount, so an unknown result differs from "0.00".
    p.FloatingPnl = CoverageBook::Money(e, u"floatingPnl");
    p.Covered = BookJson::GetBoolOrLocal(e, u"covered");
    // Optional, unlike the position's own ticket: none says that no leg ticket was sent.
    p.LegTicket = CoverageBook::LongOrNull(e, u"legTicket");
    return p;
}

BookLeg BookLegRow(const io::JsonElement& e) {
    BookLeg l;
    l.PositionId = BookJson::GetStringOrLocal(e, u"positionId");
    l.Ticket = BookTicket(e, u"ticket");
    l.Side = BookJson::GetStringOrLocal(e, u"side");
    l.Lots = BookJson::GetDoubleOrLocal(e, u"lots");
    l.OpenPrice = BookJson::GetDoubleOrLocal(e, u"openPrice");
    l.Currency = BookJson::GetStringOrLocal(e, u"currency");
    l.FloatingPnl = CoverageBook::Money(e, u"floatingPnl");
    l.Clients = BookJson::GetIntOrLocal(e, u"clients");
    return l;
}

BookSymbol BookSymbolRow(const io::JsonElement& e) {
    BookSymbol s;
    s.Symbol = BookJson::GetStringOrLocal(e, u"symbol");
    s.Positions = BookJson::GetIntOrLocal(e, u"positions");
    s.BuyLots = BookJson::GetDoubleOrLocal(e, u"buyLots");
    s.SellLots = BookJson::GetDoubleOrLocal(e, u"sellLots");
    s.NetLots = BookJson::GetDoubleOrLocal(e, u"netLots");
    s.HedgedLots = BookJson::GetDoubleOrLocal(e, u"hedgedLots");
    s.UnhedgedLots = BookJson::GetDoubleOrLocal(e, u"unhedgedLots");
    const io::JsonElement unhedged = e.Get(u"unhedged");
    // Filled by position: count, buy lots, sell lots, in the field order of BookUnhedged.
    s.Unhedged = {BookJson::GetIntOrLocal(unhedged, u"count"), BookJson::GetDoubleOrLocal(unhedged, u"buyLots"),
                  BookJson::GetDoubleOrLocal(unhedged, u"sellLots")};
    s.BookFloating = BookMoneyRows(CoverageBook::Arr(e, u"bookFloating"));
    s.Unpriced = CoverageBook::Flag(e, u"unpriced");
    const QList<io::JsonElement> clients = CoverageBook::Arr(e, u"clientPositions");
    s.ClientPositions.reserve(clients.size());
    for (const io::JsonElement& c : clients)
        s.ClientPositions.append(BookClient(c));
    const io::JsonElement hedge = e.Get(u"hedgeAccount");
    // A reference into s, so the lines below write straight into the row being returned; a copy
    // would lose them.
    HedgeAccountSymbol& h = s.HedgeAccount;
    h.BuyLots = BookJson::GetDoubleOrLocal(hedge, u"buyLots");
    h.SellLots = BookJson::GetDoubleOrLocal(hedge, u"sellLots");
    h.NetLots = BookJson::GetDoubleOrLocal(hedge, u"netLots");
    for (const io::JsonElement& l : CoverageBook::Arr(hedge, u"legs"))
        h.Legs.append(BookLegRow(l));
    h.AvgBuy = CoverageBook::NumOrNull(hedge, u"avgOpenPrice", u"buy");
    h.AvgSell = CoverageBook::NumOrNull(hedge, u"avgOpenPrice", u"sell");
    // Set only when an array was sent, so an empty array gives an empty list while a missing one
    // stays none.
    if (const io::JsonElement floating = hedge.Get(u"floatingPnl"); floating.IsArray())
        h.Floating = BookMoneyRows(floating.Items());
    // Only a JSON number counts here; a number sent as text leaves the field none, although
    // GetIntOrLocal would have read it.
    if (const io::JsonElement unpriced = hedge.Get(u"unpriced"); unpriced.IsNumber())
        h.Unpriced = JsonExt::ToInt32(JsonExt::RoundHalfEven(unpriced.Double().value_or(0)));
    return s;
}

}  // namespace

CoverageBook CoverageBook::FromJson(const io::JsonElement& root) {
    CoverageBook b;
    const QList<io::JsonElement> symbols = Arr(root, u"symbols");
    b.Symbols.reserve(symbols.size());
    for (const io::JsonElement& s : symbols)
        b.Symbols.append(BookSymbolRow(s));
    // Dealer stays none unless dealerPnl is an object, so a book without dealer figures differs
    // from one whose figures are all zero.
    if (const io::JsonElement dealer = root.Get(u"dealerPnl"); dealer.IsObject()) {
        DealerPnl d;
        const io::JsonElement range = dealer.Get(u"range");
        d.RangeKey = BookJson::GetStringOrLocal(range, u"key");
        d.From = BookJson::GetStringOrLocal(range, u"from");
        d.To = BookJson::GetStringOrLocal(range, u"to");
        // Each row is filled by position, so the order must follow DealerPnlCcy; the three amounts
        // share one type and a swap would compile unnoticed.
        for (const io::JsonElement& c : Arr(dealer, u"byCurrency"))
            d.ByCurrency.append({BookJson::GetStringOrLocal(c, u"currency"), MoneyOr(c, u"dealerPnl"), MoneyOr(c, u"bookPnl"),
                                 MoneyOr(c, u"hedgeAccountPnl"), BookJson::GetIntOrLocal(c, u"closedClientTrades")});
        d.Unpriced = Flag(dealer, u"unpriced");
        b.Dealer = d;
    }
    b.AsOf = BookJson::GetStringOrLocal(root, u"asOf");
    b.HedgeAccountId = BookJson::GetStringOrLocal(root, u"hedgeAccountId");
    // These counts are the server's own and are not checked against the lists read above, so they
    // may differ from the list sizes.
    b.Positions = BookJson::GetIntOrLocal(root, u"positions");
    b.UnhedgedPositions = BookJson::GetIntOrLocal(root, u"unhedgedPositions");
    b.Legs = BookJson::GetIntOrLocal(root, u"legs");
    return b;
}

}  // namespace ondel::backoffice
