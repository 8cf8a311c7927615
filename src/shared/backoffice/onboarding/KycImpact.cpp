/*
 * Prepares what staff see before and after KYC decisions: the rows of the confirmation, for one
 * check or for many, and the CSV export of the list. Both name the queue through the same helper,
 * so the dialog and the export agree.
 */
#include "shared/backoffice/onboarding/KycImpact.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/statements/ReportRange.h"

namespace ondel::backoffice {

namespace {
QString KycQueueWord(const KycItem& item) { return item.InApp ? QStringLiteral("In-app") : QStringLiteral("Client portal"); }
}  // namespace

// The client line shows the e-mail address when there is no account number, as with checks from
// the client portal. The level row depends on the choice: an approval shows what it grants, a
// rejection shows the level the item has.
QList<ImpactRow> KycImpact::Decide(const KycItem& item, bool approve) {
    return {
        {QStringLiteral("Client"), item.Name + QStringLiteral(" · ") + (item.AccountNumber.isEmpty() ? item.Email : item.AccountNumber), {}},
        {QStringLiteral("Queue"), KycQueueWord(item), {}},
        {QStringLiteral("Documents"), item.Documents(), {}},
        {QStringLiteral("KYC level"), approve ? item.Grant() : item.Level(), {}},
        approve ? ImpactRow{QStringLiteral("After"), QStringLiteral("APPROVED: the client is verified (withdrawals need it)"), QStringLiteral("ok")}
                : ImpactRow{QStringLiteral("After"), QStringLiteral("REJECTED: the reason is sent to the client"), QStringLiteral("dn")},
    };
}

QList<ImpactRow> KycImpact::RejectMany(const QList<KycItem>& items, int skipped) {
    QStringList names;
    // Names at most four clients, to keep the row short. Six items give the first four names and
    // then " +2"; exactly four give no suffix.
    for (qsizetype i = 0; i < items.size() && i < 4; ++i)
        names.append(items[i].Name);
    QString clients = names.join(QStringLiteral(", "));
    if (items.size() > 4)
        clients += QStringLiteral(" +") + QString::number(items.size() - 4);
    QList<ImpactRow> rows{
        {QStringLiteral("KYC"), QString::number(items.size()), {}},
        {QStringLiteral("Clients"), clients, {}},
        {QStringLiteral("After"), QStringLiteral("REJECTED: one reason is sent to each client"), QStringLiteral("dn")},
    };
    // The count comes from the caller, who has already left those checks out of items. Zero adds
    // no row.
    if (skipped > 0)
        rows.append({QStringLiteral("Skipped"), QString::number(skipped) + QStringLiteral(" already decided"), QStringLiteral("mu")});
    return rows;
}

QString KycCsv::Build(const QList<KycItem>& items) {
    const QStringList header{QStringLiteral("Check ID"), QStringLiteral("Queue"),     QStringLiteral("Client"),
                             QStringLiteral("Account"),  QStringLiteral("E-mail"),    QStringLiteral("Country"),
                             QStringLiteral("KYC level"), QStringLiteral("Documents"), QStringLiteral("Status"),
                             QStringLiteral("Submitted (UTC)")};
    QList<QStringList> rows;
    rows.reserve(items.size());
    // The cells must keep the order of the header, since nothing ties a value to its column but
    // its position. A new column needs a change in both lists.
    for (const auto& it : items)
        rows.append({ClientsText::G(it.Id), KycQueueWord(it), ClientsText::G(it.Name), ClientsText::G(it.AccountNumber), ClientsText::G(it.Email),
                     ClientsText::G(it.Country), it.Level(), ClientsText::G(it.Documents()), ClientsText::G(ClientsText::Status(it.Status)),
                     ClientsText::G(it.CreatedAt)});
    // Status is worded before it is guarded, so a pending check is exported as "WAITING".
    // Documents is guarded as well, because its text begins with the document type the server
    // sent.
    return ReportRange::Csv(header, rows);
}

}  // namespace ondel::backoffice
