/*
 * Produces the wording, menus and bulk sign-out plan for a staff member's own sessions and
 * two-step sign-in, and turns raw time and user-agent text into short readable text. The results
 * depend on the arguments alone; the only lasting state is two compiled patterns, each built on
 * first use and then shared. The menu functions take the device text ready-made and do not derive
 * it from the row.
 */
#include "shared/backoffice/staff/SecText.h"

#include <QDateTime>
#include <QLocale>
#include <QTimeZone>

namespace ondel::backoffice {

QString SecText::Stat(int sessions) {
    return QString::number(sessions) + (sessions == 1 ? QStringLiteral(" DEVICE") : QStringLiteral(" DEVICES"));
}

QString SecText::PolicyValue(bool required) {
    return required ? QStringLiteral("YES · FOR EVERY STAFF MEMBER") : QStringLiteral("NO · ") + OptionalStatus;
}

QString SecText::SetUpValue(bool setUp) { return setUp ? QStringLiteral("YES · AUTHENTICATOR APP") : QStringLiteral("NOT SET UP"); }

QString SecText::TwoFactorNote(bool required, bool setUp) {
    if (!required)
        return setUp ? QStringLiteral("Optional for your broker: you can turn it off. Lost the phone? The platform administrator can reset it.")
                     : QStringLiteral("Optional for your broker: set it up to protect your login, or sign in without it.");
    return setUp ? QStringLiteral("Lost the phone and signed out? The platform administrator can reset your two-step sign-in; you set up a "
                                  "new device at your next sign-in.")
                 : QStringLiteral("Two-step sign-in (2FA) is required for every staff login: set it up to use the backoffice.");
}

// Without a set-up there is nothing to reset or turn off, so that case is decided before the
// policy is looked at. Turning off is offered only where the broker leaves 2FA optional.
QStringList SecText::TwoFactorButtons(bool required, bool setUp) {
    if (!setUp)
        return {QStringLiteral("SET UP 2FA")};
    if (required)
        return {QStringLiteral("RESET 2FA · NEW DEVICE")};
    return {QStringLiteral("RESET 2FA · NEW DEVICE"), QStringLiteral("TURN OFF 2FA")};
}

EntityMenuDef SecMenu::Build(const AdminSessionRow& row, const QString& deviceText) {
    // The reason and the flag built from it go together: the current session gets ThisReason and a
    // false flag, another session an empty reason and true.
    const QString reason = row.Current ? SecText::ThisReason : QString();
    return {row.Current ? deviceText + QStringLiteral(" · ") + SecText::This : deviceText,
            {{QStringLiteral("revoke"), QStringLiteral("Sign out this device…"), MenuSection::Access, reason.isEmpty(), reason, {}, true}}};
}

PickerModel SecMenu::CopyItems(const AdminSessionRow& row, const QString& deviceText) {
    const bool hasIp = !row.Ip.isEmpty();
    return {{{QStringLiteral("device"), QStringLiteral("Device"), deviceText, true, {}},
             {QStringLiteral("ip"), QStringLiteral("IP address"), row.Ip, hasIp, hasIp ? QString() : QStringLiteral("no IP address")}},
            {}};
}

SecMenu::Plan SecMenu::RevokePlan(const QList<AdminSessionRow>& rows) {
    Plan plan;
    for (const AdminSessionRow& r : rows)
        if (!r.Current)
            plan.Take.append(r);
    // Derived from the sizes, so Take and Skipped add up to the rows given: three rows with one
    // current give two taken and one skipped.
    plan.Skipped = int(rows.size() - plan.Take.size());
    return plan;
}

std::pair<QString, QString> SignInText95::Split(const QString& time) {
    QDateTime at = QDateTime::fromString(time.trimmed(), Qt::ISODateWithMs);
    if (!at.isValid())
        return {time, QString()};
    // Qt marks a time without an offset as local. Setting the zone keeps the digits and only
    // changes their meaning; without this step toUTC() would shift them by the machine's own
    // offset. A text ending in 14:07:09+02:00 does not come here and yields 12:07:09.
    if (at.timeSpec() == Qt::LocalTime)   // no offset in the text: UTC
        at.setTimeZone(QTimeZone::utc());
    const QDateTime utc = at.toUTC();
    // The C locale keeps month names in English whatever the machine's language.
    const QLocale c = QLocale::c();
    return {c.toString(utc.date(), QStringLiteral("d MMM")), c.toString(utc.time(), QStringLiteral("HH:mm:ss"))};
}

const QRegularExpression& DeviceText::Build() {
    // Group 1 is the application word and group 2 a three-part version:
    // "OndelBuild/x-terminal-1.2.3" gives "terminal" and "1.2.3".
    static const QRegularExpression re(QStringLiteral(R"(OndelBuild/[a-z0-9-]*?-(terminal|backoffice)-(\d+\.\d+\.\d+))"));
    return re;
}

const QRegularExpression& DeviceText::Mobile() {
    static const QRegularExpression re(QStringLiteral(R"(-Mobile/(\d+(?:\.\d+)*))"));
    return re;
}

QString DeviceText::Platform(const QString& userAgent) {
    const QString text = userAgent.trimmed();
    if (text.isEmpty())
        return QStringLiteral("Unknown device");
    if (const auto m = Build().match(text); m.hasMatch())
        return QStringLiteral("Windows ") + m.captured(1) + u' ' + m.captured(2);
    if (const auto m = Mobile().match(text); m.hasMatch())
        return QStringLiteral("Mobile app ") + m.captured(1);
    // Browsers put "Mozilla" in their user agent, so a text without it is shown as it came, cut to
    // 40 characters plus an ellipsis.
    if (!text.contains(QLatin1String("Mozilla")))
        return text.size() > 40 ? text.left(40) + QStringLiteral("…") : text;
    QString platform;
    // The order matters: Android browsers also name Linux, and iPhone browsers also say "like Mac
    // OS X", so the narrower words must be tested first.
    if (text.contains(QLatin1String("Android")))
        platform = QStringLiteral("Android");
    else if (text.contains(QLatin1String("iPhone")) || text.contains(QLatin1String("iPad")))
        platform = QStringLiteral("iPhone");
    else if (text.contains(QLatin1String("Windows")))
        platform = QStringLiteral("Windows");
    else if (text.contains(QLatin1String("Mac")))
        platform = QStringLiteral("Mac");
    else if (text.contains(QLatin1String("Linux")))
        platform = QStringLiteral("Linux");
    return platform.isEmpty() ? QStringLiteral("Web browser") : QStringLiteral("Web browser · ") + platform;
}

}  // namespace ondel::backoffice
