/*
 * Reads the signed-in account and the list of linked accounts from server answers. The signed-in
 * account copies a few fields and keeps the raw element, from which the accessors compute the rest
 * on demand. Linked accounts keep no raw element, so everything they need is copied while the list
 * is read.
 */
#include "shared/api/records/AccountInfo.h"

#include "shared/api/records/AccountDetails.h"
#include "shared/api/records/RecordFields.h"

namespace ondel::api {

double AccountInfo::Credit() const { return fields::NumberFromTextOnly(Raw, u"credit").value_or(0); }

double AccountInfo::StopOutLevel() const { return AccountDetails::MarginLevel(Raw, u"stopOutLevel"); }

double AccountInfo::MarginCallLevel() const { return AccountDetails::MarginLevel(Raw, u"marginCallLevel"); }

TradingState AccountInfo::TradingState() const {
    // Two members feed the state: the trading state text and the trading rights text are judged
    // together.
    return fields::ParseTradingState(fields::Text(Raw, u"tradingState"), fields::Text(Raw, u"tradingRights"));
}

SideMode AccountInfo::TradingRestriction() const { return fields::ParseSideMode(fields::Text(Raw, u"tradingRestriction")); }

AccountInfo AccountInfo::FromJson(const io::JsonElement& account) {
    using namespace fields;
    AccountInfo a;
    a.AccountNumber = Text(account, u"accountNumber");
    a.Balance = Number(account, u"balance");
    a.Leverage = Whole(account, u"leverage", 100);
    a.Currency = JsonExt::GetStringOr(account, u"currency", QStringLiteral("USD"));
    a.TwoFactorEnabled = JsonExt::GetBoolOr(account, u"twoFactorEnabled", false);
    // Credit, margin levels, trading state and restriction depend on this element; without it they
    // would read from an empty one.
    a.Raw = account;
    return a;
}

QString LinkedAccount::Label() const { return AccountDetails::PickerLabel(Plan, FullName, AccountNumber); }

QList<LinkedAccount> LinkedAccount::ListFromJson(const io::JsonElement& answer) {
    // Any other shape, such as an object without "accounts", ends in an empty list and not an
    // error.
    const io::JsonElement list = answer.IsArray() ? answer : answer.Get(u"accounts");
    QList<LinkedAccount> out;
    if (!list.IsArray())
        return out;
    for (const io::JsonElement& item : list.Items()) {
        if (!item.IsObject())
            continue;
        LinkedAccount a;
        a.AccountNumber = fields::Text(item, u"accountNumber");
        // A row without a number is skipped on its own; the rows after it are still read.
        if (a.AccountNumber.isEmpty())
            continue;
        // Balance is optional here, so a row without a usable one can stay apart from a real
        // balance of 0.
        if (const io::JsonElement balance = item.Get(u"balance"); balance.IsNumber())
            a.Balance = balance.Double();
        else
            a.Balance = fields::NumberFromTextOnly(item, u"balance");
        // The demo check compares with upper-case "DEMO", so a mode sent as "demo" has to be
        // raised first.
        a.AccountMode = fields::Text(item, u"accountMode").toUpper();
        a.Currency = fields::Text(item, u"currency");
        a.Plan = AccountDetails::AccountPlan(item);
        a.FullName = fields::Text(item, u"fullName").trimmed();
        out.append(std::move(a));
    }
    return out;
}

}  // namespace ondel::api
