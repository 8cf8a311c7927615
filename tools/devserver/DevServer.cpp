/*
 * Runs an HTTPS server on the loopback addresses and logs handled requests to stderr with a UTC
 * time, method, path and status. Start goes through LoadTls before Listen, so no port is opened
 * until the certificate and key have been read. Listen hands the bound listeners to the HTTP
 * server and reports the port, with 0 standing for failure all the way up to Start. The static
 * helpers touch no members, so they can be used without a DevServer object.
 */
#include "DevServer.h"

#include <QDateTime>
#include <QFile>
#include <QHostAddress>
#include <QHttpServerRequest>
#include <QHttpServerResponse>
#include <QSslCertificate>
#include <QSslEllipticCurve>
#include <QSslKey>

#include <cstdio>
#include <memory>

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
        // A QHttpServerResponse can be moved but not copied, so the hook has to pass on the very
        // object it was given.
        return std::move(response);
    });
}

// QUrl::path() decodes percent escapes, so a %3F in the path arrives here as a real question mark
// and the rest is cut from there.
QString DevServer::LoggablePath(const QString& path) {
    const qsizetype q = path.indexOf(QLatin1Char('?'));
    return Escaped(q < 0 ? path : path.left(q));
}

// Works on UTF-16 units: a line feed becomes \x0a and U+2028 becomes \x2028, as two digits are
// only the minimum width. The backslash is doubled so that a typed \x0a (logged as \\x0a) can't be
// mistaken for an escaped line feed.
QString DevServer::Escaped(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0) || u == 0x2028 || u == 0x2029 || u == u'\\')
            out += u == u'\\' ? QStringLiteral("\\\\") : QStringLiteral("\\x%1").arg(unsigned(u), 2, 16, QLatin1Char('0'));
        else
            out += c;
    }
    return out;
}

// Writes config only after both files have been opened and parsed, so a failed call leaves the
// caller's configuration as it was and sets just error.
bool DevServer::LoadTls(const QString& certFile, const QString& keyFile, QSslConfiguration& config, QString& error) {
    QFile cert(certFile), key(keyFile);
    if (!cert.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the certificate %1: %2 (give --cert and --key, or set ONDEL_DEV_CERT_DIR "
                               "to the folder with server.crt and server.key)")
                    .arg(certFile, cert.errorString());
        return false;
    }
    if (!key.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("cannot read the key %1: %2 (give --key, or set ONDEL_DEV_CERT_DIR)").arg(keyFile, key.errorString());
        return false;
    }
    const auto chain = QSslCertificate::fromData(cert.readAll(), QSsl::Pem);
    // The key is read as RSA; one that can't be read that way is null and ends in the error below.
    const QSslKey privateKey(key.readAll(), QSsl::Rsa, QSsl::Pem);
    if (chain.isEmpty() || privateKey.isNull()) {
        error = QStringLiteral("the certificate %1 or key %2 is not valid PEM").arg(certFile, keyFile);
        return false;
    }
    config = QSslConfiguration::defaultConfiguration();
    config.setLocalCertificateChain(chain);
    config.setPrivateKey(privateKey);
    config.setPeerVerifyMode(QSslSocket::VerifyNone);   // clients are not asked for certificates
    config.setProtocol(QSsl::TlsV1_2OrLater);
    // Key exchange on the fast curves first: left to its defaults the server settles on P-384, whose arithmetic
    // was several times a handshake's signature.
    QList<QSslEllipticCurve> curves;
    // A curve the TLS backend doesn't know comes back invalid and is passed over; if none is left,
    // the default curves stay in force.
    for (const char* name : {"X25519", "prime256v1"})
        if (const auto curve = QSslEllipticCurve::fromShortName(QString::fromLatin1(name)); curve.isValid())
            curves.append(curve);
    if (!curves.isEmpty())
        config.setEllipticCurves(curves);
    return true;
}

quint16 DevServer::Listen(QHttpServer& http, const QSslConfiguration& config, quint16 port, const ConnectionLimits& limits) {
    // The .localhost names resolve to ::1 as well, so both loopbacks must be this server's: a free IPv4 port whose
    // ::1 twin another program holds would send some clients to that program. A port picked by the system is
    // picked again then; a machine without IPv6 loopback keeps IPv4 alone.
    for (int attempt = 0; attempt < 64; ++attempt) {
        // Both listeners are held by unique_ptr until bind, so each early exit or retry closes the
        // sockets opened in that round.
        auto v4 = std::make_unique<SecureListener>(config, limits);
        // A burst of connections waits in the kernel's queue rather than being dropped there.
        v4->setListenBacklogSize(1024);
        if (!v4->listen(QHostAddress::LocalHost, port))
            return 0;
        const quint16 bound = v4->serverPort();
        auto v6 = std::make_unique<SecureListener>(config, limits);
        v6->setListenBacklogSize(1024);
        if (v6->listen(QHostAddress::LocalHostIPv6, bound)) {
            http.bind(v4.release());
            http.bind(v6.release());
            return bound;
        }
        // Only a port chosen by the system is worth another round: asking again for a fixed port
        // would meet the same holder.
        if (v6->serverError() == QAbstractSocket::AddressInUseError) {
            if (port == 0)
                continue;
            std::fprintf(stderr, "devserver: port %u is taken on ::1\n", unsigned(bound));
            return 0;
        }
        std::fprintf(stderr, "devserver: no IPv6 loopback on port %u, serving IPv4 only\n", unsigned(bound));
        http.bind(v4.release());
        return bound;
    }
    return 0;
}

bool DevServer::Start(const Options& options, QString& error) {
    if (!LoadTls(options.CertFile, options.KeyFile, _tls, error))
        return false;
    _limits = options.Limits;
    // _port becomes 0 on failure, so Port() tells whether the server is listening.
    _port = Listen(_http, _tls, options.Port, _limits);
    if (_port == 0) {
        error = QStringLiteral("cannot listen on 127.0.0.1 and ::1 port %1").arg(options.Port);
        return false;
    }
    return true;
}
