/*
 * Stores trades that still wait for a settled answer as JSON and brings them back later. Save
 * writes the text from ToJson to the file and again to its copy; Load runs Parse over both and
 * joins what they give with Union. Parse hands each array entry to a small reader that returns a
 * full record or nothing, and one refused entry makes it refuse the whole text. The member names
 * in ToJson and in those readers therefore have to change together.
 */
#include "shared/trading/ticket/HeldTrades.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"
#include "shared/trading/smartrules/SmartRulesFiles.h"

#include <QDir>

#include <algorithm>
#include <cmath>

namespace ondel::trading {

using io::JsonElement;
using io::JsonWriter;

namespace {

// None for a member that is missing, not a string, or empty, unless the caller says that empty has
// a meaning of its own.
std::optional<QString> HeldText(const JsonElement& e, QStringView name, bool mayBeEmpty = false) {
    const JsonElement v = e.Get(name);
    if (!v.IsString() || (!mayBeEmpty && v.String().isEmpty()))
        return std::nullopt;
    return v.String();
}

// Infinity and NaN count as missing, so a record never carries a volume or price that cannot be
// calculated with.
std::optional<double> HeldNumber(const JsonElement& e, QStringView name) {
    const auto v = e.Get(name).Double();
    if (!v || !std::isfinite(*v))
        return std::nullopt;
    return v;
}

bool IsHeldSide(const QString& side) { return side == u"BUY" || side == u"SELL"; }

// Every member is required: an entry with one of them missing or out of range gives none, not an
// order with default values in its place.
std::optional<HeldOrder> HeldOrderFrom(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    const auto symbol = HeldText(e, u"symbol"), side = HeldText(e, u"side"), type = HeldText(e, u"type"),
               key = HeldText(e, u"key"), volumeText = HeldText(e, u"volumeText");
    const auto volume = HeldNumber(e, u"volume"), price = HeldNumber(e, u"price");
    const auto digits = e.Get(u"digits").Int64();
    // The 0 to 12 range is tested on the 64-bit value, before the narrowing to int below, so a
    // huge number cannot wrap into a plausible digit count.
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
    // The file has one price per order, and it fills both the prepared order and the hold itself.
    held.Price = *price;
    return held;
}

std::optional<HeldClose> HeldCloseFrom(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    // Only volumeText may be empty here, since that stands for closing the whole position; the
    // member itself must still be present.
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
    // The side was checked above, so false can only mean SELL here, never an unknown word.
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
    // The empty last member is Since, which does not come from the file.
    return HeldCancel{*id, *what, {}};
}

}  // namespace

// Server and account each pass through Safe before they become a folder and a file name. Changing
// this layout would leave holds already on disk unfound.
QString HeldTrades::PathFor(const QString& dataFolder, const QString& server, const QString& account) {
    return QDir::toNativeSeparators(dataFolder + u'/' + FolderName + u'/' + SmartRulesFiles::Safe(server) + u'/'
                                    + SmartRulesFiles::Safe(account) + QStringLiteral(".json"));
}

// Writes the three lists in their order, and an empty list still as an empty array, because Parse
// refuses a text without "orders" or "closes".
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
        // The hold's own Price is written, not Order.Price; after a reload both have this value.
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
    // "cancels" may be absent, but when it is present it must be an array like the other two;
    // anything else refuses the text.
    if (!root.IsObject() || !root.Get(u"orders").IsArray() || !root.Get(u"closes").IsArray()
        || (root.Has(u"cancels") && !root.Get(u"cancels").IsArray()))
        return std::nullopt;
    HeldTrades held;
    const JsonElement orders = root.Get(u"orders"), closes = root.Get(u"closes");
    for (int i = 0; i < orders.Size(); ++i) {
        auto o = HeldOrderFrom(orders.At(i));
        // Dropping just the bad entry would lose a hold silently, so the whole text is refused and
        // Load can turn to the other file.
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

// Orders match by idempotency key, closes by position id, cancels by order id. Keys A, B joined
// with B, C give A, B, C, with B taken from first. Entries are compared with the growing result,
// so a repeat within second is dropped too, while first is taken as it is.
HeldTrades HeldTrades::Union(const HeldTrades& first, const HeldTrades& second) {
    HeldTrades out = first;
    for (const HeldOrder& o : second.Orders)
        if (std::none_of(out.Orders.cbegin(), out.Orders.cend(), [&](const HeldOrder& e) { return e.Key == o.Key; }))
            out.Orders.append(o);
    for (const HeldClose& c : second.Closes)
        if (std::none_of(out.Closes.cbegin(), out.Closes.cend(), [&](const HeldClose& e) { return e.Before.Id == c.Before.Id; }))
            out.Closes.append(c);
    for (const HeldCancel& c : second.Cancels)
        if (std::none_of(out.Cancels.cbegin(), out.Cancels.cend(), [&](const HeldCancel& e) { return e.OrderId == c.OrderId; }))
            out.Cancels.append(c);
    return out;
}

io::SafeJsonFile::LoadResult<HeldTrades> HeldTrades::Load(const QString& path) {
    using io::SafeJsonFile;
    const auto parse = [](const QString& text) { return Parse(text.toUtf8()); };
    // The file falls back to its older backup by itself (a file saved before there was a copy has one).
    const auto file = SafeJsonFile::Load<HeldTrades>(path, parse);
    const auto copy = SafeJsonFile::Load<HeldTrades>(path + CopySuffix, parse);
    SafeJsonFile::LoadResult<HeldTrades> result;
    const bool fileWhole = file.From == SafeJsonFile::Source::Primary;
    // A file counts as there when it gave a value or a problem. With neither on both sides there
    // was nothing to read, which is the normal state before the first save and must not look like
    // damage.
    const bool fileThere = file.Value || !file.Problem.isEmpty(), copyThere = copy.Value || !copy.Problem.isEmpty();
    if (!fileThere && !copyThere) {
        result.Value = HeldTrades{};
        return result;
    }
    // Both whole, they differ only when a save wrote one and not the other: every hold of either is kept.
    if (file.Value && copy.Value)
        result.Value = Union(*file.Value, *copy.Value);
    else
        result.Value = file.Value ? file.Value : copy.Value;
    // Problems are collected even when a value was found, so the caller can report a damaged file
    // although its holds were recovered from the other one.
    QStringList problems;
    if (!file.Problem.isEmpty())
        problems.append(QStringLiteral("file: ") + file.Problem);
    if (!copy.Problem.isEmpty() && copyThere)
        problems.append(QStringLiteral("copy: ") + copy.Problem);
    result.Problem = problems.join(QStringLiteral("; "));
    // Something was there but neither file could be read: Value stays none, which a caller must
    // not take for an empty list of holds.
    if (!result.Value)
        return result;
    // Only the main file decides this. If it is missing and the copy reads in full, the result is
    // still Backup.
    result.From = fileWhole ? SafeJsonFile::Source::Primary : SafeJsonFile::Source::Backup;
    return result;
}

// The copy is written even when the first save failed, so the newest holds still have a chance to
// reach the disk.
io::SafeJsonFile::SaveResult HeldTrades::Save(const QString& path, const HeldTrades& held) {
    const QString text = QString::fromUtf8(ToJson(held));
    const auto saved = io::SafeJsonFile::Save(path, text, true);
    const auto copied = io::SafeJsonFile::Save(path + CopySuffix, text, false);
    // The main file's failure is reported first, otherwise the copy's result. Ok therefore means
    // that both writes succeeded.
    if (!saved.Ok)
        return saved;
    return copied;
}

}  // namespace ondel::trading
