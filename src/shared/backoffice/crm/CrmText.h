#pragma once

#include "shared/backoffice/records/CrmClientList.h"
#include "shared/backoffice/records/CrmOwner.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// Wording, filter options, status tones and number texts of the CRM leads and clients screens. Status and stage
// comparisons are exact.
class CrmText {
public:
    using Option = std::pair<QString, QString>;   // (value, label)

    static inline const QString LeadsTitle = QStringLiteral("CRM · LEADS PIPELINE");
    static inline const QString ClientsTitle = QStringLiteral("CRM · CLIENTS");
    static inline const QString NewLead = QStringLiteral("+ NEW LEAD");
    static inline const QString ExportCsv = QStringLiteral("EXPORT CSV");
    static inline const QString NoClientReason = QStringLiteral("no trading account yet");
    static inline const QString AlreadyClientReason = QStringLiteral("already a client");
    static inline const QString CurrentReason = QStringLiteral("current status");
    static inline const QString OwnersReason = QStringLiteral("staff list not loaded");

    static QStringList LeadStatuses();
    static QList<Option> KycOptions();
    static QList<Option> StageOptions();
    static QList<Option> StatusOptions();

    static QString LeadKind(const std::optional<QString>& status);
    static QString KycKind(const QString& status);
    static QString KycWord(const QString& status);
    static QString StageKind(const QString& stage);
    static QList<Option> OwnerOptions(const QList<CrmOwner>& owners);
    static QList<Option> SourceOptions(const QStringList& sources);
    // The label of the first option with exactly the value; the value itself when none has it.
    static QString LabelOf(const QList<Option>& options, const QString& value);
    // A decimal text as "#,##0.00"; empty stays empty, a text that does not read is shown as sent.
    static QString Money(const QString& text);
    // 0 for an absent text or one that does not read.
    static double SortKey(const std::optional<QString>& text);
    static QString Deposits(const CrmLifetime& lifetime, const QString& currency);
    static QString Conversion(const QString& percent);
    static QString Count(const QMap<QString, int>& counts, const QString& key);
    static QString Stamp(const QString& time, const QString& author);
    static QString Due(const QString& time);
    static QString Shown(int shown, int total);
};

}  // namespace ondel::backoffice
