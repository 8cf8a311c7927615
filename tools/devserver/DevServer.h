#pragma once

#include <QHttpServer>
#include <QObject>
#include <QString>

#include <functional>

// The local stand-in for the broker's trading server: HTTPS on loopback (IPv4 and IPv6 on one port).
class DevServer : public QObject {
    Q_OBJECT
public:
    struct Options {
        quint16 Port = 0;
        QString CertFile;
        QString KeyFile;
    };

    explicit DevServer(QObject* parent = nullptr);

    // Loads the certificate and key and binds; false with a reason when it can't.
    bool Start(const Options& options, QString& error);
    quint16 Port() const { return _port; }
    QHttpServer& Http() { return _http; }

    // Logged URLs lose their query: stream tickets and other secrets travel there.
    static QString LoggablePath(const QString& path);

private:
    QHttpServer _http;
    quint16 _port = 0;
};

// Each group of routes registers itself on the server; main calls them all.
void RegisterHealthRoutes(DevServer& server);
void RegisterTestRoutes(DevServer& server);
