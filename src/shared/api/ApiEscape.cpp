#include "shared/api/ApiClient.h"

#include <QUrl>

namespace ondel::api {

// Apart from the client's coroutines, so that the answer readers' fuzz targets can link it alone.
QString ApiClient::Escape(const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); }

}  // namespace ondel::api
