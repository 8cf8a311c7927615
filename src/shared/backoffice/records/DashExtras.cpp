/*
 * Reads the optional blocks of the dashboard answer. DashExtras::FromJson walks the root and gives
 * each block that is an object to its own reader, so one missing block leaves the others
 * untouched. The short helpers at the top fix how texts, numbers, arrays and optional objects are
 * read, and the block readers are built from them. The lookup at the end searches the large
 * positions already read.
 */
#include "shared/backoffice/records/DashExtras.h"

#include "shared/api/records/RecordFields.h"
#include "shared/backoffice/records/CrmLeadList.h"

#include <QLocale>

namespace ondel::backoffice {

namespace f = api::fields;

namespace {

using io::JsonElement;

QString S(const JsonElement& e, QStringView key) { return f::Text(e, key); }
double D(const JsonElement& e, QStringView key) { return f::Number(e, key); }
int I(const JsonElement& e, QStringView key) { return f::Whole(e, key, 0); }
QString Txt(const JsonElement& e, QStringView key) { return CrmJson::Txt(e, key); }
// Present with a value other than null.
bool Has(const JsonElement& e, QStringView key) {
    const JsonElement v = e.Get(key);
    return !v.IsUndefined() && !v.IsNull();
}
template <typename Read>
auto Arr(const JsonElement& e, QStringView key, Read&& read) {
    return CrmLeadList::Items(e, key, read);
}
// The result type is the reader's own type wrapped in an optional, so the caller can tell a
// missing block from one whose figures are zero. The reader runs only on an object.
template <typename Read>
auto Obj(const JsonElement& e, QStringView key, Read&& read) -> std::optional<decltype(read(e))> {
    const JsonElement v = e.Get(key);
    if (!v.IsObject())
        return std::nullopt;
    return read(v);
}

DashAmt Amt(const JsonElement& e) { return {S(e, u"currency"), D(e, u"amount"), I(e, u"count")}; }
QList<DashAmt> Amts(const JsonElement& e, QStringView key) { return Arr(e, key, Amt); }

DashTopRow Row(const JsonElement& e) {
    return {S(e, u"accountId"), S(e, u"accountNumber"), S(e, u"name"), D(e, u"netPnl"),
            D(e, u"grossPnl"),  D(e, u"commission"),     D(e, u"swap")};
}

DashNewClients NewClients(const JsonElement& e) { return {I(e, u"total"), I(e, u"live"), I(e, u"demo")}; }

DashPeriod ReadPeriod(const JsonElement& root, const JsonElement& p) {
    // With "30d" at the root and "7d" in the period, Range becomes "30d"; with an empty or missing
    // root range it becomes "7d".
    const QString rootRange = S(root, u"range");
    // Money and BookPnl start empty and are filled below.
    DashPeriod out{rootRange.isEmpty() ? S(p, u"range") : rootRange, S(p, u"from"), S(p, u"to"),
                   Obj(p, u"newClients", NewClients), {}, {}};
    out.Money = Arr(p, u"money", [](const JsonElement& m) {
        // This is the shared f::Obj, which returns an element and not an optional, so count and
        // amount can be read from it without a check.
        const JsonElement dep = f::Obj(m, u"deposits");
        const JsonElement wd = f::Obj(m, u"withdrawals");
        return DashPeriodMoney{S(m, u"currency"), I(dep, u"count"), D(dep, u"amount"), I(wd, u"count"), D(wd, u"amount"),
                               D(m, u"net"),
                               Arr(m, u"byDay", [](const JsonElement& d) {
                                   return DashDay{S(d, u"from"), D(d, u"deposits"), D(d, u"withdrawals")};
                               })};
    });
    out.BookPnl = Amts(p, u"bookPnl");
    return out;
}

DashBrokerPnl ReadBrokerPnl(const JsonElement& b) {
    // The nested today and last7d objects are flattened into one record; floating sits directly on
    // the block.
    const JsonElement today = f::Obj(b, u"today");
    const JsonElement last7 = f::Obj(b, u"last7d");
    return {S(today, u"from"), Amts(today, u"realized"), S(last7, u"from"), Amts(last7, u"realized"),
            Amts(b, u"floating"), I(b, u"floatingUnpriced")};
}

DashStatus ReadStatus(const JsonElement& s) {
    return {Obj(s, u"feed",
                [](const JsonElement& feed) {
                    // LastTickAt stays unset when the member is missing or null, which is
                    // different from an empty text.
                    return DashFeedStatus{S(feed, u"status"), I(feed, u"symbolsTicking"), I(feed, u"symbolsTotal"),
                                          Has(feed, u"lastTickAt") ? std::optional(S(feed, u"lastTickAt")) : std::nullopt};
                }),
            Obj(s, u"bridge", [](const JsonElement& b) {
                return DashBridgeStatus{S(b, u"badge"), S(b, u"text"), S(b, u"since"), S(b, u"lastReportAt")};
            })};
}

DashTop ReadTop(const JsonElement& t) {
    return {S(t, u"from"), Arr(t, u"byCurrency", [](const JsonElement& c) {
                return DashTopCurrency{S(c, u"currency"), Arr(c, u"winners", Row), Arr(c, u"losers", Row)};
            })};
}

DashNetExposure Exposure(const JsonElement& e) {
    // A notional of 0 is kept as a value; only a missing or null one leaves the field unset.
    return {S(e, u"symbol"), D(e, u"buyLots"), D(e, u"sellLots"), D(e, u"netLots"), I(e, u"positions"),
            Has(e, u"notionalUsd") ? std::optional(D(e, u"notionalUsd")) : std::nullopt};
}

// A text ticket as sent; a number as its digits, exact to 64 bits when written as a whole number.
QString TicketText(const JsonElement& e) {
    const JsonElement v = e.Get(u"ticket");
    // An empty text does not count as a ticket and falls through to the number readings.
    if (v.IsString() && !v.String().isEmpty())
        return v.String();
    // The 64-bit reading comes before the int fallback so that long tickets keep every digit:
    // 9007199254740993 stays as it is, though a double could not hold it and an int is far too
    // small.
    if (const auto whole = v.Int64())
        return QString::number(*whole);
    return QString::number(I(e, u"ticket"));
}

QString PriceText(const JsonElement& e) {
    const JsonElement v = e.Get(u"price");
    if (v.IsString() && !v.String().isEmpty())
        return v.String();
    // The shortest form that reads back as the same double. A price sent as the number 1.0850
    // therefore shows as 1.085, while the text "1.0850" keeps its last zero.
    return QString::number(D(e, u"price"), 'g', QLocale::FloatingPointShortest);
}

DashBigTrades ReadBig(const JsonElement& b) {
    return {D(b, u"minLots"), Arr(b, u"rows", [](const JsonElement& r) {
                return DashBigTrade{TicketText(r), S(r, u"accountNumber"), S(r, u"name"), S(r, u"symbol"),
                                    S(r, u"side"),  D(r, u"lots"),         PriceText(r),  S(r, u"at")};
            })};
}

DashLargePositions ParseLarge(const JsonElement& l) {
    const JsonElement rule = f::Obj(l, u"rule");
    // Count and BookLots hold placeholders until the rows are read, since Count may depend on
    // them.
    DashLargePositions out{Txt(rule, u"minSharePct"), Txt(rule, u"minLots"), QString(), 0, {}};
    out.Rows = Arr(l, u"rows", [](const JsonElement& r) {
        return DashLargeRow{S(r, u"kind"), S(r, u"accountId"), S(r, u"accountNumber"), S(r, u"name"),
                            Txt(r, u"lots"), I(r, u"positions"), Txt(r, u"sharePct")};
    });
    out.BookLots = Txt(l, u"bookLots");
    // A numeric count from the answer wins even if it differs from the rows sent: count 12 with 5
    // rows gives 12. Without one, the 5 rows are counted.
    out.Count = l.Get(u"count").IsNumber() ? I(l, u"count") : int(out.Rows.size());
    return out;
}

}  // namespace

QString DashLargeRow::Describe(const QString& lots, const QString& share) {
    return lots + QStringLiteral(" lot \u00B7 ") + share + QStringLiteral("% of book");
}

// The id is tried against all rows before the number is tried at all. If row 1 matches only the
// number and row 2 matches the id, row 2 is returned. The result is a copy of the row.
std::optional<DashLargeRow> DashLargePositions::For(const QString& accountId, const QString& accountNumber) const {
    if (!accountId.isEmpty())
        for (const DashLargeRow& row : Rows)
            if (row.AccountId == accountId)
                return row;
    if (!accountNumber.isEmpty())
        for (const DashLargeRow& row : Rows)
            if (row.AccountNumber == accountNumber)
                return row;
    return std::nullopt;
}

DashExtras DashExtras::FromJson(const JsonElement& root) {
    DashExtras out;
    // The root is passed along because its range takes precedence over the period's.
    out.Period = Obj(root, u"period", [&](const JsonElement& p) { return ReadPeriod(root, p); });
    out.BrokerPnl = Obj(root, u"brokerPnl", ReadBrokerPnl);
    out.Online = Obj(root, u"onlineNow", [](const JsonElement& o) { return DashOnline{S(o, u"status"), I(o, u"count")}; });
    out.Status = Obj(root, u"status", ReadStatus);
    out.Top = Obj(root, u"topAccounts7d", ReadTop);
    // An empty array gives a present but empty list; anything other than an array leaves the field
    // unset.
    if (root.Get(u"netExposure").IsArray())
        out.NetExposure = Arr(root, u"netExposure", Exposure);
    out.Big = Obj(root, u"bigTrades", ReadBig);
    // Zero pending is a real answer, so the field is set whenever the member is present and not
    // null.
    if (Has(root, u"pendingKyc"))
        out.PendingKyc = I(root, u"pendingKyc");
    out.LargePositions = Obj(root, u"largePositions", ParseLarge);
    return out;
}

}  // namespace ondel::backoffice
