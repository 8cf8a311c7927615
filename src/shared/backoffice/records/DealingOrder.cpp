/*
 * Reads queued dealing orders and resting orders from JSON rows, and works out the price at which
 * a queued order fills. Both readers return a record whatever the row holds, leaving absent
 * members at their defaults. The spread rule is taken from the row after the walk; FillPriceAt
 * applies it later to the quote its caller passes in, not to the live price texts stored in the
 * record.
 */
#include "shared/backoffice/records/DealingOrder.h"

#include "shared/api/records/RecordFields.h"
#include "shared/trading/quotes/ClientQuote.h"

namespace ondel::backoffice {

using io::JsonElement;
using trading::ClientQuote;
using trading::SpreadRule;

double DealingOrder::FillPriceAt(double bid, double ask) const {
    // Anything other than "buy", in whatever case, counts as a sell, an empty side included.
    const bool buySide = Side.compare(u"buy", Qt::CaseInsensitive) == 0;
    // A close trades against the position's side, so the inequality flips the direction: opening a
    // buy is true != false and buys, closing a buy is true != true and sells, closing a sell is
    // false != true and buys.
    const bool buys = buySide != IsClose();
    const SpreadRule rule = AskRule.value_or(SpreadRule::Raw);
    if (buys)
        return ClientQuote::BuyPrice(bid, ask, rule);
    // A sell needs both raw prices too, because Parts takes bid and ask to work out the Bid part.
    return ClientQuote::MarkedBid(bid, ClientQuote::Parts(bid, ask, rule).Bid);
}

DealingOrder DealingOrder::FromJson(const JsonElement& row) {
    DealingOrder o;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") o.Id = bo::Str(v); break;
            BO_CASE("accountNumber") o.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") o.AccountFullName = bo::Str(v); break;
            BO_CASE("symbol") o.Symbol = bo::Str(v); break;
            // The fallback repeats the field's default, so an unreadable value and an absent one
            // both give 5.
            BO_CASE("digits") o.Digits = bo::Int(v, 5); break;
            BO_CASE("side") o.Side = bo::Str(v); break;
            BO_CASE("volume") o.Volume = bo::Num(v); break;
            BO_CASE("requestedPrice") o.RequestedPrice = bo::Str(v); break;
            BO_CASE("requotedPrice") o.RequotedPrice = bo::Str(v); break;
            BO_CASE("createdAt") o.CreatedAt = bo::Str(v); break;
            BO_CASE("liveBid") o.LiveBid = bo::Str(v); break;
            BO_CASE("liveAsk") o.LiveAsk = bo::Str(v); break;
            // An unreadable kind is taken as an opening order, for which IsClose is false; that
            // also decides the direction in FillPriceAt.
            BO_CASE("kind") o.Kind = bo::Str(v, QStringLiteral("OPEN")); break;
            BO_CASE("expiresAt") o.ExpiresAt = api::fields::ParseUtc(bo::Str(v)); break;
            BO_CASE("closesTicket") o.ClosesTicket = bo::Ticket(v); break;
            BO_CASE("positionVolume") o.PositionVolume = bo::Num(v); break;
            BO_CASE("positionOpenPrice") o.PositionOpenPrice = bo::Str(v); break;
        default: break;
        }
    });
    // The rule is read from the whole row, not from a single member, and so has no case in the
    // switch.
    o.AskRule = SpreadRule::FromOptionalRow(row);
    return o;
}

RestingOrder RestingOrder::FromJson(const JsonElement& row) {
    RestingOrder r;
    // Both ids are held until the walk ends, so the choice between them does not depend on the
    // order of the members.
    JsonElement orderId;
    JsonElement id;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("orderId") orderId = v.Element(); break;
            BO_CASE("id") id = v.Element(); break;
            BO_CASE("accountNumber") r.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") r.AccountFullName = bo::Str(v); break;
            BO_CASE("symbol") r.Symbol = bo::Str(v); break;
            BO_CASE("digits") r.Digits = bo::Int(v, 5); break;
            BO_CASE("side") r.Side = bo::Str(v); break;
            BO_CASE("volume") r.Volume = bo::Num(v); break;
            BO_CASE("orderType") r.OrderType = bo::Str(v); break;
            BO_CASE("requestedPrice") r.RequestedPrice = bo::Str(v); break;
            BO_CASE("slPrice") r.SlPrice = bo::Str(v); break;
            BO_CASE("tpPrice") r.TpPrice = bo::Str(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
        default: break;
        }
    });
    // A text orderId wins, even an empty one; otherwise id is used. "A7" with id "B2" gives "A7",
    // while a numeric orderId with id "B2" gives "B2".
    r.OrderId = orderId.IsString() ? orderId.String() : bo::Str(id);
    return r;
}

}  // namespace ondel::backoffice
