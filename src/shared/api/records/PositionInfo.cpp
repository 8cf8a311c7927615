/*
 * Reads a position from a JSON row and words it for display. FromJson hands a fresh record to
 * ReadInto, which walks the row once, sets most fields on the way, and settles the opening time
 * and amounts after the walk. Those late texts and the id go through one TextPack, finished last.
 * AmountOf applies the same amount rules to a single value and returns its own string. Both amount
 * paths report the row to a process-wide sink when one is set.
 */
#include "shared/api/records/PositionInfo.h"

#include "shared/api/records/MemberNames.h"
#include "shared/api/records/RecordFields.h"
#include "shared/api/records/TextPack.h"
#include "shared/api/records/Tickets.h"

#include <atomic>

namespace ondel::api {

namespace {
// Atomic, so the sink can be swapped while other threads read rows; null means no reporting.
std::atomic<PositionInfo::AmountRowSink> g_amountRowSink{nullptr};
}

QString PositionInfo::TicketLabel() const { return Tickets::Label(Ticket); }

QString PositionInfo::Describe(const QString& priceText) const {
    // Two decimals at least, more when the lot step is finer, so 0.125 lots never reads as 0.13.
    QString volume = QString::number(fields::Lots(Volume), 'f', 8);
    // Trims zeros while more than two decimals remain: "0.12500000" becomes "0.125" and
    // "1.00000000" becomes "1.00".
    while (volume.endsWith(u'0') && volume.indexOf(u'.') < volume.size() - 3)
        volume.chop(1);
    return QStringLiteral("%1 %2 %3 @ %4")
        .arg(IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), volume, Symbol, priceText);
}

PositionInfo PositionInfo::FromJson(const io::JsonElement& row) {
    PositionInfo p;
    ReadInto(row, p);
    return p;
}

// A member absent from the row mostly leaves its field in p untouched, so a full read needs a
// fresh record, as FromJson passes. The amounts are the exception: they are reset on every call.
void PositionInfo::ReadInto(const io::JsonElement& row, PositionInfo& p) {
    using namespace fields;
    // Find returns a place in the list, so each enum must keep exactly the order of the names
    // declared after it. A name added to one alone would send values to the wrong case.
    enum {
        Id, Symbol, Side, Volume, OpenPrice, SlPrice, TpPrice, Swap, OpenedAt, CreatedAt, Ticket, Commission,
        OriginOrder, ClosePendingOrder, SlAmount, TpAmount
    };
    static const MemberNames names{"id", "symbol", "side", "volume", "openPrice", "slPrice", "tpPrice", "swap",
                                   "openedAt", "createdAt", "ticket", "commission", "originOrder", "closePendingOrder",
                                   "slAmount", "tpAmount"};
    enum { SymbolName, SymbolContractSize, SymbolDigits };
    static const MemberNames symbolNames{"name", "contractSize", "digits"};
    enum { PendingId, PendingCloseVolume, PendingStatus, PendingRequote };
    static const MemberNames pendingNames{"id", "closeVolume", "status", "requotedPrice"};

    // Held back until the walk ends, because the choice between the two times can't depend on
    // member order, and a repeated amount must count only once, with its last value.
    io::JsonValue openedAt, createdAt, slAmount, tpAmount;
    // The position's own texts (its id, opening time and amounts) in one string.
    TextPack texts;
    // A repeated name: the last one wins, as it does for a look-up by name, so every case sets its fields whole.
    row.View().ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (names.Find(name)) {
        case Id: texts.Text(v, p.Id); break;
        case Symbol:
            // Defaults come first, so a repeated "symbol" that lacks a member, or is no object,
            // keeps nothing from the earlier one.
            p.Symbol.clear();
            p.ContractSize = 0;
            p.Digits = 5;
            if (v.IsObject())
                v.ForEachMember([&](std::string_view member, const io::JsonValue& s) {
                    switch (symbolNames.Find(member)) {
                    case SymbolName: p.Symbol = SharedText(s); break;
                    case SymbolContractSize: p.ContractSize = Number(s); break;
                    case SymbolDigits: p.Digits = Whole(s, 5); break;
                    default: break;
                    }
                });
            break;
        case Side: p.IsBuy = TextIs(v, "BUY"); break;
        case Volume: p.Volume = Lots(Number(v)); break;
        case OpenPrice: p.OpenPrice = Number(v); break;
        case SlPrice: p.SlPrice = OptionalNumber(v); break;
        case TpPrice: p.TpPrice = OptionalNumber(v); break;
        case Swap: p.Swap = Number(v); break;
        case OpenedAt: openedAt = v; break;
        case CreatedAt: createdAt = v; break;
        case Ticket: p.Ticket = WholeJsonNumber(v); break;
        case Commission: p.Commission = Number(v); break;
        case OriginOrder:
            p.Source.clear();
            if (v.IsObject())
                v.ForEachMember([&](std::string_view member, const io::JsonValue& o) {
                    if (member == "source")
                        p.Source = SharedText(o);
                });
            break;
        case ClosePendingOrder:
            // All four fields are cleared together; a null here therefore means no pending close,
            // with no leftover id or volume.
            p.ClosePendingOrderId.clear();
            p.ClosePendingVolume = 0;
            p.ClosePendingStatus.clear();
            p.ClosePendingRequote.reset();
            if (v.IsObject())
                v.ForEachMember([&](std::string_view member, const io::JsonValue& o) {
                    switch (pendingNames.Find(member)) {
                    case PendingId: p.ClosePendingOrderId = Text(o); break;
                    case PendingCloseVolume: p.ClosePendingVolume = Number(o); break;
                    case PendingStatus: p.ClosePendingStatus = SharedText(o); break;
                    case PendingRequote: p.ClosePendingRequote = OptionalNumber(o); break;
                    default: break;
                    }
                });
            break;
        case SlAmount: slAmount = v; break;
        case TpAmount: tpAmount = v; break;
        default: break;
        }
    });
    // "createdAt" steps in only when "openedAt" is not a JSON string; an empty string still wins
    // over it.
    texts.Text(openedAt.IsString() ? openedAt : createdAt, p.OpenedAt);
    AmountInto(row, slAmount, p.SlAmount, texts);
    AmountInto(row, tpAmount, p.TpAmount, texts);
    // Must follow the last text handed to the pack, which is the take-profit amount above.
    texts.Finish();
}

std::optional<QString> PositionInfo::AmountOf(const io::JsonElement& row, QStringView key) {
    const io::JsonElement value = row.Get(key);
    return AmountOf(row, value.View());
}

void PositionInfo::AmountInto(const io::JsonElement& row, const io::JsonValue& value, std::optional<QString>& target,
                              fields::TextPack& texts) {
    // Loaded once into a local, so the pointer tested is the one called even if the sink changes
    // meanwhile. It runs before the value's kind is looked at, so ReadInto reports each row twice,
    // amounts present or not.
    if (const AmountRowSink sink = g_amountRowSink.load())
        sink(row);
    // Clears the old amount first, so blank text, null or any other kind ends as no amount.
    target.reset();
    if (value.IsString()) {
        if (fields::HasText(value))
            texts.Text(value, target.emplace());
    } else if (value.IsNumber()) {
        // A number's text is never empty and always ASCII.
        texts.Latin1(value.NumberText(), target.emplace());
    }
}

std::optional<QString> PositionInfo::AmountOf(const io::JsonElement& row, const io::JsonValue& value) {
    if (const AmountRowSink sink = g_amountRowSink.load())
        sink(row);
    // Text without content counts as no amount rather than an empty one, matching AmountInto.
    if (value.IsString())
        return fields::HasText(value) ? std::optional<QString>(value.String()) : std::nullopt;
    if (value.IsNumber())
        return value.RawNumber();
    return std::nullopt;
}

QString PositionInfo::DescribeSource(const QString& code) {
    if (code.isEmpty())
        return QString();
    if (code == u"DESKTOP_NATIVE")
        return QStringLiteral("Placed manually");
    if (code == u"WEB")
        return QStringLiteral("Placed on web");
    if (code == u"MOBILE")
        return QStringLiteral("Placed on mobile");
    // Returned as they are, since the fallback at the end would lower-case them.
    if (code == u"API" || code == u"EA")
        return code;
    if (code == u"ADMIN")
        return QStringLiteral("Dealing desk");
    // Codes are matched case-sensitively, and an unknown one is still shown: "PARTNER" gives
    // "partner".
    return code.toLower();
}

// Replaces the sink for all threads; null turns reporting off. A call already under way may still
// use the old one, so that function must stay valid.
void PositionInfo::SetAmountRowSink(AmountRowSink sink) { g_amountRowSink.store(sink); }

}  // namespace ondel::api
