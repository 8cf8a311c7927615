/*
 * Keeps cookies behind a lock and picks those a request to a given URL may carry. SetFromHeader
 * parses one Set-Cookie value and hands the result to Set, which holds one cookie for each name,
 * domain and path. HeaderFor joins what CookiesFor selects into a Cookie header value. Selection
 * and Expire share the Matches rule, and the caller supplies the current time.
 */
#include "shared/api/CookieJar.h"

#include "shared/io/SecretWipe.h"

#include <QLocale>

#include <algorithm>

namespace ondel::api {

namespace {

bool PathMatches(const QString& cookiePath, const QString& requestPath) {
    if (requestPath == cookiePath)
        return true;
    if (!requestPath.startsWith(cookiePath))
        return false;
    // A prefix counts only at a segment boundary: "/api" covers "/api/orders" but not "/apix". The
    // request path is longer than the cookie's here, since equality returned earlier, so the index
    // is in range.
    return cookiePath.endsWith(u'/') || requestPath.at(cookiePath.size()) == u'/';
}

QString DefaultPath(const QUrl& url) {
    const QString path = url.path();
    const qsizetype slash = path.lastIndexOf(u'/');
    // "/api/login" gives "/api"; "/login" and an empty path give "/".
    return slash <= 0 ? QStringLiteral("/") : path.left(slash);
}

std::optional<QDateTime> ParseExpires(const QString& text) {
    // The common forms: "Wed, 21 Oct 2015 07:28:00 GMT" and its dashed variant.
    const QString t = text.trimmed();
    for (const char* format : {"ddd, dd MMM yyyy HH:mm:ss 'GMT'", "ddd, dd-MMM-yyyy HH:mm:ss 'GMT'", "dddd, dd-MMM-yy HH:mm:ss 'GMT'"}) {
        QDateTime at = QLocale::c().toDateTime(t, QLatin1StringView(format));
        if (at.isValid()) {
            // The quoted 'GMT' is plain text to the format, so the parsed time counts as local.
            // This relabels the same digits as UTC; without it the expiry would be off by the
            // machine's offset.
            at.setTimeSpec(Qt::UTC);
            return at;
        }
    }
    return std::nullopt;
}

}  // namespace

bool CookieJar::Matches(const Cookie& cookie, const QUrl& url) {
    const QString host = url.host().toLower();
    if (host.isEmpty())
        return false;
    // The added dot keeps "notexample.com" from matching the domain "example.com".
    const bool domainOk = cookie.HostOnly ? host == cookie.Domain
                                          : host == cookie.Domain || host.endsWith(u'.' + cookie.Domain);
    if (!domainOk)
        return false;
    if (cookie.Secure && url.scheme().compare(QStringLiteral("https"), Qt::CaseInsensitive) != 0)
        return false;
    const QString path = url.path().isEmpty() ? QStringLiteral("/") : url.path();
    return PathMatches(cookie.Path, path);
}

void CookieJar::SetFromHeader(const QUrl& url, const QByteArray& headerValue, const QDateTime& now) {
    const QList<QByteArray> parts = headerValue.split(';');
    const QByteArray pair = parts.value(0).trimmed();
    const qsizetype eq = pair.indexOf('=');
    // A pair with no "=" or with nothing before it stores no cookie.
    if (eq <= 0)
        return;
    Cookie c;
    c.Name = QString::fromUtf8(pair.left(eq).trimmed());
    c.Value = QString::fromUtf8(pair.mid(eq + 1).trimmed());
    c.Domain = url.host().toLower();
    c.Path = DefaultPath(url);
    std::optional<qint64> maxAge;
    for (qsizetype i = 1; i < parts.size(); ++i) {
        const QByteArray attr = parts[i].trimmed();
        const qsizetype aeq = attr.indexOf('=');
        const QString key = QString::fromUtf8(aeq < 0 ? attr : attr.left(aeq)).trimmed().toLower();
        const QString value = aeq < 0 ? QString() : QString::fromUtf8(attr.mid(aeq + 1)).trimmed();
        if (key == u"domain" && !value.isEmpty()) {
            QString domain = value.toLower();
            if (domain.startsWith(u'.'))
                domain.remove(0, 1);
            const QString host = url.host().toLower();
            // A server may only set cookies for its own host or a parent domain of it.
            if (host != domain && !host.endsWith(u'.' + domain))
                return;
            c.Domain = domain;
            c.HostOnly = false;
        } else if (key == u"path" && value.startsWith(u'/')) {
            c.Path = value;
        } else if (key == u"expires") {
            // An unreadable date leaves Expires as it was, and the cookie is still stored.
            if (auto at = ParseExpires(value))
                c.Expires = at;
        } else if (key == u"max-age") {
            bool ok = false;
            const qint64 seconds = value.toLongLong(&ok);
            if (ok)
                maxAge = seconds;
        } else if (key == u"secure") {
            c.Secure = true;
        } else if (key == u"httponly") {
            c.HttpOnly = true;
        }
    }
    // Applied after the loop so that Max-Age wins over Expires in either order. Zero or less puts
    // the expiry one second before now: the cookie replaces its predecessor, but CookiesFor passes
    // over it.
    if (maxAge)
        c.Expires = *maxAge <= 0 ? now.addSecs(-1) : now.addSecs(*maxAge);
    Set(c);
}

void CookieJar::Set(const Cookie& cookie) {
    std::lock_guard lock(_gate);
    for (Cookie& existing : _cookies) {
        if (existing.Name == cookie.Name && existing.Domain == cookie.Domain && existing.Path == cookie.Path) {
            io::Wipe(existing.Value);
            existing = cookie;
            return;
        }
    }
    _cookies.append(cookie);
}

// A cookie whose expiry equals now is already left out. The lock covers only the copying; the
// copies are then sorted longest path first, with stored order kept between equal lengths.
QList<CookieJar::Cookie> CookieJar::CookiesFor(const QUrl& url, const QDateTime& now) const {
    QList<Cookie> out;
    {
        std::lock_guard lock(_gate);
        for (const Cookie& c : _cookies)
            if ((!c.Expires || *c.Expires > now) && Matches(c, url))
                out.append(c);
    }
    // An empty list is left as it is: begin() would allocate for it.
    if (out.size() > 1)
        std::stable_sort(out.begin(), out.end(), [](const Cookie& a, const Cookie& b) { return a.Path.size() > b.Path.size(); });
    return out;
}

QByteArray CookieJar::HeaderFor(const QUrl& url, const QDateTime& now) const {
    QByteArray header;
    const QList<Cookie> cookies = CookiesFor(url, now);
    for (const Cookie& c : cookies) {
        if (!header.isEmpty())
            header += "; ";
        header += c.Name.toUtf8() + '=' + c.Value.toUtf8();
    }
    return header;
}

// Several cookies may go, as one name can be held under different domains and paths that match the
// URL. The loop runs backwards because removeAt shifts the later items down.
void CookieJar::Expire(const QUrl& url, const QString& name, const QDateTime& now) {
    Q_UNUSED(now);
    std::lock_guard lock(_gate);
    // An expired cookie is never sent again: it goes, and its value is wiped.
    for (qsizetype i = _cookies.size() - 1; i >= 0; --i) {
        Cookie& c = _cookies[i];
        if (c.Name == name && Matches(c, url)) {
            io::Wipe(c.Value);
            _cookies.removeAt(i);
        }
    }
}

}  // namespace ondel::api
