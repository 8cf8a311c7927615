// The dev server's streams hold to limits like its HTTP side: client messages are small and well formed, and a
// client that stops reading is cut off before it grows the server, while /api/health keeps answering.
#include "StreamTestSupport.h"

#include "shared/io/Json.h"

#include <QCoroTask>
#include <QElapsedTimer>
#include <QFile>
#include <QSslSocket>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <optional>

using namespace ondel::test;

namespace {

// A WebSocket client written byte by byte, so that it can break the protocol or stop reading.
class RawStream {
public:
    bool Open(quint16 port, const QString& ticket) {
        _socket.connectToHostEncrypted(QStringLiteral("trade.ondel.localhost"), port);
        if (!_socket.waitForEncrypted(5000))
            return false;
        _socket.write(QStringLiteral("GET /v1/prices/stream?ticket=%1 HTTP/1.1\r\nHost: trade.ondel.localhost:%2\r\n"
                                     "Upgrade: websocket\r\nConnection: Upgrade\r\n"
                                     "Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\nSec-WebSocket-Version: 13\r\n\r\n")
                          .arg(ticket)
                          .arg(port)
                          .toLatin1());
        QElapsedTimer clock;
        clock.start();
        while (!_in.contains("\r\n\r\n") && clock.elapsed() < 5000) {
            _socket.waitForReadyRead(100);
            _in += _socket.readAll();
        }
        const qsizetype end = _in.indexOf("\r\n\r\n");
        if (end < 0 || !_in.startsWith("HTTP/1.1 101"))
            return false;
        _in.remove(0, end + 4);
        return true;
    }

    // One frame; announced: the length written in its header when it differs from the payload's.
    void Send(quint8 first, const QByteArray& payload, bool masked, std::optional<quint64> announced = std::nullopt) {
        const quint64 length = announced.value_or(quint64(payload.size()));
        QByteArray frame;
        frame.append(char(first));
        const char maskBit = masked ? char(0x80) : char(0);
        if (length <= 125) {
            frame.append(char(maskBit | char(length)));
        } else if (length <= 0xffff) {
            frame.append(char(maskBit | 126)).append(char(length >> 8)).append(char(length & 0xff));
        } else {
            frame.append(char(maskBit | 127));
            for (int shift = 56; shift >= 0; shift -= 8)
                frame.append(char((length >> shift) & 0xff));
        }
        QByteArray body = payload;
        if (masked) {
            const char key[4] = {0x12, 0x34, 0x56, 0x78};
            frame.append(key, 4);
            for (qsizetype i = 0; i < body.size(); ++i)
                body[i] = char(body[i] ^ key[i % 4]);
        }
        _socket.write(frame + body);
        _socket.flush();
    }

    // count masked frames written piece bytes at a time, with a pause after each piece, so that the server
    // reads them in parts.
    void SendInPieces(quint8 first, const QByteArray& payload, int count, int piece) {
        const int key = 0x0a0b0c0d;
        QByteArray frames;
        for (int n = 0; n < count; ++n) {
            QByteArray frame;
            frame.append(char(first)).append(char(0x80 | payload.size()));
            const char mask[4] = {char(key >> 24), char(key >> 16), char(key >> 8), char(key)};
            frame.append(mask, 4);
            for (qsizetype i = 0; i < payload.size(); ++i)
                frame.append(char(payload[i] ^ mask[i % 4]));
            frames += frame;
        }
        for (qsizetype at = 0; at < frames.size(); at += piece) {
            _socket.write(frames.mid(at, piece));
            _socket.flush();
            QTest::qWait(5);
        }
    }

    // Keeps the connection but takes nothing more from it: the server's sends back up.
    void StopReading() { _socket.setReadBufferSize(4096); }

    // Reads server frames until a close frame (its code), a text containing want (0), or the end (-1).
    int ReadUntil(const QByteArray& want, int ms) {
        QElapsedTimer clock;
        clock.start();
        while (clock.elapsed() < ms) {
            while (true) {
                if (_in.size() < 2)
                    break;
                const int opcode = quint8(_in[0]) & 0x0f;
                int head = 2;
                quint64 length = quint8(_in[1]) & 0x7f;
                if (length == 126) {
                    if (_in.size() < 4)
                        break;
                    length = (quint64(quint8(_in[2])) << 8) | quint8(_in[3]);
                    head = 4;
                } else if (length == 127) {
                    if (_in.size() < 10)
                        break;
                    length = 0;
                    for (int k = 0; k < 8; ++k)
                        length = (length << 8) | quint8(_in[2 + k]);
                    head = 10;
                }
                if (quint64(_in.size()) < head + length)
                    break;
                const QByteArray payload = _in.mid(head, qsizetype(length));
                _in.remove(0, head + qsizetype(length));
                if (opcode == 8)
                    return payload.size() >= 2 ? (quint8(payload[0]) << 8) | quint8(payload[1]) : 1005;
                if (!want.isEmpty() && opcode == 1 && payload.contains(want))
                    return 0;
            }
            if (_socket.state() != QAbstractSocket::ConnectedState && _socket.bytesAvailable() == 0)
                return -1;
            _socket.waitForReadyRead(50);
            _in += _socket.readAll();
        }
        return -2;
    }

    bool Connected() const { return _socket.state() == QAbstractSocket::ConnectedState; }

private:
    QSslSocket _socket;
    QByteArray _in;
};

qint64 RssKbOf(qint64 pid) {
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').first().toLongLong();
    return 0;
}

class StreamLimits : public ::testing::Test {
protected:
    void Start(QStringList args = {}) {
        TrustDevCa();
        broker = std::make_unique<BrokerFixture>(std::move(args));
        QString error;
        ASSERT_TRUE(broker->Start(&error)) << error.toStdString();
        trader = std::make_unique<TraderSession>(broker->BaseUrl(), BrokerFixture::Trader, BrokerFixture::TraderPassword);
        ASSERT_TRUE(trader->SignIn());
    }
    std::unique_ptr<RawStream> Open() {
        const auto ticket = QCoro::waitFor(trader->FetchWsTicketAsync({}));
        EXPECT_TRUE(ticket.Ok()) << ticket.Error().toStdString();
        auto stream = std::make_unique<RawStream>();
        EXPECT_TRUE(stream->Open(broker->Server().Port(), ticket.Value()));
        return stream;
    }
    // The health route's answer time in ms, or -1 when it did not answer 200.
    qint64 Health() {
        QElapsedTimer clock;
        clock.start();
        const HttpAnswer a = trader->Get(QStringLiteral("/api/health"));
        return a.Status == 200 ? clock.elapsed() : -1;
    }
    int PriceStreams() {
        const HttpAnswer a = trader->Get(QStringLiteral("/dev/streams"));
        return int(ondel::io::ParseJson(a.Body)["prices"].Int64().value_or(-1));
    }

    std::unique_ptr<BrokerFixture> broker;
    std::unique_ptr<TraderSession> trader;
};

TEST_F(StreamLimits, ClientFramesAreCheckedAsTheProtocolSays) {
    Start();
    const QByteArray ping = R"({"type":"ping","t":7})", last = R"({"type":"ping","t":99})";
    struct Case {
        const char* name;
        std::function<void(RawStream&)> send;
        int close;                      // the close code the server sends; 0: none, a pong instead
        const char* pong = "\"pong\"";  // what the awaited answer holds
    };
    const Case cases[] = {
        {"masked ping", [&](RawStream& s) { s.Send(0x81, ping, true); }, 0},
        // Pieces: the last ping, whole, is answered only when every frame before it was read where it starts.
        {"masked pings a byte at a time",
         [&](RawStream& s) {
             s.SendInPieces(0x81, ping, 3, 1);
             s.Send(0x81, last, true);
         },
         0, "\"pong\",\"t\":99"},
        {"masked pings in pieces across frames",
         [&](RawStream& s) {
             s.SendInPieces(0x81, ping, 3, 7);
             s.Send(0x81, last, true);
         },
         0, "\"pong\",\"t\":99"},
        {"unmasked ping", [&](RawStream& s) { s.Send(0x81, ping, false); }, 1002},
        {"unmasked after a masked one",
         [&](RawStream& s) {
             s.Send(0x8A, "pong", true);
             s.Send(0x81, ping, false);
         },
         1002},
        {"reserved bit", [&](RawStream& s) { s.Send(0xC1, ping, true); }, 1002},
        // Only the header claims 64 MB: a body still being written when the server closes would make its kernel
        // reset the connection, and the reset can drop the close frame before this client reads it.
        {"64 MB message", [&](RawStream& s) { s.Send(0x82, QByteArray(1024, 'x'), true, quint64(64) << 20); }, 1009},
        {"fragments over the limit",
         [&](RawStream& s) {
             s.Send(0x01, QByteArray(40 * 1024, 'x'), true);
             s.Send(0x80, QByteArray(40 * 1024, 'x'), true);
         },
         1009},
        {"control frame too long", [&](RawStream& s) { s.Send(0x89, QByteArray(200, 'x'), true); }, 1002},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto stream = Open();
        c.send(*stream);
        EXPECT_EQ(stream->ReadUntil(c.close ? QByteArray() : QByteArray(c.pong), 5000), c.close);
        EXPECT_GE(Health(), 0);
    }
}

// A few streams that never read, at a tick rate that would grow the server by megabytes a second: each is cut
// off once its queue is full, and the server's memory stays within the queues' bound.
TEST_F(StreamLimits, AStreamThatStopsReadingIsCutOffBeforeItGrowsTheServer) {
    Start({QStringLiteral("--tick-ms"), QStringLiteral("5"), QStringLiteral("--load-symbols"), QStringLiteral("400")});
    const qint64 pid = broker->Server().Pid();
    const qint64 before = RssKbOf(pid);
    std::vector<std::unique_ptr<RawStream>> streams;
    for (int i = 0; i < 3; ++i) {
        streams.push_back(Open());
        streams.back()->StopReading();
    }
    qint64 peak = before;
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < 4000) {
        EXPECT_GE(Health(), 0);
        peak = std::max(peak, RssKbOf(pid));
        QTest::qWait(100);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return PriceStreams() == 0; }, 5000));
    EXPECT_TRUE(broker->Log().contains(QStringLiteral("dropped: not reading")));
    // Three queues of 1 MB, and room for the server's own churn.
    EXPECT_LT(peak - before, 3 * 1024 + 24 * 1024) << "before " << before << " kB, peak " << peak << " kB";
    std::printf("server memory: %lld kB before, %lld kB at the peak\n", static_cast<long long>(before),
                static_cast<long long>(peak));
}

// The soak: ONDEL_SOAK=1 (ONDEL_SOAK_SECONDS, 60 by default). Fifty streams that never read, the server's memory
// sampled each second and /api/health asked every 100 ms.
TEST_F(StreamLimits, SoakOfFiftyStreamsThatNeverRead) {
    if (qEnvironmentVariableIntValue("ONDEL_SOAK") <= 0)
        GTEST_SKIP() << "set ONDEL_SOAK=1 to run";
    const int seconds = qEnvironmentVariableIsSet("ONDEL_SOAK_SECONDS") ? qEnvironmentVariableIntValue("ONDEL_SOAK_SECONDS") : 60;
    Start({QStringLiteral("--tick-ms"), QStringLiteral("20"), QStringLiteral("--load-symbols"), QStringLiteral("200")});
    const qint64 pid = broker->Server().Pid();
    const qint64 before = RssKbOf(pid);
    std::vector<std::unique_ptr<RawStream>> streams;
    for (int i = 0; i < 50; ++i) {
        streams.push_back(Open());
        streams.back()->StopReading();
    }
    const qint64 opened = RssKbOf(pid);
    qint64 worstHealth = 0, peak = opened, low = opened, samples = 0, failed = 0;
    QList<qint64> curve;
    QElapsedTimer clock, second;
    clock.start();
    second.start();
    while (clock.elapsed() < seconds * 1000LL) {
        const qint64 ms = Health();
        ++samples;
        if (ms < 0)
            ++failed;
        worstHealth = std::max(worstHealth, ms);
        if (second.elapsed() >= 1000) {
            second.restart();
            const qint64 rss = RssKbOf(pid);
            curve << rss;
            peak = std::max(peak, rss);
            low = std::min(low, rss);
        }
        QTest::qWait(100);
    }
    const int left = PriceStreams();
    std::printf("50 streams that never read, %d s: server memory %lld kB before, %lld kB with the streams open, "
                "%lld..%lld kB over the run; streams still held %d; /api/health %lld answers, %lld failed, slowest %lld ms\n",
                seconds, static_cast<long long>(before), static_cast<long long>(opened), static_cast<long long>(low),
                static_cast<long long>(peak), left, static_cast<long long>(samples), static_cast<long long>(failed),
                static_cast<long long>(worstHealth));
    QStringList points;
    for (qint64 kb : curve)
        points << QString::number(kb / 1024);
    std::printf("  memory, MB a second: %s\n", qPrintable(points.join(u' ')));
    EXPECT_EQ(failed, 0);
    EXPECT_LT(worstHealth, 100);
    // Fifty queues of 1 MB at most, plus room for the server's own churn.
    EXPECT_LT(peak - before, 50 * 1024 + 32 * 1024);
}

}  // namespace
