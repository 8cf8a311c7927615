#include "shared/backoffice/records/ManageAuditRow.h"

namespace ondel::backoffice {

using io::JsonElement;
using io::JsonKind;

namespace {

QString DiffLine(const io::JsonValue& v) {
    switch (v.Kind()) {
    case JsonKind::String: return v.String();
    case JsonKind::Number: return v.RawNumber();
    case JsonKind::True: return QStringLiteral("True");
    case JsonKind::False: return QStringLiteral("False");
    case JsonKind::Array:
    case JsonKind::Object: return QString::fromUtf8(v.Element().ToJson());
    default: return QString();
    }
}

// "symbol side lots · #ticket", the empty parts left out; a ticket that is no whole 64-bit number refuses.
bool ReadOrder(const JsonElement& order, ManageAuditRow& row, QString& refusal) {
    QString symbol, side, lots, account;
    JsonElement ticket;
    bo::ForEachMember(order, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") symbol = bo::Str(v); break;
            BO_CASE("side") side = bo::Str(v); break;
            BO_CASE("lots") lots = bo::Str(v); break;
            BO_CASE("ticket") ticket = v.Element(); break;
            BO_CASE("accountNumber") account = bo::Str(v); break;
        default: break;
        }
    });
    QString text;
    for (const QString* part : {&symbol, &side, &lots})
        if (!part->isEmpty())
            text += (text.isEmpty() ? QString() : QStringLiteral(" ")) + *part;
    if (ticket.IsNumber()) {
        const std::optional<qint64> whole = ticket.Int64();
        if (!whole) {
            refusal = QStringLiteral("order ticket %1 is not a whole 64-bit number").arg(ticket.RawNumber());
            return false;
        }
        if (*whole > 0)
            text += QStringLiteral(" \u00B7 #") + QString::number(*whole);
    }
    row.OrderText = text.trimmed();
    row.OrderAccount = account;
    return true;
}

// The row's own members, and the entry's two when an entry is read.
QString ReadRow(const JsonElement& value, ManageAuditRow& row, QString* action, QString* createdAt) {
    if (!value.IsObject())
        return bo::NotAnObject(value);
    io::JsonValue order;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") row.Id = bo::Str(v); break;
            BO_CASE("actorEmail") row.ActorEmail = bo::SharedStr(v); break;
            BO_CASE("actionLabel") row.ActionLabel = bo::SharedStr(v); break;
            BO_CASE("entityType") row.EntityType = bo::SharedStr(v); break;
            BO_CASE("entityId") row.EntityId = bo::Str(v); break;
            BO_CASE("href") row.Href = bo::Str(v); break;
            BO_CASE("diffLines") row.DiffLines = bo::ItemsOf<QString>(v, DiffLine); break;
            BO_CASE("createdAtLabel") row.CreatedAtLabel = bo::Str(v); break;
            BO_CASE("entityLabel") row.EntityLabel = bo::Str(v); break;
            BO_CASE("actorKind") row.ActorKind = bo::SharedStr(v); break;
            BO_CASE("source") row.Source = bo::SharedStr(v); break;
            BO_CASE("action")
                if (action)
                    *action = bo::SharedStr(v);
                break;
            BO_CASE("createdAt")
                if (createdAt)
                    *createdAt = bo::Str(v);
                break;
            BO_CASE("order") order = v; break;
        default: break;
        }
    });
    QString refusal;
    if (order.IsObject() && !ReadOrder(order.Element(), row, refusal))
        return refusal;
    return QString();
}

}  // namespace

ReadResult<ManageAuditRow> ManageAuditRow::FromJson(const JsonElement& value) {
    ManageAuditRow row;
    if (QString refusal = ReadRow(value, row, nullptr, nullptr); !refusal.isEmpty())
        return ReadResult<ManageAuditRow>::Refused(std::move(refusal));
    return row;
}

ReadResult<QList<ManageAuditRow>> ManageAuditRow::ListFromJson(const JsonElement& array) {
    return bo::ListOf<ManageAuditRow>(array, FromJson);
}

ReadResult<AuditEntry> AuditEntry::FromJson(const JsonElement& value) {
    AuditEntry entry;
    if (QString refusal = ReadRow(value, entry.Row, &entry.Action, &entry.CreatedAt); !refusal.isEmpty())
        return ReadResult<AuditEntry>::Refused(std::move(refusal));
    return entry;
}

ReadResult<QList<AuditEntry>> AuditEntry::ListFromJson(const JsonElement& array) {
    return bo::ListOf<AuditEntry>(array, FromJson);
}

ManageNotification ManageNotification::FromJson(const JsonElement& value) {
    ManageNotification n;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") n.Id = bo::Str(v); break;
            BO_CASE("type") n.Type = bo::Str(v); break;
            BO_CASE("title") n.Title = bo::Str(v); break;
            BO_CASE("body") n.Body = bo::Str(v); break;
            BO_CASE("entityType") n.EntityType = bo::Str(v); break;
            BO_CASE("entityId") n.EntityId = bo::Str(v); break;
            BO_CASE("read") n.Read = bo::Flag(v); break;
            BO_CASE("createdAt") n.CreatedAt = bo::Str(v); break;
            BO_CASE("entityLabel") n.EntityLabel = bo::Str(v); break;
        default: break;
        }
    });
    return n;
}

}  // namespace ondel::backoffice
