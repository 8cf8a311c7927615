#pragma once

#include <QString>

namespace ondel::api {

// The random id of this process, sent on every request so that the terminal can tell its own actions
// from those of other devices when trading events come back.
class ClientInstance {
public:
    static inline const QString Header = QStringLiteral("x-client-instance");
    static inline const QString EventField = QStringLiteral("origin_client_id");

    // 32 lower-case hexadecimal digits, made once per process.
    static const QString& Id();
    static bool IsMine(const QString& id) { return !id.isEmpty() && id == Id(); }
    static bool IsOther(const QString& id) { return !id.isEmpty() && id != Id(); }
};

}  // namespace ondel::api
