#pragma once

#include "Listener.h"

#include <QHttpServer>
#include <QObject>
#include <QSslConfiguration>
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
        ConnectionLimits Limits;
    };

    explicit DevServer(QObject* parent = nullptr);

    // Loads the certificate and key and binds; false with a reason when it can't.
    bool Start(const Options& options, QString& error);
    quint16 Port() const { return _port; }
    QHttpServer& Http() { return _http; }
    const QSslConfiguration& Tls() const { return _tls; }
    const ConnectionLimits& Limits() const { return _limits; }

    // Logged URLs lose their query (stream tickets and other secrets travel there), and control
    // characters are escaped so that no path can forge a log line.
    static QString LoggablePath(const QString& path);
    static QString Escaped(const QString& text);

    // Reads the certificate and key into a server configuration; false with a reason naming the files.
    static bool LoadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& config, QString& error);
    // Serves http on 127.0.0.1 and ::1 at one port (0: a free one); 0 when no IPv4 port could be had.
    static quint16 Listen(QHttpServer& http, const QSslConfiguration& config, quint16 port,
                          const ConnectionLimits& limits = {});

private:
    QHttpServer _http;
    QSslConfiguration _tls;
    ConnectionLimits _limits;
    quint16 _port = 0;
};

// Each group of routes registers itself on the server; main calls them all.
void RegisterHealthRoutes(DevServer& server);
void RegisterTestRoutes(DevServer& server);
// The release feed for the terminal's updater, served from a folder (--release-folder).
void RegisterReleaseRoutes(DevServer& server, const QString& folder);
