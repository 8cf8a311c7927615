/*
 * Compares what the ledger and balance helpers return with literal text, tones, menus and CSV
 * rows. Two builders, LedgerLine and WalAccount, supply rows with fixed fields, so a test spells
 * out mainly the values its case turns on. Permissions, margin rows and the current time are
 * passed in as arguments, which keeps the expected values fixed. Lists are checked for size with
 * ASSERT_EQ before most indexing, because a short list would otherwise be read out of range.
 */
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/money/Balances.h"
#include "shared/backoffice/money/Ledger.h"
#include "support/SpreadsheetReader.h"

#include <gtest/gtest.h>

#include <QTimeZone>

#include <algorithm>

namespace ondel::backoffice {
namespace {

// The amount is text, so a case can leave it empty, which differs from zero. Time and status are
// fixed here and reappear literally in the copied line expected below.
AccountTimelineRow LedgerLine(const char* type, const char* amount, const char* id = "tx-1", const char* note = "") {
    AccountTimelineRow l;
    l.TxType = QString::fromUtf8(type);
    l.Amount = QString::fromUtf8(amount);
    l.EntityId = QString::fromUtf8(id);
    l.Note = QString::fromUtf8(note);
    l.Time = QStringLiteral("2026-12-18T10:05:00Z");
    l.Status = QStringLiteral("COMPLETED");
    return l;
}

TEST(Ledger, TypesBadgesAndLabels) {
    EXPECT_TRUE(LedgerView95::IsTradeLine(QStringLiteral("swap")));
    EXPECT_TRUE(LedgerView95::IsMoneyMove(QStringLiteral("FEE")));
    // The note "x" is dropped for a commission. The badge checks below show "failed" mapped to
    // REJECTED in either case of letters, while a completed line gets an empty pair, meaning no
    // badge.
    EXPECT_EQ(LedgerView95::NoteFor(QStringLiteral("COMMISSION"), QStringLiteral("x")), QString());
    EXPECT_EQ(LedgerView95::BadgeFor(QStringLiteral("failed")), std::make_pair(QStringLiteral("REJECTED"), QStringLiteral("bad")));
    EXPECT_EQ(LedgerView95::BadgeFor(QStringLiteral("COMPLETED")), std::make_pair(QString(), QString()));
    // The sign decides an adjustment's label, and zero counts as added. A type without a label of
    // its own is made readable: BONUS_GIFT becomes "Bonus gift" in the neutral tone t2.
    const struct {
        const char* Type;
        double Amount;
        const char* Label;
        const char* Tone;
    } types[] = {{"trade_pnl", -5, "Closed P/L", "dn"},   {"", 0, "", "t2"},          {"ADJUSTMENT", 0, "Funds added", "up"},
                 {"ADJUSTMENT", -1, "Funds deducted", "dn"}, {"BONUS_GIFT", 1, "Bonus gift", "t2"}, {"CREDIT", 1, "Credit used", "dn"}};
    for (const auto& t : types)
        EXPECT_EQ(ClientPage::LedgerType(QString::fromUtf8(t.Type), t.Amount), std::make_pair(QString::fromUtf8(t.Label), QString::fromUtf8(t.Tone)))
            << t.Type;
}

TEST(Ledger, MenuCopyAndDetails) {
    const AccountTimelineRow deposit = LedgerLine("DEPOSIT", "-150.5", "0123456789abcdefghij");
    // A refused permission leaves the funds entry in the menu, disabled and with its reason. The
    // header pads the amount to two decimals and uses the minus sign U+2212, not a hyphen.
    const EntityMenuDef denied = LedgerMenu::Build(deposit, [](const QString&) { return false; });
    EXPECT_EQ(denied.Header, QStringLiteral("Deposit \u2212150.50 \u00B7 ledger entry"));
    ASSERT_EQ(denied.Items.size(), 2);
    EXPECT_EQ(denied.Items[1], (EntityMenuItem{"funds", "Open in Deposits & withdrawals", MenuSection::Top, false, "not in your menu"}));
    EXPECT_EQ(LedgerMenu::Build(LedgerLine("COMMISSION", "1"), {}).Items.size(), 1);
    // An empty amount drops out of the header together with its space.
    EXPECT_EQ(LedgerMenu::Build(LedgerLine("SWAP", ""), {}).Header, QStringLiteral("Swap \u00B7 ledger entry"));

    EXPECT_EQ(LedgerMenu::CopyItems(deposit).Items[0].Note, QStringLiteral("01234567\u2026"));
    EXPECT_EQ(LedgerMenu::CopyItems(LedgerLine("DEPOSIT", "1", "")).Items[0], (PickerItem{"id", "Transaction ID", "", false, "no ID"}));
    // With no item chosen the whole line is copied, tab-separated. The amount stays as received
    // (-150.5) and the id is complete, though the picker shows eight characters of it; the empty
    // note still keeps its column.
    EXPECT_EQ(LedgerMenu::CopyValue(deposit, std::nullopt),
              QStringLiteral("2026-12-18T10:05:00Z\tDeposit\t-150.5\t\tCOMPLETED\t0123456789abcdefghij"));

    // Empty fields keep their rows, so the positions used below hold for a line with no id, amount
    // or note. An empty amount shows no currency and takes the "up" tone.
    const QList<ImpactRow> d = LedgerMenu::Details(LedgerLine("WITHDRAWAL", "", "", ""), QStringLiteral("USD"));
    ASSERT_EQ(d.size(), 6);
    EXPECT_EQ(d[2], (ImpactRow{"Type", "Withdrawal", "dn"}));
    EXPECT_EQ(d[3], (ImpactRow{"Amount", "", "up"}));
    EXPECT_EQ(d[4], (ImpactRow{"Reason", "", "mu"}));
    EXPECT_EQ(LedgerMenu::Details(LedgerLine("ADJUSTMENT", "-1234.5"), QStringLiteral("USD"))[3],
              (ImpactRow{"Amount", "\u22121,234.50 USD", "dn"}));
}

TEST(Ledger, RangeDaysCountFromTheCustomStartToNow) {
    // From 8 December 00:00 to this moment is ten days and one hour, which gives 11; the end date
    // of 9 December does not shorten it. A start in the future gives 1, one two years back is
    // capped at 365, and an unreadable one falls back to 90.
    const QDateTime now(QDate(2026, 12, 18), QTime(1, 0), QTimeZone::utc());
    const struct {
        const char* Preset;
        const char* From;
        const char* To;
        int Days;
    } cases[] = {{"CUSTOM", "2026-12-08", "2026-12-09", 11}, {"CUSTOM", "2027-01-01", "2027-01-02", 1},
                 {"CUSTOM", "2024-12-01", "2026-12-01", 365}, {"CUSTOM", "bad", "2026-12-01", 90},
                 {"90d", "", "", 90},                          {"TODAY", "", "", 1},
                 {"1Y", "", "", 365}};
    for (const auto& c : cases)
        EXPECT_EQ(RangeDays::Of(QString::fromUtf8(c.Preset), now, QString::fromUtf8(c.From), QString::fromUtf8(c.To)), c.Days)
            << c.Preset << " " << c.From;
}

ManageAccount WalAccount(double balance, double credit, const char* status = "ACTIVE") {
    ManageAccount a;
    a.Id = QStringLiteral("acc-1");
    a.AccountNumber = QStringLiteral("5001");
    // The leading @ matters to the export test, which expects an apostrophe in front of it.
    a.FullName = QStringLiteral("@Ann");
    a.AccountMode = QStringLiteral("LIVE");
    a.Status = QString::fromUtf8(status);
    a.Balance = balance;
    a.Credit = credit;
    return a;
}

TEST(Balances, FiguresShowLiveValuesOnlyWhenTheyAreKnown) {
    // Without a margin row, and with the last argument false, equity, free margin and floating P/L
    // stay blank instead of showing a made-up zero.
    const QList<Figure> none = WalFigures::For(WalAccount(-10, 0, "SUSPENDED"), std::nullopt, false);
    ASSERT_EQ(none.size(), 9);
    EXPECT_EQ(none[0].Tone, QStringLiteral("am"));
    EXPECT_EQ(none[3], (Figure{"Balance", "\u221210.00", "dn"}));
    EXPECT_EQ(none[4], (Figure{"Credit", "0.00", "mu"}));
    EXPECT_EQ(none[5], (Figure{"Equity", "", "mu"}));
    EXPECT_EQ(none[6], (Figure{"Free margin", "", "mu"}));
    EXPECT_EQ(none[7], (Figure{"Floating P/L", "", "mu"}));
    EXPECT_EQ(none[8], (Figure{"Open positions", "0", "mu"}));

    // With the last argument true, equity and free margin fall back to balance plus credit: 0.1 +
    // 0.2 shows as 0.30.
    const QList<Figure> fallback = WalFigures::For(WalAccount(0.1, 0.2), std::nullopt, true);
    EXPECT_EQ(fallback[5], (Figure{"Equity", "0.30", ""}));
    EXPECT_EQ(fallback[6], (Figure{"Free margin", "0.30", ""}));
    EXPECT_EQ(fallback[7], (Figure{"Floating P/L", "0.00", "mu"}));

    // Free margin is equity less used margin, 100 - 150 = -50. Equity comes from this row, not
    // from the account's 10 + 5. A live floating P/L of zero is toned "up", where the fallback's
    // zero is "mu".
    MarginRow row;
    row.Equity = 100;
    row.UsedMargin = 150;
    row.PositionCount = 2;
    const QList<Figure> live = WalFigures::For(WalAccount(10, 5), row, false);
    EXPECT_EQ(live[4].Tone, QStringLiteral("am"));
    EXPECT_EQ(live[6], (Figure{"Free margin", "\u221250.00", "dn"}));
    EXPECT_EQ(live[7], (Figure{"Floating P/L", "0.00", "up"}));
    EXPECT_EQ(live[8], (Figure{"Open positions", "2", ""}));
}

TEST(Balances, MenuAndExport) {
    const EntityMenuDef none = WalMenu::Build(WalAccount(0, 0), [](const QString&) { return false; });
    ASSERT_EQ(none.Items.size(), 4);
    for (const EntityMenuItem& i : none.Items)
        EXPECT_EQ(i.Reason, QStringLiteral("not in your menu"));
    const EntityMenuDef all = WalMenu::Build(WalAccount(0, 0), [](const QString&) { return true; });
    EXPECT_EQ(std::count_if(all.Items.cbegin(), all.Items.cend(), [](const EntityMenuItem& i) { return i.Primary; }), 1);
    EXPECT_EQ(all.Items[0].KeyHint, QStringLiteral("Enter"));
    // A copy id the menu does not know yields the account number.
    EXPECT_EQ(WalMenu::CopyValue(WalAccount(0, 0), QStringLiteral("other")), QStringLiteral("5001"));

    MarginRow row;
    row.Equity = 7;
    row.UsedMargin = 2;
    row.PositionCount = 1;
    row.FloatingPnl = -1.5;
    // Both accounts carry the number 5001, so the margin row can be matched by id alone. The comma
    // in the name checks that the field is quoted and reads back as one.
    ManageAccount other = WalAccount(1, 0);
    other.Id = QStringLiteral("acc-2");
    other.FullName = QStringLiteral("Lee, Ann");
    const auto table = test::ReadCsv(WalCsv::Build({WalAccount(-3, 1), other}, [&](const QString& id) {
        return id == u"acc-2" ? std::optional<MarginRow>(row) : std::nullopt;
    }));
    ASSERT_EQ(table.size(), 3);
    // The apostrophe makes a spreadsheet take the name as text, not a formula. Equity is -3 + 1 =
    // -2, floating P/L is blank, and negatives use a plain hyphen so that they remain numbers.
    EXPECT_EQ(table[1], (QStringList{"5001", "'@Ann", "LIVE", "ACTIVE", "USD", "-3.00", "1.00", "-2.00", "-2.00", ""}));
    EXPECT_EQ(table[2], (QStringList{"5001", "Lee, Ann", "LIVE", "ACTIVE", "USD", "1.00", "0.00", "7.00", "5.00", "-1.50"}));
}

}  // namespace
}  // namespace ondel::backoffice
