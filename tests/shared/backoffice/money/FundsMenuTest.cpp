/*
 * Checks the context menu of a funds request and what is shown around it: the values to copy, the
 * plan for rejecting several rows, the impact rows of a decision and the figures of the detail
 * view. The menu is built from a step that has already been worked out, so these tests pass the
 * step directly. Impact rows depend on the chosen action id, because the same withdrawal moves
 * money on payout but not on a first approval. Lists are compared by position, which makes the row
 * order part of what is checked.
 */
#include "shared/backoffice/money/FundsMenu.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The mark's e-mail is filled in exactly when an admin id is given. The pointer is dereferenced
// for that test, so markedBy must not be null.
FundsRequest MenuRow(const char* type, const char* status, double amount, double balance = 0, const char* markedBy = "") {
    FundsRequest r;
    r.Id = QStringLiteral("fr-1");
    r.Type = QString::fromUtf8(type);
    r.Status = QString::fromUtf8(status);
    r.Amount = amount;
    r.CurrentBalance = balance;
    r.AccountNumber = QStringLiteral("5001");
    r.AccountFullName = QStringLiteral("Ann Lee");
    r.MarkedByAdminId = QString::fromUtf8(markedBy);
    r.MarkedByAdminEmail = *markedBy ? QStringLiteral("a1@broker") : QString();
    return r;
}

// "id:enabled:reason" per item, in order.
QStringList Shape(const EntityMenuDef& m) {
    // The sign and the reason are joined without a separator, so an enabled item normally ends in
    // a bare "+". An enabled item that still carried a reason would show up as a mismatch.
    QStringList out;
    for (const EntityMenuItem& i : m.Items)
        out << i.Id + u':' + (i.Enabled ? u'+' : u'-') + i.Reason;
    return out;
}

TEST(FundsMenu, DecisionItemsFollowTheStepAndOneRuleDisablesThem) {
    // Access is granted for one code, so every menu below must offer the client and refuse the
    // wallet, whatever the step is.
    const auto onlyClient = [](const QString& code) { return code == u"CLI"; };
    const struct {
        const char* Case;
        FundsRequest Row;
        FundsStep Step;
        bool ReadOnly;
        QStringList Items;
        // The id of the main action; it is empty when that action is disabled, even if rejecting
        // or cancelling the mark is still possible.
        const char* Primary;
    } cases[] = {
        {"read-only on a deposit", MenuRow("DEPOSIT", "PENDING", 10), FundsStep::ApproveDeposit, true,
         {"approve:-read-only role", "reject:-read-only role", "client:+", "wallet:-not in your menu"}, ""},
        {"decided withdrawal", MenuRow("WITHDRAWAL", "COMPLETED", 10), FundsStep::None, false,
         {"mark:-already decided", "reject:-already decided", "client:+", "wallet:-not in your menu"}, ""},
        {"approved by me, KYC blocking", MenuRow("WITHDRAWAL", "PENDING", 10), FundsStep::KycBlockedMine, false,
         {"confirm:-you approved it", "cancelMark:+", "reject:+", "client:+", "wallet:-not in your menu"}, ""},
        {"single mode, not an admin", MenuRow("WITHDRAWAL", "PENDING", 10), FundsStep::PayOutBrokerAdminOnly, false,
         {"payout:-admin only", "reject:+", "client:+", "wallet:-not in your menu"}, ""},
        {"second admin", MenuRow("WITHDRAWAL", "PENDING", 10), FundsStep::Confirm, false,
         {"confirm:+", "reject:+", "client:+", "wallet:-not in your menu"}, "confirm"},
        {"unknown mode, KYC blocking", MenuRow("WITHDRAWAL", "PENDING", 10), FundsStep::KycBlockedNeutral, false,
         {"approveW:-KYC not approved", "reject:+", "client:+", "wallet:-not in your menu"}, ""},
    };
    for (const auto& c : cases) {
        // A read-only role or a decided request disables both decisions with one reason, whereas a
        // step that blocks payment disables the paying item and leaves reject open. For
        // KycBlockedMine the reason is "you approved it" and not the KYC state.
        const EntityMenuDef m = FundsMenu::Build(c.Row, c.Step, c.ReadOnly, onlyClient);
        EXPECT_EQ(Shape(m), c.Items) << c.Case;
        EXPECT_EQ(FundsMenu::Primary(m), QString::fromUtf8(c.Primary)) << c.Case;
    }
    const EntityMenuDef payout = FundsMenu::Build(MenuRow("WITHDRAWAL", "PENDING", 10), FundsStep::PayOut, false, {});
    EXPECT_EQ(payout.Header, QStringLiteral("WITHDRAWAL \u00B7 5001 \u00B7 Ann Lee"));
    // Paying out carries the Enter key, and the reject item next to it has none.
    EXPECT_EQ(payout.Items[0], (EntityMenuItem{"payout", "Approve & pay out\u2026", MenuSection::Money, true, "", "Enter", true, true}));
    EXPECT_EQ(payout.Items[1], (EntityMenuItem{"reject", "Reject\u2026", MenuSection::Money, true, "", "", true, false}));
}

TEST(FundsMenu, CopyAndRejectPlan) {
    const FundsRequest r = MenuRow("DEPOSIT", "PENDING", 10);
    // With no field chosen, copying yields the request id.
    EXPECT_EQ(FundsMenu::CopyValue(r, std::nullopt), QStringLiteral("fr-1"));
    EXPECT_EQ(FundsMenu::CopyValue(r, QStringLiteral("client")), QStringLiteral("Ann Lee"));
    EXPECT_EQ(FundsMenu::CopyItems(r).Items[1], (PickerItem{"account", "Account number", "5001"}));
    // Rows are split by status alone: the two pending ones are to be rejected, whatever their
    // type, and the one already rejected is skipped.
    const auto [reject, skipped] = FundsMenu::RejectPlan({r, MenuRow("DEPOSIT", "REJECTED", 1), MenuRow("WITHDRAWAL", "PENDING", 2)});
    EXPECT_EQ(reject.size(), 2);
    EXPECT_EQ(skipped.size(), 1);
}

TEST(FundsMenu, ImpactShowsTheBalanceAfterOnlyWhenMoneyMoves) {
    // The withdrawal is stored as -500, but its sign is dropped for display. The balance after is
    // 300 - 500 = -200, not 300 + 500.
    const FundsRequest w = MenuRow("WITHDRAWAL", "PENDING", -500, 300, "stf-a1");
    const QList<ImpactRow> payout = FundsImpact::For(w, QStringLiteral("payout"), QStringLiteral("USD"));
    ASSERT_EQ(payout.size(), 6);
    EXPECT_EQ(payout[2], (ImpactRow{"Amount", "500.00 USD", "dn"}));
    EXPECT_EQ(payout[4], (ImpactRow{"Balance after", "\u2212200.00 USD", "dn"}));
    EXPECT_EQ(payout[5], (ImpactRow{"After", "COMPLETED: paid out now", "ok"}));
    // A first approval moves no money, so the same request now reads "unchanged".
    const QList<ImpactRow> mark = FundsImpact::For(w, QStringLiteral("mark"), QStringLiteral("USD"));
    EXPECT_EQ(mark[4], (ImpactRow{"Balance after", "unchanged", "mu"}));
    // With the neutral approval it is not certain that money moves now, so the balance is given on
    // condition of the payout.
    EXPECT_EQ(FundsImpact::For(w, QStringLiteral("approveW"), {})[4].Value, QStringLiteral("\u2212200.00 when paid out"));
    // Confirming adds a row naming the first admin by e-mail instead of the stored id. An unmarked
    // request has no such row and stays at six.
    const QList<ImpactRow> confirm = FundsImpact::For(w, QStringLiteral("confirm"), {});
    EXPECT_EQ(confirm[5], (ImpactRow{"Approved by (first admin)", "a1@broker", ""}));
    EXPECT_EQ(FundsImpact::For(MenuRow("WITHDRAWAL", "PENDING", 1), QStringLiteral("confirm"), {}).size(), 6);   // not marked
    // A deposit adds exactly: 0.1 on 0.2 shows 0.30.
    EXPECT_EQ(FundsImpact::For(MenuRow("DEPOSIT", "PENDING", 0.1, 0.2), QStringLiteral("approve"), {})[4], (ImpactRow{"Balance after", "0.30", ""}));

    // Rows without a code and euro rows are totalled apart: 0.1 + 0.2 = 0.30 without a code, next
    // to 0.20 EUR.
    FundsRequest eur = MenuRow("DEPOSIT", "PENDING", 0.2);
    eur.Currency = QStringLiteral("EUR");
    const QList<ImpactRow> bulk = FundsImpact::RejectMany({MenuRow("DEPOSIT", "PENDING", 0.1), eur, MenuRow("DEPOSIT", "PENDING", 0.2)}, {},
                                                          [](const FundsRequest& r) { return r.Currency; });
    ASSERT_EQ(bulk.size(), 4);
    EXPECT_EQ(bulk[1].Value, QStringLiteral("0.30 \u00B7 0.20 EUR"));
    EXPECT_EQ(bulk[2].Value, QStringLiteral("0.00"));
    // This request is still pending, yet it is counted as already decided: the second list is
    // taken as given, so the caller must have split the rows beforehand.
    EXPECT_EQ(FundsImpact::RejectMany({}, {w}, {}).constLast(), (ImpactRow{"Skipped", "1 already decided", "mu"}));
}

TEST(FundsMenu, FiguresShowStaffRowsEvenWhenEmpty) {
    FundsRequest client = MenuRow("WITHDRAWAL", "PENDING", -20, -5);
    // An unset KYC state keeps its row, empty and muted, which differs from false, shown further
    // down as "Not verified". None of the staff rows appear for a client request.
    const QList<Figure> plain = FundsFigures::For(client, QStringLiteral("step"), {}, {}, {}, std::nullopt, QStringLiteral("t"), false);
    QStringList labels;
    for (const Figure& f : plain)
        labels << f.Label;
    EXPECT_EQ(labels, (QStringList{"Status", "Approval step", "Currency", "Amount", "Balance now", "Client note", "Staff note", "KYC",
                                   "Requested (UTC)"}));
    EXPECT_EQ(plain[4], (Figure{"Balance now", "\u22125.00", "dn"}));
    EXPECT_EQ(plain[7], (Figure{"KYC", "", "mu"}));

    FundsRequest staff = client;
    // The source turns on the staff rows. They stay visible without a value, so a missing payment
    // method or reference can be noticed.
    staff.Source = QStringLiteral("STAFF");
    const QList<Figure> f = FundsFigures::For(staff, {}, QStringLiteral("USD"), QStringLiteral("cash"), {}, false, {}, true);
    EXPECT_EQ(f[5], (Figure{"Approved by (first admin)", "", "mu"}));
    EXPECT_EQ(f[6], (Figure{"Recorded by", "staff", ""}));
    EXPECT_EQ(f[7], (Figure{"Payment method", "", ""}));
    EXPECT_EQ(f[8], (Figure{"Reference", "", "t2"}));
    EXPECT_EQ(f[9], (Figure{"Reason", "cash", ""}));
    EXPECT_EQ(f[11], (Figure{"KYC", "Not verified", "am"}));
}

}  // namespace
}  // namespace ondel::backoffice
