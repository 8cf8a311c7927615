#pragma once

#include "shared/api/records/BulkLevel.h"
#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/JsonBody.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::trading {

// A stop-loss or take-profit level typed on a symbol group's row, applied to every position of the group.
class GroupLevelEdit {
public:
    static inline const QString Placeholder;
    static inline const QString Custom;

    // Legs are (lots, is-buy) pairs.
    static QString Hint(const QList<std::pair<double, bool>>& legs);
    // Exactly one of the level and the error is present.
    static std::pair<std::optional<api::BulkLevel>, std::optional<QString>> LevelOf(const QString& text, int digits);
    static api::JsonBody::Object Body(const QStringList& positionIds, bool isStopLoss, const api::BulkLevel& level);
    static QString ResultText(const QString& head, const QList<api::BulkModifyRow>& rows,
                              const std::function<std::optional<QString>(const QString&)>& labelOf);
    static QString Common(const QStringList& values);
    static QString Summary(const QStringList& values) { return Common(values); }
    // (label, level text) per leg.
    static QString CustomTip(const QList<std::pair<QString, QString>>& pairs);
    static QString Tip(int n);
};

}  // namespace ondel::trading
