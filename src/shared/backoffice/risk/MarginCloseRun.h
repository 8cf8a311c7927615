#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"

#include <QCoroTask>
#include <QList>
#include <QString>

#include <memory>
#include <optional>

namespace ondel::backoffice {

// Closing every position of the chosen margin rows, one account after another; a failure on one account never stops
// the run, and each account's outcome counts what closed and what did not (after a lost answer, as the positions read
// again show it). One run at a time: the confirm is off while a run is in flight and a second start sends nothing.
// The run owns its rows and its flag, so a screen closed meanwhile neither cuts it short nor is written to.
class MarginCloseRun {
public:
    struct Outcome {
        QString AccountNumber;
        bool Ok = false;      // every position of the account closed
        QString Error;
        int Closed = 0;
        int NotClosed = 0;    // when the call failed, the row's position count
        bool operator==(const Outcome&) const = default;
    };
    static inline const QString NoAccountId = QStringLiteral("no account id");

    bool Busy() const { return *_busy; }
    bool ConfirmEnabled() const { return !Busy(); }
    // One outcome per row in order; none when a run was already in flight.
    QCoro::Task<std::optional<QList<Outcome>>> RunAsync(BackOfficeClient& client, QList<MarginRow> rows);

private:
    std::shared_ptr<bool> _busy = std::make_shared<bool>(false);
};

}  // namespace ondel::backoffice
