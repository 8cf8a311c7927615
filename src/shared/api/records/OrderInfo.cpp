/*
 * Builds an order from a server row and words its labels. FromJson takes amounts and source
 * wording from PositionInfo, so orders and positions follow the same rules there.
 */
#include "shared/api/records/OrderInfo.h"

#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/RecordFields.h"
#include "shared/api/records/Tickets.h"

namespace ondel::api {

QString OrderInfo::TicketLabel() const { return Tickets::Label(Ticket); }

QString OrderInfo::TypeLabel() const {
    // What makes an order a close is its ClosesPositionId; ClosesTicket only adds the number, so a
    // close whose ticket is 0 reads plain "CLOSE".
    if (!IsClose())
        return Type;
    return ClosesTicket > 0 ? QStringLiteral("CLOSE ") + Tickets::Label(ClosesTicket) : QStringLiteral("CLOSE");
}

QString OrderInfo::SourceText() const { return PositionInfo::DescribeSource(Source); }

OrderInfo OrderInfo::FromJson(const io::JsonElement& row) {
    using namespace fields;
    OrderInfo o;
    o.Id = Text(row, u"id");
    // "symbol" is either an object with name and digits, or the plain name.
    if (const io::JsonElement symbol = row.Get(u"symbol"); symbol.IsObject()) {
        o.Symbol = Text(symbol, u"name");
        o.Digits = Whole(symbol, u"digits", 5);
    } else {
        o.Symbol = Text(row, u"symbol");
    }
    // Exact match: a missing side or any other word reads as a sell.
    o.IsBuy = Text(row, u"side") == u"BUY";
    o.Type = Text(row, u"type");
    o.Volume = Lots(Number(row, u"volume"));
    // "price" counts only when "requestedPrice" gives no number.
    o.Price = Number(row, u"requestedPrice", Number(row, u"price"));
    o.Status = Text(row, u"status");
    o.SlPrice = OptionalNumber(row, u"slPrice");
    o.TpPrice = OptionalNumber(row, u"tpPrice");
    o.CreatedAt = Text(row, u"createdAt");
    o.FilledPrice = OptionalNumber(row, u"filledPrice");
    o.Ticket = Tickets::Read(row);
    // The ticket sits inside the nested "closesPosition" object, while the position's id is a
    // member of the row itself.
    o.ClosesTicket = TruncateToInt64(Number(Obj(row, u"closesPosition"), u"ticket"));
    o.ClosesPositionId = Text(row, u"closesPositionId");
    o.SlAmount = PositionInfo::AmountOf(row, u"slAmount");
    o.TpAmount = PositionInfo::AmountOf(row, u"tpAmount");
    o.Source = Text(row, u"source");
    o.IdempotencyKey = Text(row, u"idempotencyKey");
    o.RequotedPrice = OptionalNumber(row, u"requotedPrice");
    return o;
}

}  // namespace ondel::api
