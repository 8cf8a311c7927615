#pragma once

#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace ondel::api {
class ApiClient;
}

namespace ondel::trading {

// The share card's price line: the candles of the trade's span turned into points. Never throws.
class ShareSparkLoader {
public:
    static constexpr int TimeoutMs = 3000;
    static constexpr int MaxCandles = 300;

    static std::optional<qint64> ParseMs(const QString& text);
    // `endMs` is the card's moment; a closed trade asks for the bars up to it, an open one for the newest.
    static QCoro::Task<std::optional<QList<double>>> LoadAsync(api::ApiClient& api, QString symbol, QString openIso, qint64 endMs,
                                                               double entry, double exit, bool isBuy, bool closed);
};

}  // namespace ondel::trading
