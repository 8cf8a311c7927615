#pragma once

#include "shared/api/records/ExecutionFields.h"
#include "shared/backoffice/records/BoFields.h"
#include "shared/backoffice/records/PendingAction.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// One deal (a closed trade) of a client account as the back office sees it.
struct ManageDeal {
    QString Id;
    QString AccountNumber;
    QString AccountFullName;
    QString Symbol;
    int Digits = 5;
    QString Side;
    QString Status;
    double Volume = 0;
    QString OpenPrice;   // decimal text as sent
    QString ClosePrice;  // decimal text as sent
    double Commission = 0;
    double Swap = 0;
    std::optional<double> RealizedPnl;  // from a numeric text only
    QString ClosedAt;
    qint64 Ticket = 0;
    bool Covered = false;
    QString CoveragePositionId;
    bool CoverageAutoHedged = false;
    QString BookType;
    QString OpenedAt;
    QString Currency;  // never read; screens append it when set
    bool Deleted = false;
    QString DeletedAt;
    QString DeletedBy;
    QString DeleteReason;
    std::optional<PendingAction> Pending;
    std::optional<api::ExecutionMap> OpenExecution;
    std::optional<api::ExecutionMap> CloseExecution;

    QString TicketText() const { return bo::TicketText(Ticket); }

    BO_RECORD(ManageDeal)

    // The constructor fields only (Id to OpenedAt); the rest at their defaults. Never refuses.
    static ManageDeal Parse(const io::JsonElement& row);
    // The whole deal. Never refuses.
    static ManageDeal FromJson(const io::JsonElement& row);
};

}  // namespace ondel::backoffice
