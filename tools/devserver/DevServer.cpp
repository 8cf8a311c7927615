#include "DevServer.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslConfiguration>
#include <QSslKey>
#include <QTextStream>

#include <cstdio>

DevServer::DevServer(QObject* parent) : QObject(parent) {
    _http.afterRequest([](QHttpServerResponse&& response, const QHttpServerRequest& request) {
        std::fprintf(stderr, "%s %s %s %d\n",
                     qPrintable(QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)),
                     request.method() == QHttpServerRequest::Method::Get      ? "GET"
                     : request.method() == QHttpServerRequest::Method::Post   ? "POST"
                     : request.method() == QHttpServerRequest::Method::Put    ? "PUT"
                     : request.method() == QHttpServerRequest::Method::Delete ? "DELETE"
                     : request.method() == QHttpServerRequest::Method::Patch  ? "PATCH"
                                                                              : "OTHER",
                     qPrintable(LoggablePath(request.url().path())), int(response.statusCode()));
        return std::move(response);
    });
}

QString DevServer::LoggablePath(const QString& path) {
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return q < 0 ? path : path.left(q);
}

bool DevServer::Start(const Options& options, QString& error) {
    QFile certFile(options.CertFile), keyFile(options.KeyFile);
    if (!certFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate %1: %2").arg(options.CertFile, certFile.errorString());
        return false;
    }
    if (!keyFile.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the key %1: %2").arg(options.KeyFile, keyFile.errorString());
        return false;
    }
    const auto chain = QSslCertificate::fromData(certFile.readAll(), QSsl::Pem);
    const QSslKey key(keyFile.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || key.isNull()) {
        error = QStringLiteral("the certificate or key is not valid PEM");
        return false;
    }
    auto config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(key);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);   // clients are not asked for certificates
    config.setProtocol(QSsl::TlsV1_2OrLater);
    _http.sslSetup(config);

    _port = _http.listen(QHostAddress::LocalHost, options.Port);
    if (_port == 0) {
        error = QStringLiteral("cannot listen on 127.0.0.1:%1").arg(options.Port);
        return false;
    }
    // The .localhost names resolve to ::1 as well; a machine without IPv6 loopback keeps IPv4 alone.
    if (_http.listen(QHostAddress::LocalHostIPv6, _port) == 0)
        std::fprintf(stderr, "devserver: no IPv6 loopback on port %u, serving IPv4 only\n", unsigned(_port));
    return true;
}
