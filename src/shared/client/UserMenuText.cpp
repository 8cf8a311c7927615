#include "shared/client/UserMenuText.h"

namespace ondel::client {

std::optional<QUrl> UserMenuText::PersonalAreaUrl(const QString& host) {
    const QString h = host.trimmed();
    if (h.isEmpty() || h.contains(QStringLiteral("://")))
        return std::nullopt;
    for (const QChar c : {u'/', u'?', u'#', u'@', u' ', u'\\'}) {
        if (h.contains(c))
            return std::nullopt;
    }
    const QUrl url(QStringLiteral("https://") + h + ProfilePath, QUrl::StrictMode);
    if (!url.isValid() || url.isRelative() || url.scheme() != u"https" || url.host().isEmpty())
        return std::nullopt;
    return url.adjusted(QUrl::NormalizePathSegments);
}

QString UserMenuText::AccountLine(const QString& mode, const QString& account) {
    const QString label = mode.trimmed().compare(u"live", Qt::CaseInsensitive) == 0 ? QStringLiteral("Live")
                                                                                     : QStringLiteral("Demo");
    const QString a = account.trimmed();
    return a.isEmpty() ? label : label + QStringLiteral(" \u00b7 ") + a;
}

}  // namespace ondel::client
