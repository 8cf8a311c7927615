#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One leverage-change request; every field is a text, numbers as written (1.0 stays 1.0).
struct CrmLeverageRow {
    QString Id;
    QString AccountNumber;
    QString FullName;
    QString From;
    QString To;
    QString Current;
    QString RequestedAt;
    QString MarginLevel;
    QString MarginLevelAfter;
    QString Refusal;   // why the server would refuse; empty when approval is possible

    BO_RECORD(CrmLeverageRow)
    static CrmLeverageRow FromJson(const io::JsonElement& value);
};

// The leverage request queue.
struct CrmLeverageList {
    QList<CrmLeverageRow> Rows;

    BO_RECORD(CrmLeverageList)
    static CrmLeverageList FromJson(const io::JsonElement& value);
};

// One payout request of an introducing broker; every field is a text, numbers as written.
struct CrmIbPayoutRow {
    QString Id;
    QString Client;
    QString IbAccount;
    QString Amount;
    QString RequestedAt;

    BO_RECORD(CrmIbPayoutRow)
    static CrmIbPayoutRow FromJson(const io::JsonElement& value);
};

// The IB payout request queue.
struct CrmIbPayoutList {
    QList<CrmIbPayoutRow> Rows;

    BO_RECORD(CrmIbPayoutList)
    static CrmIbPayoutList FromJson(const io::JsonElement& value);
};

}  // namespace ondel::backoffice
