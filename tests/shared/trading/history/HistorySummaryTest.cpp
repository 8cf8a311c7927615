/*
 * Checks the step from a server period summary and transaction list to the figures and wording on
 * screen. HistorySummary::Of turns the summary's text amounts into numbers, which FundsParts,
 * TradeParts, Groups and Reconciliation then word. InitialFunding picks out the transaction that
 * first funded the account; its amount is the kind of value Of takes as second argument, to keep
 * it apart from ordinary adjustments. FundsNotice words the decision on a single deposit or
 * withdrawal request.
 */
#include "shared/core/DisplayTime.h"
#include "shared/trading/history/HistoryDeals.h"
#include "shared/trading/history/HistorySummary.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::trading;
using ondel::api::PeriodSummary;
using ondel::api::TransactionRow;

namespace {

// A baseline that adds up, so each case changes only what it is about. Trades give 60 - 7 - 3 =
// 50, funds give 200 - 100 = 100, and 1000 + 50 + 100 = 1150. Costs and withdrawals are positive
// here, as the server sends them.
PeriodSummary Summary() {
    PeriodSummary s;
    s.Currency = "USD";
    s.OpeningBalance = "1000.00";
    s.ClosingBalance = "1150.00";
    s.Net = "150.00";
    s.Trades.Count = 3;
    s.Trades.VolumeLots = "1.50";
    s.Trades.WinRate = "66.67";
    s.Trades.GrossPnl = "60.00";
    s.Trades.Commission = "7.00";
    s.Trades.Swap = "3.00";
    s.Trades.NetPnl = "50.00";
    s.Funds.Deposits = "200.00";
    s.Funds.Withdrawals = "100.00";
    s.Reconciliation.ComputedClosing = "1150.00";
    return s;
}

QStringList PartLabels(const QList<FooterPart>& parts) {
    QStringList l;
    for (const auto& p : parts)
        l.append(p.Label);
    return l;
}

TransactionRow Tx(const QString& type, const QString& status, const QString& note, const QString& at, double amount) {
    TransactionRow t;
    t.Type = type;
    t.Status = status;
    t.Note = note;
    t.CreatedAt = at;
    t.Amount = amount;
    return t;
}

}  // namespace

TEST(HistorySummary, FlagsASummaryWhoseFiguresDoNotAddUp) {
    // Each change is a lambda without captures, which converts to a plain function pointer and
    // edits a fresh Summary, so cases can't affect one another.
    struct Case { const char* name; void (*change)(PeriodSummary&); bool reconciled; QString text; };
    // The server's own verdict is not enough: a computed closing of 1148.75 against 1150.00 is
    // reported as 1.25 off, and a named difference also counts. A gap of 0.004 is under a cent and
    // passes. An empty computed closing means there is nothing to compare; read as zero, it would
    // report 1150.00.
    const Case cases[] = {
        {"adds up", [](PeriodSummary&) {}, true, "Reconciled: opening + every line = closing balance."},
        {"server says no",
         [](PeriodSummary& s) { s.Reconciliation.Ok = false; s.Reconciliation.Difference = "-1.5"; },
         false, u"Does not reconcile: difference −1.50 USD."_qs},
        {"says yes but its computed closing is off",
         [](PeriodSummary& s) { s.Reconciliation.ComputedClosing = "1148.75"; },
         false, "Does not reconcile: difference 1.25 USD."},
        {"says yes but names a difference",
         [](PeriodSummary& s) { s.Reconciliation.Difference = "0.40"; },
         false, "Does not reconcile: difference 0.40 USD."},
        {"below a cent", [](PeriodSummary& s) { s.Reconciliation.ComputedClosing = "1150.004"; }, true,
         "Reconciled: opening + every line = closing balance."},
        {"no computed closing", [](PeriodSummary& s) { s.Reconciliation.ComputedClosing.clear(); }, true,
         "Reconciled: opening + every line = closing balance."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PeriodSummary s = Summary();
        c.change(s);
        const auto f = HistorySummary::Of(s, 0);
        EXPECT_EQ(f.Reconciled, c.reconciled);
        EXPECT_EQ(HistorySummary::Reconciliation(f, "usd"), c.text);
    }
}

TEST(HistorySummary, MapsTheServersFiguresWithCostsAndWithdrawalsNegative) {
    PeriodSummary s = Summary();
    s.Funds.Adjustments = "1000.00";
    s.Funds.CreditIn = "50";
    s.Funds.CreditOut = "20";
    // The 1000 passed in is taken out of the 1000.00 of adjustments, leaving 0, so the starting
    // money is shown once, as INITIAL BALANCE. Credit is the net 50 - 20 = 30.
    const auto f = HistorySummary::Of(s, 1000);
    EXPECT_EQ(f.Commission, -7);
    EXPECT_EQ(f.Swap, -3);
    EXPECT_EQ(f.Withdrawals, -100);
    EXPECT_EQ(f.Adjustments, 0);
    EXPECT_EQ(f.Credit, 30);
    const auto parts = HistorySummary::FundsParts(f, "usd", "");
    // The order matters, since the checks below go by index. The zero adjustment gets no part.
    EXPECT_EQ(PartLabels(parts), QStringList({"BALANCE", "DEPOSITS", "WITHDRAWALS", "PROFIT", "CREDIT", "INITIAL BALANCE", "OPENING"}));
    EXPECT_EQ(parts[0], (FooterPart{"BALANCE", "1,150.00 USD", "", ""}));
    EXPECT_EQ(parts[1].Tone, "ok");
    // Negative amounts are shown with the typographic minus sign, not the ASCII hyphen.
    EXPECT_EQ(parts[2].Value, u"−100.00"_qs);
    EXPECT_EQ(parts[5].Value, "1,000.00");
    EXPECT_EQ(parts[6].Value, "1,000.00 USD");
    // Given an opening date, the last part names that event instead of the opening balance.
    EXPECT_EQ(PartLabels(HistorySummary::FundsParts(f, "usd", "3 Jan")).last(), "OPENED");
}

TEST(HistorySummary, TonesTheProfitByItsShownValue) {
    struct Case { double net; QString tone; };
    // The limits are not symmetric: a loss of a tenth of a cent already tones down, while a gain
    // of the same size stays neutral and half a cent tones up.
    for (const Case& c : {Case{-0.001, "down"}, Case{0.001, ""}, Case{0.005, "up"}}) {
        SCOPED_TRACE(c.net);
        HistorySummary::Figures f;
        f.TradeNet = c.net;
        // Index 3 is PROFIT even with all other figures at zero, because balance, deposits and
        // withdrawals are always listed before it.
        EXPECT_EQ(HistorySummary::FundsParts(f, "", "")[3].Tone, c.tone);
    }
}

TEST(HistorySummary, WordsTradePartsAndGroups) {
    HistorySummary::Figures none;
    EXPECT_EQ(PartLabels(HistorySummary::TradeParts(none)), QStringList({"NO CLOSED TRADES IN THIS RANGE"}));
    none.Voided = 2;
    none.VoidedReversal = -12;
    // Voided trades don't count as closed ones, so the count stays at zero and the two voided
    // trades appear among the funds parts instead.
    EXPECT_EQ(HistorySummary::TradeParts(none)[0].Value, "0 TRADES");
    EXPECT_EQ(HistorySummary::FundsParts(none, "", "").last(), (FooterPart{"VOIDED 2", u"REVERSAL −12.00"_qs, "", u" · "_qs}));

    const auto groups = HistorySummary::Groups(HistorySummary::Of(Summary(), 0));
    ASSERT_EQ(groups.size(), 4);
    EXPECT_EQ(groups[0].Items[2], (HistorySummary::Item{"Win rate", "66.67%", ""}));
    EXPECT_EQ(groups[2].Code, "CASH FLOW");
    EXPECT_EQ(groups[2].Items.size(), 5) << "the optional cash lines are left out at zero";
    // The trades' net of 50.00, not the period's net of 150.00, which includes the cash flow.
    EXPECT_EQ(groups[3].Items[0].Value, "50.00");
}

TEST(InitialFunding, TellsTheAccountsFirstFundingApart) {
    const QDateTime from = HistoryDeals::Lowest(), to = HistoryDeals::Highest();
    // Only the first entry qualifies: type and status match in any letter case, but the second is
    // still pending, the third is a deposit despite its note, and the fourth has an unrelated
    // note.
    const QList<TransactionRow> txs = {
        Tx("ADJUSTMENT", "Completed", "starting balance for a new live account", "2026-01-03T23:30:00Z", 1000),
        Tx("adjustment", "pending", "Initial balance on account creation", "2026-01-02T00:00:00Z", 500),
        Tx("deposit", "", "Initial balance on account creation", "2026-01-01T00:00:00Z", 50),
        Tx("adjustment", "", "fee", "2026-01-04T00:00:00Z", -5),
    };
    EXPECT_TRUE(InitialFunding::Is(txs[0]));
    EXPECT_FALSE(InitialFunding::Is(txs[1]));
    EXPECT_FALSE(InitialFunding::Is(txs[2]));
    EXPECT_EQ(InitialFunding::In(txs, from, to), 1000);
    EXPECT_EQ(InitialFunding::In({}, from, to), 0);
    // Must come before the label is built: 23:30 UTC on 3 January is already 4 January in zones an
    // hour ahead, so the expected day depends on this shared setting.
    DisplayTime::SetMode(DisplayTime::Utc);
    EXPECT_EQ(InitialFunding::OpenedLabel(txs, from, to), "3 Jan");
    const auto flow = InitialFunding::CashFlow(txs, from, to);
    // Only the first funding is removed, so the pending adjustment stays. The result runs oldest
    // first, which moves the deposit of 1 January to the front.
    ASSERT_EQ(flow.size(), 3);
    EXPECT_EQ(flow[0].Type, "deposit");
    EXPECT_EQ(flow[2].Note, "fee");
}

TEST(FundsNotice, WordsTheDecisionOnAFundsRequest) {
    using N = FundsNotice::Notice;
    // The flag is true for an approval. An empty amount drops the "of" phrase, a rejection reason
    // is trimmed and appended, and a non-empty final argument replaces the whole sentence, reason
    // included.
    EXPECT_EQ(FundsNotice::From("DEPOSIT", "approved", "100.00 USD", "", ""), (N{"Your deposit of 100.00 USD was approved", true}));
    EXPECT_EQ(FundsNotice::From("withdrawal", "Rejected", "5", "  no docs ", ""), (N{"Your withdrawal of 5 was rejected: no docs", false}));
    EXPECT_EQ(FundsNotice::From("deposit", "approved", "", "", ""), (N{"Your deposit was approved", true}));
    EXPECT_EQ(FundsNotice::From("deposit", "rejected", "1", "x", "  Call us  "), (N{"Call us", false}));
}
