#include "shared/backoffice/client/BackOfficeClient.h"

namespace ondel::backoffice {

std::optional<QString> BackOfficeClient::Segment(const QString& id) {
    if (id.isEmpty() || id == u"." || id == u"..")
        return std::nullopt;
    return api::ApiClient::Escape(id);
}

QString BackOfficeClient::Query(std::initializer_list<std::pair<const char*, QString>> pairs) {
    QStringList parts;
    for (const auto& [key, value] : pairs)
        if (!value.trimmed().isEmpty())
            parts.append(QLatin1String(key) + u'=' + api::ApiClient::Escape(value));
    return parts.isEmpty() ? QString() : u'?' + parts.join(u'&');
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SendToAsync(QString method, QString base, QString id, QString suffix,
                                                                      std::optional<api::JsonBody::Value> body,
                                                                      std::stop_token cancel) {
    const auto segment = Segment(id);
    if (!segment)
        co_return RefusedIdentifier<Json>();
    co_return co_await Send(std::move(method), base + u'/' + *segment + suffix, std::move(body), cancel);
}

}  // namespace ondel::backoffice
