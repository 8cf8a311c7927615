/*
 * Checks what staff are offered for a trading account and the words used to confirm it.
 * AccountMenu::Build combines the account's state with an AccountMenuContext, which holds the
 * role, the permitted screens and the known number of open positions, and leaves out what does not
 * apply. AccountStatus then decides whether a status change makes sense and what to call it, and
 * AccountImpact lists the consequences as rows. The helpers set only a few fields, so each test
 * shows the one that matters to it.
 */
#include "shared/backoffice/accounts/AccountImpact.h"
#include "shared/backoffice/accounts/AccountMenu.h"
#include "shared/backoffice/accounts/AccountStatus.h"

#include <QLocale>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// KYC status, the internal flag, two-factor and group category are left at their defaults, so a
// test that depends on one of them has to set it.
ManageAccount MenuAccount(const char* status, const char* mode = "LIVE") {
    ManageAccount a;
    a.Id = QStringLiteral("a1");
    a.AccountNumber = QStringLiteral("5001");
    a.FullName = QStringLiteral("Ann Lee");
    a.Email = QStringLiteral("ann@x.localhost");
    a.Status = QString::fromLatin1(status);
    a.AccountMode = QString::fromLatin1(mode);
    return a;
}

// OpenPositions is left unset, which means the number is not known. That differs from 0: the menu
// still offers closeAll when the count is unknown.
AccountMenuContext Staff(bool admin, bool readOnly, QStringList screens = {}) {
    AccountMenuContext c;
    c.BrokerAdmin = admin;
    c.ReadOnly = readOnly;
    // The list is captured by value, because the context outlives this function's argument.
    c.Allows = [screens](const QString& code) { return screens.contains(code); };
    return c;
}

QStringList IdsOf(const EntityMenuDef& menu) {
    QStringList ids;
    for (const auto& item : menu.Items) {
        // Build drops an item that does not apply instead of greying it out, so the ones that
        // remain must be enabled. As an EXPECT, a failure here still lets the full list be
        // compared.
        EXPECT_TRUE(item.Enabled) << item.Id.toStdString();
        ids.append(item.Id);
    }
    return ids;
}

TEST(AccountMenuTest, ItemsByRoleStatusAndHedgeAccount) {
    ManageAccount kyc = MenuAccount("ACTIVE");
    // A waiting check brings idApprove and idReject, but only for staff who have the KYC screen.
    // The admin in the first row has that screen and no waiting check, so gets neither.
    kyc.KycStatus = QStringLiteral("PENDING");
    kyc.IsInternal = false;
    ManageAccount hedge = MenuAccount("ACTIVE");
    hedge.GroupCategory = QStringLiteral("COVERAGE");
    // Compared with the first row, this account loses engineLive, closeAll, partner and reset2fa,
    // and gets activate in place of suspend.
    ManageAccount referred = MenuAccount("SUSPENDED", "DEMO");
    referred.HasIbLink = true;
    referred.TwoFactorEnabled = false;
    AccountMenuContext noPositions = Staff(true, false);
    noPositions.OpenPositions = 0;
    AccountMenuContext withPositions = Staff(false, true, {"EXP"});
    // Even with three positions open, read-only staff are not offered closeAll.
    withPositions.OpenPositions = 3;
    // The order of the ids is part of the expectation. The hedge rows show that a hedge account
    // keeps only viewing items and leverage for an admin, and loses leverage too when that admin
    // is read-only.
    const struct {
        const char* name;
        ManageAccount account;
        AccountMenuContext context;
        QStringList ids;
    } cases[] = {
        {"admin, active live account",
         MenuAccount("ACTIVE"),
         Staff(true, false, {"EXP", "KYC"}),
         {"open", "exposure", "group", "leverage", "risk", "tradingRights", "closeAll", "engineLive", "partner", "statement", "password",
          "signOut", "reset2fa", "suspend", "close"}},
        {"manager, KYC waiting, internal flag sent",
         kyc,
         Staff(false, false, {"KYC"}),
         {"open", "group", "leverage", "risk", "tradingRights", "closeAll", "idApprove", "idReject", "statement", "password", "setPassword",
          "signOut", "suspend", "close"}},
        {"read-only staff with open positions", MenuAccount("ACTIVE"), withPositions, {"open", "exposure", "statement"}},
        {"hedge account for an admin", hedge, Staff(true, false, {"EXP"}), {"open", "exposure", "leverage", "statement"}},
        {"hedge account for a read-only admin", hedge, Staff(true, true), {"open", "statement"}},
        {"suspended demo, referred, no 2FA, no positions",
         referred,
         noPositions,
         {"open", "group", "leverage", "risk", "tradingRights", "statement", "password", "signOut", "activate", "close"}},
        {"closed account", MenuAccount("CLOSED"), Staff(false, false), {"open", "group", "leverage", "risk", "tradingRights", "closeAll",
                                                                        "statement", "password", "signOut", "activate"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(IdsOf(AccountMenu::Build(c.account, c.context)), c.ids);
    }
    // The hedge account has a full name, yet the header shows its role instead. With no name at
    // all, the separator goes as well.
    EXPECT_EQ(AccountMenu::Build(hedge, Staff(true, false)).Header, QStringLiteral("5001 \u00B7 Hedge account"));
    ManageAccount nameless = MenuAccount("ACTIVE");
    nameless.FullName.clear();
    EXPECT_EQ(AccountMenu::Build(nameless, Staff(true, false)).Header, QStringLiteral("5001"));

    const EntityMenuDef suspended = AccountMenu::Build(MenuAccount("SUSPENDED"), Staff(false, false));
    EXPECT_EQ(suspended.Item(QStringLiteral("activate"))->Label, QStringLiteral("Activate account\u2026"));
    EXPECT_FALSE(suspended.Item(QStringLiteral("activate"))->Danger);
    EXPECT_TRUE(suspended.Item(QStringLiteral("close"))->Danger);
    // A closed account uses the same id as a suspended one, so the handler is shared and only the
    // label says Reopen.
    EXPECT_EQ(AccountMenu::Build(MenuAccount("CLOSED"), Staff(false, false)).Item(QStringLiteral("activate"))->Label,
              QStringLiteral("Reopen account\u2026"));
    const EntityMenuItem open = *suspended.Item(QStringLiteral("open"));
    EXPECT_TRUE(open.Primary);
    EXPECT_EQ(open.KeyHint, QStringLiteral("Enter"));
}

TEST(AccountMenuTest, FundsItemFollowsTheFundsWindowTabs) {
    AccountMenuContext c = Staff(false, false, {"DEP"});
    c.CanRecordFunds = true;
    c.StaffFundsServer = true;
    const FundsContext f = c.Funds();
    EXPECT_TRUE(f.CanHistory);
    EXPECT_FALSE(f.CanTransfer);
    EXPECT_TRUE(f.HasOtherAccount);
    // The menu item must exist exactly when the funds window would have a tab to show. This line
    // alone would also pass if both were missing, so the next one pins the item as present.
    EXPECT_EQ(AccountMenu::Build(MenuAccount("ACTIVE"), c).Item(QStringLiteral("fundsWindow")).has_value(),
              !FundsTabs::For(MenuAccount("ACTIVE"), f).isEmpty());
    EXPECT_TRUE(AccountMenu::Build(MenuAccount("ACTIVE"), c).Item(QStringLiteral("fundsWindow")).has_value());
    AccountMenuContext none;   // no Allows at all: no screen, no funds
    // An unset Allows answers no, so a context that nobody filled in grants no screen.
    EXPECT_FALSE(none.May(QStringLiteral("EXP")));
}

TEST(AccountMenuTest, CopyPicker) {
    ManageAccount a = MenuAccount("ACTIVE");
    a.Email.clear();
    const PickerModel m = AccountMenu::CopyItems(a);
    ASSERT_EQ(m.Items.size(), 2);
    // A missing e-mail stays in the picker as a disabled row with its reason, so the user sees why
    // it cannot be copied.
    EXPECT_EQ(m.Items[1], (PickerItem{"email", "E-mail", {}, false, "no e-mail on file", {}}));
    // The answer here is the account number, not an empty text that would clear the clipboard.
    EXPECT_EQ(AccountMenu::CopyValue(a, QStringLiteral("EMAIL")), QStringLiteral("5001"));
}

TEST(AccountStatusTest, AppliesAndVerbs) {
    const ManageAccount active = MenuAccount("ACTIVE"), suspended = MenuAccount("SUSPENDED"), closed = MenuAccount("CLOSED");
    const struct {
        // A reference, so the three accounts above have to outlive the table.
        const ManageAccount& account;
        const char* target;
        bool applies;
    } cases[] = {
        {active, "SUSPENDED", true}, {suspended, "SUSPENDED", false}, {closed, "SUSPENDED", false}, {active, "ACTIVE", false},
        {suspended, "ACTIVE", true}, {closed, "ACTIVE", true},       {closed, "CLOSED", false},    {suspended, "CLOSED", true},
    };
    // A change to the present status never applies, and a closed account cannot be suspended. It
    // can be reopened, and a suspended one can be closed.
    for (const auto& c : cases)
        EXPECT_EQ(AccountStatus::Applies(c.account, QString::fromLatin1(c.target)), c.applies) << c.account.Status.toStdString() << c.target;
    EXPECT_EQ(AccountStatus::Verb(QStringLiteral("ACTIVE"), {}), QStringLiteral("ACTIVATE"));
    // REOPEN needs a list in which every account is closed. An empty or mixed list gives ACTIVATE,
    // and for the other targets the accounts make no difference.
    EXPECT_EQ(AccountStatus::Verb(QStringLiteral("ACTIVE"), {closed, closed}), QStringLiteral("REOPEN"));
    EXPECT_EQ(AccountStatus::Verb(QStringLiteral("ACTIVE"), {closed, suspended}), QStringLiteral("ACTIVATE"));
    EXPECT_EQ(AccountStatus::Verb(QStringLiteral("SUSPENDED"), {closed}), QStringLiteral("SUSPEND"));
    EXPECT_EQ(AccountStatus::Verb(QStringLiteral("CLOSED"), {}), QStringLiteral("CLOSE"));
    // The text says "not active" instead of "suspended" because closed accounts are refused for
    // this target too.
    EXPECT_EQ(AccountStatus::NothingToDo(QStringLiteral("SUSPENDED")), QStringLiteral("The selected accounts are already not active"));
    EXPECT_EQ(AccountStatus::After(QStringLiteral("ACTIVE")), QStringLiteral("active"));
}

TEST(AccountImpactTest, CloseAllKycAndPartnerRows) {
    const QLocale before;
    // German writes a decimal comma, so amounts that followed the default locale would fail the
    // comparisons below.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    // The sign is the minus character U+2212, not a hyphen, so a search or comparison with "-"
    // will not find it.
    EXPECT_EQ(AccountImpact::M(-1234.5), QStringLiteral("\u22121,234.50"));
    EXPECT_EQ(AccountImpact::M(0.004), QStringLiteral("0.00"));
    ManageAccount a = MenuAccount("ACTIVE");
    a.Currency = QStringLiteral("EUR");
    MarginRow row;
    row.PositionCount = 2;
    row.FloatingPnl = -12.5;
    row.Equity = 90;
    row.UsedMargin = 30;
    const auto rows = AccountImpact::CloseAll(a, row);
    // Put back before the first ASSERT, which leaves the test on failure and would carry the
    // German locale into later tests.
    QLocale::setDefault(before);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[1], (ImpactRow{"Open positions", "2", {}}));
    EXPECT_EQ(rows[2], (ImpactRow{"Floating P/L now", "\u221212.50 EUR", "dn"}));
    // Without a margin row the count is unknown, so words take its place. A 0 here would tell
    // staff that there is nothing to close.
    EXPECT_EQ(AccountImpact::CloseAll(a, std::nullopt)[1], (ImpactRow{"Open positions", "all of this account's", "mu"}));
    // Equity 90 less used margin 30 leaves 60.
    EXPECT_EQ(AccountMoney::FreeMargin(a, row), 60);
    a.Balance = 100;
    a.Credit = 5;
    // With no margin row, equity falls back to balance plus credit, 100 + 5.
    EXPECT_EQ(AccountMoney::Equity(a, std::nullopt), 105);

    KycRequest check;
    check.DocumentType = QStringLiteral("DRIVERS_LICENSE");
    check.HasAddressProof = true;
    const auto approve = AccountImpact::IdCheck(a, check, true);
    ASSERT_EQ(approve.size(), 4);
    EXPECT_EQ(approve[1], (ImpactRow{"Document", "Driver's licence + proof of address", "mu"}));
    EXPECT_EQ(approve[3], (ImpactRow{"KYC after", "VERIFIED", "ok"}));
    // Without a request there is no document to describe, so one row fewer comes back.
    EXPECT_EQ(AccountImpact::IdCheck(a, std::nullopt, false).size(), 3);
    // A type with no wording of its own is shown in lower case with spaces for underscores.
    EXPECT_EQ(AccountImpact::DocumentName(QStringLiteral("Residence_Permit")), QStringLiteral("residence permit"));
    EXPECT_EQ(AccountImpact::DocumentName(std::nullopt), QString());
    EXPECT_EQ(AccountImpact::Partner(a, MenuAccount("ACTIVE"), QStringLiteral("PER_LOT"), QStringLiteral("2.5"))[2],
              (ImpactRow{"Partner pay rate (per lot)", "2.5", {}}));
    EXPECT_EQ(ActionWording::Outcome(true, QStringLiteral("credit added")), QStringLiteral("Sent for approval \u00B7 credit added"));
}

}  // namespace
}  // namespace ondel::backoffice
