#include "shared/api/records/PositionInfo.h"

#include "shared/api/records/RecordFields.h"
#include "shared/api/records/Tickets.h"

#include <atomic>

namespace ondel::api {

namespace {
std::atomic<PositionInfo::AmountRowSink> g_amountRowSink{nullptr};
}

QString PositionInfo::TicketLabel() const { return Tickets::Label(Ticket); }

QString PositionInfo::Describe(const QString& priceText) const {
    // Two decimals at least, more when the lot step is finer, so 0.125 lots never reads as 0.13.
    QString volume = QString::number(fields::Lots(Volume), 'f', 8);
    while (volume.endsWith(u'0') && volume.indexOf(u'.') < volume.size() - 3)
        volume.chop(1);
    return QStringLiteral("%1 %2 %3 @ %4")
        .arg(IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"), volume, Symbol, priceText);
}

PositionInfo PositionInfo::FromJson(const io::JsonElement& row) {
    using namespace fields;
    const io::JsonElement symbol = Obj(row, u"symbol");
    const io::JsonElement origin = Obj(row, u"originOrder");
    const io::JsonElement pending = Obj(row, u"closePendingOrder");
    PositionInfo p;
    p.Id = Text(row, u"id");
    p.Symbol = Text(symbol, u"name");
    p.IsBuy = Text(row, u"side") == u"BUY";
    p.Volume = Lots(Number(row, u"volume"));
    p.OpenPrice = Number(row, u"openPrice");
    p.SlPrice = OptionalNumber(row, u"slPrice");
    p.TpPrice = OptionalNumber(row, u"tpPrice");
    p.ContractSize = Number(symbol, u"contractSize");
    p.Digits = Whole(symbol, u"digits", 5);
    p.Swap = Number(row, u"swap");
    p.OpenedAt = JsonExt::GetStringOr(row, u"openedAt", Text(row, u"createdAt"));
    p.Ticket = Tickets::Read(row);
    p.Commission = Number(row, u"commission");
    p.Source = Text(origin, u"source");
    p.ClosePendingOrderId = Text(pending, u"id");
    p.SlAmount = AmountOf(row, u"slAmount");
    p.TpAmount = AmountOf(row, u"tpAmount");
    p.ClosePendingVolume = Number(pending, u"closeVolume");
    p.ClosePendingStatus = Text(pending, u"status");
    p.ClosePendingRequote = OptionalNumber(pending, u"requotedPrice");
    return p;
}

std::optional<QString> PositionInfo::AmountOf(const io::JsonElement& row, QStringView key) {
    if (const AmountRowSink sink = g_amountRowSink.load())
        sink(row);
    const io::JsonElement value = row.Get(key);
    if (value.IsString())
        return value.String().isEmpty() ? std::nullopt : std::optional<QString>(value.String());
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
    if (code == u"API" || code == u"EA")
        return code;
    if (code == u"ADMIN")
        return QStringLiteral("Dealing desk");
    return code.toLower();
}

void PositionInfo::SetAmountRowSink(AmountRowSink sink) { g_amountRowSink.store(sink); }

}  // namespace ondel::api
