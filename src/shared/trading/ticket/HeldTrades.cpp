#include "shared/trading/ticket/HeldTrades.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QDir>

#include <cmath>

namespace ondel::trading {

using io::JsonElement;
using io::JsonWriter;

namespace {

std::optional<QString> HeldText(const JsonElement& e, QStringView name, bool mayBeEmpty = false) {
    const JsonElement v = e.Get(name);
    if (!v.IsString() || (!mayBeEmpty && v.String().isEmpty()))
        return std::nullopt;
    return v.String();
}

std::optional<double> HeldNumber(const JsonElement& e, QStringView name) {
    const auto v = e.Get(name).Double();
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

bool IsHeldSide(const QString& side) { return side == u"BUY" || side == u"SELL"; }

std::optional<HeldOrder> HeldOrderFrom(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    const auto symbol = HeldText(e, u"symbol"), side = HeldText(e, u"side"), type = HeldText(e, u"type"),
               key = HeldText(e, u"key"), volumeText = HeldText(e, u"volumeText");
    const auto volume = HeldNumber(e, u"volume"), price = HeldNumber(e, u"price");
    const auto digits = e.Get(u"digits").Int64();
    if (!symbol || !side || !IsHeldSide(*side) || !type || !key || !volumeText || !volume || !price || !digits || *digits < 0
        || *digits > 12)
        return std::nullopt;
    HeldOrder held;
    held.Order.Symbol = *symbol;
    held.Order.Side = *side;
    held.Order.Type = *type;
    held.Order.Volume = *volume;
    held.Order.Price = *price;
    held.Order.Digits = int(*digits);
    held.Key = *key;
    held.VolumeText = *volumeText;
    held.Price = *price;
    return held;
}

std::optional<HeldClose> HeldCloseFrom(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    const auto id = HeldText(e, u"positionId"), symbol = HeldText(e, u"symbol"), side = HeldText(e, u"side"),
               volumeText = HeldText(e, u"volumeText", true);
    const auto volume = HeldNumber(e, u"volume"), lots = HeldNumber(e, u"lots");
    const auto digits = e.Get(u"digits").Int64(), ticket = e.Get(u"ticket").Int64();
    if (!id || !symbol || !side || !IsHeldSide(*side) || !volumeText || !volume || !lots || !digits || *digits < 0 || *digits > 12
        || !ticket)
        return std::nullopt;
    HeldClose held;
    held.Before.Id = *id;
    held.Before.Symbol = *symbol;
    held.Before.IsBuy = *side == u"BUY";
    held.Before.Volume = *volume;
    held.Before.Digits = int(*digits);
    held.Before.Ticket = *ticket;
    held.VolumeText = *volumeText;
    held.Lots = *lots;
    return held;
}

std::optional<HeldCancel> HeldCancelFrom(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    const auto id = HeldText(e, u"orderId"), what = HeldText(e, u"what");
    if (!id || !what)
        return std::nullopt;
    return HeldCancel{*id, *what, {}};
}

}  // namespace

QString HeldTrades::PathFor(const QString& dataFolder, const QString& server, const QString& account) {
    return QDir::toNativeSeparators(dataFolder + u'/' + FolderName + u'/' + SmartRulesFiles::Safe(server) + u'/'
                                    + SmartRulesFiles::Safe(account) + QStringLiteral(".json"));
}

QByteArray HeldTrades::ToJson(const HeldTrades& held) {
    JsonWriter w(JsonWriter::Layout::Indented);
    w.BeginObject().Key("orders").BeginArray();
    for (const HeldOrder& o : held.Orders) {
        w.BeginObject();
        w.Key("symbol").String(o.Order.Symbol);
        w.Key("side").String(o.Order.Side);
        w.Key("type").String(o.Order.Type);
        w.Key("volume").Double(o.Order.Volume);
        w.Key("volumeText").String(o.VolumeText);
        w.Key("price").Double(o.Price);
        w.Key("digits").Int(o.Order.Digits);
        w.Key("key").String(o.Key);
        w.EndObject();
    }
    w.EndArray().Key("closes").BeginArray();
    for (const HeldClose& c : held.Closes) {
        w.BeginObject();
        w.Key("positionId").String(c.Before.Id);
        w.Key("symbol").String(c.Before.Symbol);
        w.Key("side").String(c.Before.IsBuy ? "BUY" : "SELL");
        w.Key("volume").Double(c.Before.Volume);
        w.Key("digits").Int(c.Before.Digits);
        w.Key("ticket").Int(c.Before.Ticket);
        w.Key("volumeText").String(c.VolumeText);
        w.Key("lots").Double(c.Lots);
        w.EndObject();
    }
    w.EndArray().Key("cancels").BeginArray();
    for (const HeldCancel& c : held.Cancels)
        w.BeginObject().Key("orderId").String(c.OrderId).Key("what").String(c.What).EndObject();
    w.EndArray().EndObject();
    return w.Take();
}

std::optional<HeldTrades> HeldTrades::Parse(QByteArrayView text) {
    const JsonElement root = io::ParseJson(text);
    if (!root.IsObject() || !root.Get(u"orders").IsArray() || !root.Get(u"closes").IsArray()
        || (root.Has(u"cancels") && !root.Get(u"cancels").IsArray()))
        return std::nullopt;
    HeldTrades held;
    const JsonElement orders = root.Get(u"orders"), closes = root.Get(u"closes");
    for (int i = 0; i < orders.Size(); ++i) {
        auto o = HeldOrderFrom(orders.At(i));
        if (!o)
            return std::nullopt;
        held.Orders.append(std::move(*o));
    }
    for (int i = 0; i < closes.Size(); ++i) {
        auto c = HeldCloseFrom(closes.At(i));
        if (!c)
            return std::nullopt;
        held.Closes.append(std::move(*c));
    }
    const JsonElement cancels = root.Get(u"cancels");
    for (int i = 0; i < cancels.Size(); ++i) {
        auto c = HeldCancelFrom(cancels.At(i));
        if (!c)
            return std::nullopt;
        held.Cancels.append(std::move(*c));
    }
    return held;
}

io::SafeJsonFile::LoadResult<HeldTrades> HeldTrades::Load(const QString& path) {
    auto result = io::SafeJsonFile::Load<HeldTrades>(path, [](const QString& text) { return Parse(text.toUtf8()); });
    if (!result.Value && result.Problem.isEmpty())
        result.Value = HeldTrades{};
    return result;
}

io::SafeJsonFile::SaveResult HeldTrades::Save(const QString& path, const HeldTrades& held) {
    return io::SafeJsonFile::Save(path, QString::fromUtf8(ToJson(held)), true);
}

}  // namespace ondel::trading
