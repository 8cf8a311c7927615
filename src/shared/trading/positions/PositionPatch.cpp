/*
 * Turns loosely typed JSON about one position into a change of an in-memory list, and builds text
 * keys for spotting repeated outcomes. Apply is the entry for list changes: it finds the row by
 * id, removes it when the data says closed, adds it when it is unknown but complete, and otherwise
 * lets Merge combine the old row with the new data. In Merge, an update without a symbol name
 * changes only fields it carries. No state is kept here; the caller's list is edited in place.
 */
#include "shared/trading/positions/PositionPatch.h"

#include "shared/api/records/JsonExt.h"
#include "shared/core/Decimal.h"

namespace ondel::trading {

namespace {

// A number, or a number written as text; none for anything else.
std::optional<double> NumberOf(const io::JsonElement& e) {
    if (e.IsNumber())
        return e.Double();
    if (e.IsString())
        return io::ParseInvariantDouble(e.String());
    return std::nullopt;
}

}  // namespace

std::optional<io::JsonElement> PositionPatch::TryGetPosition(const io::JsonElement& payload) {
    if (!payload.IsObject())
        return std::nullopt;
    const io::JsonElement position = payload[u"position"];
    if (!position.IsObject())
        return std::nullopt;
    // Apply finds rows by this id, so a position whose id is missing, empty or not text is turned
    // away here.
    const io::JsonElement id = position[u"id"];
    if (!id.IsString() || id.String().isEmpty())
        return std::nullopt;
    return position;
}

bool PositionPatch::IsFullDto(const io::JsonElement& position) {
    if (!position.IsObject())
        return false;
    const io::JsonElement symbol = position[u"symbol"];
    if (!symbol.IsObject())
        return false;
    const io::JsonElement name = symbol[u"name"];
    const io::JsonElement size = symbol[u"contractSize"];
    return name.IsString() && !name.String().isEmpty() && (size.IsNumber() || size.IsString());
}

std::optional<double> PositionPatch::ReadBalance(const io::JsonElement& payload) {
    if (!payload.IsObject())
        return std::nullopt;
    return NumberOf(payload[u"balance"]);
}

bool PositionPatch::IsClosed(const io::JsonElement& position) {
    // A missing status reads as an empty string, so such a position counts as open.
    return api::JsonExt::GetStringOr(position, u"status", QString()).compare(QLatin1String("CLOSED"), Qt::CaseInsensitive) == 0;
}

PatchResult PositionPatch::Apply(QList<api::PositionInfo>& positions, const io::JsonElement& position) {
    if (!position.IsObject())
        return PatchResult::Unusable;
    const QString id = api::JsonExt::GetStringOr(position, u"id", QString());
    if (id.isEmpty())
        return PatchResult::Unusable;
    qsizetype index = -1;
    for (qsizetype i = 0; i < positions.size(); ++i) {
        if (positions[i].Id == id) {
            index = i;
            break;
        }
    }
    // Closing is handled before adding, so a late closed notice for an id that is not in the list
    // cannot bring the position back; it ends as Unchanged.
    if (IsClosed(position)) {
        if (index < 0)
            return PatchResult::Unchanged;
        positions.removeAt(index);
        return PatchResult::Removed;
    }
    if (index < 0) {
        // A new row has no known values to fall back on, so it needs the symbol name and contract
        // size. A sparse update for an unknown id is refused.
        if (!IsFullDto(position))
            return PatchResult::Unusable;
        positions.prepend(api::PositionInfo::FromJson(position));
        return PatchResult::Added;
    }
    const api::PositionInfo merged = Merge(positions[index], position);
    // Writing only on a real difference lets a second copy of the same data report Unchanged
    // rather than Updated.
    if (merged == positions[index])
        return PatchResult::Unchanged;
    positions[index] = merged;
    return PatchResult::Updated;
}

api::PositionInfo PositionPatch::Merge(const api::PositionInfo& known, const io::JsonElement& position) {
    const io::JsonElement symbol = position[u"symbol"];
    // With a symbol name the row is rebuilt from the JSON, and the gaps tested below are filled
    // from the known row. Contract size is not required here, unlike in IsFullDto, since the known
    // one can stand in.
    if (symbol.IsObject() && symbol[u"name"].IsString() && !symbol[u"name"].String().isEmpty()) {
        api::PositionInfo p = api::PositionInfo::FromJson(position);
        if (!symbol.Has(u"contractSize"))
            p.ContractSize = known.ContractSize;
        if (!symbol.Has(u"digits"))
            p.Digits = known.Digits;
        if (!position.Has(u"originOrder"))
            p.Source = known.Source;
        if (p.Ticket == 0)
            p.Ticket = known.Ticket;
        if (!position.Has(u"openedAt") && !position.Has(u"createdAt"))
            p.OpenedAt = known.OpenedAt;
        return p;
    }

    api::PositionInfo p = known;
    // A level that is neither null nor a number says nothing readable: the known level stays.
    auto level = [&](QStringView name, std::optional<double>& field) {
        const io::JsonElement e = position[name];
        if (e.IsUndefined())
            return;
        // An explicit null clears the level, while a missing field, handled above, leaves it
        // alone.
        if (e.IsNull()) {
            field.reset();
            return;
        }
        if (const auto v = NumberOf(e))
            field = v;
    };
    level(u"slPrice", p.SlPrice);
    level(u"tpPrice", p.TpPrice);
    if (position.Has(u"slAmount"))
        p.SlAmount = api::PositionInfo::AmountOf(position, u"slAmount");
    if (position.Has(u"tpAmount"))
        p.TpAmount = api::PositionInfo::AmountOf(position, u"tpAmount");
    auto number = [&](QStringView name, double& field) {
        const io::JsonElement e = position[name];
        // These fields are plain doubles with no empty state, so null is treated like a missing
        // field and keeps the known value.
        if (e.IsUndefined() || e.IsNull())
            return;
        if (const auto v = NumberOf(e))
            field = *v;
    };
    if (const io::JsonElement v = position[u"volume"]; !v.IsNull()) {
        if (const auto lots = NumberOf(v))
            p.Volume = api::JsonExt::Lots(*lots);
    }
    number(u"openPrice", p.OpenPrice);
    number(u"swap", p.Swap);
    number(u"commission", p.Commission);
    return p;
}

// An empty id yields no key; otherwise unrelated fills without an id would share the bare prefix
// and look like copies of each other.
QStringList PositionPatch::FillKeys(const QString& orderId, const QString& positionId) {
    QStringList keys;
    if (!orderId.isEmpty())
        keys.append(QStringLiteral("fill:") + orderId);
    if (!positionId.isEmpty())
        keys.append(QStringLiteral("fillpos:") + positionId);
    return keys;
}

QString PositionPatch::CloseResponseKey(const QString& first, const QString& second) {
    return QStringLiteral("close:") + first + u':' + second;
}

// Both numbers go through Num, so a close volume of "0.10" and one of "0.1" end in the same key.
QString PositionPatch::CloseEventKey(const QString& positionId, const QString& closeVolume, const QString& realizedPnl) {
    return QStringLiteral("closeev:") + positionId + u':' + Num(closeVolume) + u':' + Num(realizedPnl);
}

QString PositionPatch::Num(const QString& text) {
    if (const auto v = io::ParseInvariantDouble(text))
        return Decimal::Format(*v, u"0.########");
    return text.trimmed();
}

QString PositionPatch::DoneIn(std::optional<qint64> milliseconds) {
    if (!milliseconds)
        return QString();
    // A negative duration is raised to zero, so -5 reads as 0 ms.
    return QStringLiteral(" \u00B7 ") + QString::number(std::max<qint64>(0, *milliseconds)) + QStringLiteral(" ms");
}

}  // namespace ondel::trading
