#include "shared/api/records/HistoryRow.h"

#include "shared/api/records/ExecutionFields.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/RecordFields.h"
#include "shared/api/records/Tickets.h"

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

QList<HistoryClose> HistoryClose::ListFromJson(const io::JsonElement& row) {
    static const QList<HistoryClose> kEmpty;
    const io::JsonElement closes = row.Get(u"closes");
    if (!closes.IsArray())
        return kEmpty;
    QList<HistoryClose> out;
    out.reserve(closes.Size());
    for (const io::JsonElement& item : closes.Items()) {
        if (!item.IsObject())
            continue;
        HistoryClose c;
        c.At = fields::Text(item, u"at");
        c.Volume = fields::Lots(fields::Number(item, u"volume"));
        if (const io::JsonElement price = item.Get(u"price"); price.IsString() || price.IsNumber())
            c.Price = fields::Number(item, u"price");
        c.Pnl = fields::Number(item, u"pnl");
        c.ClosedByTicket = fields::WholeJsonNumber(item, u"closedByTicket");
        c.Final = item.Get(u"final").Kind() == io::JsonKind::True;
        out.append(std::move(c));
    }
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

bool HistoryRow::IsPositionRow(const io::JsonElement& row) {
    if (!row.IsObject() || fields::Text(row, u"id").isEmpty())
        return false;
    const io::JsonElement closesId = row.Get(u"closesPositionId");
    if (!closesId.IsUndefined() && !closesId.IsNull()) {
        const QString text = closesId.IsString() ? closesId.String() : QString::fromUtf8(closesId.ToJson());
        if (!text.isEmpty())
            return false;
    }
    const QString status = fields::Text(row, u"status");
    if (status.compare(u"open", Qt::CaseInsensitive) == 0) {
        const io::JsonElement closes = row.Get(u"closes");
        return closes.IsArray() && closes.Size() > 0;
    }
    return status.isEmpty() || status.compare(u"closed", Qt::CaseInsensitive) == 0
        || status.compare(u"voided", Qt::CaseInsensitive) == 0;
}

HistoryRow HistoryRow::FromJson(const io::JsonElement& row) {
    using namespace fields;
    const io::JsonElement symbol = Obj(row, u"symbol");
    HistoryRow h;
    h.Id = Text(row, u"id");
    h.Symbol = Text(symbol, u"name");
    h.IsBuy = Text(row, u"side") == u"BUY";
    h.Volume = Lots(Number(row, u"volume"));
    h.OpenPrice = Number(row, u"openPrice");
    h.ClosePrice = OptionalNumber(row, u"closePrice");
    h.Swap = Number(row, u"swap");
    h.Commission = Number(row, u"commission");
    h.RealizedPnl = OptionalNumber(row, u"realizedPnl");
    h.ClosedAt = Text(row, u"closedAt");
    h.Digits = Whole(symbol, u"digits", 5);
    h.Ticket = Tickets::Read(row);
    h.ClosedByAdmin = !Text(row, u"closedByAdminId").isEmpty();
    if (const auto closed = OptionalNumber(row, u"closedVolume"); closed && *closed > 0)
        h.ClosedVolume = Lots(*closed);
    h.OpenedAt = JsonExt::GetStringOr(row, u"openedAt", Text(row, u"createdAt"));
    h.Source = Text(Obj(row, u"originOrder"), u"source");
    h.SlPrice = OptionalNumber(row, u"slPrice");
    h.TpPrice = OptionalNumber(row, u"tpPrice");
    h.SlAmount = PositionInfo::AmountOf(row, u"slAmount");
    h.TpAmount = PositionInfo::AmountOf(row, u"tpAmount");
    h.Closes = HistoryClose::ListFromJson(row);
    h.Status = Text(row, u"status");
    h.OpenExecution = ExecutionFields::Of(row, u"openExecution");
    h.CloseExecution = ExecutionFields::Of(row, u"closeExecution");
    if (const auto remaining = OptionalNumber(row, u"remainingVolume"))
        h.RemainingVolume = Lots(*remaining);
    h.ClosedPnl = OptionalNumber(row, u"closedPnl");
    h.AvgClosePrice = OptionalNumber(row, u"avgClosePrice");
    h.LastCloseAt = Text(row, u"lastCloseAt");
    return h;
}

}  // namespace ondel::api
