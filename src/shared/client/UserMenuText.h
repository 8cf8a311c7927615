#pragma once

#include <QString>
#include <QUrl>

#include <optional>

namespace ondel::client {

// The two texts of the user menu.
class UserMenuText {
public:
    static inline const QString ProfilePath = QStringLiteral("/room/profile");
    static std::optional<QUrl> PersonalAreaUrl(const QString& host);
    static QString AccountLine(const QString& mode, const QString& account);
};

}  // namespace ondel::client
