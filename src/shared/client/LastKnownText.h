#pragma once

#include <QDateTime>
#include <QString>

namespace ondel::client {

// The "last known" label of cached prices.
class LastKnownText {
public:
    static QString For(const QDateTime& savedAt, const QDateTime& now);
};

}  // namespace ondel::client
