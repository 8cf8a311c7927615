#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <utility>

namespace ondel::backoffice {

// One partner payout call of a pay-all run.
struct PayoutResult {
    QString Label;
    QString Error;
    int Status = 0;
    bool Ok = false;
    bool Unknown = false;   // the answer was lost and the links and the queue read since show neither outcome

    bool operator==(const PayoutResult&) const = default;
};

// The one-line summary after paying several partners: a 202 was sent for a second admin's approval.
class PayoutReport {
public:
    struct Summary {
        QString Text;
        QStringList Failures;
        bool AllSucceeded = true;

        bool operator==(const Summary&) const = default;
    };
    static Summary Summarize(const QList<PayoutResult>& results);
};

// The live accounts a client can be linked to as a partner.
class PartnerPicker {
public:
    static inline const QString Footer = QStringLiteral("Live accounts only");
    // The pay-plan types offered, as (type code, label).
    static inline const QList<std::pair<QString, QString>> PayTypes{{QStringLiteral("PER_LOT"), QStringLiteral("PER LOT")},
                                                                    {QStringLiteral("PERCENTAGE"), QStringLiteral("% OF COMMISSION")}};
    static PickerModel For(const ManageAccount& client, const QList<ManageAccount>& accounts);
};

}  // namespace ondel::backoffice
