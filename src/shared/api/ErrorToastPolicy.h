#pragma once

#include "shared/api/ApiFailure.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <mutex>
#include <optional>

namespace ondel::api {

// Decides which failed reads are worth a toast, words it by the screen the read belonged to, and holds
// back repeats of one endpoint and status for 5 minutes.
class ErrorToastPolicy {
public:
    static constexpr qint64 WindowMs = 5 * 60 * 1000;
    static inline const QString ConnectionLost = QStringLiteral("Connection lost. Retrying\u2026");

    std::optional<QString> Decide(const ApiFailure& failure, const QDateTime& now);

    static QString Endpoint(const QString& path);
    static QString ScreenName(const QString& path);

private:
    std::mutex _gate;
    QHash<QString, QDateTime> _lastShown;
};

}  // namespace ondel::api
