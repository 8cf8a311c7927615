#pragma once

#include "shared/api/TradingEvent.h"

#include <QSet>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// Which staff-stream events make the badges, the shell or a screen stale. Counts never change from an event:
// an event only tells the caller to fetch again.
class BadgeEvents {
public:
    static bool AffectsBadges(const api::AdminEvent& e);
    static bool AffectsShell(const api::AdminEvent& e);
    static bool IsStopOutReason(const QString& reason);
    // A screen listening to these event families (and, for configuration changes, these scopes; none: all).
    static bool ScreenWants(const api::AdminEvent& e, const QSet<QString>& topics, const std::optional<QSet<QString>>& configScopes);

private:
    static QString ConfigScope(const api::AdminEvent& e);
};

}  // namespace ondel::backoffice
