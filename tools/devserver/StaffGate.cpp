/*
 * Decides whether a request under the two staff prefixes may reach its handler, and builds the
 * replies that staff routes share. Install hooks into Qt's handler for unrouted requests, finds
 * the first route whose method and pattern fit, and passes a wrapper to Respond. That wrapper runs
 * Check, which fills in the user and session or returns a refusal, and only then calls the route's
 * own handler. Requests read the route list by reference, so routes are to be added before the
 * server takes requests, and the router must outlive the server's use of it.
 */
#include "StaffGate.h"

#include "BackOffice.h"
#include "Broker.h"

#include "shared/io/JsonWriter.h"

#include <QDateTime>
#include <QHttpServerResponder>

using ondel::io::JsonWriter;

// An empty label leaves "permissionLabel" out altogether. A read-only user's write to a trading
// route gives {"error":"READ_ONLY","permissionLabel":"Client trading"}.
Reply StaffRefusal(const QString& code, const QString& label, int status) {
    JsonWriter w;
    w.BeginObject().Key("error").String(code);
    if (!label.isEmpty())
        w.Key("permissionLabel").String(label);
    w.EndObject();
    return Reply::Json(w.Take(), status);
}

Reply StaffOutOfScope(const StaffCall& call) {
    return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(call.Family));
}

// Carries a single field: "fieldErrors" is an array, but holds exactly one entry.
Reply StaffFieldError(const QString& field, const QString& reason) {
    JsonWriter w;
    w.BeginObject().Key("error").String("INVALID_REQUEST").Key("fieldErrors").BeginArray();
    w.BeginObject().Key("field").String(field).Key("reason").String(reason).EndObject();
    w.EndArray().EndObject();
    return Reply::Json(w.Take(), 400);
}

Reply StaffList(Broker& broker, const QList<QByteArray>& rows) {
    const int limit = broker.Faults.RowLimit;
    // A limit of zero or less means no cut. With limit 2 and 5 rows, the body holds 2 rows,
    // x-total-count is 5 and x-truncated is "true"; with limit 5 it is "false".
    const qsizetype shown = limit > 0 ? std::min<qsizetype>(limit, rows.size()) : rows.size();
    QByteArray body = "[";
    // The rows must already be encoded JSON, as they are joined without escaping.
    for (qsizetype i = 0; i < shown; ++i)
        body += (i ? "," : "") + rows[i];
    body += ']';
    Reply r = Reply::Json(body);
    r.With("x-total-count", QByteArray::number(rows.size()));
    if (limit > 0) {
        r.With("x-row-limit", QByteArray::number(limit));
        r.With("x-truncated", shown < rows.size() ? "true" : "false");
    }
    return r;
}

QString StaffIso(qint64 ms) {
    // Zero stands for "not set" in the staff records and gives an empty string instead of a date
    // in 1970. 1500 gives "1970-01-01T00:00:01.500Z".
    return ms <= 0 ? QString() : QDateTime::fromMSecsSinceEpoch(ms, Qt::UTC).toString(Qt::ISODateWithMs);
}

bool StaffRouter::InScope(const StaffUser& user, const QString& accountNumber) {
    // An unset list and an empty one are opposites: unset means every account, while a list with
    // no entries means none.
    return !user.Accounts || user.Accounts->contains(accountNumber);
}

QString StaffRouter::Label(StaffFamily family) {
    switch (family) {
    case StaffFamily::Staff: return QStringLiteral("Staff administration");
    case StaffFamily::Audit: return QStringLiteral("Audit log");
    case StaffFamily::Reports: return QStringLiteral("Reports");
    case StaffFamily::Settings: return QStringLiteral("Platform settings");
    case StaffFamily::Trading: return QStringLiteral("Client trading");
    case StaffFamily::Manual: return QStringLiteral("Manual positions");
    case StaffFamily::Accounts: return QStringLiteral("Client accounts");
    case StaffFamily::AccountAdmin: return QStringLiteral("Account administration");
    case StaffFamily::Money: return QStringLiteral("Client money");
    case StaffFamily::Deals: return QStringLiteral("Deal corrections");
    case StaffFamily::Emergency: return QStringLiteral("Emergency controls");
    case StaffFamily::Kyc: return QStringLiteral("KYC and applications");
    case StaffFamily::CrmWrite: return QStringLiteral("CRM");
    case StaffFamily::Config: return QStringLiteral("Broker configuration");
    // Covers the families open to every caller or every staff member, which Allows does not
    // refuse.
    default: return QStringLiteral("Back office");
    }
}

bool StaffAddressAllowed(const QStringList& allowlist, const QHostAddress& caller) {
    bool v4 = false;
    const quint32 mapped = caller.toIPv4Address(&v4);
    const QHostAddress addr = v4 ? QHostAddress(mapped) : caller;
    for (const QString& entry : allowlist) {
        const bool bare = !entry.contains(QLatin1Char('/'));
        const auto subnet = QHostAddress::parseSubnet(bare ? entry + (entry.contains(QLatin1Char(':')) ? "/128" : "/32") : entry);
        if (!subnet.first.isNull() && addr.isInSubnet(subnet))
            return true;
    }
    return false;
}

// The switch has no default, so a family without a case here falls through to false and stays
// closed, even to admins.
bool StaffRouter::Allows(const StaffUser& user, StaffFamily family) {
    const bool admin = user.IsRole("BROKER_ADMIN");
    switch (family) {
    case StaffFamily::Open:
    case StaffFamily::Own:
    case StaffFamily::Shell:
    case StaffFamily::ConfigRead: return true;
    case StaffFamily::Config: return admin;
    case StaffFamily::Staff:
    case StaffFamily::Settings:
    case StaffFamily::Manual: return admin;
    case StaffFamily::Audit: return admin || user.Has(QStringLiteral("AUDIT_VIEW"));
    case StaffFamily::Reports: return admin || user.Has(QStringLiteral("REPORTS_VIEW"));
    // Needs both role and permission: a SUPPORT user holding CLIENT_TRADING is still refused, and
    // so is a MANAGER without it.
    case StaffFamily::Trading: return admin || (user.IsRole("MANAGER") && user.Has(QStringLiteral("CLIENT_TRADING")));
    case StaffFamily::Accounts: return admin || user.IsRole("MANAGER") || user.IsRole("SUPPORT");
    case StaffFamily::AccountAdmin: return admin || user.IsRole("MANAGER");
    case StaffFamily::Money: return admin || user.Has(QStringLiteral("CLIENT_MONEY"));
    case StaffFamily::Deals:
    case StaffFamily::Emergency: return admin;
    case StaffFamily::Kyc: return admin || user.Has(QStringLiteral("KYC"));
    case StaffFamily::CrmWrite: return admin || user.Has(QStringLiteral("CRM"));
    }
    return false;
}

namespace {

// The encoded path's segments against a pattern; the decoded arguments, or none.
std::optional<QStringList> Match(const QString& pattern, const QStringList& segments) {
    const QStringList want = pattern.split(QLatin1Char('/'));
    if (want.size() != segments.size())
        return std::nullopt;
    QStringList args;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == QLatin1String("*")) {
            if (segments[i].isEmpty())
                return std::nullopt;
            // Decoded only after the split, so "a%2Fb" stays one segment and reaches the handler
            // as "a/b".
            args.append(QUrl::fromPercentEncoding(segments[i].toUtf8()));
        } else if (want[i] != segments[i]) {
            return std::nullopt;
        }
    }
    return args;
}

// Returns the refusal, or none when the handler may run. On an open route user and session stay
// null, so such a handler must not use them.
std::optional<Reply> Check(Broker& broker, const StaffRoute& route, const Call& call, const QStringList& args,
                           StaffUser*& user, StaffSession*& session) {
    const auto& allowlist = broker.Office->Platform.StaffIpAllowlist;
    if (allowlist && !allowlist->isEmpty() && !StaffAddressAllowed(*allowlist, call.Request.remoteAddress()))
        return Reply::Error(403, "IP_NOT_ALLOWED", "Staff access is not allowed from this address");
    if (route.Family == StaffFamily::Open)
        return std::nullopt;
    StaffBook& staff = broker.Accounts.Staff;
    session = staff.Session(QString::fromLatin1(call.Cookie(Broker::StaffCookie)));
    // The user is looked up again on every request, so a changed role or status counts at once. A
    // session whose user no longer exists is treated as no session.
    user = session ? staff.ById(session->UserId) : nullptr;
    if (!user || user->Status != QLatin1String("ACTIVE"))
        return Reply::Error(401, "UNAUTHORIZED", "Staff session required");
    // The flag alone does not block: once a secret is set, the user passes even if
    // EnrolmentRequired is still true.
    if (user->EnrolmentRequired && !user->TwoFactorEnabled() && !route.DuringEnrolment)
        return Reply::Error(403, "TWO_FACTOR_SETUP_REQUIRED", "two-factor setup required");
    if (!StaffRouter::Allows(*user, route.Family))
        return StaffRefusal(QStringLiteral("FORBIDDEN"), StaffRouter::Label(route.Family));
    // Any method but GET counts as a write, so a route that only reads must be registered as GET
    // to stay open to read-only users.
    const bool write = route.Method != QHttpServerRequest::Method::Get;
    if (user->ReadOnly && write && route.Family != StaffFamily::Own)
        return StaffRefusal(QStringLiteral("READ_ONLY"), StaffRouter::Label(route.Family));
    // An empty std::function throws when called, so routes that act on no account skip this step.
    if (route.AccountOf) {
        const QString account = route.AccountOf(call, args);
        if (!broker.Accounts.Find(account))
            return Reply::Error(404, "ACCOUNT_NOT_FOUND", "No such account");
        if (!StaffRouter::InScope(*user, account))
            return StaffRefusal(QStringLiteral("ACCOUNT_OUT_OF_SCOPE"), StaffRouter::Label(route.Family));
    }
    return std::nullopt;
}

}  // namespace

void StaffRouter::Install(QHttpServer& http, Broker& broker) {
    http.setMissingHandler([this, &broker](const QHttpServerRequest& request, QHttpServerResponder&& responder) {
        // The fully encoded path is needed here: a decoded one would already have turned %2F into
        // a slash before the split.
        const QString path = request.url().path(QUrl::FullyEncoded);
        if (path.startsWith(QLatin1String("/api/manage/")) || path.startsWith(QLatin1String("/api/admin/"))) {
            const QStringList segments = path.split(QLatin1Char('/'));
            for (const StaffRoute& route : _routes) {
                // A wrong method is just no match, so a known path asked with it ends in 404. The
                // first fit wins, so a literal pattern must be added before a "*" pattern that
                // also covers it.
                if (route.Method != request.method())
                    continue;
                const auto args = Match(route.Pattern, segments);
                if (!args)
                    continue;
                // Holds the route by reference into _routes, so that list must not change while a
                // handler can still run. The arguments are copied in, and StaffCall refers to that
                // copy. The check runs inside, so refusals go out through Respond just as answers
                // do.
                const Handler handler = [&broker, &route, args = *args](const Call& call) {
                    StaffUser* user = nullptr;
                    StaffSession* session = nullptr;
                    if (const auto refusal = Check(broker, route, call, args, user, session))
                        return *refusal;
                    StaffCall staffCall{call, user, session, args, route.Family};
                    return route.Handle(staffCall);
                };
                Respond(broker, handler, request, *args, responder);
                return;
            }
            // Unknown staff routes are logged and faulted like every other request.
            Respond(broker, [](const Call&) { return Reply::Error(404, "NOT_FOUND"); }, request, {}, responder);
            return;
        }
        // Paths outside the staff prefixes get a bare 404 and do not go through Respond.
        responder.write(QHttpServerResponder::StatusCode::NotFound);
    });
}
