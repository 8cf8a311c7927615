/*
 * Pins the figures around an account statement: the summary bar, the starting balance, the file
 * names and the day and week tips. Build turns a period summary, a starting balance and an opened
 * label into grouped items, and Cells lays that model out for display. InitialBalance::In and
 * OpenedLabel give values of the kind Build takes as its second and third arguments. Amounts
 * arrive as text and are rounded for display, so many cases sit right at the edge of zero.
 */
#include "shared/backoffice/statements/InitialBalance.h"
#include "shared/backoffice/statements/StatementNames.h"
#include "shared/backoffice/statements/SummaryBar.h"
#include "shared/backoffice/statements/SummaryPeriods.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace ondel::backoffice {
namespace {

using Item = SummaryBar::Item;

// The result refers into the model, which must therefore outlive it. The static empty group gives
// an unknown code something valid to refer to, and its item list is simply empty.
const SummaryBar::Group& BarGroup(const SummaryBar::Model& m, const QString& code) {
    for (const auto& g : m.Groups)
        if (g.Code == code)
            return g;
    static const SummaryBar::Group none;
    return none;
}

// An empty optional means the line is absent, which tests must tell apart from a line that shows
// 0.00.
std::optional<Item> BarItem(const SummaryBar::Model& m, const QString& code, const QString& label) {
    for (const Item& i : BarGroup(m, code).Items)
        if (i.Label == label)
            return i;
    return std::nullopt;
}

TEST(SummaryBar, BuildsTheThreeGroupsWithTheStartingBalanceApart) {
    api::PeriodSummary s;
    s.Currency = QStringLiteral("EUR");
    s.Trades.Count = 7;
    s.Trades.VolumeLots = QStringLiteral("1234.5");
    s.Trades.WinRate = QStringLiteral("55");
    s.Trades.GrossPnl = QStringLiteral("-0.004");
    s.Trades.NetPnl = QStringLiteral("12.5");
    s.Voided.Count = 3;
    s.Voided.Net = QStringLiteral("-4.2");
    s.Funds.Adjustments = QStringLiteral("1000");
    s.Funds.TransfersIn = QStringLiteral("50");
    s.Funds.TransfersOut = QStringLiteral("50");
    s.Funds.Withdrawals = QStringLiteral("-20");
    s.OpeningBalance = QStringLiteral("300");
    s.Reconciliation.Ok = false;
    s.Reconciliation.Difference = QStringLiteral("-12.5");

    // The starting balance of 1000 is taken out of the adjustments, so 1000 - 1000 leaves 0.00
    // there and the amount gets a line of its own.
    const SummaryBar::Model m = SummaryBar::Build(s, 1000, QString());
    EXPECT_EQ(BarGroup(m, SummaryBar::Activity).Items,
              (QList<Item>{{"closed trades", "7", ""}, {"volume (lots)", "1,234.50", ""}, {"win rate", "55.00%", ""}}));
    // An amount that rounds to zero loses both its minus sign and its tone.
    EXPECT_EQ(BarItem(m, SummaryBar::Trading, "gross P/L"), (Item{"gross P/L", "0.00", ""}));
    // The label carries the count, so a lookup has to include the number in brackets.
    EXPECT_EQ(BarItem(m, SummaryBar::Trading, "voided (3)"), (Item{"voided (3)", "\u22124.20", "dn"}));
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "initial balance"), (Item{"initial balance", "1,000.00", ""}));
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "adjustments"), (Item{"adjustments", "0.00", ""}));
    // 50 in and 50 out cancel, yet the line stays because money did move.
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "transfers"), (Item{"transfers", "0.00", ""}));
    // Withdrawals carry no tone even when negative, unlike the voided amount above.
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "withdrawals"), (Item{"withdrawals", "\u221220.00", ""}));
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "opening"), (Item{"opening", "300.00", ""}));
    EXPECT_EQ(BarItem(m, SummaryBar::CashFlow, "deposits"), (Item{"deposits", "0.00", ""}));
    EXPECT_TRUE(m.InitialSplit);
    EXPECT_EQ(m.Warning, QStringLiteral("The period does not reconcile: difference \u221212.50 EUR"));

    // A non-empty opened label takes the opening's place; 0.004 is no starting balance of its own.
    const SummaryBar::Model small = SummaryBar::Build(s, 0.004, QStringLiteral("3 Mar"));
    EXPECT_FALSE(small.InitialSplit);
    EXPECT_FALSE(BarItem(small, SummaryBar::CashFlow, "initial balance"));
    EXPECT_FALSE(BarItem(small, SummaryBar::CashFlow, "opening"));
    EXPECT_EQ(BarItem(small, SummaryBar::CashFlow, "opened"), (Item{"opened", "3 Mar", ""}));
    // Nothing was split off this time, so the full 1000 stays in the adjustments and is toned as a
    // gain.
    EXPECT_EQ(BarItem(small, SummaryBar::CashFlow, "adjustments"), (Item{"adjustments", "1,000.00", "up"}));

    // With no voided trades and both transfers at 0.004, which counts as zero, those lines
    // disappear. Trading is left with three items, and a reconciled period has no warning.
    s.Voided.Count = 0;
    s.Funds.TransfersIn = s.Funds.TransfersOut = QStringLiteral("0.004");
    s.Reconciliation.Ok = true;
    const SummaryBar::Model plain = SummaryBar::Build(s, 0, QString());
    EXPECT_EQ(BarGroup(plain, SummaryBar::Trading).Items.size(), 3);
    EXPECT_FALSE(BarItem(plain, SummaryBar::CashFlow, "transfers"));
    EXPECT_FALSE(plain.Warning);
}

TEST(SummaryBar, CellsCarryTheNetAndBalanceWithTheirTips) {
    SummaryBar::Model m;
    m.Groups = {{"ACTIVITY", {{"closed trades", "1", ""}}}, {"TRADING RESULT", {}}, {"CASH FLOW", {}}};
    m.NetPnl = QStringLiteral("5.00");
    m.NetTone = QStringLiteral("up");
    m.Opening = QStringLiteral("1.00");
    m.Closing = QStringLiteral("6.00");
    m.Warning = QStringLiteral("off");
    // Three groups give four blocks: the last one is added for the net result and the balance. The
    // model's ACTIVITY group is titled TRADES here, and the reconciliation warning becomes the tip
    // of NET P/L.
    const auto cells = SummaryBar::Cells(m);
    ASSERT_EQ(cells.size(), 4);
    EXPECT_EQ(cells[0].Title, "TRADES");
    EXPECT_EQ(cells[0].Cells, (QList<SummaryBar::Cell>{{"closed trades", "1", "", false, ""}}));
    EXPECT_EQ(cells[3].Cells, (QList<SummaryBar::Cell>{{"NET P/L", "5.00", "up", true, "off"},
                                                       {"BALANCE", "6.00", "", false, "Opening 1.00 \u2192 closing 6.00"}}));
    // The currency is added to the balance label only when there is one, so no empty brackets
    // appear.
    m.Currency = QStringLiteral("USD");
    EXPECT_EQ(SummaryBar::Cells(m)[3].Cells[1].Label, "BALANCE (USD)");
}

TEST(SummaryBar, NumbersTonesAndOpenedDays) {
    // Halves round away from zero in both directions: 0.005 gives 0.01 and -0.005 gives -0.01,
    // written with the U+2212 minus sign. Text that is no number counts as zero instead of
    // failing.
    const struct {
        const char* In;
        const char* M;
        bool NonZero;
    } amounts[] = {{"1234.5", "1,234.50", true}, {"-0.004", "0.00", false}, {"-0.005", "\u22120.01", true}, {"abc", "0.00", false},
                   {"0.005", "0.01", true}};
    for (const auto& c : amounts) {
        SCOPED_TRACE(c.In);
        EXPECT_EQ(SummaryBar::M(QString::fromUtf8(c.In)), QString::fromUtf8(c.M));
        EXPECT_EQ(SummaryBar::NonZero(QString::fromUtf8(c.In)), c.NonZero);
    }
    EXPECT_EQ(SummaryBar::M(-12.0), "\u221212.00");
    // The cutoff is exclusive: exactly 0.004 has no tone, and anything beyond it on either side
    // does.
    EXPECT_EQ(SummaryBar::Tone(0.0041), "up");
    EXPECT_EQ(SummaryBar::Tone(0.004), "");
    EXPECT_EQ(SummaryBar::Tone(-0.0041), "dn");
    // The label is given only when the account was opened within the period. An end that cannot be
    // read sets no upper limit, as the "later" case shows.
    EXPECT_EQ(SummaryBar::OpenedLabel("2026-03-05T10:00:00", "2026-03-01T00:00:00Z", "2026-03-31T00:00:00Z"), "5 Mar");
    EXPECT_EQ(SummaryBar::OpenedLabel("2026-03-05T10:00:00Z", "2026-03-01T00:00:00Z", "later"), "5 Mar");
    // An opening before the period, or none at all, gives an empty label, and with that Build
    // shows the opening balance instead.
    EXPECT_EQ(SummaryBar::OpenedLabel("2026-02-05T10:00:00Z", "2026-03-01T00:00:00Z", ""), "");
    EXPECT_EQ(SummaryBar::OpenedLabel("", "2026-03-01T00:00:00Z", ""), "");
}

// Sets just the fields these cases depend on and leaves the rest of the row at its defaults.
FundsHistoryRow Funding(QString type, QString status, QString note, double amount, QString at) {
    FundsHistoryRow r;
    r.Type = std::move(type);
    r.Status = std::move(status);
    r.Note = std::move(note);
    r.Amount = amount;
    r.At = std::move(at);
    return r;
}

TEST(InitialBalance, OnlyCompletedAdjustmentsWithTheNotesCountInTheirPeriod) {
    // Each row differs from a counted one in one respect: status, case of the type, time or type.
    // The first shows that the note may differ in case and have more text after it.
    const QList<FundsHistoryRow> rows = {
        Funding("ADJUSTMENT", "COMPLETED", "initial BALANCE on account creation by desk", 1000, "2026-03-02T00:00:00Z"),
        Funding("ADJUSTMENT", "PENDING", "Initial balance on account creation", 50, "2026-03-02T00:00:00Z"),
        Funding("adjustment", "COMPLETED", "Initial balance on account creation", 60, "2026-03-02T00:00:00Z"),
        Funding("ADJUSTMENT", "COMPLETED", "Starting balance for a new LIVE account", 0.1, "2026-03-01T00:00:00Z"),
        Funding("ADJUSTMENT", "COMPLETED", "Starting balance for a new LIVE account", 0.2, "2026-03-31T00:00:00Z"),
        Funding("ADJUSTMENT", "COMPLETED", "Starting balance for a new LIVE account", 7, "2026-04-01T00:00:00Z"),
        Funding("ADJUSTMENT", "COMPLETED", "Starting balance for a new LIVE account", 9, "no time"),
        Funding("DEPOSIT", "COMPLETED", "Initial balance on account creation", 70, "2026-03-02T00:00:00Z"),
    };
    EXPECT_TRUE(InitialBalance::Is(rows[0]));
    EXPECT_FALSE(InitialBalance::Is(rows[1]));
    // The type is compared case-sensitively, although the note is not.
    EXPECT_FALSE(InitialBalance::Is(rows[2]));
    const QDateTime from(QDate(2026, 3, 1), QTime(0, 0), QTimeZone::utc());
    const QDateTime to(QDate(2026, 3, 31), QTime(0, 0), QTimeZone::utc());
    // 1000 + 0.1 + 0.2 are counted. Both ends belong to the period, so the rows at midnight on 1
    // and 31 March are in, unlike ReportRange::InRange, which leaves its end out. The row of 1
    // April and the one without a readable time are skipped. The comparison is exact, so the sum
    // must give the same double as the literal.
    EXPECT_EQ(InitialBalance::In(rows, from, to), 1000.3);
    EXPECT_EQ(InitialBalance::In({}, from, to), 0);
}

TEST(StatementNames, FileNamesAreSafeWordsAndDays) {
    // Every run of characters other than letters and digits becomes one dash, and dashes at the
    // ends go. Letters outside ASCII are kept and lowercased. If nothing is left, "statement"
    // stands in, so the name is never empty.
    const struct {
        const char* In;
        const char* Out;
    } slugs[] = {{"  Acme Trading Ltd. ", "acme-trading-ltd"}, {" - -- ", "statement"}, {"", "statement"},
                 {"Zürich/Genève", "zürich-genève"},      {"a__b", "a-b"},             {"../etc", "etc"}};
    for (const auto& c : slugs)
        EXPECT_EQ(StatementNames::Slug(QString::fromUtf8(c.In)), QString::fromUtf8(c.Out)) << c.In;
    // Only the days go into the name; the 23:59 of the end is left out.
    EXPECT_EQ(StatementNames::File("Acme", "10042", QDateTime(QDate(2026, 1, 2), QTime(0, 0), QTimeZone::utc()),
                                   QDateTime(QDate(2026, 2, 3), QTime(23, 59), QTimeZone::utc()), "xlsx"),
              "acme-10042-statement-20260102-20260203.xlsx");
    // Joining the three fields into one string checks the order of the formats together with their
    // contents.
    QStringList keys;
    for (const auto& f : StatementNames::Formats())
        keys << f.Key + ':' + f.Label + ':' + f.Extension;
    EXPECT_EQ(keys, (QStringList{"html:HTML:html", "xlsx:EXCEL:xlsx", "pdf:PDF:pdf", "csv:CSV:csv"}));
}

TEST(SummaryPeriods, TipsNameTheServerAmountsAndTheStartInUtc) {
    // The start moves from 22:00 at +02:00 to 20:00 UTC. Amounts are shown as the text received,
    // so "1.5" is not padded to two decimals. The missing week falls back to 0 closes and 0.00,
    // and its unreadable start is repeated as it came.
    const SummaryPeriods p = SummaryPeriods::FromJson(io::ParseJson(
        R"({"dayStart":"2026-03-05T22:00:00+02:00","weekStart":"soon","day":{"closes":2,"grossPnl":"1.5","commission":"-0.2","swap":"0","netPnl":"1.3"}})"));
    EXPECT_EQ(p.DayTip(), "2 closes \u00B7 gross 1.5 \u00B7 commission -0.2 \u00B7 swap 0 \u00B7 since 5 Mar 20:00 UTC");
    EXPECT_EQ(p.WeekTip(), "0 closes \u00B7 gross 0.00 \u00B7 commission 0.00 \u00B7 swap 0.00 \u00B7 since soon UTC");
}

}  // namespace
}  // namespace ondel::backoffice
