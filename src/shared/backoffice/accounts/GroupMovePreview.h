#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/io/Json.h"

#include <QList>

#include <QString>

#include <optional>

namespace ondel::backoffice {

// What moving one account into another group would do to it. The same reader takes a normal preview and the
// server's refusal body {"code": "LEVERAGE_MOVE_BELOW_STOPOUT", "reason": ...}.
class GroupMovePreview {
public:
    static inline const QString BelowStopOutCode = QStringLiteral("LEVERAGE_MOVE_BELOW_STOPOUT");
    static inline const QString NoPreviewNote = QStringLiteral(
        "The server does not send a leverage preview yet: the account takes the new group's leverage when it is lower.");

    struct Figures {
        std::optional<int> NewLeverage;
        QString NewMarginUsed;
        QString NewMarginLevel;
        bool BelowStopOut = false;
        QString Reason;

        bool operator==(const Figures&) const = default;
    };

    // Never refuses: a missing or mistyped member keeps its default.
    static Figures FromJson(const io::JsonElement& answer);
    // The confirmation rows: leverage (amber when it drops), margin used and margin level after the move.
    static QList<ImpactRow> Rows(const Figures& figures, int currentLeverage);
    // Why the move is refused; empty when it may go ahead.
    static QString Refusal(const Figures& figures);
};

}  // namespace ondel::backoffice
