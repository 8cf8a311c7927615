/*
 * Checks the admin approval queues for balance adjustments and position actions, from the menu a
 * reviewer gets to the figures, impact rows and CSV export shown for a request. Two builders make
 * pending requests with fixed account data, and each test varies just the fields its rule depends
 * on. Expected texts are compared whole, so separators, signs and tone codes are part of the
 * contract. The export test writes CSV and reads it back through the spreadsheet reader, which
 * exercises quoting as well as cell content.
 */
#include "shared/backoffice/money/Approvals.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

// The default requester has a capital A, so tests that pass another casing of the same address
// also prove that ownership ignores case.
BalanceAdjustmentRequest AprBalance(const char* kind, double amount, double balance, const char* status = "PENDING",
                                    const char* by = "Ann@broker") {
    BalanceAdjustmentRequest r;
    r.Kind = QString::fromUtf8(kind);
    r.Amount = amount;
    r.AccountBalance = balance;
    r.Status = QString::fromUtf8(status);
    r.RequestedBy = QString::fromUtf8(by);
    r.AccountNumber = QStringLiteral("5001");
    r.AccountFullName = QStringLiteral("Lee, Ann");
    r.ToAccountNumber = QStringLiteral("5002");
    r.IbClientAccountNumber = QStringLiteral("6001");
    r.CreatedAt = QStringLiteral("2026-12-18T10:00:00Z");
    return r;
}

PositionActionRequest AprPosition(const char* action, qint64 ticket) {
    PositionActionRequest p;
    p.ActionType = QString::fromUtf8(action);
    p.Status = QStringLiteral("PENDING");
    p.Symbol = QStringLiteral("EURUSD");
    p.Side = QStringLiteral("BUY");
    p.Volume = 1.5;
    p.OpenPrice = QStringLiteral("1.08234");
    p.AccountNumber = QStringLiteral("5001");
    p.Ticket = ticket;
    p.Reason = QStringLiteral("@fix");
    return p;
}

TEST(Approvals, DecisionsRefuseReadOnlyDecidedAndOwnRequestsInThatOrder) {
    const QString own = QStringLiteral("your own request: another admin decides");
    // Two rows with the same approved request, raised by the current user, pin the precedence:
    // with ReadOnly set the reason is the role, without it "already decided". Neither reports the
    // request as the user's own.
    const struct {
        const char* Status;
        const char* By;
        const char* Me;
        bool ReadOnly;
        QString Reason;
    } cases[] = {
        {"PENDING", "Ann@Broker", "ann@broker", false, own},
        {"PENDING", "ann@broker", "", false, ""},   // no current user: never "mine"
        {"APPROVED", "ann@broker", "ann@broker", false, "already decided"},
        {"APPROVED", "ann@broker", "ann@broker", true, "read-only role"},
        {"PENDING", "bob@broker", "ann@broker", false, ""},
    };
    for (const auto& c : cases) {
        const auto items = AprMenu::Decide(c.Status, c.By, c.Me, c.ReadOnly);
        ASSERT_EQ(items.size(), 2);
        // Approve and reject share one verdict, so both items must carry the same reason, and an
        // item is enabled exactly when its reason is empty.
        for (const EntityMenuItem& i : items) {
            EXPECT_EQ(i.Reason, c.Reason) << c.Status << c.Me;
            EXPECT_EQ(i.Enabled, c.Reason.isEmpty());
        }
    }
    const EntityMenuDef position = AprMenu::Position(AprPosition("DELETE_POSITION", 7), "x", false, {});
    EXPECT_EQ(position.Header, QStringLiteral("DELETE POSITION \u00B7 EURUSD \u00B7 5001"));
    // The client item keeps its place after the two decisions when the last argument is empty; it
    // is disabled with a reason rather than dropped.
    EXPECT_EQ(position.Items[2], (EntityMenuItem{"client", "Open client", MenuSection::Top, false, "not in your menu"}));
    EXPECT_EQ(AprMenu::Balance(AprBalance("IB_PAYOUT", 1, 0), "x", false, {}).Header, QStringLiteral("IB PAYOUT \u00B7 5001 \u00B7 Lee, Ann"));

    // The third row is both Ann's own and already rejected. It must count once, as decided, which
    // shows that status is tested before ownership.
    const QList<BalanceAdjustmentRequest> rows{AprBalance("ADJUSTMENT", 1, 0), AprBalance("ADJUSTMENT", 1, 0, "PENDING", "bob"),
                                               AprBalance("ADJUSTMENT", 1, 0, "REJECTED")};
    const auto status = [](const BalanceAdjustmentRequest& r) { return r.Status; };
    const auto by = [](const BalanceAdjustmentRequest& r) { return r.RequestedBy; };
    // The plan returns the rows to reject, then the count of own requests, then the count of
    // decided ones: here bob's row, 1 and 1.
    const auto [mineOut, own1, decided1] = AprMenu::RejectPlan(rows, status, by, QStringLiteral("ANN@broker"));
    EXPECT_EQ(mineOut.size(), 1);
    EXPECT_EQ(own1, 1);
    EXPECT_EQ(decided1, 1);
    // Without a current user nothing counts as own, so Ann's pending row joins bob's and two rows
    // remain.
    const auto [all, own0, decided0] = AprMenu::RejectPlan(rows, status, by, QString());
    EXPECT_EQ(all.size(), 2);
    EXPECT_EQ(own0, 0);
    EXPECT_EQ(AprMenu::Skipped(2, 3), QStringLiteral("2 your own \u00B7 3 already decided"));
    EXPECT_EQ(AprMenu::Skipped(0, 3), QStringLiteral("3 already decided"));
    EXPECT_EQ(AprMenu::Skipped(0, 0), QString());
    EXPECT_EQ(AprImpact::RejectMany(2, "d", "").size(), 3);
}

TEST(Approvals, ImpactAndFiguresSignTransfersAndAddExactly) {
    // A transfer is entered as a positive 200 but leaves this account, so the amount is shown
    // negative and the balance after is 150 - 200 = -50. The expected minus is U+2212, not the
    // ASCII hyphen.
    const QList<ImpactRow> transfer = AprImpact::Balance(AprBalance("TRANSFER", 200, 150), true, "USD");
    ASSERT_EQ(transfer.size(), 8);
    EXPECT_EQ(transfer[2], (ImpactRow{"Amount", "\u2212200.00 USD", "dn"}));
    EXPECT_EQ(transfer[4], (ImpactRow{"Balance after", "\u221250.00 USD", "dn"}));
    EXPECT_EQ(transfer[5], (ImpactRow{"Into", "5002", ""}));
    EXPECT_EQ(AprImpact::Balance(AprBalance("ADJUSTMENT", 0.1, 0.2), true, "")[4], (ImpactRow{"Balance after", "0.30", ""}));
    // Rejecting moves no money, so the row reads "unchanged" instead of a computed 5.00.
    EXPECT_EQ(AprImpact::Balance(AprBalance("ADJUSTMENT", 5, 0), false, "")[4], (ImpactRow{"Balance after", "unchanged", "mu"}));
    // For an IB payout the kind outranks the decision: approving and rejecting give the same text,
    // and no figure is derived from amount and balance.
    for (const bool approve : {true, false})
        EXPECT_EQ(AprImpact::Balance(AprBalance("IB_PAYOUT", 5, 0), approve, "")[4],
                  (ImpactRow{"Balance after", "recomputed from the closed trades on approval", "am"}));

    EXPECT_EQ(AprImpact::Position(AprPosition("DELETE_ORDER", 120045), true)[0], (ImpactRow{"Action", "DELETE ORDER", "dn"}));
    EXPECT_EQ(AprImpact::Position(AprPosition("CLOSE_POSITION", 120045), false)[0].Tone, QStringLiteral("am"));
    EXPECT_EQ(AprImpact::Position(AprPosition("X", 120045), true)[1].Value, QStringLiteral("EURUSD BUY 1.50 @ 1.08234 \u00B7 #120045"));
    // Ticket 0 means there is no ticket: its figure stays in the list, empty and muted, and the
    // position text ends without a "#0" suffix.
    const QList<Figure> noTicket = AprFigures::Position(AprPosition("X", 0), "t");
    EXPECT_EQ(noTicket[2], (Figure{"Ticket #", "", "mu"}));
    EXPECT_EQ(noTicket[3].Value, QStringLiteral("EURUSD BUY 1.50 @ 1.08234"));

    BalanceAdjustmentRequest reviewed = AprBalance("TRANSFER", 10, 0, "APPROVED");
    reviewed.ReviewedBy = QStringLiteral("bob");
    reviewed.ReviewNote = QStringLiteral("ok");
    const QList<Figure> f = AprFigures::Balance(reviewed, {}, "t");
    ASSERT_EQ(f.size(), 9);
    EXPECT_EQ(f[0].Tone, QStringLiteral("ok"));
    // The request has no note of its own, yet the transfer target is still written, followed by
    // the separator with nothing after it.
    EXPECT_EQ(f[5], (Figure{"Note", "TRANSFER \u2192 5002 \u00B7 ", "mu"}));
    EXPECT_EQ(f[8], (Figure{"Review note", "bob \u00B7 ok", ""}));
}

TEST(Approvals, ExportsReadBackWithGuardedTextAndPlainNumbers) {
    BalanceAdjustmentRequest r = AprBalance("TRANSFER", 1234.5, -3);
    // The same note goes into both rows on purpose. In the transfer it follows the target prefix,
    // so the cell starts with a letter and needs no apostrophe; in the adjustment it starts the
    // cell and gets one.
    r.Note = QStringLiteral("=SUM(A1)");
    // The leading plus calls for the apostrophe, and the line break checks that a quoted cell
    // survives the round trip as one field.
    r.ReviewNote = QStringLiteral("+1 line\nnext");
    BalanceAdjustmentRequest adj = AprBalance("ADJUSTMENT", -2, 0);
    adj.Note = QStringLiteral("=SUM(A1)");
    const auto balance = test::ReadCsv(AprCsv::Balance({r, adj}, [](const BalanceAdjustmentRequest&) { return QStringLiteral("USD"); }));
    ASSERT_EQ(balance.size(), 3);
    // Numbers are exported with an ASCII minus, two decimals and no thousands separator, and
    // negative ones get no apostrophe, so -1234.50 stays a number. PENDING is written as WAITING.
    EXPECT_EQ(balance[1], (QStringList{"2026-12-18T10:00:00Z", "5001", "Lee, Ann", "TRANSFER", "WAITING", "USD", "-1234.50", "-3.00",
                                       "TRANSFER \u2192 5002 \u00B7 =SUM(A1)", "Ann@broker", "'+1 line\nnext"}));
    EXPECT_EQ(balance[2][6], QStringLiteral("-2.00"));
    EXPECT_EQ(balance[2][8], QStringLiteral("'=SUM(A1)"));

    const auto position = test::ReadCsv(AprCsv::Position({AprPosition("DELETE_POSITION", 0)}));
    ASSERT_EQ(position.size(), 2);
    // Unlike the menu header, the export keeps the action code with its underscore. Ticket 0
    // becomes an empty cell.
    EXPECT_EQ(position[1], (QStringList{"", "DELETE_POSITION", "", "EURUSD", "BUY", "1.50", "1.08234", "5001", "WAITING", "'@fix", "", ""}));
}

}  // namespace
}  // namespace ondel::backoffice
