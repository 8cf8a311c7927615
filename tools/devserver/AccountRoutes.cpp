/*
 * Serves the dev server's account routes: password sign-in, the second-factor step, sign-out, the
 * account's figures, linked accounts, branding and stream tickets. Both sign-in routes end in
 * SignedIn, which opens a session and sends its token as a cookie; the later routes turn that
 * cookie back into an account number through the broker. An account with a two-factor code first
 * gets a pending token, which the verify route exchanges for a session. Some answers can be
 * replaced through broker.Faults, so that a client can be tried against them.
 */
#include "Broker.h"

#include "shared/io/JsonWriter.h"

using ondel::io::JsonWriter;
using Method = QHttpServerRequest::Method;

namespace {

// Without `remember` the cookie has no Max-Age, so the browser keeps it for its own session; with
// it, 2592000 seconds are 30 days. The token is written as Latin-1, and the logout route reads it
// back the same way.
QByteArray SessionCookieHeader(const QString& token, bool remember) {
    QByteArray c = QByteArray(Broker::SessionCookie) + '=' + token.toLatin1() + "; Path=/; Secure; HttpOnly; SameSite=Lax";
    if (remember)
        c += "; Max-Age=2592000";
    return c;
}

// A browser replaces a cookie only when name and path match, so these must stay equal to those in
// SessionCookieHeader; Max-Age=0 then deletes it at once.
QByteArray ExpiredCookieHeader() {
    return QByteArray(Broker::SessionCookie) + "=; Path=/; Secure; HttpOnly; SameSite=Lax; Max-Age=0";
}

// Opens a new session on each call, so it may run only after the password and, where the account
// has one, the code were accepted. `requiresTwoFactor` false tells the client that no challenge
// follows.
Reply SignedIn(Broker& broker, const Account& a, bool remember) {
    JsonWriter w;
    w.BeginObject().Key("ok").Bool(true).Key("requiresTwoFactor").Bool(false);
    w.Key("accountNumber").String(a.Number).Key("accountMode").String(a.Mode).EndObject();
    return Reply::Json(w.Take()).With("Set-Cookie", SessionCookieHeader(broker.Accounts.NewSession(a.Number), remember));
}

// Answers both a locked account number and a pending step spent by wrong codes. Retry-After counts
// in seconds.
Reply TooMany() { return Reply::Error(429, "TOO_MANY_ATTEMPTS", "Too many attempts. Try again later").With("Retry-After", "60"); }

}  // namespace

// The handlers keep a reference to the broker, so it must outlive every request the server still
// handles.
void RegisterAccountRoutes(QHttpServer& http, Broker& broker) {
    AddRoute(http, broker, "/api/trade/login", Method::Post, [&broker](const Call& call) {
        // The number is trimmed and the password is not: " 1001 " finds account 1001, while a
        // space in a password counts.
        const QString number = call.Body["accountNumber"].String().trimmed();
        const QString password = call.Body["password"].String();
        if (number.isEmpty() || password.isEmpty())
            return Reply::Error(400, "INVALID_REQUEST", "Account number and password are required");
        // An unknown number and a wrong password get the same 401, so the answer doesn't show
        // which accounts exist. CheckPassword counts failures, so it must run once per attempt.
        switch (broker.Accounts.CheckPassword(number, password, TradingBook::NowMs())) {
        case AccountBook::Check::Locked: return TooMany();
        case AccountBook::Check::Unknown:
        case AccountBook::Check::WrongPassword: return Reply::Error(401, "INVALID_CREDENTIALS", "Invalid account number or password");
        case AccountBook::Check::Ok: break;
        }
        // Not null here: CheckPassword returns Ok only after it has found this same number.
        const Account* a = broker.Accounts.Find(number);
        // The mode is optional and compared in upper case, so "live" fits a LIVE account and an
        // empty text skips the check. Coming after the password check, the refusal tells the
        // account's kind only to someone who knows the password.
        const QString mode = call.Body["accountMode"].String().toUpper();
        if (!mode.isEmpty() && mode != a->Mode)
            // The refusal names the account's kind in its error text, as the sign-in reads it.
            return Reply::Error(400, QStringLiteral("This is a %1 account").arg(a->Mode));
        const bool remember = call.Body["remember"].Bool().value_or(false);
        // No session or cookie exists yet at this point. `remember` is not stored with the pending
        // token, so the verify request has to send it again.
        if (!a->TwoFactorCode.isEmpty()) {
            JsonWriter w;
            w.BeginObject().Key("requiresTwoFactor").Bool(true);
            w.Key("pendingToken").String(broker.Accounts.NewPendingToken(a->Number, TradingBook::NowMs())).EndObject();
            return Reply::Json(w.Take());
        }
        return SignedIn(broker, *a, remember);
    });

    AddRoute(http, broker, "/api/trade/login/verify-2fa", Method::Post, [&broker](const Call& call) {
        QString number;
        // `number` is filled only when the outcome is Ok; the other outcomes return before it is
        // used.
        const auto outcome = broker.Accounts.VerifyCode(call.Body["pendingToken"].String(), call.Body["code"].String().trimmed(),
                                                        TradingBook::NowMs(), number);
        switch (outcome) {
        case AccountBook::TwoFactor::UnknownToken: return Reply::Error(400, "PENDING_TOKEN_EXPIRED", "The challenge expired. Sign in again");
        case AccountBook::TwoFactor::WrongCode: return Reply::Error(401, "INVALID_CODE", "The code is not valid");
        case AccountBook::TwoFactor::Locked: return TooMany();
        case AccountBook::TwoFactor::Ok: break;
        }
        return SignedIn(broker, *broker.Accounts.Find(number), call.Body["remember"].Bool().value_or(false));
    });

    AddRoute(http, broker, "/api/trade/forgot-password", Method::Post, [](const Call& call) {
        if (call.Body["accountNumber"].String().trimmed().isEmpty())
            return Reply::Error(400, "INVALID_REQUEST", "Account number is required");
        // The same answer whether or not the account exists.
        return Reply::Json("{\"ok\":true}");
    });

    AddRoute(http, broker, "/api/trade/logout", Method::Post, [&broker](const Call& call) {
        // Needs no valid session: removing an unknown token changes nothing, and the cookie is
        // cleared either way.
        broker.Accounts.EndSession(QString::fromLatin1(call.Cookie(Broker::SessionCookie)));
        return Reply::Json("{\"ok\":true}").With("Set-Cookie", ExpiredCookieHeader());
    });

    AddRoute(http, broker, "/api/trade/me", Method::Get, [&broker](const Call& call) {
        // An empty number finds no account, because AddAccount refuses empty numbers, so it ends
        // in the 401 below.
        const Account* a = broker.Accounts.Find(broker.SessionAccount(call));
        if (!a)
            return Reply::Error(401, "UNAUTHORIZED", "Not signed in");
        const auto sum = broker.Book->SummaryOf(*a);
        JsonWriter w;
        w.BeginObject().Key("account").BeginObject();
        w.Key("accountNumber").String(a->Number).Key("accountMode").String(a->Mode);
        // The balance goes out as a number but the credit as a text with two decimals: 12.5
        // becomes "12.50".
        w.Key("balance").Double(a->Balance).Key("credit").String(QString::number(a->Credit, 'f', 2));
        w.Key("leverage").Int(a->Leverage).Key("currency").String(a->Currency);
        w.Key("twoFactorEnabled").Bool(!a->TwoFactorCode.isEmpty()).Key("fullName").String(a->FullName);
        // Rounded to two decimals: 1234.567 becomes 123456.7, then 123457, then 1234.57. The
        // balance above is sent unrounded.
        w.Key("equity").Double(std::round(sum.Equity * 100) / 100).Key("margin").Double(std::round(sum.Margin * 100) / 100);
        w.Key("freeMargin").Double(std::round(sum.FreeMargin * 100) / 100);
        w.Key("marginLevel").Double(std::round(sum.MarginLevel * 100) / 100);
        w.Key("marginCallLevel").Double(a->MarginCallLevel).Key("stopOutLevel").Double(a->StopOutLevel);
        w.Key("tradingState").String(a->TradingState);
        w.EndObject().Key("accountMode").String(a->Mode).EndObject();
        return Reply::Json(w.Take());
    });

    AddRoute(http, broker, "/api/trade/linked-accounts", Method::Get, [&broker](const Call& call) {
        const Account* a = broker.Accounts.Find(broker.SessionAccount(call));
        if (!a)
            return Reply::Error(401, "UNAUTHORIZED", "Not signed in");
        JsonWriter w;
        w.BeginObject().Key("accounts").BeginArray();
        // LinkedTo leaves out the asking account and finds nothing for an account without an
        // owner, so the list can be empty.
        for (const Account* other : broker.Accounts.LinkedTo(*a)) {
            w.BeginObject().Key("accountNumber").String(other->Number).Key("accountMode").String(other->Mode);
            w.Key("currency").String(other->Currency).Key("balance").Double(other->Balance);
            w.Key("fullName").String(other->FullName).EndObject();
        }
        w.EndArray().EndObject();
        return Reply::Json(w.Take());
    });

    AddRoute(http, broker, "/api/trade/broker-branding", Method::Get, [&broker](const Call&) {
        // A branding text set as a fault is sent as the whole body, as it stands.
        if (!broker.Faults.Branding.isEmpty())
            return Reply::Json(broker.Faults.Branding);
        return Reply::Json("{\"brokerName\":\"Ondel Markets (dev)\"}");
    });

    AddRoute(http, broker, "/api/trade/ws-ticket", Method::Post, [&broker](const Call& call) {
        const QString account = broker.SessionAccount(call);
        if (account.isEmpty())
            return Reply::Error(401, "UNAUTHORIZED", "Not signed in");
        // Each refusal uses up one of the count: at 2, the next two signed-in requests are refused
        // and the third gets a ticket. Requests without a session returned earlier and use up
        // none.
        if (broker.Faults.TicketRefusals > 0) {
            --broker.Faults.TicketRefusals;
            return Reply::Error(broker.Faults.TicketRefusalStatus, "TICKET_REFUSED", "No stream ticket now");
        }
        JsonWriter w;
        w.BeginObject().Key("ticket").String(broker.Accounts.NewTicket(account, TradingBook::NowMs())).EndObject();
        return Reply::Json(w.Take());
    });
}
