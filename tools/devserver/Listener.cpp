#include "Listener.h"

#include <QDateTime>
#include <QHash>
#include <QMetaMethod>
#include <QSocketNotifier>
#include <QSslSocket>

#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include <algorithm>
#include <cstdio>
#include <mutex>

namespace {

// The HTTP server takes every slot off a connection's readyRead when a WebSocket takes it over, and the WebSocket
// then reads in a slot of its own. The guard's slot is put back the moment it is taken off, so that it stays
// ahead of the WebSocket's and sees each client frame before it is read.
class GuardedSocket : public QSslSocket {
public:
    using QSslSocket::QSslSocket;
    QPointer<ConnectionGuard> Guard;

protected:
    void disconnectNotify(const QMetaMethod& signal) override {
        if (Guard && (!signal.isValid() || signal == QMetaMethod::fromSignal(&QIODevice::readyRead)))
            Guard->KeepFirst();
    }
};

}  // namespace

SecureListener::SecureListener(QSslConfiguration config, ConnectionLimits limits, QObject* parent)
    : QTcpServer(parent), _config(std::move(config)), _limits(limits) {
    _limits.Handshakes = std::max(_limits.Handshakes, 1);
    _admitting = std::min(_limits.Handshakes, 4);
    _clock.start();
    _answering.setInterval(2);
    connect(&_answering, &QTimer::timeout, this, &SecureListener::EndAnsweredTurns);
}

SecureListener::~SecureListener() {
    for (const Spoken& waiting : _queue)
        ::close(int(waiting.Handle));
}

namespace {

// A TLS record: a five-byte header whose last two bytes are its length, at most 2^14 + 2048.
constexpr int RecordHead = 5;
constexpr int MostRecord = 16384 + 2048;

enum class FirstRecord { Whole, Partial, Gone };

// Whether the client's first record is in, read without taking it. Anything that is no TLS handshake record counts
// as whole: the handshake refuses it at once. A partial record sets the socket to wake its reader only once the
// rest is in (or the connection ends), so a client that stalls half-way through its hello costs no wake-ups.
FirstRecord ReadFirstRecord(qintptr handle) {
    unsigned char head[RecordHead];
    const ssize_t got = ::recv(int(handle), head, sizeof head, MSG_PEEK | MSG_DONTWAIT);
    if (got == 0 || (got < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR))
        return FirstRecord::Gone;
    int need = RecordHead;
    if (got >= 1 && head[0] != 0x16)
        return FirstRecord::Whole;
    if (got >= RecordHead) {
        const int length = head[3] << 8 | head[4];
        if (length > MostRecord)
            return FirstRecord::Whole;
        need += length;
    }
    int available = 0;
    if (::ioctl(int(handle), FIONREAD, &available) != 0)
        return FirstRecord::Gone;
    const int lowWater = available >= need ? 1 : need;
    ::setsockopt(int(handle), SOL_SOCKET, SO_RCVLOWAT, &lowWater, sizeof lowWater);
    if (available >= need)
        return FirstRecord::Whole;
    // Woken with the record still partial: the client closed or the connection failed.
    pollfd ended{int(handle), POLLRDHUP, 0};
    if (::poll(&ended, 1, 0) > 0 && (ended.revents & (POLLRDHUP | POLLHUP | POLLERR)))
        return FirstRecord::Gone;
    return FirstRecord::Partial;
}

}  // namespace

void SecureListener::incomingConnection(qintptr handle) {
    // TLS starts only once the client has sent its whole first record: a connection that stays silent, or stops
    // part-way through its hello, costs a notifier and a timer, not a TLS session nor a turn, so a burst of them
    // holds up nobody.
    auto* waiting = new QSocketNotifier(handle, QSocketNotifier::Read, this);
    auto* timer = new QTimer(waiting);
    timer->setSingleShot(true);
    connect(timer, &QTimer::timeout, waiting, [waiting, handle] {
        waiting->setEnabled(false);
        ::close(int(handle));
        waiting->deleteLater();
    });
    connect(waiting, &QSocketNotifier::activated, this, [this, waiting, timer, handle] {
        const FirstRecord first = ReadFirstRecord(handle);
        if (first == FirstRecord::Partial)
            return;
        timer->stop();
        waiting->setEnabled(false);
        waiting->deleteLater();
        if (first == FirstRecord::Gone) {
            ::close(int(handle));
            return;
        }
        _queue.push_back({handle, QDeadlineTimer(_limits.QueueMs)});
        Admit();
    });
    timer->start(_limits.HandshakeMs);
}

void SecureListener::Admit() {
    // One thread signs every handshake: a burst started all at once would finish all at once, late, and each
    // connection's handshake time-out would count the others' turns.
    while (_handshaking.size() < _admitting && !_queue.empty()) {
        const Spoken next = _queue.front();
        _queue.pop_front();
        if (next.Deadline.hasExpired()) {
            ::close(int(next.Handle));
            continue;
        }
        if (QSslSocket* socket = Secure(next.Handle))
            _handshaking.insert(socket, _clock.elapsed());
    }
    if (!_handshaking.isEmpty() && !_answering.isActive())
        _answering.start();
}

// A turn is the server's own part of a handshake: it ends once the client's hello has been read and answered
// (nothing the client sent waits in the socket), so a client that stalls after that holds no turn. Its handshake
// still ends at its limit.
void SecureListener::EndAnsweredTurns() {
    QList<QObject*> answered;
    for (auto it = _handshaking.cbegin(); it != _handshaking.cend(); ++it) {
        int unread = 0;
        const auto descriptor = static_cast<QSslSocket*>(it.key())->socketDescriptor();
        if (descriptor >= 0 && ::ioctl(int(descriptor), FIONREAD, &unread) == 0 && unread == 0)
            answered.append(it.key());
    }
    for (QObject* socket : answered) {
        Pace(socket);
        HandshakeEnded(socket);
    }
    if (_handshaking.isEmpty())
        _answering.stop();
}

// Each turn waits for the others' on this thread, and a loaded machine makes every turn longer: while turns end
// inside a sixteenth of the limit, one more may run at once; one that took over an eighth halves the count, once
// for the turns begun since the last cut. Only answered hellos pace it: a handshake that fails leaves the count
// as it was.
void SecureListener::Pace(QObject* socket) {
    const auto it = _handshaking.constFind(socket);
    if (it == _handshaking.cend())
        return;
    const qint64 began = *it, now = _clock.elapsed(), goal = _limits.HandshakeMs / 8;
    if (now - began > goal && began >= _cutAt) {
        _admitting = std::max(1, _admitting / 2);
        _cutAt = now;
    } else if (now - began <= goal / 2) {
        _admitting = std::min(_limits.Handshakes, _admitting + 1);
    }
}

void SecureListener::HandshakeEnded(QObject* socket) {
    if (_handshaking.remove(socket))
        QMetaObject::invokeMethod(this, &SecureListener::Admit, Qt::QueuedConnection);
}

QSslSocket* SecureListener::Secure(qintptr handle) {
    auto* socket = new GuardedSocket(this);
    if (!socket->setSocketDescriptor(handle)) {
        ::close(int(handle));
        delete socket;
        return nullptr;
    }
    socket->setSslConfiguration(_config);
    // Until it is handed over, a connection that fails or does not finish its handshake is dropped here.
    QTimer::singleShot(_limits.HandshakeMs, socket, [this, socket] {
        if (!socket->isEncrypted()) {
            HandshakeEnded(socket);
            socket->abort();
            socket->deleteLater();
        }
    });
    connect(socket, &QAbstractSocket::errorOccurred, this, [this, socket](QAbstractSocket::SocketError) {
        HandshakeEnded(socket);
        socket->abort();
        socket->deleteLater();
    });
    connect(socket, &QObject::destroyed, this, [this, socket] { HandshakeEnded(socket); });
    connect(socket, &QSslSocket::encrypted, this, [this, socket] { Ready(socket); });
    socket->startServerEncryption();
    return socket;
}

void SecureListener::Ready(QSslSocket* socket) {
    Pace(socket);
    HandshakeEnded(socket);
    socket->disconnect(this);
    auto* guard = new ConnectionGuard(socket, _limits);
    static_cast<GuardedSocket*>(socket)->Guard = guard;
    addPendingConnection(socket);
    emit newConnection();
    guard->FollowServer();
    // Data that came with the handshake's end is announced again now that the server listens.
    if (socket->bytesAvailable() > 0)
        QMetaObject::invokeMethod(socket, [socket] {
            if (socket->bytesAvailable() > 0)
                emit socket->readyRead();
        }, Qt::QueuedConnection);
}

namespace {

struct GuardKey {
    QHostAddress Peer;
    quint16 PeerPort = 0;
    quint16 LocalPort = 0;
    bool operator==(const GuardKey&) const = default;
};

size_t qHash(const GuardKey& key, size_t seed = 0) { return qHashMulti(seed, key.Peer, key.PeerPort, key.LocalPort); }

// Open connections by their ends; the gateway's listener runs on a thread of its own.
struct GuardRegistry {
    std::mutex Gate;
    QHash<GuardKey, ConnectionGuard*> Guards;
};

GuardRegistry& Registry() {
    static GuardRegistry registry;
    return registry;
}

}  // namespace

ConnectionGuard::ConnectionGuard(QSslSocket* socket, const ConnectionLimits& limits)
    : QObject(socket), _socket(socket), _limits(limits), _peer(socket->peerAddress()), _peerPort(socket->peerPort()),
      _localPort(socket->localPort()) {
    {
        std::lock_guard lock(Registry().Gate);
        Registry().Guards.insert({_peer, _peerPort, _localPort}, this);
    }
    _clock.setSingleShot(true);
    connect(&_clock, &QTimer::timeout, this, [this] {
        if (_state == State::Head && _head.isEmpty() && _bodyLeft == 0 && _clock.interval() == _limits.IdleMs) {
            _socket->disconnectFromHost();
            return;
        }
        if (_head.isEmpty() && _state == State::Head) {
            _socket->abort();    // nothing was ever asked
            return;
        }
        Refuse(408, "Request Timeout", "REQUEST_TIMEOUT");
    });
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::Before);
    StartRequestClock();
}

ConnectionGuard::~ConnectionGuard() {
    std::lock_guard lock(Registry().Gate);
    const auto it = Registry().Guards.constFind({_peer, _peerPort, _localPort});
    if (it != Registry().Guards.cend() && *it == this)
        Registry().Guards.erase(it);
}

ConnectionGuard* ConnectionGuard::Find(const QHostAddress& peer, quint16 peerPort, quint16 localPort) {
    std::lock_guard lock(Registry().Gate);
    return Registry().Guards.value({peer, peerPort, localPort}, nullptr);
}

qint64 ConnectionGuard::Backlog() const { return _socket->bytesToWrite() + _socket->encryptedBytesToWrite(); }

void ConnectionGuard::FollowServer() {
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::After);
    connect(_socket, &QIODevice::bytesWritten, this, [this] {
        if (_closeWhenWritten && _socket->bytesToWrite() == 0)
            _socket->disconnectFromHost();
    });
}

void ConnectionGuard::StartRequestClock() { _clock.start(_limits.RequestMs); }

void ConnectionGuard::StartIdleClock() { _clock.start(_limits.IdleMs); }

void ConnectionGuard::Drain() {
    _socket->skip(_socket->bytesAvailable());
    // A read the server began is ended, so that dropped data is not kept.
    if (_socket->isTransactionStarted())
        _socket->commitTransaction();
}

void ConnectionGuard::Before() {
    if (_state == State::Passthrough)
        return CheckFrames();
    if (_state != State::Head && _state != State::Body)
        return;
    const qint64 available = _socket->bytesAvailable();
    if (available > 0)
        Take(_socket->peek(available));
}

void ConnectionGuard::After() {
    // The server has answered synchronously by now; an answer that comes later is waited for.
    if (!_closeAfter || _state != State::Head || !_head.isEmpty())
        return;
    _closeAfter = false;
    if (_socket->bytesToWrite() > 0)
        _socket->disconnectFromHost();
    else
        _closeWhenWritten = true;
}

void ConnectionGuard::Take(QByteArray fresh) {
    while (!fresh.isEmpty() && (_state == State::Head || _state == State::Body)) {
        if (_state == State::Body) {
            const qint64 used = std::min<qint64>(_bodyLeft, fresh.size());
            _bodyLeft -= used;
            fresh.remove(0, used);
            if (_bodyLeft == 0) {
                _state = State::Head;
                StartIdleClock();
            }
            continue;
        }
        if (_head.isEmpty()) {
            // Blank lines between requests are allowed and skipped.
            qsizetype blank = 0;
            while (blank < fresh.size() && (fresh[blank] == '\r' || fresh[blank] == '\n'))
                ++blank;
            fresh.remove(0, blank);
            if (fresh.isEmpty())
                return;
            StartRequestClock();
        }
        const qsizetype before = _head.size();
        const qsizetype room = _limits.MaxHead + 4 - before;
        _head += fresh.left(std::max<qsizetype>(room, 0));
        const qsizetype end = _head.indexOf("\r\n\r\n", std::max<qsizetype>(before - 3, 0));
        if (end < 0) {
            const qsizetype lineEnd = _head.indexOf("\r\n");
            if ((lineEnd < 0 ? _head.size() : lineEnd) > _limits.MaxRequestLine)
                return Refuse(414, "URI Too Long", "URI_TOO_LONG");
            if (_head.size() > _limits.MaxHead)
                return Refuse(431, "Request Header Fields Too Large", "HEADERS_TOO_LARGE");
            return;
        }
        const qsizetype used = end + 4 - before;
        fresh.remove(0, used);
        _head.truncate(end + 4);
        if (!HeadDone(end))
            return;
    }
}

bool ConnectionGuard::HeadDone(qsizetype end) {
    const QList<QByteArray> lines = _head.left(end).split('\n');
    _head.clear();
    if (lines.first().size() > _limits.MaxRequestLine) {
        Refuse(414, "URI Too Long", "URI_TOO_LONG");
        return false;
    }
    if (lines.size() - 1 > _limits.MaxHeaders) {
        Refuse(431, "Request Header Fields Too Large", "HEADERS_TOO_LARGE");
        return false;
    }
    qint64 length = 0;
    bool upgrade = false;
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray line = lines[i].trimmed();
        const qsizetype colon = line.indexOf(':');
        if (colon <= 0)
            continue;
        const QByteArray name = line.left(colon).trimmed().toLower();
        const QByteArray value = line.mid(colon + 1).trimmed();
        if (name == "content-length") {
            bool ok = false;
            length = value.toLongLong(&ok);
            if (!ok || length < 0) {
                Refuse(400, "Bad Request", "INVALID_CONTENT_LENGTH");
                return false;
            }
        } else if (name == "transfer-encoding") {
            // Every client of this server sends a length; a body of unknown size is not taken.
            Refuse(411, "Length Required", "LENGTH_REQUIRED");
            return false;
        } else if (name == "connection") {
            for (const QByteArray& token : value.split(','))
                if (token.trimmed().compare("close", Qt::CaseInsensitive) == 0)
                    _closeAfter = true;
        } else if (name == "upgrade") {
            upgrade = true;
        }
    }
    if (length > _limits.MaxBody) {
        Refuse(413, "Content Too Large", "BODY_TOO_LARGE");
        return false;
    }
    if (upgrade) {
        // A stream takes the connection over; its own pings watch it from here.
        _state = State::Passthrough;
        _clock.stop();
        return false;
    }
    _bodyLeft = length;
    if (length > 0) {
        _state = State::Body;
    } else {
        _state = State::Head;
        StartIdleClock();
    }
    return true;
}

bool ConnectionGuard::FrameCheck::Feed(QByteArrayView bytes) {
    qsizetype i = 0;
    while (i < bytes.size()) {
        if (PayloadLeft > 0) {
            const qsizetype skip = qsizetype(std::min<quint64>(PayloadLeft, quint64(bytes.size() - i)));
            PayloadLeft -= quint64(skip);
            i += skip;
            continue;
        }
        Head.append(bytes[i++]);
        if (Head.size() < 2)
            continue;
        if ((quint8(Head[1]) & 0x80) == 0)
            return false;
        const int short7 = quint8(Head[1]) & 0x7f;
        const int extended = short7 == 126 ? 2 : short7 == 127 ? 8 : 0;
        if (Head.size() < 2 + extended + 4)
            continue;
        quint64 length = quint64(short7);
        if (extended > 0) {
            length = 0;
            for (int k = 0; k < extended; ++k)
                length = (length << 8) | quint8(Head[2 + k]);
        }
        PayloadLeft = length;
        Head.clear();
    }
    return true;
}

void ConnectionGuard::WatchStream() {
    // Every client frame is checked before the WebSocket reads it: Before() runs first on each arrival (its slot
    // is put back first whenever the server takes its own off, see GuardedSocket) and feeds the check the bytes
    // that came since. The WebSocket reads from the front of the same buffer in its own slot, after Before();
    // a direct and a queued slot connected after its own learn how much of the buffer it left, all of it checked.
    _watching = true;
    _framesSeen = 0;
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::AfterStreamRead);
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::AfterStreamRead, Qt::QueuedConnection);
    CheckFrames();
}

void ConnectionGuard::KeepFirst() {
    if (_state == State::Passthrough)
        connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::Before, Qt::UniqueConnection);
}

void ConnectionGuard::CheckFrames() {
    if (_state != State::Passthrough || !_watching)
        return;
    const qint64 available = _socket->bytesAvailable();
    if (available > _framesSeen && !_frames.Feed(QByteArrayView(_socket->peek(available)).sliced(_framesSeen)))
        return RefuseStream();
    _framesSeen = available;
}

void ConnectionGuard::AfterStreamRead() {
    // Whatever the WebSocket left was fed when it arrived.
    if (_state == State::Passthrough)
        _framesSeen = _socket->bytesAvailable();
}

void ConnectionGuard::RefuseStream() {
    _state = State::Refused;
    std::fprintf(stderr, "%s refused an unmasked client frame\n",
                 qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));
    // The WebSocket never reads the frame: the connection ends with a close frame, 1002 (protocol error).
    QObject::disconnect(_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::Drain);
    Drain();
    _socket->write(QByteArray::fromHex("880203ea"));
    _socket->disconnectFromHost();
}

void ConnectionGuard::Refuse(int status, const char* reason, const char* code) {
    _state = State::Refused;
    _clock.stop();
    std::fprintf(stderr, "%s refused %d %s\n", qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)), status,
                 reason);
    _head.clear();
    const QByteArray body = QByteArray("{\"error\":\"") + code + "\"}";
    _socket->write("HTTP/1.1 " + QByteArray::number(status) + ' ' + reason +
                   "\r\nContent-Type: application/json\r\nContent-Length: " + QByteArray::number(body.size()) +
                   "\r\nConnection: close\r\n\r\n" + body);
    // The HTTP server hears no more of this connection; what the client still sends is read and
    // dropped for a moment, so that closing does not reset the connection before the client has read
    // the refusal.
    QObject::disconnect(_socket, &QIODevice::readyRead, nullptr, nullptr);
    connect(_socket, &QIODevice::readyRead, this, &ConnectionGuard::Drain);
    Drain();
    QTimer::singleShot(1000, _socket, [socket = _socket] { socket->disconnectFromHost(); });
}
