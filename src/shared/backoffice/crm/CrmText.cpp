/*
 * Maps the raw values of CRM leads and clients to display texts, filter options and tone codes.
 * Options are (value, label) pairs: the first is what a filter compares, the second what the user
 * reads, and LabelOf goes from one to the other. Amounts arrive as decimal text and pass through
 * ExactDecimal, once for display in Money and once for ordering in SortKey.
 */
#include "shared/backoffice/crm/CrmText.h"

#include "shared/backoffice/framework/DashboardTexts.h"
#include "shared/core/ExactDecimal.h"

namespace ondel::backoffice {

// StatusOptions is built from this list, so a status added here shows up in the filter as well;
// LeadKind needs its own branch if the status is to have a tone.
QStringList CrmText::LeadStatuses() {
    return {QStringLiteral("NEW"), QStringLiteral("CONTACTED"), QStringLiteral("DEMO"), QStringLiteral("FUNDED"), QStringLiteral("LOST")};
}

QList<CrmText::Option> CrmText::KycOptions() {
    return {{QStringLiteral("ALL"), QStringLiteral("ALL")},
            {QStringLiteral("APPROVED"), QStringLiteral("APPROVED")},
            {QStringLiteral("PENDING"), QStringLiteral("PENDING")},
            {QStringLiteral("REJECTED"), QStringLiteral("REJECTED")},
            {QStringLiteral("NONE"), QStringLiteral("NONE")}};
}

QList<CrmText::Option> CrmText::StageOptions() {
    return {{QStringLiteral("ALL"), QStringLiteral("ALL")},
            {QStringLiteral("ACTIVE"), QStringLiteral("ACTIVE")},
            {QStringLiteral("FUNDED"), QStringLiteral("FUNDED")},
            {QStringLiteral("DORMANT"), QStringLiteral("DORMANT")}};
}

QList<CrmText::Option> CrmText::StatusOptions() {
    // "ALL" goes first, followed by the five lead statuses in their listed order, which makes six
    // options.
    QList<Option> options{{QStringLiteral("ALL"), QStringLiteral("ALL")}};
    for (const QString& s : LeadStatuses())
        options.append({s, s});
    return options;
}

QString CrmText::LeadKind(const std::optional<QString>& status) {
    // An absent status is treated as an empty one and ends at "b", as DEMO does.
    const QString s = status.value_or(QString());
    if (s == u"NEW")
        return QStringLiteral("info");
    if (s == u"CONTACTED")
        return QStringLiteral("wait");
    if (s == u"FUNDED")
        return QStringLiteral("ok");
    return s == u"LOST" ? QStringLiteral("bad") : QStringLiteral("b");
}

QString CrmText::KycKind(const QString& status) {
    if (status == u"APPROVED")
        return QStringLiteral("ok");
    if (status == u"PENDING")
        return QStringLiteral("wait");
    // "NONE", an empty status and unknown ones share the neutral tone.
    return status == u"REJECTED" ? QStringLiteral("bad") : QStringLiteral("b");
}

// The word for a missing status matches the "NONE" value in KycOptions.
QString CrmText::KycWord(const QString& status) { return status.isEmpty() ? QStringLiteral("NONE") : status; }

QString CrmText::StageKind(const QString& stage) {
    if (stage == u"FUNDED")
        return QStringLiteral("ok");
    // ACTIVE has no tone of its own and falls to "b" together with unknown stages.
    return stage == u"DORMANT" ? QStringLiteral("wait") : QStringLiteral("b");
}

QList<CrmText::Option> CrmText::OwnerOptions(const QList<CrmOwner>& owners) {
    // "NONE" is a reserved value here, next to the owner ids that follow, and stands for leads
    // without an owner.
    QList<Option> options{{QStringLiteral("ALL"), QStringLiteral("ALL")}, {QStringLiteral("NONE"), QStringLiteral("UNASSIGNED")}};
    for (const CrmOwner& o : owners)
        options.append({o.Id, o.Handle});
    return options;
}

QList<CrmText::Option> CrmText::SourceOptions(const QStringList& sources) {
    QList<Option> options{{QStringLiteral("ALL"), QStringLiteral("ALL")}};
    // Empty sources are dropped, since they would give a blank entry; the order is kept and
    // duplicates are not removed.
    for (const QString& s : sources)
        if (!s.isEmpty())
            options.append({s, s});
    return options;
}

QString CrmText::LabelOf(const QList<Option>& options, const QString& value) {
    for (const Option& o : options)
        if (o.first == value)
            return o.second;
    return value;
}

QString CrmText::Money(const QString& text) {
    if (text.isEmpty())
        return text;
    const auto value = core::ExactDecimal::Parse(text);
    // "1234.5" becomes "1,234.50".
    return value ? value->Format(u"#,##0.00") : text;
}

double CrmText::SortKey(const std::optional<QString>& text) {
    const auto value = core::ExactDecimal::Parse(text.value_or(QString()));
    // An unreadable text ties with a real zero in a sort. The double serves as an ordering key,
    // while the displayed amount is formatted from the exact value.
    return value ? value->ToDouble() : 0;
}

QString CrmText::Deposits(const CrmLifetime& lifetime, const QString& currency) {
    // Deposits of "1500" with "USD" read "1,500.00 USD"; without a currency the trailing space is
    // left out too.
    return currency.isEmpty() ? Money(lifetime.Deposits) : Money(lifetime.Deposits) + u' ' + currency;
}

QString CrmText::Conversion(const QString& percent) { return percent.isEmpty() ? QString() : percent + u'%'; }

// A key missing from the map counts as 0, so the result is never empty.
QString CrmText::Count(const QMap<QString, int>& counts, const QString& key) { return QString::number(counts.value(key, 0)); }

QString CrmText::Stamp(const QString& time, const QString& author) {
    // Only the time is put in capitals; the author's name is appended afterwards and keeps its
    // spelling.
    const QString at = DayLabels::DayTime(time).toUpper();
    return author.isEmpty() ? at : at + QStringLiteral(" · ") + author;
}

QString CrmText::Due(const QString& time) { return time.isEmpty() ? QString() : DayLabels::DayTime(time).toUpper(); }

QString CrmText::Shown(int shown, int total) {
    // 50 of 200 reads "50 SHOWN OF 200" and 50 of 50 reads "50 SHOWN". When shown is not below
    // total, the total is the number printed.
    return shown < total ? QStringLiteral("%1 SHOWN OF %2").arg(shown).arg(total) : QStringLiteral("%1 SHOWN").arg(total);
}

}  // namespace ondel::backoffice
