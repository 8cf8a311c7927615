/*
 * Turns a list of accounts into CSV text, passing text cells through the formula guard and leaving
 * the final layout to ReportRange.
 */
#include "shared/backoffice/accounts/AccountListCsv.h"

#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/Decimal.h"
#include "shared/core/FormulaGuard.h"

namespace ondel::backoffice {

QString AccountListCsv::G(const QString& cell) { return core::FormulaGuard::Cell(cell); }

QString AccountListCsv::Build(const QList<ManageAccount>& accounts) {
    // The twelve titles match the cells below by position only, so a column must be added or moved
    // in both places.
    static const QStringList header{"Account", "Client",   "E-mail",  "Live / Demo", "Country", "KYC",
                                    "Group",   "Leverage", "Currency", "Balance",    "Credit",  "Status"};
    QList<QStringList> rows;
    rows.reserve(accounts.size());
    for (const ManageAccount& a : accounts) {
        // Leverage and money skip the guard because they are built here from numbers: leverage 100
        // gives "1:100", and a balance of 1234.5 gives "1234.50".
        rows.append({G(a.AccountNumber), G(a.FullName), G(a.Email), G(a.AccountMode), G(a.Country),
                     G(ClientList::IdCheckText(a.KycStatus)), G(a.GroupName), QStringLiteral("1:") + QString::number(a.Leverage),
                     G(a.Currency), core::Decimal::Format(a.Balance, u"0.00"), core::Decimal::Format(a.Credit, u"0.00"),
                     G(a.Status)});
    }
    return ReportRange::Csv(header, rows);
}

}  // namespace ondel::backoffice
