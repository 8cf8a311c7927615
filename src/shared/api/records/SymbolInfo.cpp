/*
 * Turns one server row into a symbol record, and splits a prices answer into its rows and its rate
 * object. Members are read one by one through the shared reading rules, so a missing or mistyped
 * member falls back to a default rather than failing the record. The order's lot terms and the
 * symbol's own are kept apart, and the own ones fall back only when asked for.
 */
#include "shared/api/records/SymbolInfo.h"

#include "shared/api/records/RecordFields.h"

#include <algorithm>
#include <climits>

namespace ondel::api {

namespace {
// A lot term is used only when above 0.
double LotTerm(const io::JsonElement& row, QStringView key, double fallback) {
    const double v = fields::Number(row, key, fallback);
    // Not-a-number also fails this test, so "minLot": 0 or -1 gives 0.01.
    return v > 0 ? v : fallback;
}
}  // namespace

SymbolInfo SymbolInfo::FromJson(const io::JsonElement& row) {
    using namespace fields;
    SymbolInfo s;
    s.Id = Text(row, u"id");
    s.Name = Text(row, u"name");
    s.Digits = Whole(row, u"digits", 5);
    s.ContractSize = Number(row, u"contractSize");
    s.Category = Text(row, u"category");
    // Only a whole JSON number within 32 bits is a stop level; anything else leaves it absent.
    if (const auto stop = row.Get(u"stopLevel").Int64(); stop && *stop >= INT_MIN && *stop <= INT_MAX)
        s.StopLevel = int(*stop);
    s.MinLot = LotTerm(row, u"minLot", 0.01);
    s.MaxLot = LotTerm(row, u"maxLot", 100);
    s.LotStep = LotTerm(row, u"lotStep", 0.01);
    s.Sessions = ParseSessions(row);
    // A missing member reads as 0, which clears the own term, so SymbolMinLot() then answers with
    // MinLot.
    s.SetSymbolMinLot(Number(row, u"symbolMinLot"));
    s.SetSymbolMaxLot(Number(row, u"symbolMaxLot"));
    s.SetSymbolLotStep(Number(row, u"symbolLotStep"));
    // 250 becomes 200 and -5 becomes 0; a missing member means 200.
    s.HedgedMarginPct = std::clamp(Number(row, u"hedgedMarginPct", 200), 0.0, 200.0);
    s.QuoteCurrency = Text(row, u"quoteCurrency").trimmed().toUpper();
    s.BaseCurrency = Text(row, u"baseCurrency").trimmed().toUpper();
    s.TradingMode = ParseSideMode(Text(row, u"tradingMode"));
    return s;
}

std::optional<QList<TradingWindow>> SymbolInfo::ParseSessions(const io::JsonElement& row) {
    // An empty array gives an empty list, which stays distinct from no list at all.
    const io::JsonElement sessions = row.Get(u"tradingSessions");
    if (!sessions.IsArray())
        return std::nullopt;
    QList<TradingWindow> out;
    out.reserve(sessions.Size());
    for (const io::JsonElement& item : sessions.Items())
        out.append(TradingWindow{fields::Whole(item, u"dayOfWeek", 0), fields::Text(item, u"openTime"),
                                 fields::Text(item, u"closeTime")});
    return out;
}

bool PricesResponse::TrySplit(const io::JsonElement& root, io::JsonElement& rows, io::JsonElement& fx) {
    rows = {};
    fx = {};
    if (root.IsArray()) {
        rows = root;
        return true;
    }
    if (!root.IsObject())
        return false;
    // Read before the rows are looked for, so fx may be filled even when the result is false.
    fx = fields::Obj(root, u"fx");
    for (const char16_t* key : {u"prices", u"rows", u"data"}) {
        if (const io::JsonElement candidate = root.Get(QStringView(key)); candidate.IsArray()) {
            rows = candidate;
            return true;
        }
    }
    return false;
}

}  // namespace ondel::api
