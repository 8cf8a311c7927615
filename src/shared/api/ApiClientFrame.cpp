#include "shared/api/ApiClient.h"

#include <QTimeZone>

// The pure helpers of the back-office frame, kept apart from the coroutines so that the fuzz targets compile them.
namespace ondel::api {

using io::JsonElement;

std::optional<QByteArray> ApiClient::PngFromDataUri(const QString& text) {
    static const QLatin1String prefix("data:image/png;base64,");
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(text.mid(prefix.size()).toLatin1(),
                                                       QByteArray::AbortOnBase64DecodingErrors);
    // toLatin1 turns a character beyond Latin-1 into '?', which the strict decoder refuses.
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QString ApiClient::Iso(const QDateTime& at) {
    const QDateTime clock(at.date(), at.time(), QTimeZone::utc());
    return clock.toString(QStringLiteral("yyyy-MM-dd'T'HH:mm:ss.zzz'Z'"));
}

QString ApiClient::KindName(const JsonElement& value) {
    switch (value.Kind()) {
    case io::JsonKind::Undefined: return QStringLiteral("Undefined");
    case io::JsonKind::Null: return QStringLiteral("Null");
    case io::JsonKind::False: return QStringLiteral("False");
    case io::JsonKind::True: return QStringLiteral("True");
    case io::JsonKind::Number: return QStringLiteral("Number");
    case io::JsonKind::String: return QStringLiteral("String");
    case io::JsonKind::Array: return QStringLiteral("Array");
    case io::JsonKind::Object: return QStringLiteral("Object");
    }
    return QStringLiteral("Undefined");
}

}  // namespace ondel::api
