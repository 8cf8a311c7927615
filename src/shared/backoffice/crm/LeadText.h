#pragma once

#include "shared/backoffice/records/Lead.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Wording, statuses and statistics of the plain leads screen. "CONVERTED" is shown as "BECAME CLIENT".
class LeadText {
public:
    static inline const QString Title = QStringLiteral("LEADS");
    static inline const QString Add = QStringLiteral("ADD LEAD");
    static inline const QString Name = QStringLiteral("NAME");
    static inline const QString Email = QStringLiteral("E-MAIL");
    static inline const QString Phone = QStringLiteral("PHONE");
    static inline const QString Country = QStringLiteral("COUNTRY");
    static inline const QString Source = QStringLiteral("CAME FROM");
    static inline const QString Status = QStringLiteral("STATUS");
    static inline const QString Account = QStringLiteral("CLIENT ACCOUNT");
    static inline const QString Notes = QStringLiteral("NOTES");
    static inline const QString Created = QStringLiteral("CREATED");
    static inline const QString Owner = QStringLiteral("ASSIGNED TO");
    static inline const QString StatusTitle = QStringLiteral("CHANGE LEAD STATUS");
    static inline const QString LinkTitle = QStringLiteral("MARK LEAD AS CLIENT");
    static inline const QString CreateTitle = QStringLiteral("MARK LEAD AS CLIENT · CREATE ACCOUNT");
    static inline const QString NewTitle = QStringLiteral("NEW LEAD");
    static inline const QString NotesTitle = QStringLiteral("LEAD NOTES");

    // (key, label) of the filter chips, in order.
    static QList<std::pair<QString, QString>> Chips();
    static QString StatusText(const QString& status);
    static QString StatusKind(const std::optional<QString>& status);
    // New, contacted and qualified leads are still open.
    static bool Open(const std::optional<QString>& status);
    static QString Stat(int shown, int total, int converted);
    static QString LostManyTitle(int count);
};

}  // namespace ondel::backoffice
