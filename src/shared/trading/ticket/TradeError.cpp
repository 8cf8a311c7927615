#include "shared/trading/ticket/TradeError.h"

#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/ClientRefusal.h"

#include <QReadWriteLock>
#include <QRegularExpression>

namespace ondel::trading {
namespace {

struct SinkHolder {
    QReadWriteLock Gate;
    TradeError::Sink Sink;
};

SinkHolder& Holder() {
    static SinkHolder holder;
    return holder;
}

void Log(const QString& line) {
    TradeError::Sink sink;
    {
        QReadLocker lock(&Holder().Gate);
        sink = Holder().Sink;
    }
    if (!sink)
        return;
    try {
        sink(line);
    } catch (...) {
        // A broken log must never hide the refusal from the trader.
    }
}

// A bad gateway or gateway time-out without a server answer: the order may or may not have reached the server.
bool IsGatewayFailureWithoutAnswer(int status, const QString& body) {
    return (status == 502 || status == 504) && !ClientRefusal::BodyObject(body);
}

// A server error that names no refusal: the change may have been carried out before the server failed.
bool IsServerErrorWithoutRefusal(int status) { return status >= 500 && status <= 599; }

}  // namespace

void TradeError::SetRawLog(Sink sink) {
    QWriteLocker lock(&Holder().Gate);
    Holder().Sink = std::move(sink);
}

QString TradeError::BodyCode(const QString& body) {
    const auto root = ClientRefusal::BodyObject(body);
    return root ? ClientRefusal::Str(*root, u"code") : QString();
}

QString TradeError::Decide(int status, const QString& error, const QString& body, const QString& requestId) {
    static const QRegularExpression codeLike(QStringLiteral("^[A-Z][A-Z0-9_]{2,}$"));
    const QString text = error.trimmed();
    QString diagnostic = BodyCode(body);
    if (diagnostic.isEmpty() && codeLike.match(text).hasMatch())
        diagnostic = text;
    if (diagnostic.isEmpty())
        diagnostic = text.toUpper().replace(u' ', u'_');
    const QString refusal = ClientRefusal::CodeOf(status, text, body);
    Log(QStringLiteral("trade request failed: status=") + QString::number(status) + QStringLiteral(" code=") + diagnostic + QStringLiteral(" refusal=")
        + refusal + QStringLiteral(" message=") + text + QStringLiteral(" request-id=") + (requestId.isEmpty() ? QStringLiteral("-") : requestId));
    if (status == 401)
        return SessionExpired;
    if (const auto amount = AmountSlTp::RefusalText(body))
        return *amount;
    if (refusal == ClientRefusal::RejectedCode
        && (status < 400 || IsGatewayFailureWithoutAnswer(status, body) || IsServerErrorWithoutRefusal(status)))
        return NoResponse;
    if (refusal == ClientRefusal::InvalidSlTp)
        return ClientRefusal::Message(status, text, body);
    return ClientRefusal::Messages().value(refusal);
}

QString TradeError::DecideRow(const io::JsonElement& row) {
    if (const auto amount = AmountSlTp::RefusalText(row))
        return *amount;
    Log(QStringLiteral("trade row refused: refusal=") + ClientRefusal::CodeOfRow(row) + QStringLiteral(" row=") + QString::fromUtf8(row.ToJson()));
    return ClientRefusal::MessageOfRow(row);
}

bool TradeError::IsNoAnswer(int status, const QString& error, const QString& body) {
    if (ClientRefusal::CodeOf(status, error, body) != ClientRefusal::RejectedCode)
        return false;
    return status <= 0 || IsGatewayFailureWithoutAnswer(status, body) || IsServerErrorWithoutRefusal(status);
}

namespace {

using io::JsonElement;

bool Absent(const JsonElement& e) { return e.IsUndefined() || e.IsNull(); }
bool TextOrAbsent(const JsonElement& e) { return Absent(e) || e.IsString(); }
bool ObjectOrAbsent(const JsonElement& e) { return Absent(e) || e.IsObject(); }
bool NumberOrAbsent(const JsonElement& e) { return Absent(e) || e.IsNumber() || e.IsString(); }
bool BoolOrAbsent(const JsonElement& e) { return e.IsUndefined() || e.IsBool(); }
bool IsFalse(const JsonElement& e) { return e.Kind() == io::JsonKind::False; }
bool Named(const JsonElement& e) { return e.IsString() && !e.String().isEmpty(); }

bool OrderAnswer(const JsonElement& v) {
    const JsonElement position = v.Get(u"position");
    if (!ObjectOrAbsent(v.Get(u"order")) || !ObjectOrAbsent(position))
        return false;
    const JsonElement order = v.Get(u"order").IsObject() ? v.Get(u"order") : v;
    if (!TextOrAbsent(order.Get(u"status")) || !TextOrAbsent(order.Get(u"id")) || !NumberOrAbsent(order.Get(u"filledPrice")))
        return false;
    if (position.IsObject() && (!TextOrAbsent(position.Get(u"id")) || !NumberOrAbsent(position.Get(u"openPrice"))))
        return false;
    return Named(order.Get(u"status")) || Named(order.Get(u"id")) || (position.IsObject() && Named(position.Get(u"id")));
}

bool CloseAnswer(const JsonElement& v) {
    const JsonElement position = v.Get(u"position"), deal = v.Get(u"transaction");
    if (!BoolOrAbsent(v.Get(u"queued")) || !ObjectOrAbsent(position) || !ObjectOrAbsent(deal) || !NumberOrAbsent(v.Get(u"balance")))
        return false;
    if (position.IsObject() && (!TextOrAbsent(position.Get(u"id")) || !TextOrAbsent(position.Get(u"status"))
                                || !NumberOrAbsent(position.Get(u"volume")) || !NumberOrAbsent(position.Get(u"closePrice"))))
        return false;
    if (!TextOrAbsent(v.Get(u"status")))
        return false;
    // The gateway's own form names the closed position and its status.
    const bool gatewayForm = v.Get(u"status").String().compare(u"closed", Qt::CaseInsensitive) == 0;
    return v.Get(u"queued").IsBool() || position.IsObject() || deal.IsObject() || gatewayForm;
}

bool CloseByAnswer(const JsonElement& v) {
    if (!BoolOrAbsent(v.Get(u"queued")) || !NumberOrAbsent(v.Get(u"closePrice")) || !NumberOrAbsent(v.Get(u"closeVolume")))
        return false;
    return v.Get(u"queued").IsBool() || !Absent(v.Get(u"closePrice"));
}

bool BulkCloseAnswer(const JsonElement& v) {
    for (const char16_t* name : {u"requested", u"successful", u"failed", u"queued"})
        if (const JsonElement n = v.Get(name); !n.IsUndefined() && !n.IsNumber())
            return false;
    const JsonElement rows = v.Get(u"results");
    if (!rows.IsUndefined() && !rows.IsArray())
        return false;
    for (const JsonElement& row : rows.Items())
        if (!row.IsObject())
            return false;
    return v.Get(u"requested").IsNumber() || rows.IsArray();
}

bool PositionChangeAnswer(const JsonElement& v) {
    const JsonElement position = v.Get(u"position");
    if (!ObjectOrAbsent(position))
        return false;
    const JsonElement p = position.IsObject() ? position : v;
    const JsonElement id = p.Get(u"id");
    if (!(Absent(id) || id.IsString() || id.IsNumber()) || !NumberOrAbsent(p.Get(u"slPrice")) || !NumberOrAbsent(p.Get(u"tpPrice")))
        return false;
    return position.IsObject() || Named(id) || id.IsNumber();
}

// A change of a pending order is answered with the order as it now stands.
bool OrderChangeAnswer(const JsonElement& v) {
    const JsonElement order = v.Get(u"order");
    if (!order.IsObject() || !ObjectOrAbsent(v.Get(u"position")) || !BoolOrAbsent(v.Get(u"ok")) || IsFalse(v.Get(u"ok")))
        return false;
    if (!TextOrAbsent(order.Get(u"id")) || !TextOrAbsent(order.Get(u"status")) || !NumberOrAbsent(order.Get(u"price")))
        return false;
    return Named(order.Get(u"id")) || Named(order.Get(u"status"));
}

// A cancel is answered with "ok" alone, or with the order it ended.
bool OrderCancelAnswer(const JsonElement& v) {
    const JsonElement order = v.Get(u"order");
    if (!BoolOrAbsent(v.Get(u"ok")) || !ObjectOrAbsent(order) || IsFalse(v.Get(u"ok")))
        return false;
    if (order.IsObject())
        return TextOrAbsent(order.Get(u"id")) && TextOrAbsent(order.Get(u"status"))
            && (Named(order.Get(u"id")) || Named(order.Get(u"status")));
    return v.Get(u"ok").Kind() == io::JsonKind::True;
}

// Modify-all is read by its counts and its rows: both there, in their kinds.
bool BulkModifyAnswer(const JsonElement& v) {
    const JsonElement failed = v.Get(u"failed");
    if (!v.Get(u"requested").IsNumber() || !v.Get(u"modified").IsNumber() || !(failed.IsUndefined() || failed.IsNumber()))
        return false;
    const JsonElement rows = v.Get(u"results");
    if (!rows.IsArray())
        return false;
    for (const JsonElement& row : rows.Items())
        if (!row.IsObject() || !Named(row.Get(u"positionId")) || !row.Get(u"ok").IsBool())
            return false;
    return true;
}

}  // namespace

bool TradeError::Carries(Answer kind, const JsonElement& value) {
    if (!value.IsObject())
        return false;
    switch (kind) {
    case Answer::Order: return OrderAnswer(value);
    case Answer::Close: return CloseAnswer(value);
    case Answer::CloseBy: return CloseByAnswer(value);
    case Answer::BulkClose: return BulkCloseAnswer(value);
    case Answer::PositionChange: return PositionChangeAnswer(value);
    case Answer::OrderChange: return OrderChangeAnswer(value);
    case Answer::OrderCancel: return OrderCancelAnswer(value);
    case Answer::BulkModify: return BulkModifyAnswer(value);
    }
    return false;
}

bool TradeError::IsNoAnswer(const api::ApiResult<JsonElement>& result, Answer kind) {
    if (result.Ok())
        return !Carries(kind, result.Value());
    return result.OutcomeUnknown() || IsNoAnswer(result.Status(), result.Error(), result.ErrorBody());
}

QString TradeError::RequestIdOf(const std::optional<QHash<QString, QString>>& headers) {
    if (!headers)
        return QString();
    for (const QString& name : {QStringLiteral("x-request-id"), QStringLiteral("x-vercel-id")}) {
        const QString value = headers->value(name);
        if (!value.isEmpty())
            return value;
    }
    return QString();
}

}  // namespace ondel::trading
