/*
 * Builds the fixed back-office data and turns it into JSON for the staff routes. The constructor
 * fills notifications, audit entries and incidents with times counted back from the nowMs it is
 * given, so their ages are the same in each run while the absolute times move. AddAudit gives out
 * the audit ids, for seeded and later entries alike. The JSON writers only read, and IncidentJson
 * also needs the current time to measure an incident that has not ended.
 */
#include "BackOffice.h"

#include "StaffGate.h"

#include "shared/io/JsonWriter.h"

using ondel::io::JsonWriter;

namespace {
constexpr qint64 HourMs = 3600 * 1000;
}

BackOffice::BackOffice(qint64 nowMs) {
    // The list keeps the order written here, so the newest notification has to stand first.
    Notifications = {
        {"ntf-3", "MARGIN_CALL", "Margin call", "Account 5001 reached its margin call level", "ACCOUNT", "5001",
         "5001", false, nowMs - 1 * HourMs},
        {"ntf-2", "WITHDRAWAL_REQUESTED", "Withdrawal requested", "250.00 USD from 5002", "ACCOUNT", "5002", "5002", false,
         nowMs - 2 * HourMs},
        {"ntf-1", "KYC_SUBMITTED", "KYC submitted", "Documents of 5001 wait for review", "ACCOUNT", "5001", "5001", true,
         nowMs - 3 * HourMs},
    };
    // Counts down because AddAudit puts each entry at the front. aud-1 is five days old and names
    // 5005; aud-5 is one day old, names 5001 and ends up first.
    for (int i = 5; i >= 1; --i)
        AddAudit(QStringLiteral("admin@ondel.localhost"), QStringLiteral("ACCOUNT_UPDATED"), QStringLiteral("Account updated"),
                 QStringLiteral("ACCOUNT"), QStringLiteral("500%1").arg(i), QStringLiteral("500%1").arg(i),
                 nowMs - i * 24 * HourMs);
    // inc-2 has an end of 0 and so is still active. inc-1 ran from 48 to 47 hours ago, which
    // IncidentJson reports as 3600 seconds.
    Incidents = {
        {"inc-2", "TRADING_HALT", "SYMBOL:XAUUSD", nowMs - 2 * HourMs, 0, "admin@ondel.localhost", QString(),
         "feed gap", QString()},
        {"inc-1", "TRADING_HALT", "ALL", nowMs - 48 * HourMs, nowMs - 47 * HourMs, "admin@ondel.localhost",
         "admin@ondel.localhost", "bridge outage", "bridge back"},
    };
}

void BackOffice::AddAudit(const QString& actor, const QString& action, const QString& label, const QString& entityType,
                          const QString& entityId, const QString& entityLabel, qint64 nowMs) {
    // Prepending keeps the newest entry first without a sort, as long as callers pass times that
    // do not go back.
    Audit.prepend({QStringLiteral("aud-%1").arg(_nextAudit++), actor, action, label, entityType, entityId, entityLabel, nowMs});
}

QByteArray BackOffice::SettingsJson() const {
    const Settings& s = Platform;
    JsonWriter w;
    w.BeginObject().Key("name").String(s.Name).Key("subdomain").String(s.Subdomain);
    w.Key("customDomain");
    if (s.CustomDomain.isEmpty())
        w.Null();
    else
        w.String(s.CustomDomain);
    w.Key("tier").String(s.Tier).Key("status").String(s.Status);
    w.Key("defaultAccountCurrency").String(s.DefaultAccountCurrency).Key("defaultAccountLeverage").Int(s.DefaultAccountLeverage);
    w.Key("withdrawalApproval").String(s.WithdrawalApproval);
    // An empty optional is written as null and not left out, so a reader can tell a limit that is
    // off from a missing field.
    for (const auto& [key, value] : {std::pair{"sessionTimeoutMinutes", s.SessionTimeoutMinutes}, std::pair{"auditRetentionDays", s.AuditRetentionDays}}) {
        w.Key(key);
        if (value)
            w.Int(*value);
        else
            w.Null();
    }
    w.Key("autoApproveWithdrawalMax").String(s.AutoApproveWithdrawalMax);
    w.Key("hedgingAllowed").Bool(s.HedgingAllowed).Key("passwordMaxAgeDays");
    if (s.PasswordMaxAgeDays)
        w.Int(*s.PasswordMaxAgeDays);
    else
        w.Null();
    w.Key("staffIpAllowlist");
    if (s.StaffIpAllowlist) {
        w.BeginArray();
        for (const QString& ip : *s.StaffIpAllowlist)
            w.String(ip);
        w.EndArray();
    } else {
        w.Null();
    }
    w.Key("negativeBalanceProtection").Bool(s.NegativeBalanceProtection);
    w.Key("pricingEngineEnabled").Bool(s.PricingEngineEnabled).EndObject();
    return w.Take();
}

QByteArray BackOffice::NotificationJson(const Notification& n) {
    JsonWriter w;
    w.BeginObject().Key("id").String(n.Id).Key("type").String(n.Type).Key("title").String(n.Title).Key("body").String(n.Body);
    w.Key("entityType").String(n.EntityType).Key("entityId").String(n.EntityId).Key("read").Bool(n.Read);
    w.Key("createdAt").String(StaffIso(n.CreatedMs)).Key("entityLabel").String(n.EntityLabel).EndObject();
    return w.Take();
}

QByteArray BackOffice::AuditJson(const AuditEntry& a) {
    JsonWriter w;
    w.BeginObject().Key("id").String(a.Id).Key("action").String(a.Action).Key("actorEmail").String(a.ActorEmail);
    w.Key("actionLabel").String(a.ActionLabel).Key("entityType").String(a.EntityType).Key("entityId").String(a.EntityId);
    w.Key("entityLabel").String(a.EntityLabel).Key("createdAt").String(StaffIso(a.AtMs));
    // The first 16 characters of the ISO text, yyyy-MM-ddTHH:mm, with the T turned into a space:
    // date, hours and minutes without seconds.
    w.Key("createdAtLabel").String(StaffIso(a.AtMs).left(16).replace(QLatin1Char('T'), QLatin1Char(' ')));
    w.Key("actorKind").String("STAFF").Key("source").String("BACKOFFICE").EndObject();
    return w.Take();
}

QByteArray BackOffice::IncidentJson(const Incident& i, qint64 nowMs) {
    JsonWriter w;
    w.BeginObject().Key("id").String(i.Id).Key("kind").String(i.Kind).Key("scope").String(i.Scope);
    w.Key("startedAt").String(StaffIso(i.StartedMs)).Key("endedAt");
    if (i.EndedMs)
        w.String(StaffIso(i.EndedMs));
    else
        w.Null();
    w.Key("startedBy").String(i.StartedBy).Key("endedBy").String(i.EndedBy);
    // A running incident is measured up to nowMs, an ended one up to its end. The division drops
    // the rest, so 1999 ms give 1.
    w.Key("durationSeconds").Int(((i.EndedMs ? i.EndedMs : nowMs) - i.StartedMs) / 1000);
    w.Key("active").Bool(i.EndedMs == 0).Key("reason").String(i.Reason).Key("endReason").String(i.EndReason).EndObject();
    return w.Take();
}
