#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// What moving one account into another group would do to it. The same reader takes a normal preview and the
// server's refusal body {"code": "LEVERAGE_MOVE_BELOW_STOPOUT", "reason": ...}.
class GroupMovePreview {
public:
    static inline const QString BelowStopOutCode = QStringLiteral("LEVERAGE_MOVE_BELOW_STOPOUT");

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
};

}  // namespace ondel::backoffice
