/*
 * Describes position menus and bulk-close choices as plain values that a view can draw and
 * compare. Build yields a flat list of items, which Groups sorts into sections; the classes have
 * only static members and keep no state of their own.
 */
#pragma once

#include "shared/api/records/PositionInfo.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::trading {

// The context menu of one open position, with the reason shown for every disabled item.
class TerminalPositionMenu {
public:
    enum class Section { Top = 0, StopLoss = 1, Close = 2 };

    struct Item {
        QString Id;
        QString Label;
        Section InSection = Section::Top;
        bool Enabled = true;
        // Empty exactly when Build leaves the item enabled.
        QString Reason;
        bool Danger = false;
        QString KeyHint;
        // Unset for a plain item; a set but empty list is a submenu that has no entries.
        std::optional<QList<Item>> Children;
        bool operator==(const Item&) const = default;
    };

    static inline const QString PendingReason = QStringLiteral("close waiting for dealer");
    static inline const QString MinLotReason = QStringLiteral("minimum lot");
    static inline const QString NotInProfitReason = QStringLiteral("not in profit");
    static inline const QString AtOpenReason = QStringLiteral("stop loss already at open");

    // The minimum is in lots, like the position's volume, and profit tells whether the position is
    // in profit now.
    static QList<Item> Build(const api::PositionInfo& position, const QList<api::PositionInfo>& positions, double minimum,
                             bool profit);
    static QList<std::pair<Section, QList<Item>>> Groups(const QList<Item>& items);
    static QString Heading(Section section);
    static QString BreakEvenReason(const api::PositionInfo& position, bool profit);
    static QString BreakEvenTip(const QString& reason);
};

// The bulk-close buttons, their confirmation wording and the narrowing options of the close scope.
class BulkCloseMenu {
public:
    struct Option {
        QString Label;
        // One of "ALL", "BUY" or "SELL", the values Describe understands.
        QString Direction;
        // Unset means every symbol.
        std::optional<QString> Symbol;
        bool operator==(const Option&) const = default;
    };

    static QString ButtonText(const QString& filter);
    static QString ConfirmTitle(const QString& filter);
    static QList<Option> Options(const QString& filter, const QString& symbol);
    static QString Describe(const QString& filter, const QString& direction, const std::optional<QString>& symbol, int count);
};

}  // namespace ondel::trading
