/*
 * Trims the error, answers the margin code itself in any letter case and leaves other texts to
 * PlainError::Map.
 */
#include "shared/api/Friendly.h"

#include "shared/api/PlainError.h"

namespace ondel::api {

QString Friendly(const QString& error, const std::optional<QString>& body) {
    const QString trimmed = error.trimmed();
    if (trimmed.toUpper() == u"INSUFFICIENT_MARGIN")
        return QStringLiteral("No margin");
    return PlainError::Map(trimmed, true, body);
}

}  // namespace ondel::api
