/*
 * Checks the sign-in view model on its own, with no window or server: values go in through its
 * setters, and the tests read back its properties and count its signals with QSignalSpy. One
 * helper builds server lists from bare names and the other reads back which rows are marked. Every
 * test, and every case of a table, makes a new view model, so nothing carries over. A spy counts
 * from where it is made, so its place among the calls decides what the expected counts include.
 */
#include "app/viewmodels/SignInViewModel.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ondel;
using namespace ondel::app;
using client::ServerChoice;

namespace {

// The kind comes from the name alone: "AcmeLive" gives LIVE, while "AcmeDemo", "Other" and "S0"
// all give DEMO.
QList<ServerChoice> Servers(const QStringList& names) {
    QList<ServerChoice> out;
    for (const QString& n : names)
        out.append({n, n.contains(QLatin1String("Live"), Qt::CaseInsensitive) ? QStringLiteral("LIVE") : QStringLiteral("DEMO")});
    return out;
}

// Collects every marked row, not just the first, so a comparison with a one-name list fails on two
// marked rows as well as on none.
QStringList Selected(const SignInViewModel& vm) {
    QStringList out;
    for (const ServerChoiceRow* row : vm.Servers())
        if (row->IsSelected())
            out.append(row->Name());
    return out;
}

}  // namespace

// One or two servers give segments, three give the dropdown, none gives neither. The last case
// shows that the permission acts on ShowServerSelector alone: with two servers and no permission
// ShowSegmented is still true.
TEST(SignInViewModel, ServerCountChoosesSegmentsOrDropdown) {
    struct Case { int count; bool allowed; bool segmented; bool dropdown; bool selector; };
    const Case cases[] = {
        {0, true, false, false, false},
        {1, true, true, false, true},
        {2, true, true, false, true},
        {3, true, false, true, true},
        {2, false, true, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.count << " servers, allowed " << c.allowed);
        SignInViewModel vm;
        vm.SetServerSelectorAllowed(c.allowed);
        QStringList names;
        for (int i = 0; i < c.count; ++i)
            names.append(QStringLiteral("S%1").arg(i));
        // Made after the permission is set, so the one signal expected below is that of
        // SetServers, even for the empty list, where the selector stays hidden.
        QSignalSpy selector(&vm, &SignInViewModel::ShowServerSelectorChanged);
        vm.SetServers(Servers(names), std::nullopt);
        EXPECT_EQ(vm.ShowSegmented(), c.segmented);
        EXPECT_EQ(vm.ShowDropdown(), c.dropdown);
        EXPECT_EQ(vm.ShowServerSelector(), c.selector);
        EXPECT_EQ(selector.count(), 1);  // announced on every refresh
        EXPECT_EQ(vm.ServerName(), c.count ? QStringLiteral("S0") : QString());
    }
}

// In the first case the chosen "Demo-1" comes back as "DEMO-1": it is matched without regard to
// case, beats the preferred "Live", and the name takes the new spelling. In the second "Old" is
// gone, so the preferred "b" finds "B". The third has no preference and falls to "A".
TEST(SignInViewModel, ARefreshKeepsTheUsersChoiceByNameElseThePreferredElseTheFirst) {
    struct Case { QStringList before; QString chosen; QStringList after; std::optional<QString> preferred; QString expected; };
    const Case cases[] = {
        {{"Demo-1", "Live"}, "Demo-1", {"DEMO-1", "Live"}, QStringLiteral("Live"), "DEMO-1"},
        {{"Old", "X"}, "Old", {"A", "B"}, QStringLiteral("b"), "B"},
        {{"Old", "X"}, "Old", {"A", "B"}, std::nullopt, "A"},
        {{}, "", {"A", "B"}, QStringLiteral("B"), "B"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.expected.toStdString());
        SignInViewModel vm;
        vm.SetServers(Servers(c.before), std::nullopt);
        if (!c.chosen.isEmpty())
            vm.Select(c.chosen);
        std::optional<ServerChoice> preferred;
        // The preferred choice is given as LIVE although Servers makes "B" a DEMO server, so the
        // match has to go by name and not by kind.
        if (c.preferred)
            preferred = ServerChoice{*c.preferred, QStringLiteral("LIVE")};
        vm.SetServers(Servers(c.after), preferred);
        EXPECT_EQ(vm.ServerName(), c.expected);
        EXPECT_EQ(Selected(vm), QStringList{c.expected});
    }
}

TEST(SignInViewModel, SelectingByNameOrIndexKeepsExactlyOneRowMarked) {
    SignInViewModel vm;
    vm.SetServers(Servers({"AcmeLive", "AcmeDemo", "Other"}), std::nullopt);
    // SetServers has already selected the first row, AcmeLive; the spy comes after it, so the
    // single change counted below is LIVE to DEMO.
    QSignalSpy kind(&vm, &SignInViewModel::ServerKindChanged);
    vm.selectIndex(1);  // the dropdown's choice
    EXPECT_EQ(Selected(vm), QStringList{"AcmeDemo"});
    EXPECT_EQ(vm.ServerKind(), QStringLiteral("DEMO"));
    EXPECT_EQ(kind.count(), 1);
    vm.Select(QStringLiteral("acmelive"));
    EXPECT_EQ(Selected(vm), QStringList{"AcmeLive"});
    // An unknown name clears the selection instead of keeping the old one, and each way of asking
    // has its own empty answer: no marked row, a null server, an empty kind and index -1.
    vm.Select(QStringLiteral("Nowhere"));
    EXPECT_TRUE(Selected(vm).isEmpty());
    EXPECT_EQ(vm.SelectedServer(), nullptr);
    EXPECT_EQ(vm.ServerKind(), QString());
    EXPECT_EQ(vm.SelectedIndex(), -1);
}

TEST(SignInViewModel, ForgetQuestionsAskConfirmAndRaiseTheRightEvent) {
    SignInViewModel vm;
    vm.SetSavedAccounts({{"100200", "AcmeDemo", true, {}, {}}});
    QSignalSpy one(&vm, &SignInViewModel::ForgetConfirmed);
    QSignalSpy all(&vm, &SignInViewModel::ClearAllConfirmed);
    EXPECT_TRUE(vm.ShowClearSaved());

    // The spaces are trimmed before the account is stored, so the question, the pending value and
    // the signal all carry the plain number.
    vm.AskForget(QStringLiteral("  100200 "));
    EXPECT_EQ(vm.PendingForget(), QStringLiteral("100200"));
    EXPECT_EQ(vm.ForgetConfirmText(), QStringLiteral("Forget 100200 on this computer?"));
    EXPECT_TRUE(vm.ForgetConfirmVisible());
    EXPECT_FALSE(vm.ShowClearSaved());
    vm.ConfirmForget();
    // An ASSERT, because the next line reads the first recorded signal and there must be one.
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toString(), QStringLiteral("100200"));
    EXPECT_EQ(all.count(), 0);
    EXPECT_FALSE(vm.ForgetConfirmVisible());

    vm.AskClearAll();
    EXPECT_EQ(vm.ForgetConfirmText(), QStringLiteral("Clear every saved sign-in on this computer?"));
    EXPECT_FALSE(vm.ShowClearSaved());
    vm.ConfirmForget();
    EXPECT_EQ(all.count(), 1);
    EXPECT_EQ(one.count(), 1);

    // The previous confirm used up its question, so this one raises nothing and the sum stays at
    // one forget plus one clear-all.
    vm.ConfirmForget();  // nothing pending
    EXPECT_EQ(all.count() + one.count(), 2);
}

// "*" goes through as an ordinary account: the question names it, and the confirm raises
// ForgetConfirmed with it and not ClearAllConfirmed.
TEST(SignInViewModel, AnAccountNamedStarIsForgottenAloneNotEverySignIn) {
    SignInViewModel vm;
    QSignalSpy one(&vm, &SignInViewModel::ForgetConfirmed);
    QSignalSpy all(&vm, &SignInViewModel::ClearAllConfirmed);
    vm.AskForget(QStringLiteral("*"));
    EXPECT_EQ(vm.ForgetConfirmText(), QStringLiteral("Forget * on this computer?"));
    vm.ConfirmForget();
    EXPECT_EQ(all.count(), 0);
    ASSERT_EQ(one.count(), 1);
    EXPECT_EQ(one.at(0).at(0).toString(), QStringLiteral("*"));
}

TEST(SignInViewModel, ForgetQuestionsAreRefusedWhileBusyOrForABlankAccount) {
    SignInViewModel vm;
    // Asked before the model is busy, so the blank account alone is the reason for the refusal.
    vm.AskForget(QStringLiteral("   "));
    EXPECT_EQ(vm.PendingForget(), QString());
    vm.SetBusy(true);
    vm.AskForget(QStringLiteral("100200"));
    vm.AskClearAll();
    EXPECT_EQ(vm.PendingForget(), QString());
}

TEST(SignInViewModel, WritingTheSameValueAnnouncesNothing) {
    SignInViewModel vm;
    QSignalSpy account(&vm, &SignInViewModel::AccountChanged);
    QSignalSpy stay(&vm, &SignInViewModel::ShowStayChanged);
    vm.SetAccount(QStringLiteral("1"));
    vm.SetAccount(QStringLiteral("1"));
    // False is already the starting value, so this call is silent; of the three only the step from
    // false to true is announced, which makes the count 1.
    vm.SetIsSwitch(false);
    vm.SetIsSwitch(true);
    vm.SetIsSwitch(true);
    EXPECT_EQ(account.count(), 1);
    EXPECT_EQ(stay.count(), 1);
    EXPECT_TRUE(vm.ShowStay());
}
