#pragma once

#include "Listener.h"

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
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

    void Attach(QHttpServer& http, const ConnectionLimits& limits);
    void PublishTick(const QString& symbol);
    void PublishTrading(const QString& account, const QByteArray& json);
    // An event of the staff stream, as the server raises it (a configuration change, a badge count).
    void PublishStaff(const QByteArray& json);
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
        QPointer<ConnectionGuard> Guard;
    };
    void Accept(std::unique_ptr<QWebSocket> socket);
    void OnMessage(QWebSocket* socket, const QString& stream, const QString& text);
    void Send(const Client& c, const QByteArray& json);
    QByteArray TickJson(const QString& symbol) const;

    void DropSlowReader(const Client& c);

    Broker& _broker;
    ConnectionLimits _limits;
    QList<Client> _clients;
    QSet<QWebSocket*> _dropping;     // cut off for not reading, their end still on its way
    QTimer _keepalive;
    QTimer _trim;                    // hands freed stream memory back once closings settle
    qint64 _ticksSent = 0;
};
