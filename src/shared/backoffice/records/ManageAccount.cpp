/*
 * Reads the back office's view of a trading account from JSON: the account itself, its portal
 * login, sign-in history, balance points and risk figures. The account and balance-point readers
 * fall back to defaults, while the security and risk readers refuse anything but an object. The
 * account reader works in two steps: the member loop notes that a portal login was reported, then
 * PortalClientRef reads it from the same row. Optional fields keep "not reported" apart from false
 * or zero.
 */
#include "shared/backoffice/records/ManageAccount.h"

namespace ondel::backoffice {

using io::JsonElement;

bool PortalClientRef::Has(const JsonElement& row) { return row.IsObject() && row.Has(u"client"); }

std::optional<PortalClientRef> PortalClientRef::From(const JsonElement& row) {
    const JsonElement client = row.Get(u"client");
    // A missing "client", a null or a plain text ends here, so the loop below runs on an object.
    if (!client.IsObject())
        return std::nullopt;
    PortalClientRef ref;
    bo::ForEachMember(client, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") ref.Id = bo::Str(v); break;
            BO_CASE("email") ref.Email = bo::Str(v); break;
            BO_CASE("emailVerified") ref.EmailVerified = bo::Flag(v); break;
        default: break;
        }
    });
    // A login without an id is treated as no login, even when it has an email: {"email": "x"}
    // gives no value.
    if (ref.Id.isEmpty())
        return std::nullopt;
    return ref;
}

// No fallback is applied, so the caller can tell false from an absent answer.
std::optional<bool> PortalClientRef::Bool(const JsonElement& row, QStringView key) { return row.Get(key).Bool(); }

ManageAccount ManageAccount::FromJson(const JsonElement& row) {
    ManageAccount a;
    bo::ForEachMember(row, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("id") a.Id = bo::Str(v); break;
            BO_CASE("accountNumber") a.AccountNumber = bo::Str(v); break;
            BO_CASE("fullName") a.FullName = bo::Str(v); break;
            BO_CASE("email") a.Email = bo::Str(v); break;
            BO_CASE("accountMode") a.AccountMode = bo::Str(v); break;
            BO_CASE("accountTypeName") a.AccountTypeName = bo::Str(v); break;
            // "USD" stands here and as the initial value in the header, for an unusable and a
            // missing member; keep the two equal. "FULL" for tradingRights works the same way.
            BO_CASE("currency") a.Currency = bo::Str(v, QStringLiteral("USD")); break;
            BO_CASE("leverage") a.Leverage = bo::Int(v); break;
            BO_CASE("balance") a.Balance = bo::Num(v); break;
            BO_CASE("credit") a.Credit = bo::Num(v); break;
            BO_CASE("status") a.Status = bo::Str(v); break;
            BO_CASE("groupId") a.GroupId = bo::Str(v); break;
            BO_CASE("groupName") a.GroupName = bo::Str(v); break;
            BO_CASE("groupCategory") a.GroupCategory = bo::Str(v); break;
            BO_CASE("hasIbLink") a.HasIbLink = bo::Flag(v); break;
            BO_CASE("country") a.Country = bo::Str(v); break;
            BO_CASE("kycStatus") a.KycStatus = bo::Str(v); break;
            // One member fills two fields. SwapFree is a plain yes or no, while SwapFreeSetting
            // also records whether the server said anything: without the member SwapFree is false
            // and SwapFreeSetting has no value.
            BO_CASE("swapFree")
                a.SwapFree = bo::Flag(v);
                a.SwapFreeSetting = bo::OptFlag(v);
                break;
            BO_CASE("hasCustomPricing") a.HasCustomPricing = bo::Flag(v); break;
            // Held as text, unlike Balance and Credit, which become doubles.
            BO_CASE("maxDailyLoss") a.MaxDailyLoss = bo::Str(v); break;
            BO_CASE("isCoverage") a.IsCoverage = bo::Flag(v); break;
            BO_CASE("createdAt") a.CreatedAt = bo::Str(v); break;
            BO_CASE("tradingRights") a.TradingRights = bo::Str(v, QStringLiteral("FULL")); break;
            BO_CASE("twoFactorEnabled") a.TwoFactorEnabled = bo::OptFlag(v); break;
            BO_CASE("withdrawalKycApproved") a.WithdrawalKycApproved = bo::OptFlag(v); break;
            // Notes just the presence of the member, whatever its value; the value is read after
            // the loop.
            BO_CASE("client") a.PortalClientKnown = true; break;
            BO_CASE("isInternal") a.IsInternal = bo::OptFlag(v); break;
        default: break;
        }
    });
    // Gives three states. Without "client", PortalClientKnown is false. With "client": null it is
    // true but PortalClient has no value, meaning the server reported no login. With an object
    // that has an id, both are set.
    if (a.PortalClientKnown)
        a.PortalClient = PortalClientRef::From(row);
    return a;
}

ReadResult<AccountSecurity> AccountSecurity::FromJson(const JsonElement& answer) {
    // Without this check a wrong answer would look like an account with an empty sign-in history.
    if (!answer.IsObject())
        return ReadResult<AccountSecurity>::Refused(bo::NotAnObject(answer));
    AccountSecurity s;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("lastIp") s.LastIp = bo::Str(v); break;
            BO_CASE("lastLoginAt") s.LastLoginAt = bo::Str(v); break;
            BO_CASE("logins")
                s.Logins = bo::ItemsOf<LoginRow>(v, [](const JsonElement& row) {
                    // Positional, in the order of LoginRow: address, user agent, time. All three
                    // are text, so a swap would compile unnoticed.
                    return LoginRow{bo::Str(row.Get(u"ip")), bo::Str(row.Get(u"userAgent")), bo::Str(row.Get(u"at"))};
                });
                break;
        default: break;
        }
    });
    return s;
}

EquityPoint EquityPoint::FromJson(const JsonElement& row) {
    EquityPoint p;
    p.At = bo::Str(row.Get(u"t"));
    const JsonElement balance = row.Get(u"balance");
    // The balance is parsed from text. A JSON number is not read and leaves 0, and text that gives
    // no number also becomes 0.
    if (balance.IsString())
        p.Balance = bo::TextNumber(balance.String()).value_or(0);
    return p;
}

ReadResult<AccountRisk> AccountRisk::FromJson(const JsonElement& answer) {
    if (!answer.IsObject())
        return ReadResult<AccountRisk>::Refused(bo::NotAnObject(answer));
    AccountRisk r;
    bo::ForEachMember(answer, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            BO_CASE("trades30d") r.Trades30d = bo::Int(v); break;
            // The averages and the win rate stay without a value when not reported, so a real win
            // rate of 0 can be told from no figure. The counts and flags have no such state and
            // start at 0 and false.
            BO_CASE("winRatePct") r.WinRatePct = bo::JsonNum(v); break;
            BO_CASE("avgHoldMinutes") r.AvgHoldMinutes = bo::JsonNum(v); break;
            BO_CASE("avgLot") r.AvgLot = bo::JsonNum(v); break;
            BO_CASE("scalpFlag") r.ScalpFlag = bo::Flag(v); break;
            BO_CASE("martingaleFlag") r.MartingaleFlag = bo::Flag(v); break;
            BO_CASE("latencyArbFlag") r.LatencyArbFlag = bo::Flag(v); break;
            BO_CASE("sameIpAccounts") r.SameIpAccounts = bo::Int(v); break;
        default: break;
        }
    });
    return r;
}

}  // namespace ondel::backoffice
