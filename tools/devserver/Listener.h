#pragma once

#include <QByteArray>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QHash>
#include <QHostAddress>
#include <QPointer>
#include <QSslConfiguration>
#include <QTcpServer>
#include <QTimer>

#include <deque>

class QSslSocket;

// What one connection may send, and how long it may take.
struct ConnectionLimits {
    int HandshakeMs = 5000;          // the client's whole first record, from accept; then its TLS handshake, from its start
    int QueueMs = 60000;             // a connection whose client has spoken, waiting for its turn at TLS
    int Handshakes = 128;            // TLS handshakes under way at once, at most
    int RequestMs = 10000;           // one request's head and body, from its first byte
    int IdleMs = 300000;             // a kept-alive connection between requests
    qsizetype MaxRequestLine = 8192;     // 414 above
    qsizetype MaxHead = 64 * 1024;       // 431 above
    int MaxHeaders = 100;                // 431 above
    qint64 MaxBody = 8 * 1024 * 1024;    // 413 above
    qint64 MaxStreamMessage = 64 * 1024;       // one WebSocket message from a client; closed with 1009 above
    qint64 MaxStreamBacklog = 1024 * 1024;     // bytes waiting to go to a stream client that does not read
};

// Accepts TLS connections for QHttpServer. A connection joins the server's queue only once its handshake
// is done, and every handshake has a time-out, so connections that never start TLS cannot stop the
// accepting (the queue that pauses accepting counts finished handshakes only). A handshake begins once the
// client's whole hello is in, and a burst takes its turns at TLS a few at a time: a turn is the server's reading
// and answering of one hello, so a client that stalls before or after its hello holds none, and the time a
// connection waits for this server is not counted against its client. How many run at once follows how long
// turns take, so that on any machine the others' share stays well inside the limit.
class SecureListener : public QTcpServer {
    Q_OBJECT
public:
    SecureListener(QSslConfiguration config, ConnectionLimits limits, QObject* parent = nullptr);
    ~SecureListener() override;

protected:
    void incomingConnection(qintptr handle) override;

private:
    struct Spoken {
        qintptr Handle = -1;
        QDeadlineTimer Deadline;    // of its wait in the queue
    };
    void Admit();
    QSslSocket* Secure(qintptr handle);
    void Ready(QSslSocket* socket);
    void HandshakeEnded(QObject* socket);
    void Pace(QObject* socket);
    void EndAnsweredTurns();

    QSslConfiguration _config;
    ConnectionLimits _limits;
    std::deque<Spoken> _queue;              // clients that have spoken, waiting for a handshake slot
    QHash<QObject*, qint64> _handshaking;   // turns under way (hellos not answered yet), by when each began on _clock
    QTimer _answering;                      // looks for answered hellos while turns run
    QElapsedTimer _clock;
    int _admitting = 1;                     // handshakes let run at once now, 4 at first (see Pace)
    qint64 _cutAt = 0;                      // when _admitting was last halved, on _clock
};

// Watches one connection's requests before the HTTP server reads them: sizes, time-outs and
// "Connection: close". It reads nothing itself until it refuses a request, then answers and closes.
class ConnectionGuard : public QObject {
    Q_OBJECT
public:
    ConnectionGuard(QSslSocket* socket, const ConnectionLimits& limits);
    ~ConnectionGuard() override;

    // Called once the HTTP server has connected its own handlers, so that this one runs after them.
    void FollowServer();

    // The guard of the open connection between these two ends, if any.
    static ConnectionGuard* Find(const QHostAddress& peer, quint16 peerPort, quint16 localPort);
    // The connection became a WebSocket: from here every client frame is checked before the WebSocket reads it.
    void WatchStream();
    // Puts the guard's first slot back on a connection taken over by a stream (see WatchStream).
    void KeepFirst();
    // What was accepted for sending and has not gone out yet, TLS records included.
    qint64 Backlog() const;

private:
    enum class State { Head, Body, Passthrough, Refused };

    // The frame headers of a WebSocket client, read from the stream before the WebSocket does: every client
    // frame must be masked. Fed every byte once, in order.
    struct FrameCheck {
        QByteArray Head;          // the header read so far
        quint64 PayloadLeft = 0;  // payload bytes still to pass over
        // False at the first frame that is not masked.
        bool Feed(QByteArrayView bytes);
    };

    void Before();
    void After();
    void Drain();
    void CheckFrames();
    void AfterStreamRead();
    void RefuseStream();
    void Take(QByteArray fresh);
    bool HeadDone(qsizetype end);
    void Refuse(int status, const char* reason, const char* code);
    void StartRequestClock();
    void StartIdleClock();

    QSslSocket* _socket;
    ConnectionLimits _limits;
    State _state = State::Head;
    QByteArray _head;
    qint64 _bodyLeft = 0;
    bool _closeAfter = false;       // the request being served asked for "Connection: close"
    bool _closeWhenWritten = false;
    QTimer _clock;
    QHostAddress _peer;
    quint16 _peerPort = 0;
    quint16 _localPort = 0;
    FrameCheck _frames;
    bool _watching = false;         // a stream whose client frames are checked
    qint64 _framesSeen = 0;         // bytes at the front of the socket's buffer already fed to _frames
};
