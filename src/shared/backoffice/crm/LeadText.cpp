#include "shared/backoffice/crm/LeadText.h"

namespace ondel::backoffice {

QList<std::pair<QString, QString>> LeadText::Chips() {
    return {{QStringLiteral("OPEN"), QStringLiteral("OPEN")},           {QStringLiteral("NEW"), QStringLiteral("NEW")},
            {QStringLiteral("CONTACTED"), QStringLiteral("CONTACTED")}, {QStringLiteral("QUALIFIED"), QStringLiteral("QUALIFIED")},
            {QStringLiteral("CONVERTED"), QStringLiteral("BECAME CLIENT")}, {QStringLiteral("LOST"), QStringLiteral("LOST")},
            {QStringLiteral("ALL"), QStringLiteral("ALL")}};
}

QString LeadText::StatusText(const QString& status) { return status == u"CONVERTED" ? QStringLiteral("BECAME CLIENT") : status; }

QString LeadText::StatusKind(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    if (s == u"CONVERTED")
        return QStringLiteral("ok");
    if (s == u"LOST")
        return QStringLiteral("bad");
    return s == u"NEW" ? QStringLiteral("wait") : QStringLiteral("info");
}

bool LeadText::Open(const std::optional<QString>& status) {
    const QString s = status.value_or(QString());
    return s == u"NEW" || s == u"CONTACTED" || s == u"QUALIFIED";
}

QString LeadText::Stat(int shown, int total, int converted) {
    return QStringLiteral("%1 SHOWN OF %2 · %3 BECAME CLIENTS").arg(shown).arg(total).arg(converted);
}

QString LeadText::LostManyTitle(int count) {
    return count == 1 ? QStringLiteral("MARK LEAD LOST") : QStringLiteral("MARK %1 LEADS LOST").arg(count);
}

}  // namespace ondel::backoffice
