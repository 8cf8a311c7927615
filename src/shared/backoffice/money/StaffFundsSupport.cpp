/*
 * Remembers for the whole process whether the server records staff fund moves, as one atomic int
 * that the setters overwrite. Answers set it, and a change of server name clears it, so ServerIs
 * belongs before the answers of a new server are noted.
 */
#include "shared/backoffice/money/StaffFundsSupport.h"

#include <QString>

#include <atomic>
#include <mutex>

namespace ondel::backoffice {

namespace {

// -1: not learnt, 0: no, 1: yes.
std::atomic<int> staffFundsSupported{-1};
std::mutex staffFundsServerLock;
QString staffFundsServer;

}  // namespace

std::optional<bool> StaffFundsSupport::Supported() {
    const int v = staffFundsSupported.load();
    return v < 0 ? std::nullopt : std::optional<bool>(v == 1);
}

void StaffFundsSupport::Observe(const QList<FundsRequest>& rows) {
    if (rows.isEmpty())
        return;
    // One row with a source settles it, so a mix of old rows without one and new rows still counts
    // as supported.
    for (const FundsRequest& r : rows)
        if (!r.Source.isEmpty())
            return Confirmed();
    RouteMissing();
}

void StaffFundsSupport::Confirmed() { staffFundsSupported = 1; }

void StaffFundsSupport::RouteMissing() { staffFundsSupported = 0; }

void StaffFundsSupport::ServerIs(const QString& server) {
    // Compare, store and clear form one step between callers of ServerIs; the other setters write
    // the flag without this lock.
    const std::lock_guard lock(staffFundsServerLock);
    if (server == staffFundsServer)
        return;
    staffFundsServer = server;
    staffFundsSupported = -1;
}

void StaffFundsSupport::Reset(std::optional<bool> value) { staffFundsSupported = value ? int(*value) : -1; }

}  // namespace ondel::backoffice
