#include "shared/api/StreamSupport.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QNetworkRequest>
#include <QRandomGenerator>

#include <cmath>

namespace ondel::api {

StreamClock StreamClock::System() {
    StreamClock c;
    c.NowMs = [] { return QDateTime::currentMSecsSinceEpoch(); };
    c.MonotonicMs = [] {
        static QElapsedTimer timer = [] {
            QElapsedTimer t;
            t.start();
            return t;
        }();
        // Offset so that 0 keeps meaning "never".
        return timer.elapsed() + 1;
    };
    c.Uniform = [] { return QRandomGenerator::global()->generateDouble(); };
    return c;
}

int StreamClock::Scaled(qint64 ms) const { return int(std::max<qint64>(0, std::llround(double(ms) * WaitScale))); }

QString StreamText::GatewayWsUrl(const QString& host, const QString& path) {
    const QStringList parts = host.split(QLatin1Char('.'));
    const QString feedHost = parts.size() > 2 ? parts.mid(1).join(QLatin1Char('.')) : host;
    return QStringLiteral("wss://feed.") + feedHost + path;
}

QString StreamText::CloseCodeText(int code) {
    const char* name = "Unknown";
    switch (code) {
    case 1000: name = "NormalClosure"; break;
    case 1001: name = "EndpointUnavailable"; break;
    case 1002: name = "ProtocolError"; break;
    case 1003: name = "InvalidMessageType"; break;
    case 1005: name = "Empty"; break;
    case 1006: name = "AbnormalClosure"; break;
    case 1007: name = "InvalidPayloadData"; break;
    case 1008: name = "PolicyViolation"; break;
    case 1009: name = "MessageTooBig"; break;
    case 1010: name = "MandatoryExtension"; break;
    case 1011: name = "InternalServerError"; break;
    default: break;
    }
    return QString::number(code) + QLatin1Char(' ') + QLatin1String(name);
}

QString StreamText::SocketStateName(QAbstractSocket::SocketState state) {
    switch (state) {
    case QAbstractSocket::UnconnectedState: return QStringLiteral("Closed");
    case QAbstractSocket::HostLookupState:
    case QAbstractSocket::ConnectingState: return QStringLiteral("Connecting");
    case QAbstractSocket::ConnectedState: return QStringLiteral("Open");
    case QAbstractSocket::ClosingState: return QStringLiteral("CloseSent");
    default: return QStringLiteral("Aborted");
    }
}

int StreamText::Jittered(int backoffMs, double u) {
    const double value = backoffMs * (1 + (2 * u - 1) * 0.2);
    return int(std::nearbyint(value));   // the default rounding mode rounds halves to even
}

StreamSocket::StreamSocket(QObject* parent) : QObject(parent) {
    _connectTimer.setSingleShot(true);
    connect(&_connectTimer, &QTimer::timeout, this, [this] {
        if (_opened)
            return;
        _error = QStringLiteral("connect timed out after 10 s");
        _ws.abort();
        Finish();
    });
    connect(&_keepAlive, &QTimer::timeout, this, [this] { _ws.ping(); });
    connect(&_ws, &QWebSocket::connected, this, [this] {
        _connectTimer.stop();
        _opened = true;
        emit Opened();
    });
    connect(&_ws, QOverload<QAbstractSocket::SocketError>::of(&QWebSocket::error), this, [this](QAbstractSocket::SocketError) {
        if (_error.isEmpty() && !_aborted)
            _error = _ws.errorString();
    });
    connect(&_ws, &QWebSocket::sslErrors, this, [this](const QList<QSslError>& errors) {
        if (_error.isEmpty() && !errors.isEmpty())
            _error = errors.first().errorString();
    });
    connect(&_ws, &QWebSocket::disconnected, this, &StreamSocket::Finish);
    // A message may span frames; every data frame, text or binary, is UTF-8.
    auto onFrame = [this](const QString& text, bool final) {
        emit FrameReceived();
        _partial += text;
        if (final) {
            const QString message = std::exchange(_partial, QString());
            emit MessageReceived(message);
        }
    };
    connect(&_ws, &QWebSocket::textFrameReceived, this, onFrame);
    connect(&_ws, &QWebSocket::binaryFrameReceived, this,
            [onFrame](const QByteArray& data, bool final) { onFrame(QString::fromUtf8(data), final); });
}

StreamSocket::~StreamSocket() {
    _ended = true;
    _ws.disconnect(this);
    _ws.abort();
}

void StreamSocket::Open(const QUrl& url, const std::optional<StreamCookie>& cookie, int connectTimeoutMs, int keepAliveMs) {
    QNetworkRequest request(url);
    if (cookie)
        request.setRawHeader("Cookie", (cookie->Name + QLatin1Char('=') + cookie->Value).toUtf8());
    if (keepAliveMs > 0)
        _keepAlive.start(keepAliveMs);
    _connectTimer.start(connectTimeoutMs);
    _ws.open(request);
}

bool StreamSocket::SendText(const QString& text, QString& error) {
    if (!IsOpen()) {
        error = QStringLiteral("the socket is not open");
        return false;
    }
    if (_ws.sendTextMessage(text) <= 0 && !text.isEmpty()) {
        error = _ws.errorString();
        return false;
    }
    return true;
}

void StreamSocket::Abort() {
    _aborted = true;
    _ws.abort();
    Finish();
}

bool StreamSocket::IsOpen() const { return !_ended && _ws.state() == QAbstractSocket::ConnectedState; }

void StreamSocket::Finish() {
    if (_ended)
        return;
    _ended = true;
    _connectTimer.stop();
    _keepAlive.stop();
    End end;
    end.Opened = _opened;
    end.Error = _error;
    end.SocketState = StreamText::SocketStateName(_ws.state());
    end.CloseFrame = _opened && !_aborted && _error.isEmpty();
    end.CloseCode = int(_ws.closeCode());
    end.CloseReason = _ws.closeReason();
    emit Ended(end);
}

}  // namespace ondel::api
