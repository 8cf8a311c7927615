/*
 * Pins the exact wording, rows and tones that staff see for credit changes, adjustments, hedge
 * questions and payment method edits. The tests call the text helpers directly on values and
 * structs built in place, so they share no state and can run in any order. Amounts are compared as
 * finished text, which means a change in rounding, grouping or sign fails on the string itself.
 */
#include "shared/backoffice/money/MoneyTexts.h"

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

TEST(MoneyTexts, CreditValidatesRemovalsAgainstTheCreditAndShowsTheChange) {
    const QString positive = QStringLiteral("Amount must be greater than 0.");
    const struct {
        std::optional<QString> Amount;
        bool Removal;
        std::optional<QString> Error;
        // Last and defaulted, so a row can leave it out. With no currency two decimals are the
        // limit, which is why 19.995 is refused even though it is below the credit of 20.
        QString Currency = {};
    } cases[] = {
        {"20", true, std::nullopt},
        {"20.01", true, "This account has 20.00 of credit."},
        {"1e6", false, std::nullopt},
        {"NaN", false, positive},
        {"0x10", false, positive},
        {std::nullopt, false, positive},
        // Never rounded to fit: the account's currency sets the decimals.
        {"12.345", false, "An amount in USD has at most 2 decimals.", "USD"},
        {"1.00000000000000000000000000001", false, "An amount in USD has at most 2 decimals.", "USD"},
        {"19.995", true, "An amount in USD has at most 2 decimals."},
        {"1.5", false, "An amount in JPY has no decimals.", "JPY"},
        {"1.125", false, std::nullopt, "KWD"},
        {"20.001", true, "This account has 20.00 of credit.", "KWD"},
    };
    // The 20 is the present credit. Removing 20 passes and 20.01 does not; 20.001 in KWD passes
    // the decimals check and then fails against the credit, which is still written as 20.00.
    for (const auto& c : cases)
        EXPECT_EQ(CreditText::Validate(c.Amount, c.Removal, 20, c.Currency), c.Error) << c.Amount.value_or("(none)").toStdString();

    ManageAccount a;
    a.AccountNumber = QStringLiteral("5001");
    a.Currency = QStringLiteral(" usd ");
    a.Credit = 20;
    a.Balance = -1234.5;
    // Impact only describes the outcome and does not refuse it: 20 - 50 is shown as -30.00.
    // Keeping a removal within the credit is the work of Validate.
    const QList<ImpactRow> rows = CreditText::Impact(a, -50);
    ASSERT_EQ(rows.size(), 4);
    EXPECT_EQ(rows[0], (ImpactRow{"Account", "5001", ""}));
    EXPECT_EQ(rows[2], (ImpactRow{"Credit after (USD)", "-30.00", "dn"}));
    EXPECT_EQ(rows[3], (ImpactRow{"Balance (USD)", "-1,234.50 (unchanged)", "mu"}));
    // As doubles 0.1 + 0.2 is slightly more than 0.3, so the row must be formatted to two
    // decimals.
    a.Credit = 0.1;
    EXPECT_EQ(CreditText::Impact(a, 0.2)[2].Value, QStringLiteral("0.30"));
    a.Currency = QStringLiteral("  ");
    EXPECT_EQ(CreditText::AmountLabel(a), QStringLiteral("Amount"));
}

TEST(MoneyTexts, AdjustmentWordingAndHedgeQuestions) {
    // A total of zero wins over the waiting count.
    EXPECT_EQ(AdjustmentsText::Stat(0, 3), QStringLiteral("NONE"));
    EXPECT_EQ(AdjustmentsText::Stat(5, 0), QStringLiteral("5 ADJUSTMENTS"));
    EXPECT_EQ(AdjustmentsText::Stat(5, 2), QStringLiteral("5 ADJUSTMENTS \u00B7 2 WAITING"));
    EXPECT_EQ(AdjustmentsText::StatusChip(QStringLiteral("approved")), QStringLiteral("info"));
    EXPECT_EQ(AdjustmentsText::StatusText(QStringLiteral("PENDING")), QStringLiteral("WAITING"));

    EXPECT_EQ(HedgeConfirmText::Deposit("1,000.00", " ", "9000"), QStringLiteral("Deposit 1,000.00 to the hedge account 9000?"));
    EXPECT_EQ(HedgeConfirmText::Adjust(true, "5.00", "eur", "9000"), QStringLiteral("Deduct 5.00 EUR from the hedge account 9000 balance?"));
    EXPECT_EQ(HedgeConfirmText::Leverage(100, "9000"), QStringLiteral("Change the hedge account 9000 leverage to 1:100?"));
    ManageAccount hedge;
    hedge.IsCoverage = true;
    EXPECT_FALSE(ClientActions::ClientActionsAllowed(hedge));
    EXPECT_TRUE(ClientActions::ClientActionsAllowed(ManageAccount{}));
}

TEST(MoneyTexts, PaymentMethodChangesCountEachSettingOnce) {
    // The minimum and maximum are both empty here, yet they read differently: "(empty)" and
    // "none".
    const PaymentMethod stored{"pm", "CARD", true, "", "", "1.5", "0.30", "Pay here", ""};
    const QList<ImpactRow> same = PspImpact::Save(stored, stored, " (USD)");
    ASSERT_EQ(same.size(), 7);
    EXPECT_EQ(same[1], (ImpactRow{"Minimum (USD)", "(empty)", "mu"}));
    EXPECT_EQ(same[2], (ImpactRow{"Maximum (USD)", "none", "mu"}));
    EXPECT_EQ(PspImpact::Changed(stored, stored), 0);

    PaymentMethod edited = stored;
    // A new instruction text takes a "now" and an "after" row, so seven rows become eight while
    // Changed still counts one setting. The number of rows is therefore no measure of the number
    // of changes.
    edited.Instructions = QStringLiteral("New text");
    const QList<ImpactRow> instructions = PspImpact::Save(stored, edited, {});
    ASSERT_EQ(instructions.size(), 8);
    EXPECT_EQ(instructions[6], (ImpactRow{"Instructions \u00B7 now", "Pay here", "mu"}));
    EXPECT_EQ(instructions[7], (ImpactRow{"Instructions \u00B7 after", "New text", "or"}));
    EXPECT_EQ(PspImpact::Changed(stored, edited), 1);

    // The new instructions are still in place, so these two edits bring the count to three.
    edited.MaxAmount = QStringLiteral("5000");
    edited.Enabled = false;
    const QList<ImpactRow> more = PspImpact::Save(stored, edited, {});
    EXPECT_EQ(more[0], (ImpactRow{"Enabled", "ON \u2192 OFF", "or"}));
    EXPECT_EQ(more[2], (ImpactRow{"Maximum", "none \u2192 5000", "or"}));
    EXPECT_EQ(PspImpact::Changed(stored, edited), 3);
}

}  // namespace
}  // namespace ondel::backoffice
