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
    if (refusal == ClientRefusal::RejectedCode && (status < 400 || IsGatewayFailureWithoutAnswer(status, body)))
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
    return status <= 0 || IsGatewayFailureWithoutAnswer(status, body);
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
