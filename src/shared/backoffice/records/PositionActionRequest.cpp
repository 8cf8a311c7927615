/*
 * Reads the answers about position requests, position replays, order latency and emergency
 * incidents into flat records. Each FromJson first refuses anything but an object, then walks the
 * members and copies the known ones. Nested objects such as "position" and "order" get a walk of
 * their own, and their values land in the same flat record.
 */
#include "shared/backoffice/records/PositionActionRequest.h"

namespace ondel::backoffice {

using io::JsonElement;

ReadResult<PositionActionRequest> PositionActionRequest::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<PositionActionRequest>::Refused(bo::NotAnObject(row));
    PositionActionRequest r;
    JsonElement position;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("actionType") r.ActionType = bo::Str(v); break;
            BO_CASE("status") r.Status = bo::Str(v); break;
            BO_CASE("reason") r.Reason = bo::Str(v); break;
            BO_CASE("createdAt") r.CreatedAt = bo::Str(v); break;
            BO_CASE("requestedByName") r.RequestedBy = bo::Str(v); break;
            BO_CASE("reviewedByName") r.ReviewedBy = bo::Str(v); break;
            BO_CASE("reviewNote") r.ReviewNote = bo::Str(v); break;
            // Only set aside here; its members are read by the second walk below.
            BO_CASE("position") position = v.Element(); break;
        default: break;
        }
    });
    // A separate walk is needed because names repeat on both levels: "id" and "status" of the row
    // fill Id and Status, while those of the position fill PositionId and PositionStatus.
    bo::ForEachMember(position, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.PositionId = bo::Str(v); break;
            BO_CASE("symbolName") r.Symbol = bo::Str(v); break;
            BO_CASE("side") r.Side = bo::Str(v); break;
            BO_CASE("volume") r.Volume = bo::Num(v); break;
            BO_CASE("openPrice") r.OpenPrice = bo::Str(v); break;
            BO_CASE("status") r.PositionStatus = bo::Str(v); break;
            BO_CASE("accountNumber") r.AccountNumber = bo::Str(v); break;
            BO_CASE("ticket") r.Ticket = bo::Ticket(v); break;
        default: break;
        }
    });
    return r;
}

ReadResult<PositionReplay> PositionReplay::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<PositionReplay>::Refused(bo::NotAnObject(answer));
    PositionReplay p;
    const JsonElement position = answer.Get(u"position");
    const JsonElement order = answer.Get(u"order");
    const JsonElement events = answer.Get(u"auditEvents");
    for (const JsonElement& e : events.Items()) {
        const JsonElement label = e.Get(u"actionLabel");
        const JsonElement actor = e.Get(u"actorEmail");
        // Joins time, action and actor with a middle dot. The label is preferred when it is a
        // string, else the raw "action" is used. An event at T1 labelled "Closed" with no actor
        // gives "T1 · Closed · system".
        const QString line = bo::Str(e.Get(u"createdAt")) + QStringLiteral(" \u00B7 ") +
                             (label.IsString() ? label.String() : bo::Str(e.Get(u"action"))) +
                             QStringLiteral(" \u00B7 ") + (actor.IsString() ? actor.String() : QStringLiteral("system"));
        // With an empty time the line would start with the separator's space, which the trim
        // removes.
        p.AuditLines.append(line.trimmed());
    }
    const JsonElement candles = answer.Get(u"candles");
    // Only the number of candles is kept; anything but an array counts as 0.
    p.CandleCount = candles.IsArray() ? candles.Size() : 0;
    bo::ForEachMember(position, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("symbol") p.Symbol = bo::Str(v); break;
            BO_CASE("side") p.Side = bo::Str(v); break;
            // Kept as text here, while PositionActionRequest reads its volume as a number.
            BO_CASE("volume") p.Volume = bo::Str(v); break;
            BO_CASE("openPrice") p.OpenPrice = bo::Str(v); break;
            BO_CASE("closePrice") p.ClosePrice = bo::Str(v); break;
            BO_CASE("openedAt") p.OpenedAt = bo::Str(v); break;
            BO_CASE("closedAt") p.ClosedAt = bo::Str(v); break;
            BO_CASE("accountNumber") p.AccountNumber = bo::Str(v); break;
        default: break;
        }
    });
    bo::ForEachMember(order, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("type") p.OrderType = bo::Str(v); break;
            BO_CASE("requestedPrice") p.RequestedPrice = bo::Str(v); break;
            BO_CASE("filledPrice") p.FilledPrice = bo::Str(v); break;
            BO_CASE("requotedPrice") p.RequotedPrice = bo::Str(v); break;
        default: break;
        }
    });
    return p;
}

ReadResult<OrderLatency> OrderLatency::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<OrderLatency>::Refused(bo::NotAnObject(answer));
    OrderLatency l;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            // The percentiles are optional, so an answer without them leaves them empty, which is
            // not a latency of 0.
            BO_CASE("p50") l.P50 = bo::JsonNum(v); break;
            BO_CASE("p95") l.P95 = bo::JsonNum(v); break;
            BO_CASE("sampleCount") l.SampleCount = bo::Int(v); break;
        default: break;
        }
    });
    return l;
}

ReadResult<IncidentRow> IncidentRow::FromJson(const JsonElement& row) {
    if (!row.IsObject())
        return ReadResult<IncidentRow>::Refused(bo::NotAnObject(row));
    IncidentRow r;
    QString refusal;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") r.Id = bo::Str(v); break;
            BO_CASE("kind") r.Kind = bo::Str(v); break;
            BO_CASE("scope") r.Scope = bo::Str(v); break;
            BO_CASE("startedAt") r.StartedAt = bo::Str(v); break;
            BO_CASE("endedAt") r.EndedAt = bo::Str(v); break;
            BO_CASE("startedBy") r.StartedBy = bo::Str(v); break;
            BO_CASE("endedBy") r.EndedBy = bo::Str(v); break;
            BO_CASE("durationSeconds")
                refusal.clear();
                r.DurationSeconds = bo::StrictInt32Literal(v, name, refusal);
                break;
            BO_CASE("active") r.Active = bo::Flag(v); break;
            BO_CASE("reason") r.Reason = bo::Str(v); break;
            BO_CASE("endReason") r.EndReason = bo::Str(v); break;
        default: break;
        }
    });
    // The walk's lambda cannot return from FromJson, so the reason is carried out in refusal and
    // checked here. One bad duration refuses the whole row, even though its other members were
    // read.
    if (!refusal.isEmpty())
        return ReadResult<IncidentRow>::Refused(refusal);
    return r;
}

}  // namespace ondel::backoffice
