#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <mutex>
#include <optional>

namespace ondel::api {

// One client's own cookie store: cookies set by answers are kept in memory and sent back to matching
// addresses. Safe for concurrent use. Nothing is written to disk.
class CookieJar {
public:
    struct Cookie {
        QString Name;
        QString Value;
        QString Domain;        // lower-case host or domain
        bool HostOnly = true;
        QString Path = QStringLiteral("/");
        std::optional<QDateTime> Expires;   // none: a session cookie
        bool Secure = false;
        bool HttpOnly = false;

        bool operator==(const Cookie&) const = default;
    };

    // Stores the cookie of one "Set-Cookie" header value received from url; malformed ones are ignored.
    void SetFromHeader(const QUrl& url, const QByteArray& headerValue, const QDateTime& now);
    void Set(const Cookie& cookie);
    // The live cookies that go with a request to url, longer paths first.
    QList<Cookie> CookiesFor(const QUrl& url, const QDateTime& now) const;
    // The "Cookie" header value for url, or empty.
    QByteArray HeaderFor(const QUrl& url, const QDateTime& now) const;
    // Sets the expiry of every cookie for url named exactly name to now.
    void Expire(const QUrl& url, const QString& name, const QDateTime& now);

private:
    static bool Matches(const Cookie& cookie, const QUrl& url);
    mutable std::mutex _gate;
    QList<Cookie> _cookies;
};

}  // namespace ondel::api
