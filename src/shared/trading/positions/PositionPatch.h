#pragma once

#include "shared/api/records/PositionInfo.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::trading {

enum class PatchResult { Added = 0, Updated = 1, Removed = 2, Unchanged = 3, Unusable = 4 };

// Applies the position carried by a trade answer or trading event to the list of open positions at
// once, and builds the arrival keys by which the second copy of an outcome is recognised.
class PositionPatch {
public:
    static std::optional<io::JsonElement> TryGetPosition(const io::JsonElement& payload);
    static bool IsFullDto(const io::JsonElement& position);
    static std::optional<double> ReadBalance(const io::JsonElement& payload);
    static bool IsClosed(const io::JsonElement& position);
    static PatchResult Apply(QList<api::PositionInfo>& positions, const io::JsonElement& position);
    static api::PositionInfo Merge(const api::PositionInfo& known, const io::JsonElement& position);

    static QStringList FillKeys(const QString& orderId, const QString& positionId);
    static QString CloseResponseKey(const QString& first, const QString& second);
    static QString CloseEventKey(const QString& positionId, const QString& closeVolume, const QString& realizedPnl);
    // A number text in one canonical form ("1.50" and "1.5" both give "1.5"); other text trimmed.
    static QString Num(const QString& text);

    // The timing suffix of a result line.
    static QString DoneIn(std::optional<qint64> milliseconds);
};

}  // namespace ondel::trading
