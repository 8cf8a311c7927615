/*
 * Exports plain leads as CSV, guarding each cell before ReportRange::Csv joins the rows with the
 * header.
 */
#include "shared/backoffice/crm/LeadCsv.h"

#include "shared/backoffice/crm/LeadText.h"
#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/statements/ReportRange.h"

namespace ondel::backoffice {

QStringList LeadCsv::Header() {
    return {QStringLiteral("Name"),   QStringLiteral("E-mail"),         QStringLiteral("Phone"),
            QStringLiteral("Country"), QStringLiteral("Came from"),     QStringLiteral("Status"),
            QStringLiteral("Client account"), QStringLiteral("Notes"), QStringLiteral("Created (UTC)")};
}

QString LeadCsv::Build(const QList<Lead>& leads) {
    QList<QStringList> rows;
    rows.reserve(leads.size());
    for (const Lead& l : leads) {
        // Nine cells in the order of Header, so the two lists have to change together. The status
        // is exported as its display text, while the creation time goes out as stored.
        QStringList row{l.FullName, l.Email, l.Phone, l.Country, l.Source, LeadText::StatusText(l.Status), l.ConvertedAccountNumber,
                        l.Notes, l.CreatedAt};
        // The guard runs after the row is filled, so it covers the converted status text as well;
        // the reference writes it back into the row.
        for (QString& cell : row)
            cell = ClientsText::G(cell);
        rows.append(row);
    }
    return ReportRange::Csv(Header(), rows);
}

}  // namespace ondel::backoffice
