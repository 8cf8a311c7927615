/*
 * Pins the navigation rules as plain lookups: codes and a permission predicate go in, and tabs,
 * badge codes, sidebar entries or a record link come out. The first and third tests keep no state
 * between calls, so their expectations could run in any order. The back stack is the exception:
 * its test walks one stack from empty to three entries and back, and each expectation relies on
 * the pushes and pops before it.
 */
#include "shared/backoffice/framework/Navigation.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The list is captured by value, so the predicate stays valid after the argument is gone. Matching
// is by exact case, and an empty list allows nothing.
NavMerge::Allows Only(QStringList codes) {
    return [codes](const QString& code) { return codes.contains(code); };
}

TEST(NavigationTest, TabsAndBadgesFollowWhatTheUserMayOpen) {
    using Pairs = QList<std::pair<QString, QString>>;
    // A tab's permission code need not be its id: holding CRP is what shows the PAYOUTS tab under
    // IB.
    EXPECT_EQ(NavMerge::TabsFor(QStringLiteral("IB"), Only({"CRP"})), (Pairs{{"PAYOUTS", "PAYOUT REQUESTS"}}));
    EXPECT_EQ(NavMerge::TabsFor(QStringLiteral("KYC"), Only({"LAR"})), (Pairs{{"APPLICATIONS", "ACCOUNT APPLICATIONS"}}));
    EXPECT_TRUE(NavMerge::TabsFor(QStringLiteral("KYC"), Only({})).isEmpty());
    // A host opens through a tab's permission. LAR alone is enough for KYC, although KYC itself is
    // not in the list.
    EXPECT_TRUE(NavMerge::HostAllows(QStringLiteral("KYC"), Only({"LAR"})));
    EXPECT_FALSE(NavMerge::HostAllows(QStringLiteral("KYC"), Only({"CLI"})));
    // Tabs are found whatever the case of the host code, and a code without tabs gives an empty
    // list.
    EXPECT_EQ(NavMerge::TabsOf(QStringLiteral("cli")).size(), 3);
    EXPECT_TRUE(NavMerge::TabsOf(QStringLiteral("DEAL")).isEmpty());
    const auto all = [](const QString&) { return true; };
    // Duplicates are kept: CLI comes back twice because the result is a list, not a set.
    EXPECT_EQ(NavMerge::BadgeCodes(QStringLiteral("CLI"), all), (QStringList{"CLI", "CLI", "WAL"}));
    // A code without tabs answers with itself, even when the predicate allows nothing.
    EXPECT_EQ(NavMerge::BadgeCodes(QStringLiteral("DEAL"), Only({})), QStringList{"DEAL"});
    // Entries are filtered without reordering: mir, Sec and RISK drop out while DEAL, CLI and EXP
    // keep their places.
    EXPECT_EQ(NavMerge::Sidebar({"DEAL", "mir", "CLI", "Sec", "RISK", "EXP"}), (QStringList{"DEAL", "CLI", "EXP"}));
    EXPECT_EQ(NavMerge::HomeOf(QStringLiteral("psp")), (NavMerge::Home{"CFG", "PAYMENTS"}));
    EXPECT_EQ(NavMerge::HomeOf(QStringLiteral("CLI")), std::nullopt);
}

TEST(NavigationTest, TheBackStackNamesWhereItGoes) {
    NavStack stack;
    // Popping an empty stack yields no value and leaves the count at 0, and a label for no value
    // falls back to the trading accounts.
    EXPECT_EQ(stack.Pop(), std::nullopt);
    EXPECT_EQ(stack.Count(), 0);
    EXPECT_EQ(NavStack::Label(stack.Top()), QStringLiteral("\u2190 Back to trading accounts"));
    stack.Push(NavStack::FromScreen(QStringLiteral("DLS"), QStringLiteral("Closed Trades")));
    stack.Push(NavStack::FromClient(QStringLiteral("acc-1"), QStringLiteral("5001")));
    stack.Push(NavStack::FromSearch(QStringLiteral("CLI"), QStringLiteral("Search"), QStringLiteral("ada"), QStringLiteral("5001")));
    EXPECT_EQ(NavStack::Label(stack.Pop()), QStringLiteral("\u2190 Back to search"));
    // Pop removes the entry it returns, so after the search entry the client comes next, and the
    // screen is left for Top.
    const auto client = stack.Pop();
    EXPECT_EQ(client->RecordId, QStringLiteral("acc-1"));
    EXPECT_EQ(NavStack::IconTip(client), QStringLiteral("Back to client 5001"));
    const auto screen = stack.Top();
    // Label and Tip lower-case the screen's title, while IconTip keeps it as it was pushed.
    EXPECT_EQ(NavStack::Label(screen), QStringLiteral("\u2190 Back to closed trades"));
    EXPECT_EQ(NavStack::IconTip(screen), QStringLiteral("Back to Closed Trades"));
    EXPECT_EQ(NavStack::Tip(screen), QStringLiteral("Back to closed trades (Esc or Alt+Left)."));
    stack.Clear();
    EXPECT_EQ(stack.Count(), 0);
}

TEST(NavigationTest, AuditRowsAndNotificationsLinkToTheirScreens) {
    // Type and action are matched without regard to case, but a hyphen does not stand for an
    // underscore, so "trading-account" finds no link. The action can pick the screen: a voided
    // position goes to DLS, a modified one to EXP. An order opens its account when one is given
    // (CLI, 5001) and otherwise falls back to the order itself (DEAL, o1).
    const struct {
        const char* Type;
        const char* Action;
        const char* Id;
        const char* Account;
        std::optional<RecordLink> Link;
    } audit[] = {
        {"Position", "POSITION_VOIDED", "p9", "", RecordLink{"DLS", "p9"}},
        {"Position", "position_modified", "p9", "", RecordLink{"EXP", "p9"}},
        {"Account", "risk_flag_set", "a1", "", RecordLink{"RISK", ""}},
        {"BROKER", "Dealing_Mode", "b1", "", RecordLink{"DEAL", ""}},
        {"Symbol", "DEALING_HALT", "s1", "", RecordLink{"DEAL", "s1"}},
        {"order", "ORDER_CANCELLED", "o1", "5001", RecordLink{"CLI", "5001"}},
        {"order", "ORDER_CANCELLED", "o1", "", RecordLink{"DEAL", "o1"}},
        {"TRADING_ACCOUNT", "X", "a2", "", RecordLink{"CLI", "a2"}},
        {"trading-account", "X", "a2", "", std::nullopt},
        {"Transaction", "funds_transfer", "t1", "", RecordLink{"DEP", "tab:transfers"}},
        {"LpRoutingRule", "X", "r1", "", RecordLink{"LP", ""}},
        {"AccountType", "X", "t1", "", std::nullopt},
    };
    for (const auto& row : audit)
        EXPECT_EQ(RecordLinks::ForAudit(row.Type, row.Action, row.Id, row.Account), row.Link) << row.Type << " " << row.Action;
    EXPECT_EQ(RecordLinks::ForNotification(QStringLiteral("POSITION_CLOSED_BY_DESK"), QStringLiteral("Position"), QStringLiteral("p1")),
              (RecordLink{"DLS", "p1"}));
    EXPECT_EQ(RecordLinks::ForNotification(QStringLiteral("POSITION_OPENED"), QStringLiteral("Position"), QStringLiteral("p1")),
              (RecordLink{"EXP", "p1"}));
    // The notification type alone can decide the screen, as the entity type is null here.
    EXPECT_EQ(RecordLinks::ForNotification(QStringLiteral("COVERAGE_GAP"), QString(), QStringLiteral("c1")), (RecordLink{"DEAL", "c1"}));
    EXPECT_EQ(RecordLinks::ForNotification(QStringLiteral("new_lead"), QStringLiteral("Lead"), QStringLiteral("l1")), (RecordLink{"CRM", "l1"}));
    EXPECT_EQ(OpenWords::For(QStringLiteral("DEP"), QStringLiteral("tab:transfers")), QStringLiteral("Open Transfers"));
    // A code without words of its own gets the general phrase instead of an empty label.
    EXPECT_EQ(OpenWords::For(QStringLiteral("CRT"), QStringLiteral("t1")), QStringLiteral("Open the record"));
    EXPECT_EQ(OpenWords::For(QStringLiteral("LP"), QString()), QStringLiteral("Open Liquidity providers"));
    // The status matters only when the read failed: 403 then means no access, while a successful
    // read is Ok even with 403 beside it.
    EXPECT_EQ(ReadStates::Of(false, 0), ReadState::Unavailable);
    EXPECT_EQ(ReadStates::Of(false, 403), ReadState::NoAccess);
    EXPECT_EQ(ReadStates::Of(true, 403), ReadState::Ok);
    EXPECT_EQ(ReadStates::Label(ReadState::NoAccess), QStringLiteral("NO ACCESS"));
}

}  // namespace
}  // namespace ondel::backoffice
