#pragma once

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>
#include <QTimer>

#include <memory>

class Broker;
class QHttpServer;
class QWebSocket;

// The three WebSocket streams on the API port: prices, trading events, staff events.
class StreamHub : public QObject {
    Q_OBJECT
public:
    StreamHub(Broker& broker, int keepaliveMs);
    ~StreamHub() override;

    void Attach(QHttpServer& http);
    void PublishTick(const QString& symbol);
    void PublishTrading(const QString& account, const QByteArray& json);
    // Ends every connection of a stream ("prices", "trading", "events" or "all"): a close frame with
    // the code, or a cut without one when code is 0.
    int Drop(const QString& stream, int code, const QString& reason);
    int Count(const QString& stream) const;
    qint64 TicksSent() const { return _ticksSent; }

private:
    struct Client {
        QWebSocket* Socket = nullptr;
        QString Stream;
        QString Account;
    };
    void Accept(std::unique_ptr<QWebSocket> socket);
    void OnMessage(QWebSocket* socket, const QString& stream, const QString& text);
    void Send(const Client& c, const QByteArray& json);
    QByteArray TickJson(const QString& symbol) const;

    Broker& _broker;
    QList<Client> _clients;
    QTimer _keepalive;
    qint64 _ticksSent = 0;
};
