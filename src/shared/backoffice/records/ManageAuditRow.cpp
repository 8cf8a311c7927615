#include "shared/backoffice/records/ManageAuditRow.h"

#include "shared/api/records/RecordFields.h"
#include "shared/api/records/TextPack.h"

#include <QVarLengthArray>

#include <algorithm>
#include <charconv>

namespace ondel::backoffice {

using io::JsonElement;
using io::JsonKind;

namespace {

QString DiffLine(const io::JsonValue& v) {
    switch (v.Kind()) {
    // Short lines repeat from entry to entry (one change made to many positions), and so do short numbers
    // and small objects.
    case JsonKind::String: return api::fields::SharedText(v);
    case JsonKind::Number: return api::fields::SharedUtf8(v.NumberText());
    case JsonKind::True: return QStringLiteral("True");
    case JsonKind::False: return QStringLiteral("False");
    case JsonKind::Array:
    case JsonKind::Object: return api::fields::SharedUtf8(*v.WrittenText());
    default: return QString();
    }
}

// A part of the order summary, appended without a text of its own when it is plain ASCII.
void AppendOrderPart(QString& text, const io::JsonValue& v) {
    if (!v.IsString())
        return;
    const auto plain = v.PlainString();
    const bool ascii = plain && std::all_of(plain->begin(), plain->end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    if (ascii && plain->empty())
        return;
    if (!text.isEmpty())
        text += u' ';
    if (ascii)
        text += QLatin1StringView(plain->data(), qsizetype(plain->size()));
    else
        text += v.String();
}

// The order summary's parts as plain ASCII bytes, or nothing when one of them is a text that is not (escaped or
// wider), which then takes AppendOrderPart's way. A part that is no text is left out, as there.
bool AsciiOrderPart(const io::JsonValue& v, std::string_view& bytes) {
    bytes = {};
    if (!v.IsString())
        return true;
    const auto plain = v.PlainString();
    if (!plain)
        return false;
    unsigned char high = 0;
    for (const char c : *plain)
        high |= static_cast<unsigned char>(c);
    bytes = *plain;
    return high < 0x80;
}

// The blanks QString::trimmed takes off a Latin-1 text's ends (the summary's one wider unit is no blank).
bool OrderBlank(char c) {
    const auto u = static_cast<unsigned char>(c);
    return u == ' ' || (u >= '\t' && u <= '\r') || u == 0x85 || u == 0xA0;
}

// "symbol side lots · #ticket", the empty parts left out; a ticket that is no whole 64-bit number refuses.
// A summary of plain ASCII parts is written into `bytes` (Latin-1) and joins the row's texts; any other is a text of
// its own.
bool ReadOrder(const io::JsonValue& order, ManageAuditRow& row, QString& refusal, api::fields::TextPack& texts,
               QVarLengthArray<char, 96>& bytes) {
    io::JsonValue symbol, side, lots, ticket;
    QString account;
    order.ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") symbol = v; break;
            BO_CASE("side") side = v; break;
            BO_CASE("lots") lots = v; break;
            BO_CASE("ticket") ticket = v; break;
            // One account's actions follow one another in the log.
            BO_CASE("accountNumber") account = bo::SharedStr(v); break;
        default: break;
        }
    });
    qint64 number = 0;
    if (ticket.IsNumber()) {
        const std::optional<qint64> whole = ticket.Int64();
        if (!whole) {
            refusal = QStringLiteral("order ticket %1 is not a whole 64-bit number").arg(ticket.RawNumber());
            return false;
        }
        number = *whole;
    }
    std::string_view parts[3];
    if (AsciiOrderPart(symbol, parts[0]) && AsciiOrderPart(side, parts[1]) && AsciiOrderPart(lots, parts[2])) {
        bytes.clear();
        for (const std::string_view part : parts) {
            if (part.empty())
                continue;
            if (!bytes.isEmpty())
                bytes.append(' ');
            bytes.append(part.data(), qsizetype(part.size()));
        }
        if (number > 0) {
            const char dot[] = {' ', char(0xB7), ' ', '#'};
            bytes.append(dot, 4);
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            bytes.append(digits, end - digits);
        }
        qsizetype from = 0;
        qsizetype to = bytes.size();
        while (from < to && OrderBlank(bytes[from]))
            ++from;
        while (to > from && OrderBlank(bytes[to - 1]))
            --to;
        if (from < to)
            texts.Latin1(std::string_view(bytes.constData() + from, size_t(to - from)), row.OrderText);
        else
            row.OrderText = QStringLiteral("");
    } else {
        QString text;
        text.reserve(48);
        for (const io::JsonValue* part : {&symbol, &side, &lots})
            AppendOrderPart(text, *part);
        if (number > 0) {
            char digits[24];
            const auto end = std::to_chars(digits, digits + sizeof digits, number).ptr;
            text += QStringView(u" \u00B7 #");
            text += QLatin1StringView(digits, end - digits);
        }
        row.OrderText = std::move(text).trimmed();
    }
    row.OrderAccount = std::move(account);
    return true;
}

// The row's own members, and the entry's two when an entry is read.
QString ReadRow(const io::JsonValue& value, ManageAuditRow& row, QString* action, QString* createdAt) {
    if (!value.IsObject())
        return bo::NotAnObject(value);
    io::JsonValue order;
    // The row's own texts (ids, link, label, time and order summary) in one string.
    api::fields::TextPack texts;
    value.ForEachMember([&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") texts.Text(v, row.Id); break;
            BO_CASE("actorEmail") row.ActorEmail = bo::SharedStr(v); break;
            BO_CASE("actionLabel") row.ActionLabel = bo::SharedStr(v); break;
            BO_CASE("entityType") row.EntityType = bo::SharedStr(v); break;
            BO_CASE("entityId") texts.Text(v, row.EntityId); break;
            BO_CASE("href") texts.Text(v, row.Href); break;
            BO_CASE("diffLines") row.DiffLines = bo::ItemsOf<QString>(v, DiffLine); break;
            // A log in time order repeats its minute label from entry to entry.
            BO_CASE("createdAtLabel") row.CreatedAtLabel = bo::SharedStr(v); break;
            BO_CASE("entityLabel") texts.Text(v, row.EntityLabel); break;
            BO_CASE("actorKind") row.ActorKind = bo::SharedStr(v); break;
            BO_CASE("source") row.Source = bo::SharedStr(v); break;
            BO_CASE("action")
                if (action)
                    *action = bo::SharedStr(v);
                break;
            BO_CASE("createdAt")
                if (createdAt)
                    texts.Text(v, *createdAt);
                break;
            BO_CASE("order") order = v; break;
        default: break;
        }
    });
    QString refusal;
    QVarLengthArray<char, 96> orderBytes;
    if (order.IsObject() && !ReadOrder(order, row, refusal, texts, orderBytes))
        return refusal;
    texts.Finish();
    return QString();
}

// Every element of an audit list in one walk over the array; the first refusal refuses the list.
template <class T, class Read>
ReadResult<QList<T>> AuditListOf(const JsonElement& array, Read read) {
    QList<T> out;
    QString refusal;
    const io::JsonValue items = array.View();
    if (items.IsArray()) {
        out.reserve(items.Size());
        items.ForEachItem([&](const io::JsonValue& item) {
            if (!refusal.isEmpty())
                return;
            // Read in place: a refusal drops the whole list anyway.
            refusal = read(item, out.emplaceBack());
        });
    }
    if (!refusal.isEmpty())
        return ReadResult<QList<T>>::Refused(std::move(refusal));
    return out;
}

}  // namespace

ReadResult<ManageAuditRow> ManageAuditRow::FromJson(const JsonElement& value) {
    ManageAuditRow row;
    if (QString refusal = ReadRow(value.View(), row, nullptr, nullptr); !refusal.isEmpty())
        return ReadResult<ManageAuditRow>::Refused(std::move(refusal));
    return row;
}

ReadResult<QList<ManageAuditRow>> ManageAuditRow::ListFromJson(const JsonElement& array) {
    return AuditListOf<ManageAuditRow>(
        array, [](const io::JsonValue& item, ManageAuditRow& row) { return ReadRow(item, row, nullptr, nullptr); });
}

ReadResult<AuditEntry> AuditEntry::FromJson(const JsonElement& value) {
    AuditEntry entry;
    if (QString refusal = ReadRow(value.View(), entry.Row, &entry.Action, &entry.CreatedAt); !refusal.isEmpty())
        return ReadResult<AuditEntry>::Refused(std::move(refusal));
    return entry;
}

ReadResult<QList<AuditEntry>> AuditEntry::ListFromJson(const JsonElement& array) {
    return AuditListOf<AuditEntry>(array, [](const io::JsonValue& item, AuditEntry& entry) {
        return ReadRow(item, entry.Row, &entry.Action, &entry.CreatedAt);
    });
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
