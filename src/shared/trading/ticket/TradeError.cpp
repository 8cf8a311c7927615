#include "shared/trading/ticket/TradeError.h"

#include "shared/api/Changes.h"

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

// A server error, or a request time-out, that names no refusal: the change may have been carried out before
// the answer failed. A 5xx that names one (other than behind a 502 or 504) is a refusal, as the change table reads it.
bool IsServerErrorWithoutRefusal(int status, const QString& error, const QString& body) {
    if (status == 408 || status == 502 || status == 504)
        return true;
    return status >= 500 && status <= 599 && !api::NamesRefusal(body, error);
}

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
        && (status < 400 || IsGatewayFailureWithoutAnswer(status, body) || IsServerErrorWithoutRefusal(status, text, body)))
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
    return status <= 0 || IsGatewayFailureWithoutAnswer(status, body) || IsServerErrorWithoutRefusal(status, error, body);
}

namespace {

// The row of the change table each path's answer is read by. A close's answer comes from the REST route or the
// gateway, whose row also takes the gateway's own form.
api::Change RowFor(TradeError::Answer kind) {
    using A = TradeError::Answer;
    switch (kind) {
    case A::Order: return api::Change::OrderPlace;
    case A::Close: return api::Change::PositionCloseGateway;
    case A::CloseBy: return api::Change::CloseBy;
    case A::BulkClose: return api::Change::CloseBulk;
    case A::PositionChange: return api::Change::PositionModify;
    case A::OrderChange: return api::Change::OrderModify;
    case A::OrderCancel: return api::Change::OrderCancel;
    case A::BulkModify: return api::Change::ModifyBulk;
    case A::RequoteAnswer: return api::Change::RequoteAnswer;
    }
    return api::Change::OrderPlace;
}

}  // namespace

bool TradeError::Carries(Answer kind, const io::JsonElement& value) { return api::CarriesAll(api::RowOf(RowFor(kind)), value); }

bool TradeError::IsNoAnswer(const api::ApiResult<io::JsonElement>& result, Answer kind) {
    return api::ReadChange(RowFor(kind), result) == api::Told::Unknown;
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
