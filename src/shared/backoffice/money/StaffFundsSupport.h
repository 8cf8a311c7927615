#pragma once

#include "shared/backoffice/records/FundsRequest.h"

#include <QList>

#include <optional>

namespace ondel::backoffice {

// Whether the connected server records staff deposits and withdrawals: none until learnt. Process-wide, written
// from whatever thread completes a request; the last write wins.
class StaffFundsSupport {
public:
    static std::optional<bool> Supported();
    // Supported once any row has a source; not supported when there are rows and none has one; no rows: unchanged.
    static void Observe(const QList<FundsRequest>& rows);
    static void Confirmed();
    static void RouteMissing();
    static void Reset(std::optional<bool> value = std::nullopt);
    // The server the next answers come from: another server than the last one makes the note unknown again,
    // so that one server's lack of the route never disables the form on the next.
    static void ServerIs(const QString& server);
};

}  // namespace ondel::backoffice
