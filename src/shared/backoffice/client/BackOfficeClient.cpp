/*
 * Turns caller values into pieces of a request path: an escaped identifier segment and an escaped
 * query.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

std::optional<QString> BackOfficeClient::Segment(const QString& id) {
    if (id.isEmpty() || id == u"." || id == u"..")
        return std::nullopt;
    return api::ApiClient::Escape(id);
}

QString BackOfficeClient::Query(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QStringList parts;
    // Pairs keep the caller's order. Trimming serves only the blank test; the value itself is sent
    // with its spaces.
    for (const auto& [key, value] : pairs)
        if (!value.trimmed().isEmpty())
            parts.append(QLatin1String(key) + u'=' + api::ApiClient::Escape(value));
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

}  // namespace ondel::backoffice
