#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The trading-accounts list as CSV, one row per account in list order. Text cells go through the formula
// guard; leverage and money are written by us in the invariant form ("1234.50", no grouping).
class AccountListCsv {
public:
    static QString Build(const QList<ManageAccount>& accounts);
    static QString G(const QString& cell);
};

}  // namespace ondel::backoffice
