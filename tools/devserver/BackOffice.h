#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The seeded back-office data behind the staff routes, the same in every run so that suites can rely on it:
// notifications, the audit trail (new entries are written by the staff routes as they act), emergency
// incidents, report figures and the broker's platform settings.
class BackOffice {
public:
    struct Notification {
        QString Id;
        QString Type;
        QString Title;
        QString Body;
        QString EntityType;
        QString EntityId;
        QString EntityLabel;
        bool Read = false;
        qint64 CreatedMs = 0;
    };
    struct AuditEntry {
        QString Id;
        QString ActorEmail;
        QString Action;         // "STAFF_CREATED", "SETTINGS_CHANGED", …
        QString ActionLabel;
        QString EntityType;
        QString EntityId;
        QString EntityLabel;
        qint64 AtMs = 0;
    };
    struct Incident {
        QString Id;
        QString Kind;
        QString Scope;
        qint64 StartedMs = 0;
        qint64 EndedMs = 0;     // 0: still active
        QString StartedBy;
        QString EndedBy;
        QString Reason;
        QString EndReason;
    };
    // The platform settings. Money limits stay decimal texts.
    struct Settings {
        QString Name = QStringLiteral("Ondel Dev Broker");
        QString Subdomain = QStringLiteral("dev");
        QString CustomDomain;
        QString Tier = QStringLiteral("PRO");
        QString Status = QStringLiteral("ACTIVE");
        QString DefaultAccountCurrency = QStringLiteral("USD");
        int DefaultAccountLeverage = 100;
        QString WithdrawalApproval = QStringLiteral("SINGLE");
        std::optional<int> SessionTimeoutMinutes = 60;   // none: off
        std::optional<int> AuditRetentionDays = 365;     // none: kept forever
        QString AutoApproveWithdrawalMax = QStringLiteral("500.00");
        bool HedgingAllowed = true;
        std::optional<int> PasswordMaxAgeDays;
        std::optional<QStringList> StaffIpAllowlist;
        bool NegativeBalanceProtection = true;
        bool PricingEngineEnabled = false;
    };

    explicit BackOffice(qint64 nowMs);

    QList<Notification> Notifications;   // newest first
    QList<AuditEntry> Audit;             // newest first
    QList<Incident> Incidents;           // newest first
    Settings Platform;
    QList<QByteArray> Groups;            // the trading groups as JSON objects, in list order

    void AddAudit(const QString& actor, const QString& action, const QString& label, const QString& entityType,
                  const QString& entityId, const QString& entityLabel, qint64 nowMs);

    QByteArray SettingsJson() const;
    static QByteArray NotificationJson(const Notification& n);
    static QByteArray AuditJson(const AuditEntry& a);
    static QByteArray IncidentJson(const Incident& i, qint64 nowMs);

private:
    int _nextAudit = 1;
};
