/*
 * Reads executions of the staff deals view and entries of the live activity feed from JSON. Each
 * record has a core reader for the plain fields and a full reader that runs the core first and
 * then adds the map of one nested object. An execution row is accepted whatever it is, while a
 * feed row that is no object is refused, and the full reader hands that refusal on. The feed's
 * nested "values" object serves several ends: a one-line text, the realized figure and, in the
 * full reader, the map.
 */
#include "shared/backoffice/records/ManageExecution.h"

#include "shared/api/records/ExecutionFields.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// Any value but a string, exactly as the answer wrote it.
QString DealerFeedWritten(const io::JsonValue& v) {
    // A value without written text gives an empty string.
    const auto text = v.WrittenText();
    return text ? QString::fromUtf8(text->data(), qsizetype(text->size())) : QString();
}

}  // namespace

ManageExecution ManageExecution::FromJsonCore(const JsonElement& row) {
    ManageExecution e;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") e.Id = bo::Str(v); break;
            BO_CASE("ticket") e.Ticket = bo::Ticket(v); break;
            BO_CASE("positionId") e.PositionId = bo::Str(v); break;
            BO_CASE("positionTicket") e.PositionTicket = bo::Ticket(v); break;
            BO_CASE("accountNumber") e.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") e.AccountFullName = bo::Str(v); break;
            BO_CASE("currency") e.Currency = bo::Str(v); break;
            BO_CASE("symbol") e.Symbol = bo::Str(v); break;
            BO_CASE("digits") e.Digits = bo::Int(v, 5); break;
            BO_CASE("side") e.Side = bo::Str(v); break;
            BO_CASE("entry") e.Entry = bo::Str(v); break;
            BO_CASE("reason") e.Reason = bo::Str(v); break;
            BO_CASE("source") e.Source = bo::Str(v); break;
            BO_CASE("volume") e.Volume = bo::Num(v); break;
            BO_CASE("price") e.Price = bo::Str(v); break;
            BO_CASE("profit") e.Profit = bo::Num(v); break;
            BO_CASE("commission") e.Commission = bo::Num(v); break;
            BO_CASE("swap") e.Swap = bo::Num(v); break;
            BO_CASE("executedAt") e.Executed = bo::Str(v); break;
            BO_CASE("byPositionTicket") e.ByPositionTicket = bo::Ticket(v); break;
            BO_CASE("voided") e.Voided = bo::Flag(v); break;
        default: break;
        }
    });
    return e;
}

ManageExecution ManageExecution::FromJson(const JsonElement& row) {
    ManageExecution e = FromJsonCore(row);
    // Looked up on the row apart from the walk; after FromJsonCore alone the map stays unset.
    e.Execution = api::ExecutionFields::Of(row, u"execution");
    return e;
}

QString DealerFeedRow::Words(const QString& name) {
    QString out;
    // Each capital adds one character, so this leaves room for four of them; a name with more just
    // makes the string grow.
    out.reserve(name.size() + 4);
    for (const QChar c : name) {
        // Capitals are split one by one, also in a run or at the start: "PnL" becomes " pn l",
        // with a leading blank.
        if (c.isUpper()) {
            out += u' ';
            out += c.toLower();
        } else {
            out += c;
        }
    }
    return out;
}

QStringList DealerFeedRow::ValuesOf(const JsonElement& object) {
    QStringList items;
    bo::ForEachMember(object, [&](std::string_view, const io::JsonValue& v) {
        // A null member leaves no item, not even its name: {"lots":"0.10","swap":null} gives the
        // single item "lots 0.10".
        if (v.IsNull())
            return;
        const QString value = v.IsString() ? v.String() : DealerFeedWritten(v);
        items.append(Words(v.Name()) + u' ' + value);
    });
    return items;
}

ReadResult<std::optional<double>> DealerFeedRow::RealizedFrom(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<std::optional<double>>::Refused(bo::NotAnObject(row));
    const JsonElement pnl = row.Get(u"values").Get(u"realizedPnl");
    // Absent and null both mean there is no figure, which is a success holding nothing and not a
    // refusal.
    if (pnl.IsUndefined() || pnl.IsNull())
        return std::optional<double>();
    const QString text = pnl.IsString() ? pnl.String() : DealerFeedWritten(pnl.View());
    // Number and string meet in one text parse, so 12.5 and "12.5" are read alike.
    return bo::TextNumber(text);
}

ReadResult<DealerFeedRow> DealerFeedRow::FromJsonCore(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<DealerFeedRow>::Refused(bo::NotAnObject(row));
    DealerFeedRow f;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") f.Id = bo::Str(v); break;
            BO_CASE("at") f.At = bo::Str(v); break;
            BO_CASE("accountNumber") f.AccountNumber = bo::Str(v); break;
            BO_CASE("accountFullName") f.AccountFullName = bo::Str(v); break;
            BO_CASE("isDealingGroup") f.IsDealingGroup = bo::Flag(v); break;
            BO_CASE("action") f.Action = bo::Str(v); break;
            BO_CASE("symbol") f.Symbol = bo::Str(v); break;
            BO_CASE("side") f.Side = bo::Str(v); break;
            BO_CASE("volume") f.Volume = bo::Str(v); break;
            // {"side":"BUY","lotSize":"0.10"} becomes "side BUY · lot size 0.10"; anything but an
            // object gives an empty text.
            BO_CASE("values") f.Values = v.IsObject() ? ValuesOf(v.Element()).join(QStringLiteral(" \u00B7 ")) : QString(); break;
        default: break;
        }
    });
    // Dereferenced without a test because RealizedFrom refuses only a row that is no object, which
    // has been ruled out above. A new refusal added there would have to be handled here.
    f.RealizedPnl = *RealizedFrom(row);
    return f;
}

ReadResult<DealerFeedRow> DealerFeedRow::FromJson(const JsonElement& row) {
    ReadResult<DealerFeedRow> core = FromJsonCore(row);
    if (!core)
        return core;
    DealerFeedRow f = *core;
    f.Fields = api::ExecutionFields::Of(row, u"values");
    return f;
}

}  // namespace ondel::backoffice
