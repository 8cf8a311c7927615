#pragma once

#include "BrokerHttp.h"
#include "Staff.h"

#include <QHostAddress>
#include <QHttpServer>
#include <QHttpServerRequest>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class Broker;

// What a staff route needs of its caller: open (sign-in steps), the caller's own account, the shell, or a
// family that a role or permission opens.
enum class StaffFamily { Open, Own, Shell, Staff, Audit, Reports, Settings, Trading, Manual,
                         Accounts, AccountAdmin, Money, Deals, Emergency,
                         Kyc, CrmWrite,
                         // broker configuration: read by every staff member, changed by a broker admin
                         ConfigRead, Config };

// One staff request that passed the check: the caller (none on open routes) and its session.
struct StaffCall {
    const Call& Http;
    StaffUser* User = nullptr;
    StaffSession* Session = nullptr;
    const QStringList& Args;
    StaffFamily Family = StaffFamily::Open;   // the route's

    QString Arg(int i = 0) const { return Args.value(i); }
};
using StaffHandler = std::function<Reply(StaffCall&)>;

struct StaffRoute {
    QHttpServerRequest::Method Method;
    QString Pattern;                 // "/api/manage/admins/*/sign-ins": "*" takes one non-empty encoded segment
    StaffFamily Family;
    StaffHandler Handle;
    bool DuringEnrolment = false;    // answered while the caller still has to set up two-factor
    // The account number the call acts on, for the scope check; empty: none.
    std::function<QString(const Call&, const QStringList& args)> AccountOf = {};
};

// Every route under /api/manage/ and /api/admin/. Routes are matched on the encoded path split at "/" (Qt's
// router decodes %2F into a slash first, so an id holding "/" would reach another route there); each
// argument is then decoded. Before any handler runs, one check, in this order:
//   0. the caller's address against the broker's staff allowlist when one is set (403 IP_NOT_ALLOWED, sign-in
//      included: staff sign in and work only from the listed addresses),
//   1. a staff session (401; a trader cookie never counts),
//   2. a pending two-factor enrolment (403 TWO_FACTOR_SETUP_REQUIRED outside shell-info, the caller's own
//      two-factor, sessions and logout),
//   3. the role and permission of the route's family (403 FORBIDDEN with "permissionLabel"),
//   4. a read-only user (403 READ_ONLY on writes other than to the caller's own account),
//   5. the account scope of the call (404 ACCOUNT_NOT_FOUND, 403 ACCOUNT_OUT_OF_SCOPE; lists are filtered by
//      their handlers with InScope).
// Self-protection (no change of one's own role or status, never the last active BROKER_ADMIN: 409) is the
// staff-administration handlers' own.
class StaffRouter {
public:
    void Add(StaffRoute route) { _routes.append(std::move(route)); }
    // Takes every request Qt's router has no route for.
    void Install(QHttpServer& http, Broker& broker);

    static bool InScope(const StaffUser& user, const QString& accountNumber);
    static QString Label(StaffFamily family);
    // The family's role and permission rule.
    static bool Allows(const StaffUser& user, StaffFamily family);

private:
    QList<StaffRoute> _routes;
};

// Whether the caller's address is on the staff allowlist (addresses and networks; an IPv4-mapped caller counts as
// its IPv4 address).
bool StaffAddressAllowed(const QStringList& allowlist, const QHostAddress& caller);
// A refusal naming the permission that is missing.
Reply StaffRefusal(const QString& code, const QString& label, int status = 403);
// 403 ACCOUNT_OUT_OF_SCOPE with the label of the call's route family: every family refuses an account outside the
// caller's scope alike.
Reply StaffOutOfScope(const StaffCall& call);
Reply StaffFieldError(const QString& field, const QString& reason);
// Rows of a list that may be cut at the broker's row limit, with x-truncated, x-total-count and x-row-limit.
Reply StaffList(Broker& broker, const QList<QByteArray>& rows);
QString StaffIso(qint64 ms);
