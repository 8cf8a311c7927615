/*
 * Checks the rules that decide what a staff member can do with a deposit or withdrawal: the next
 * approval step, its wording, the tabs of the funds window and the reasons for refusing an action.
 * Most rules are laid out as tables of inputs with one expected result, so precedence shows in
 * rows that differ by a single field. A step is derived from the request, the current admin, the
 * approval mode and the KYC state, and is then turned into text and a tone. The remaining tests
 * cover money formatting, sums per currency and the account window's header.
 */
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/money/FundsTabs.h"
#include "shared/backoffice/money/StaffFundsGate.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// An empty markedBy means that no first admin has approved yet.
FundsRequest FlowRow(const char* type, const char* status, const char* markedBy = "") {
    FundsRequest r;
    r.Type = QString::fromUtf8(type);
    r.Status = QString::fromUtf8(status);
    r.MarkedByAdminId = QString::fromUtf8(markedBy);
    return r;
}

TEST(FundsFlow, StepOfFollowsModeMarkAndKyc) {
    struct Case {
        // Marked is the admin who gave the first approval and Me is the current one; comparing
        // them decides between cancelling one's own mark and confirming someone else's.
        const char *Type, *Status, *Marked, *Me, *Mode;
        // Kyc is true when the KYC check blocks the payout, not when it has been passed.
        bool Admin, Kyc;
        FundsStep Step;
    };
    // A request that is no longer pending has no step, and a deposit ignores both KYC and the
    // admin flag. The mode matches in any case but is not trimmed, so " DUAL" gives the neutral
    // step. An empty Me never equals an empty mark: that row must yield Mark, not CancelMark.
    const Case cases[] = {
        {"WITHDRAWAL", "APPROVED", "", "A1", "DUAL", true, false, FundsStep::None},
        {"DEPOSIT", "PENDING", "", "A1", "dual", false, true, FundsStep::ApproveDeposit},
        {"WITHDRAWAL", "PENDING", "a1", "A1", "dual", true, false, FundsStep::Confirm},   // ids are case-sensitive
        {"WITHDRAWAL", "PENDING", "A1", "A1", "Dual", true, false, FundsStep::CancelMark},
        {"WITHDRAWAL", "PENDING", "", "A1", "DUAL", true, false, FundsStep::Mark},
        {"WITHDRAWAL", "PENDING", "", "", "DUAL", true, false, FundsStep::Mark},
        {"WITHDRAWAL", "PENDING", "b2", "", "DUAL", true, false, FundsStep::Confirm},
        {"WITHDRAWAL", "PENDING", "A1", "A1", "DUAL", true, true, FundsStep::KycBlockedMine},
        {"WITHDRAWAL", "PENDING", "b2", "A1", "DUAL", true, true, FundsStep::KycBlocked},
        {"WITHDRAWAL", "PENDING", "", "A1", " DUAL", true, false, FundsStep::ApproveNeutral},
        {"WITHDRAWAL", "PENDING", "", "A1", "", true, true, FundsStep::KycBlockedNeutral},
        {"WITHDRAWAL", "PENDING", "", "A1", "single", true, false, FundsStep::PayOut},
        {"WITHDRAWAL", "PENDING", "", "A1", "SINGLE", false, false, FundsStep::PayOutBrokerAdminOnly},
        {"WITHDRAWAL", "PENDING", "", "A1", "SINGLE", true, true, FundsStep::KycBlockedSingle},
        {"PAYOUT", "PENDING", "", "A1", "SINGLE", true, false, FundsStep::PayOut},   // any other type is a withdrawal
    };
    for (const Case& c : cases)
        EXPECT_EQ(FundsFlow::StepOf(FlowRow(c.Type, c.Status, c.Marked), QString::fromUtf8(c.Me),
                                    QString::fromUtf8(c.Mode), c.Admin, c.Kyc),
                  c.Step)
            << c.Type << " " << c.Status << " " << c.Marked << " " << c.Mode;
    EXPECT_TRUE(FundsFlow::TwoStep(FundsFlow::ModeOf(u"dual"_qs)));
    EXPECT_FALSE(FundsFlow::TwoStep(FundsFlow::ModeOf(u"SINGLE"_qs)));
}

TEST(FundsFlow, StepTextAndStatusWording) {
    using P = std::pair<QString, QString>;
    // For the None step the text comes from the request's status, and an unknown status is shown
    // unchanged with a plain tone. The other steps bring their own wording, which is why an empty
    // request is enough for them below.
    EXPECT_EQ(FundsFlow::StepText(FlowRow("WITHDRAWAL", "APPROVED"), FundsStep::None), (P{u"APPROVED"_qs, u"ok"_qs}));
    EXPECT_EQ(FundsFlow::StepText(FlowRow("WITHDRAWAL", "PENDING"), FundsStep::None), (P{u"WAITING"_qs, u"wait"_qs}));
    EXPECT_EQ(FundsFlow::StepText(FlowRow("X", "ODD"), FundsStep::None), (P{u"ODD"_qs, u"b"_qs}));
    EXPECT_EQ(FundsFlow::StepText({}, FundsStep::PayOutBrokerAdminOnly), (P{u"WAITING FOR APPROVAL"_qs, u"wait"_qs}));
    EXPECT_EQ(FundsFlow::StepText({}, FundsStep::Mark), (P{u"FIRST ADMIN APPROVES"_qs, u"wait"_qs}));
    EXPECT_EQ(FundsFlow::StepText({}, FundsStep::Confirm), (P{u"SECOND ADMIN CONFIRMS"_qs, u"info"_qs}));
    EXPECT_EQ(FundsFlow::StepText({}, FundsStep::CancelMark),
              (P{u"APPROVED BY YOU \u00B7 SECOND ADMIN NEEDED"_qs, u"info"_qs}));
    EXPECT_EQ(FundsFlow::StepText({}, FundsStep::KycBlockedNeutral), (P{u"KYC NOT APPROVED"_qs, u"bad"_qs}));
    EXPECT_EQ(FundsText::StatusKind(u"CANCELLED"_qs), u"bad"_qs);
    EXPECT_EQ(FundsText::Money(-1234.005), u"\u22121,234.01"_qs);
    EXPECT_EQ(FundsText::Money(-0.001), u"0.00"_qs);
}

TEST(FundsFlow, PerCurrencyAddsExactlyWithTheEmptyCodeFirst) {
    struct Item {
        QString Ccy;
        double Amount;
    };
    const auto ccy = [](const Item& i) { return i.Ccy; };
    const auto amount = [](const Item& i) { return i.Amount; };
    // The two dollar items give 0.30. The euro items cancel out but keep their part as 0.00 EUR,
    // so a currency with activity does not vanish. The item without a code leads and is printed
    // without a suffix.
    const QList<Item> items{{u"USD"_qs, 0.1}, {QString(), 5}, {u"EUR"_qs, -2.5}, {u"USD"_qs, 0.2}, {u"EUR"_qs, 2.5}};
    EXPECT_EQ(FundsText::PerCurrency(items, ccy, amount), u"5.00 \u00B7 0.00 EUR \u00B7 0.30 USD"_qs);
    // With the extra flag set, an empty list reads 0.00.
    EXPECT_EQ(FundsText::PerCurrency(QList<Item>{}, ccy, amount, true), u"0.00"_qs);
    EXPECT_EQ(FundsText::PerCurrency(QList<Item>{{u"USD"_qs, -0.004}}, ccy, amount), u"0.00 USD"_qs);
}

TEST(FundsFlow, TabsFollowRightsStatusAndServerSupport) {
    // This context grants everything, and the variants below each switch one field, so a tab that
    // disappears can be traced to that field.
    const FundsContext all{false, true, std::nullopt, true, true, true, true, true};
    // Joining the keys into one string makes the comparison cover the order of the tabs as well as
    // their presence.
    const auto keys = [](const FundsTabList& tabs) {
        QStringList k;
        for (const auto& t : tabs)
            k.append(t.first);
        return k.join(u',');
    };
    ManageAccount client;
    client.Status = u"ACTIVE"_qs;
    ManageAccount suspended = client;
    suspended.Status = u"SUSPENDED"_qs;
    ManageAccount blocked = client;
    blocked.Status = u"BLOCKED"_qs;
    ManageAccount coverage = client;
    // The coverage account stays ACTIVE, so the missing credit and transfer tabs come from this
    // flag alone. Without broker admin rights it is left with its history.
    coverage.IsCoverage = true;
    ManageAccount noStatus = client;
    noStatus.Status.clear();

    FundsContext readOnly = all;
    readOnly.ReadOnly = true;
    FundsContext noServer = all;
    noServer.StaffFundsServer = false;
    FundsContext notAdmin = all;
    notAdmin.BrokerAdmin = false;
    // Every right is off in a value-initialized context, and then even the history tab is absent.
    FundsContext nothing{};

    struct Case {
        // The table holds references, so the accounts and contexts above must outlive it;
        // temporaries in these rows would dangle.
        const ManageAccount& Account;
        const FundsContext& Context;
        const char* Tabs;
    };
    const Case cases[] = {
        {client, all, "DEPOSIT,WITHDRAWAL,ADJUSTMENT,CREDIT,TRANSFER,HISTORY"},
        {client, readOnly, "HISTORY"},
        {suspended, all, "WITHDRAWAL,ADJUSTMENT,CREDIT,HISTORY"},
        {blocked, all, "ADJUSTMENT,CREDIT,HISTORY"},
        {noStatus, all, "DEPOSIT,WITHDRAWAL,ADJUSTMENT,CREDIT,HISTORY"},   // transfer needs "ACTIVE" exactly
        {client, noServer, "ADJUSTMENT,CREDIT,TRANSFER,HISTORY"},
        {coverage, all, "DEPOSIT,WITHDRAWAL,ADJUSTMENT,HISTORY"},
        {coverage, notAdmin, "HISTORY"},
        {client, nothing, ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(keys(FundsTabs::For(c.Account, c.Context)), QString::fromUtf8(c.Tabs)) << c.Tabs;
    const FundsTabList tabs = FundsTabs::For(suspended, all);
    // The visible label differs from the key: the tab keyed WITHDRAWAL reads WITHDRAW, so lookups
    // have to use the key.
    EXPECT_EQ(tabs.first().second, u"WITHDRAW"_qs);
    // The wanted tab opens if the list has it. Otherwise the first one does, here WITHDRAWAL
    // because a suspended account has no transfer, and an empty list gives an empty key.
    EXPECT_EQ(FundsTabs::Opening(tabs, u"CREDIT"_qs), u"CREDIT"_qs);
    EXPECT_EQ(FundsTabs::Opening(tabs, u"TRANSFER"_qs), u"WITHDRAWAL"_qs);
    EXPECT_EQ(FundsTabs::Opening({}, u"CREDIT"_qs), QString());
}

TEST(FundsFlow, WindowHeaderAndRefusals) {
    // With the third argument unset, equity is balance plus credit, 1000 + 50 = 1050. An unset
    // free margin is left out instead of being shown as zero.
    EXPECT_EQ(FundsWindowText::Header(1000, 50, std::nullopt, std::nullopt, u"USD"_qs),
              u"Balance 1,000.00 \u00B7 Credit 50.00 \u00B7 Equity 1,050.00 USD"_qs);
    // Negative credit lowers equity, 100 - 20 = 80, and the currency code is trimmed and
    // upper-cased.
    EXPECT_EQ(FundsWindowText::Header(100, -20, std::nullopt, 12.5, u" usd "_qs),
              u"Balance 100.00 \u00B7 Credit \u221220.00 \u00B7 Equity 80.00 \u00B7 Free margin 12.50 USD"_qs);
    EXPECT_EQ(FundsWindowText::Header(0.1, 0.2, std::nullopt, std::nullopt, u"  "_qs),
              u"Balance 0.10 \u00B7 Credit 0.20 \u00B7 Equity 0.30"_qs);
    EXPECT_EQ(FundsWindowText::CrossCurrencyRefusal(u"USD"_qs, u"EUR"_qs),
              u"Transfers between accounts in different currencies are not supported (USD to EUR)."_qs);
}

TEST(FundsFlow, StaffFundsGateByRoleRightSupportAndStatus) {
    // All three conditions fail in this call, and the role is the reason given. The missing right
    // is named next, then the server.
    EXPECT_EQ(StaffFundsGate::Reason(true, false, false), u"read-only role"_qs);
    EXPECT_EQ(StaffFundsGate::Reason(false, false, true), u"needs Deposit & withdrawal approval right"_qs);
    EXPECT_EQ(StaffFundsGate::Reason(false, true, false), u"server update needed"_qs);
    // Unknown server support does not block; an explicit false is needed for that.
    EXPECT_EQ(StaffFundsGate::Reason(false, true, std::nullopt), QString());

    StaffFundsFormData data;
    // Suspension stops deposits but still lets money out. TabBlock explains this in a full
    // sentence, while FormReason gives a short reason.
    data.Status = u"SUSPENDED"_qs;
    EXPECT_EQ(StaffFundsGate::TabBlock(data, u"DEPOSIT"_qs), u"Deposits are not accepted on a suspended account."_qs);
    EXPECT_EQ(StaffFundsGate::TabBlock(data, u"WITHDRAWAL"_qs), QString());
    EXPECT_EQ(StaffFundsGate::FormReason(data, u"DEPOSIT"_qs), u"account not active"_qs);
    data.Status = u"BLOCKED"_qs;
    EXPECT_EQ(StaffFundsGate::TabBlock(data, u"DEPOSIT"_qs), u"Account not active"_qs);
    EXPECT_EQ(StaffFundsGate::TabBlock(data, u"WITHDRAWAL"_qs), u"Account not active"_qs);
    // On a closed account a request for the deposit tab is redirected to withdrawal, while an
    // active account opens the tab that was asked for.
    EXPECT_EQ(StaffFundsGate::OpeningTab(u"CLOSED"_qs, u"DEPOSIT"_qs), u"WITHDRAWAL"_qs);
    EXPECT_EQ(StaffFundsGate::OpeningTab(u"ACTIVE"_qs, u"DEPOSIT"_qs), u"DEPOSIT"_qs);

    ManageAccount account;
    account.Status = u"CLOSED"_qs;
    // The menu entry stays enabled for a closed account even though depositing is refused, since
    // the window still has something to offer.
    EXPECT_EQ(StaffFundsGate::MenuReason(false, true, true, account), QString());
    EXPECT_EQ(StaffFundsGate::AccountReason(account, u"DEPOSIT"_qs), u"account not active"_qs);
    account.Status = u"active"_qs;   // case-sensitive
    EXPECT_EQ(StaffFundsGate::MenuReason(false, true, true, account), u"account not active"_qs);
    EXPECT_EQ(StaffFundsGate::MenuReason(true, true, true, account), u"read-only role"_qs);
}

}  // namespace
}  // namespace ondel::backoffice
