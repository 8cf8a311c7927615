/*
 * Answers the requests behind the back-office frame: who is signed in, the dashboard figures,
 * badges, search and notifications. Each route reads the shared Broker and writes its JSON
 * directly, and many figures are constants. Account data passes through StaffRouter::InScope, so
 * the client count and the search hits depend on the caller. Notifications are one list in the
 * office with a single read mark each, so a mark set through either PATCH route changes the unread
 * count for every staff user.
 */
#include "BackOffice.h"
#include "Broker.h"
#include "StaffGate.h"

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QDateTime>

using Method = QHttpServerRequest::Method;
using ondel::io::JsonWriter;

// The back-office shell: shell information, the home dashboard, navigation badges, search and notifications.
namespace {

// Used for both the shell information and the badges, so the two counts agree.
int Unread(const BackOffice& office) {
    int n = 0;
    for (const BackOffice::Notification& x : office.Notifications)
        n += x.Read ? 0 : 1;
    return n;
}

// Accepts a time with or without milliseconds; an empty text is not valid in either form.
bool IsoTime(const QString& text) { return QDateTime::fromString(text, Qt::ISODateWithMs).isValid() || QDateTime::fromString(text, Qt::ISODate).isValid(); }

}  // namespace

void RegisterShellRoutes(StaffRouter& router, Broker& broker) {
    router.Add({Method::Get, "/api/manage/shell-info", StaffFamily::Shell, [&broker](StaffCall& c) {
        const StaffUser& u = *c.User;
        JsonWriter w;
        w.BeginObject().Key("brokerName").String(broker.Office->Platform.Name).Key("adminEmail").String(u.Email);
        w.Key("role").String(u.Role).Key("unreadNotifications").Int(Unread(*broker.Office));
        w.Key("canManageFinance").Bool(u.IsRole("BROKER_ADMIN")).Key("theme").String("dark").Key("permissions").BeginArray();
        for (const QString& p : u.Permissions)
            w.String(p);
        w.EndArray().Key("readOnly").Bool(u.ReadOnly).Key("twoFactorEnabled").Bool(u.TwoFactorEnabled());
        // Setup is asked for only while enrolment is required and no second factor is on, so it
        // turns false once the user has enrolled.
        w.Key("twoFactorSetupRequired").Bool(u.EnrolmentRequired && !u.TwoFactorEnabled()).Key("twoFactorRequired").Bool(true);
        w.Key("passwordChangeRequired").Bool(false).Key("crmEnabled").Bool(false);
        // The broker's address is named only when it has a custom domain.
        if (!broker.Office->Platform.CustomDomain.trimmed().isEmpty())
            w.Key("brokerAddress").String(broker.Office->Platform.CustomDomain);
        w.EndObject();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Get, "/api/manage/dashboard", StaffFamily::Shell, [&broker](StaffCall& c) {
        const QString scope = c.Http.Query(QStringLiteral("scope"));
        // There is no default scope: any text but these three, in lower case, is refused.
        if (scope != QLatin1String("live") && scope != QLatin1String("demo") && scope != QLatin1String("all"))
            return StaffFieldError(QStringLiteral("scope"), QStringLiteral("live, demo or all"));
        // One end of the period is enough to demand both: "from" without a valid "to" is refused.
        // The period and the range are checked only and do not narrow the figures below.
        const bool period = c.Http.HasQuery(QStringLiteral("from")) || c.Http.HasQuery(QStringLiteral("to"));
        if (period && !(IsoTime(c.Http.Query(QStringLiteral("from"))) && IsoTime(c.Http.Query(QStringLiteral("to")))))
            return StaffFieldError(QStringLiteral("from"), QStringLiteral("from and to are ISO times"));
        const QString range = c.Http.Query(QStringLiteral("range"));
        if (c.Http.HasQuery(QStringLiteral("range")) && !QStringList{"1D", "7D", "30D", "90D"}.contains(range))
            return StaffFieldError(QStringLiteral("range"), QStringLiteral("1D, 7D, 30D or 90D"));
        int clients = 0;
        // The mode is compared without regard to case, as the query is lower case and the
        // account's mode may not be.
        for (const Account& a : broker.Accounts.All())
            if (StaffRouter::InScope(*c.User, a.Number) && (scope == QLatin1String("all") || a.Mode.compare(scope, Qt::CaseInsensitive) == 0))
                ++clients;
        JsonWriter w;
        // Of the figures, only totalClients is counted from the accounts.
        w.BeginObject().Key("totalClients").Int(clients).Key("newClients7d").Int(0).Key("depositsSum30d").RawNumber(u"0");
        w.Key("activeTrades").Int(0).Key("activeTradeAccountCount").Int(0).Key("pendingKyc").Int(1);
        w.Key("pendingWithdrawalCount").Int(1).Key("pendingWithdrawalSum").RawNumber(u"250.00");
        w.Key("netDeposits7d").RawNumber(u"0").Key("netDepositsPrior7d").RawNumber(u"0").Key("brokerBookClosedToday").RawNumber(u"0");
        // Whole-number division drops the part of the day already gone: 200000000 / 86400000 gives
        // 2, and times 86400000 that is 172800000, the start of that day in milliseconds.
        w.Key("tradingDayStart").String(StaffIso(TradingBook::NowMs() / 86400000 * 86400000));
        w.Key("scope").String(scope.toUpper()).Key("depositsWithdrawalsByDay").BeginArray().EndArray();
        w.Key("activity").BeginArray().EndArray().EndObject();
        return Reply::Json(w.Take());
    }, true});
    router.Add({Method::Get, "/api/manage/badges", StaffFamily::Shell, [&broker](StaffCall&) {
        JsonWriter w;
        // Only the unread count and the time vary here; kyc is 1 to agree with pendingKyc on the
        // dashboard.
        w.BeginObject().Key("deal").Int(0).Key("apr").Int(0).Key("rdr").Int(0).Key("kyc").Int(1).Key("lar").Int(0);
        w.Key("dep").Int(1).Key("lev").Int(0).Key("ipr").Int(0).Key("unread").Int(Unread(*broker.Office));
        w.Key("computedAt").String(StaffIso(TradingBook::NowMs())).EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/search", StaffFamily::Shell, [&broker](StaffCall& c) {
        const QString q = c.Http.Query(QStringLiteral("q")).trimmed();
        JsonWriter w;
        // "123" and "#123" look a ticket up; the orders and positions it finds are listed once, as ticket hits.
        const QString number = q.startsWith(QLatin1Char('#')) ? q.mid(1) : q;
        bool isTicket = false;
        // The whole text must be a number: "12a", a lone "#" and an empty query leave isTicket
        // false. Zero and negative numbers are turned away by the test below, and the answer then
        // holds an empty list.
        const qint64 ticket = number.toLongLong(&isTicket);
        w.BeginObject().Key("tickets");
        if (isTicket && ticket > 0)
            w.Element(ondel::io::ParseJson(broker.Book->TicketHits(ticket, [&c](const QString& account) {
                // The scope test is handed to the book, so that it can be applied to the account
                // of each hit.
                return StaffRouter::InScope(*c.User, account);
            })));
        else
            w.BeginArray().EndArray();
        w.Key("accounts").BeginArray();
        // Every text contains the empty text, so without this test an empty query would list all
        // accounts in scope.
        if (!q.isEmpty()) {
            for (const Account& a : broker.Accounts.All()) {
                if (!StaffRouter::InScope(*c.User, a.Number))
                    continue;   // a scoped user never learns of other accounts
                // Matches any part of the number or the name. It uses q with its "#" still on, so
                // "#123" finds a ticket but not account 123.
                if (!a.Number.contains(q, Qt::CaseInsensitive) && !a.FullName.contains(q, Qt::CaseInsensitive))
                    continue;
                w.BeginObject().Key("id").String(a.Number).Key("accountNumber").String(a.Number).Key("fullName").String(a.FullName);
                w.Key("email").String(QString()).Key("accountMode").String(a.Mode).EndObject();
            }
        }
        w.EndArray().Key("orders").BeginArray().EndArray().Key("positions").BeginArray().EndArray();
        w.Key("transactions").BeginArray().EndArray().Key("symbols").BeginArray();
        // Needs the same guard against an empty query. Symbols belong to no account, so no scope
        // test applies.
        if (!q.isEmpty())
            for (const SymbolSpec& s : broker.Prices->Symbols())
                if (s.Name.contains(q, Qt::CaseInsensitive))
                    w.BeginObject().Key("id").String(s.Id).Key("name").String(s.Name).Key("category").String(s.Category).EndObject();
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    }});
    router.Add({Method::Get, "/api/manage/notifications", StaffFamily::Shell, [&broker](StaffCall&) {
        QList<QByteArray> rows;
        for (const BackOffice::Notification& n : broker.Office->Notifications)
            rows.append(BackOffice::NotificationJson(n));
        return StaffList(broker, rows);
    }});
    // Read marks are the caller's own state: a read-only user may set them.
    router.Add({Method::Patch, "/api/manage/notifications/*", StaffFamily::Own, [&broker](StaffCall& c) {
        // Comparing with an optional that holds true refuses false as well as a missing value, so
        // a notification can't be set back to unread here.
        if (c.Http.Body["read"].Bool() != std::optional<bool>(true))
            return StaffFieldError(QStringLiteral("read"), QStringLiteral("true"));
        // Iterates by reference so that the mark lands in the office's list and not in a copy.
        for (BackOffice::Notification& n : broker.Office->Notifications) {
            if (n.Id == c.Arg()) {
                n.Read = true;
                return Reply::Json(BackOffice::NotificationJson(n));
            }
        }
        return Reply::Error(404, "NOTIFICATION_NOT_FOUND");
    }});
    router.Add({Method::Patch, "/api/manage/notifications", StaffFamily::Own, [&broker](StaffCall& c) {
        if (c.Http.Body["markAllRead"].Bool() != std::optional<bool>(true))
            return StaffFieldError(QStringLiteral("markAllRead"), QStringLiteral("true"));
        int marked = 0;
        // The exchange sets the mark and returns the old one, so only those that were unread are
        // counted. With three notifications, one of them read, the answer is 2, and a second call
        // gives 0.
        for (BackOffice::Notification& n : broker.Office->Notifications)
            marked += std::exchange(n.Read, true) ? 0 : 1;
        return Reply::Json("{\"marked\":" + QByteArray::number(marked) + "}");
    }});
}
