/*
 * Decides from an event's type, scope and reason whether the badges, the shell or a given screen
 * must be fetched again. The tests keep no state, so they can run in any order. Configuration
 * events are narrowed by ConfigScope, and a missing scope is taken as possibly touching
 * everything, which costs a fetch but never leaves old data on view.
 */
#include "shared/backoffice/framework/BadgeEvents.h"

#include <QStringList>

namespace ondel::backoffice {

QString BadgeEvents::ConfigScope(const api::AdminEvent& e) {
    if (!e.Payload.IsObject())
        return {};
    return e.Text(u"scope").toLower();
}

// Case and dashes are evened out first, so "Stop-Out" becomes "stop_out" and matches; only the
// start counts, so trailing detail does no harm.
bool BadgeEvents::IsStopOutReason(const QString& reason) {
    const QString r = reason.toLower().replace(u'-', u'_');
    return r.startsWith(QLatin1String("stop_out")) || r.startsWith(QLatin1String("stopout")) || r.startsWith(QLatin1String("coverage"));
}

bool BadgeEvents::AffectsBadges(const api::AdminEvent& e) {
    const QString t = e.Type.toLower();
    const auto begins = [&t](std::initializer_list<const char*> words) {
        for (const char* w : words)
            if (t.startsWith(QLatin1String(w)))
                return true;
        return false;
    };
    if (begins({"dealing", "dealer", "funds"}))
        return true;
    if (t.contains(QLatin1String("funds_resolved")) || t.contains(QLatin1String("fundsrequest")))
        return true;
    if (begins({"kyc", "liveaccount", "approval", "leveragerequest", "ibpayoutrequest"}))
        return true;
    // Matched whole, not by prefix, so other order events do not cause a fetch.
    static const QStringList refusals{"orderrejected", "order.rejected", "orderrequoted", "order.requoted", "ordercancelled", "order.cancelled"};
    if (refusals.contains(t))
        return true;
    if (begins({"margin", "stopout", "stop_out"}))
        return true;
    // Ordinary position events are left out; only a forced close, told by its reason, counts.
    if (t.startsWith(QLatin1String("position")) && IsStopOutReason(e.Text(u"reason")))
        return true;
    if (t.startsWith(QLatin1String("config"))) {
        const QString scope = ConfigScope(e);
        return scope.isEmpty() || scope == u"kyc" || scope == u"permissions" || scope == u"mirror";
    }
    return false;
}

bool BadgeEvents::AffectsShell(const api::AdminEvent& e) {
    if (!e.Type.startsWith(QLatin1String("config"), Qt::CaseInsensitive))
        return false;
    const QString scope = ConfigScope(e);
    return scope.isEmpty() || scope == u"permissions" || scope == u"settings";
}

bool BadgeEvents::ScreenWants(const api::AdminEvent& e, const QSet<QString>& topics, const std::optional<QSet<QString>>& configScopes) {
    const QString family = e.Family();
    if (!topics.contains(family))
        return false;
    if (family != u"config" || !configScopes)
        return true;
    // The scope arrives in lower case, so configScopes must hold lower-case words. An empty set
    // still lets events without a scope through.
    const QString scope = ConfigScope(e);
    return scope.isEmpty() || configScopes->contains(scope);
}

}  // namespace ondel::backoffice
