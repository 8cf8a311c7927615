#include "shared/api/records/HistoryRow.h"

#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/MemberNames.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/RecordFields.h"
#include "shared/api/records/TextPack.h"
#include "shared/api/records/Tickets.h"

#include <algorithm>

namespace ondel::api {

namespace {
constexpr double kPriceTolerance = 1e-9;
}

CloseReason CloseReasons::Derive(bool isBuy, std::optional<double> closePrice, std::optional<double> slPrice,
                                 std::optional<double> tpPrice) {
    if (!closePrice)
        return CloseReason::Manual;
    const double close = *closePrice;
    // Comparisons with NaN are false, so a NaN level never matches.
    if (isBuy) {
        if (slPrice && close <= *slPrice + kPriceTolerance)
            return CloseReason::StopLoss;
        if (tpPrice && close >= *tpPrice - kPriceTolerance)
            return CloseReason::TakeProfit;
    } else {
        if (slPrice && close >= *slPrice - kPriceTolerance)
            return CloseReason::StopLoss;
        if (tpPrice && close <= *tpPrice + kPriceTolerance)
            return CloseReason::TakeProfit;
    }
    return CloseReason::Manual;
}

namespace {

// Read in place, into the list's own item.
void HistoryCloseFrom(const io::JsonValue& item, HistoryClose& c) {
    enum { At, Volume, Price, Pnl, ClosedByTicket, Final };
    static const fields::MemberNames names{"at", "volume", "price", "pnl", "closedByTicket", "final"};
    item.ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (names.Find(name)) {
        // The final close's time is the row's close time: one shared text.
        case At: c.At = fields::SharedText(v); break;
        case Volume: c.Volume = fields::Lots(fields::Number(v)); break;
        case Price: c.Price = v.IsString() || v.IsNumber() ? std::optional<double>(fields::Number(v)) : std::nullopt; break;
        case Pnl: c.Pnl = fields::Number(v); break;
        case ClosedByTicket: c.ClosedByTicket = fields::WholeJsonNumber(v); break;
        case Final: c.Final = v.Kind() == io::JsonKind::True; break;
        default: break;
        }
    });
}

// Into the row's own list, which holds the first two closes without allocating.
void HistoryClosesFrom(const io::JsonValue& closes, HistoryCloses& out) {
    out.clear();
    if (!closes.IsArray())
        return;
    if (closes.Size() > out.capacity())
        out.reserve(closes.Size());
    closes.ForEachItem([&](const io::JsonValue& item) {
        if (item.IsObject())
            HistoryCloseFrom(item, out.emplace_back());
    });
}

// A status word compared without case, on the document's bytes when they are plain ASCII (looked at once for
// all the words it is compared with); other letters take Qt's case folding.
class StatusWord {
public:
    explicit StatusWord(const io::JsonValue& status) : _status(status), _plain(status.PlainString()) {
        if (_plain && !std::all_of(_plain->begin(), _plain->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }))
            _plain.reset();
    }

    bool Is(QLatin1StringView word) const {
        if (!_plain)
            return _status.String().compare(word, Qt::CaseInsensitive) == 0;
        return fields::AsciiIsWithoutCase(*_plain, std::string_view(word.data(), size_t(word.size())));
    }

private:
    const io::JsonValue& _status;
    std::optional<std::string_view> _plain;
};

}  // namespace

HistoryCloses HistoryClose::ListFromJson(const io::JsonElement& row) {
    const io::JsonElement closes = row.Get(u"closes");
    HistoryCloses out;
    HistoryClosesFrom(closes.View(), out);
    return out;
}

QString HistoryRow::SourceText() const { return PositionInfo::DescribeSource(Source); }

QString HistoryRow::TicketLabel() const { return Tickets::Label(Ticket); }

CloseReason HistoryRow::Reason() const {
    if (EventReason == u"take_profit")
        return CloseReason::TakeProfit;
    if (EventReason == u"stop_loss")
        return CloseReason::StopLoss;
    if (EventReason == u"stop_out")
        return CloseReason::StopOut;
    return CloseReasons::Derive(IsBuy, ClosePrice, SlPrice, TpPrice);
}

namespace {

// Whether a row's id, closesPositionId, status and closes (the last of each name, undefined when missing) make
// it a position's row.
bool PositionRowOf(const io::JsonValue& id, const io::JsonValue& closesId, const io::JsonValue& status,
                   const io::JsonValue& closes) {
    if (!fields::HasText(id))
        return false;
    // A close order names the position it closes; any value but null or "" does.
    if (!closesId.IsUndefined() && !closesId.IsNull() && !(closesId.IsString() && !fields::HasText(closesId)))
        return false;
    if (!status.IsString() || !fields::HasText(status))
        return true;
    const StatusWord word(status);
    if (word.Is(QLatin1StringView("open")))
        return closes.IsArray() && closes.Size() > 0;
    return word.Is(QLatin1StringView("closed")) || word.Is(QLatin1StringView("voided"));
}

// The members PositionRowOf judges, met in the reader's own walk.
struct HistoryRowKind {
    io::JsonValue id, closesId, status, closes;
};

}  // namespace

bool HistoryRow::IsPositionRow(const io::JsonElement& row) {
    if (!row.IsObject())
        return false;
    io::JsonValue id, closesId, status, closes;
    // Four names of three lengths among a row's many members: the length rules out most at once.
    row.View().ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (name.size()) {
        case 2:
            if (name == "id")
                id = v;
            break;
        case 6:
            if (name == "status")
                status = v;
            else if (name == "closes")
                closes = v;
            break;
        case 16:
            if (name == "closesPositionId")
                closesId = v;
            break;
        default: break;
        }
    });
    return PositionRowOf(id, closesId, status, closes);
}

namespace {

// A row's members in one walk, read into h; the members that judge its kind go to `kind`.
void ReadHistoryRowInto(const io::JsonElement& row, HistoryRow& h, HistoryRowKind& kind) {
    using namespace fields;
    enum {
        Id, Symbol, Side, Volume, OpenPrice, ClosePrice, Swap, Commission, RealizedPnl, ClosedAt, Ticket,
        ClosedByAdminId, ClosedVolume, OpenedAt, CreatedAt, OriginOrder, SlPrice, TpPrice, SlAmount, TpAmount,
        Closes, Status, OpenExecution, CloseExecution, RemainingVolume, ClosedPnl, AvgClosePrice, LastCloseAt,
        ClosesPositionId
    };
    static const MemberNames names{
        "id", "symbol", "side", "volume", "openPrice", "closePrice", "swap", "commission", "realizedPnl", "closedAt",
        "ticket", "closedByAdminId", "closedVolume", "openedAt", "createdAt", "originOrder", "slPrice", "tpPrice",
        "slAmount", "tpAmount", "closes", "status", "openExecution", "closeExecution", "remainingVolume", "closedPnl",
        "avgClosePrice", "lastCloseAt", "closesPositionId"};
    enum { SymbolName, SymbolDigits };
    static const MemberNames symbolNames{"name", "digits"};

    io::JsonValue openedAt, createdAt, slAmount, tpAmount, openExecution, closeExecution;
    // The row's own texts (its id, opening time, amounts and execution details) in one string.
    TextPack texts;
    // A repeated name: the last one wins, as it does for a look-up by name, so every case sets its fields whole.
    row.View().ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (names.Find(name)) {
        case Id:
            kind.id = v;
            texts.Text(v, h.Id);
            break;
        case Symbol:
            h.Symbol.clear();
            h.Digits = 5;
            if (v.IsObject())
                v.ForEachMember([&](std::string_view member, const io::JsonValue& s) {
                    switch (symbolNames.Find(member)) {
                    case SymbolName: h.Symbol = SharedText(s); break;
                    case SymbolDigits: h.Digits = Whole(s, 5); break;
                    default: break;
                    }
                });
            break;
        case Side: h.IsBuy = TextIs(v, "BUY"); break;
        case Volume: h.Volume = Lots(Number(v)); break;
        case OpenPrice: h.OpenPrice = Number(v); break;
        case ClosePrice: h.ClosePrice = OptionalNumber(v); break;
        case Swap: h.Swap = Number(v); break;
        case Commission: h.Commission = Number(v); break;
        case RealizedPnl: h.RealizedPnl = OptionalNumber(v); break;
        case ClosedAt: h.ClosedAt = SharedText(v); break;
        case Ticket: h.Ticket = WholeJsonNumber(v); break;
        case ClosedByAdminId: h.ClosedByAdmin = v.IsString() && HasText(v); break;
        case ClosedVolume: {
            const auto closed = OptionalNumber(v);
            h.ClosedVolume = closed && *closed > 0 ? std::optional<double>(Lots(*closed)) : std::nullopt;
            break;
        }
        case OpenedAt: openedAt = v; break;
        case CreatedAt: createdAt = v; break;
        case OriginOrder:
            h.Source.clear();
            if (v.IsObject())
                v.ForEachMember([&](std::string_view member, const io::JsonValue& o) {
                    if (member == "source")
                        h.Source = SharedText(o);
                });
            break;
        case SlPrice: h.SlPrice = OptionalNumber(v); break;
        case TpPrice: h.TpPrice = OptionalNumber(v); break;
        case SlAmount: slAmount = v; break;
        case TpAmount: tpAmount = v; break;
        case Closes:
            kind.closes = v;
            HistoryClosesFrom(v, h.Closes);
            break;
        case Status:
            kind.status = v;
            h.Status = SharedText(v);
            break;
        case ClosesPositionId: kind.closesId = v; break;
        case OpenExecution: openExecution = v; break;
        case CloseExecution: closeExecution = v; break;
        case RemainingVolume: {
            const auto remaining = OptionalNumber(v);
            h.RemainingVolume = remaining ? std::optional<double>(Lots(*remaining)) : std::nullopt;
            break;
        }
        case ClosedPnl: h.ClosedPnl = OptionalNumber(v); break;
        case AvgClosePrice: h.AvgClosePrice = OptionalNumber(v); break;
        case LastCloseAt: h.LastCloseAt = SharedText(v); break;
        default: break;
        }
    });
    texts.Text(openedAt.IsString() ? openedAt : createdAt, h.OpenedAt);
    PositionInfo::AmountInto(row, slAmount, h.SlAmount, texts);
    PositionInfo::AmountInto(row, tpAmount, h.TpAmount, texts);
    ExecutionFields::PairOfValues(openExecution, closeExecution, h.OpenExecution, h.CloseExecution, texts);
}

}  // namespace

HistoryRow HistoryRow::FromJson(const io::JsonElement& row) {
    HistoryRow h;
    HistoryRowKind kind;
    ReadHistoryRowInto(row, h, kind);
    return h;
}

bool HistoryRow::ReadPositionRow(const io::JsonElement& row, HistoryRow& into) {
    HistoryRowKind kind;
    ReadHistoryRowInto(row, into, kind);
    return PositionRowOf(kind.id, kind.closesId, kind.status, kind.closes);
}

}  // namespace ondel::api
