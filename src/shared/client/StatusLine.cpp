/*
 * Splits a status text into a left half and a message at its last spaced middle dot, and puts the
 * brand name in front of a text that has no left half.
 */
#include "shared/client/StatusLine.h"

namespace ondel::client {

std::pair<QString, QString> StatusLine::Split(const QString& text) {
    const QString t = text.trimmed();
    const QString sep = QStringLiteral(" \u00b7 ");
    const qsizetype at = t.lastIndexOf(sep);
    if (at > 0)
        return {t.left(at), t.mid(at + sep.size())};
    return {QString(), t};
}

std::pair<QString, QString> StatusLine::Compose(const QString& text, const QString& brandName) {
    auto [left, message] = Split(text);
    if (!left.isEmpty() || brandName.isEmpty())
        return {left, message};
    // Only the first letter stays upper case, so "CONNECTION LOST" becomes "Connection lost".
    if (message.isEmpty())
        message = QStringLiteral("Offline");
    else if (message.size() == 1)
        message = message.toUpper();
    else
        message = message.left(1).toUpper() + message.mid(1).toLower();
    return {brandName, message};
}

}  // namespace ondel::client
