/*
 * Declares the texts of the platform settings screen and the result types its parsers return.
 * Stored values go out through the Value functions, where an absent optional becomes a word, and
 * typed text comes in through the Parse functions, where blank or "off" becomes an absent value
 * again. EngineLiveText does the same job for the live pilot of one account. All functions are
 * static and share nothing but the constants.
 */
#pragma once

#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Labels, shown values and the reading of what an administrator types on the platform settings screen.
class CfgText {
public:
    static inline const QString HedgingLabel = QStringLiteral("Hedging allowed");
    static inline const QString SessionLabel = QStringLiteral("Session timeout (minutes)");
    static inline const QString AuditLabel = QStringLiteral("Audit log kept for (days)");
    static inline const QString PasswordIntervalLabel = QStringLiteral("Password change interval (days)");
    static inline const QString AllowedIpLabel = QStringLiteral("Allowed IP addresses");
    // Shown for a setting that is not set, and the parsers accept the same word as input, so a
    // displayed value can be typed back.
    static inline const QString Off = QStringLiteral("off");
    static inline const QString KeptForever = QStringLiteral("kept forever");
    // The session and audit bounds are also written out in the error texts of ParseSession and
    // ParseAudit, so a change here needs the same change there.
    static constexpr int MinSessionMinutes = 5;
    static constexpr int MaxSessionMinutes = 43200;
    static constexpr int MinAuditDays = 365;
    // Text, not a number; ParsePasswordInterval has its own 7, and the two have to be kept equal.
    static inline const QString MinPasswordDays = QStringLiteral("7");
    // Also spelled out in the error text of ParseIpList.
    static constexpr int MaxIpAddresses = 50;

    // Three outcomes: not Ok with an Error, Ok without HasValue for off, and Ok with a Value.
    // Value is 0 in the first two, so test the flags before using it.
    struct Whole {
        QString Error;
        bool Ok = false;
        bool HasValue = false;   // false: the setting is off
        int Value = 0;
        bool operator==(const Whole&) const = default;
    };
    // An empty Value alone does not tell off from invalid; Ok does. The amount stays text, so it
    // never passes through a double.
    struct Amount {
        std::optional<QString> Value;   // the normalised amount; none when off or invalid
        QString Error;
        bool Ok = false;
        bool operator==(const Amount&) const = default;
    };
    // A list refused for its length still carries the addresses that were read, so check Ok before
    // using them.
    struct IpList {
        QStringList Addresses;   // empty when off
        QString Error;
        bool Ok = false;
        bool operator==(const IpList&) const = default;
    };

    static QString Withdrawal(const QString& mode);
    // Any mode other than exactly "SINGLE", an unknown or empty one included, leads to "SINGLE".
    static QString SwitchTo(const QString& mode) { return mode == u"SINGLE" ? QStringLiteral("DUAL") : QStringLiteral("SINGLE"); }
    static QString AutoApproveLabel(const QString& currency) { return QStringLiteral("Auto-approve withdrawals up to") + Ccy(currency); }
    static QString Ccy(const QString& currency);
    static QString AutoApproveValue(const QString& stored);
    static QString Hedging(bool allowed) { return allowed ? QStringLiteral("YES") : QStringLiteral("NO"); }
    static QString HedgingConfirm(bool allowed);
    // Only an absent value reads "off"; a stored 0 would show as "0".
    static QString SessionValue(std::optional<int> minutes) { return minutes ? QString::number(*minutes) : Off; }
    static QString AuditValue(std::optional<int> days) { return days ? QString::number(*days) : KeptForever; }
    static QString PasswordIntervalValue(std::optional<int> days) { return days ? QString::number(*days) : Off; }
    static QString AllowedIpValue(const std::optional<QStringList>& addresses);
    static QString AppVersion(const QString& version, const QString& build);

    // Both bounds are inclusive. Blank and "off" are accepted before the bounds are looked at, so
    // a minimum does not prevent switching off.
    static Whole ParseWhole(const std::optional<QString>& text, int minimum, int maximum, const QString& error);
    static Whole ParseSession(const std::optional<QString>& text);
    // Off means no time limit here: the entries are kept forever, as AuditValue words it.
    static Whole ParseAudit(const std::optional<QString>& text);
    static Whole ParsePasswordInterval(const std::optional<QString>& text);
    // "1,250.5" reads as "1250.5"; "0" is off, "0.00" is refused.
    static Amount ParseAmount(const std::optional<QString>& text);
    static IpList ParseIpList(const std::optional<QString>& text);
};

// Putting one live account on, or taking it off, the engine's live pilot.
class EngineLiveText {
public:
    static inline const QString Menu = QStringLiteral("Live pilot…");
    static inline const QString Title = QStringLiteral("LIVE PILOT");
    static inline const QString Note =
        QStringLiteral("A reason is required and recorded. The brokerage-wide pilot switch is set separately and is not changed here.");

    static QString Button(bool putOn) { return putOn ? QStringLiteral("PUT ON PILOT") : QStringLiteral("TAKE OFF PILOT"); }
    static QString Done(const QString& account, bool on) { return account + QStringLiteral(" · live pilot ") + (on ? QStringLiteral("on") : QStringLiteral("off")); }
    // The mode must be exactly "LIVE", with the first flag set and the second clear.
    static bool Offer(const QString& accountMode, bool first, bool second) { return first && !second && accountMode == u"LIVE"; }
    // (engine-live flag, allowlist flag): each true only for the JSON value true.
    static std::pair<bool, bool> Read(const io::JsonElement& settings);
    static QList<ImpactRow> Impact(const QString& account, bool onNow, bool switchOn);
};

}  // namespace ondel::backoffice
