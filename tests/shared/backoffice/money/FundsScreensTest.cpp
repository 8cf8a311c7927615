/*
 * Checks the figures and texts that the funds screens work out from requests and history: sums
 * over a time window, the currency tile, the booked balance, the history filter with its totals
 * line, and the KYC check of a row. Sums and roundings are compared exactly, because a stray
 * binary digit or a lost minus sign would be visible to staff. The current time is passed in, and
 * the tests share no state, so results depend neither on the clock nor on test order.
 */
#include "shared/backoffice/money/CcyTile.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/money/FundsKpis.h"
#include "shared/backoffice/money/FundsView.h"

#include <gtest/gtest.h>

#include <QTimeZone>

namespace ondel::backoffice {
namespace {

// Id, currency and source keep their defaults. An empty creation time is fine for pending and
// rejected rows, which are counted whatever their date.
FundsRequest ScreenRow(const char* type, const char* status, double amount, const char* createdAt = "",
                       const char* markedBy = "") {
    FundsRequest r;
    r.Type = QString::fromUtf8(type);
    r.Status = QString::fromUtf8(status);
    r.Amount = amount;
    r.CreatedAt = QString::fromUtf8(createdAt);
    r.MarkedByAdminId = QString::fromUtf8(markedBy);
    return r;
}

TEST(FundsScreens, KeyFiguresFromRowsAddAbsoluteAmountsExactlyOverAnInclusiveThirtyDayWindow) {
    // Thirty days before this moment is 2026-11-18T12:00:00Z, the edge that the rows below sit on
    // or just miss. The row at 13:00+02:00 is 11:00Z, an hour before now; without its offset it
    // would lie an hour after.
    const QDateTime now(QDate(2026, 12, 18), QTime(12, 0), QTimeZone::utc());
    const QList<FundsRequest> rows{
        ScreenRow("DEPOSIT", "PENDING", 0.1),
        ScreenRow("DEPOSIT", "PENDING", 0.2),
        ScreenRow("WITHDRAWAL", "PENDING", -100, "", "a1"),
        ScreenRow("WITHDRAWAL", "PENDING", 50),
        ScreenRow("DEPOSIT", "COMPLETED", 100, "2026-11-18T12:00:00Z"),        // exactly 30 days: counts
        ScreenRow("DEPOSIT", "COMPLETED", 50.5, "2026-12-18T13:00:00+02:00"),  // offset read, inside
        ScreenRow("DEPOSIT", "COMPLETED", 999, "2026-11-18T11:59:59Z"),        // one second early
        ScreenRow("DEPOSIT", "COMPLETED", 999, "not a time"),
        ScreenRow("WITHDRAWAL", "COMPLETED", -20, "2026-12-01"),
        ScreenRow("DEPOSIT", "REJECTED", 5),
        ScreenRow("WITHDRAWAL", "REJECTED", 5),
        ScreenRow("deposit", "PENDING", 7),   // codes are case-sensitive
    };
    const FundsKpis k = FundsKpis::FromRows(rows, now);
    EXPECT_FALSE(k.FromServer);
    EXPECT_EQ(k.PendingDepositCount, 2);
    EXPECT_EQ(k.PendingDepositAmount, 0.3);   // 0.1 + 0.2 as binary doubles is 0.30000000000000004
    EXPECT_EQ(k.PendingWithdrawalCount, 2);
    // Withdrawals may arrive signed, so sizes are added: 100 + 50 = 150, not -50.
    EXPECT_EQ(k.PendingWithdrawalAmount, 150);
    EXPECT_EQ(k.MarkedWithdrawals, 1);
    EXPECT_EQ(k.Deposits30dCount, 2);
    EXPECT_EQ(k.Deposits30dAmount, 150.5);
    // 100 + 50.5 = 150.5 over two deposits. The row a second too early and the one with an
    // unreadable time must stay out of both sum and count.
    EXPECT_EQ(k.AvgDeposit30d, 75.25);
    EXPECT_EQ(k.Withdrawals30dCount, 1);
    // A date without a time is accepted, and the -20 counts as 20.
    EXPECT_EQ(k.Withdrawals30dAmount, 20);
    EXPECT_EQ(k.RejectedAllTime, 2);
    EXPECT_TRUE(k.ByCurrency.isEmpty());

    // The only row is a withdrawal, so there is no deposit to divide by and the average is absent,
    // not 0.
    const FundsKpis none = FundsKpis::FromRows({ScreenRow("WITHDRAWAL", "COMPLETED", 5, "2026-12-10")}, now);
    EXPECT_FALSE(none.AvgDeposit30d);
    // Empty and unreadable times share one value that lies before 1970, which puts such rows
    // outside a recent window.
    EXPECT_EQ(FundsKpis::Ts(u""_qs), FundsKpis::Ts(u"garbage"_qs));
    EXPECT_LT(FundsKpis::Ts(u"garbage"_qs), FundsKpis::Ts(u"1970-01-01"_qs));
}

TEST(FundsScreens, CurrencyTileShowsTheLargestAmountFirstAndTheRestUnsigned) {
    struct Case {
        QList<std::pair<QString, double>> In;
        QString Main, Rest;
    };
    // Size is compared without the sign, so -350.50 EUR comes before 20 USD and keeps its minus in
    // front. In the rest, the plus is put before each amount whatever its sign: -350.5 shows as
    // +350.50. Zero amounts are left out, and a list of zeros looks like an empty one: 0.00 with
    // no currency.
    const QList<Case> cases{
        {{{u"USD"_qs, 1200}, {u"GBP"_qs, 0}, {u"EUR"_qs, -350.5}, {u"JPY"_qs, 20}},
         u"1,200.00 USD"_qs,
         u"+350.50 EUR \u00B7 +20.00 JPY"_qs},
        {{{u"EUR"_qs, -350.5}, {u"USD"_qs, 20}}, u"\u2212350.50 EUR"_qs, u"+20.00 USD"_qs},
        {{{u"AAA"_qs, 5}, {u"BBB"_qs, -5}}, u"5.00 AAA"_qs, u"+5.00 BBB"_qs},   // ties keep their order
        {{}, u"0.00"_qs, QString()},
        {{{u"USD"_qs, 0}, {u"EUR"_qs, 0}}, u"0.00"_qs, QString()},
    };
    for (const Case& c : cases) {
        const auto [main, rest] = CcyTile::Of(c.In);
        EXPECT_EQ(main, c.Main);
        EXPECT_EQ(rest, c.Rest);
    }
}

TEST(FundsScreens, BookedBalanceTextFormatsInvariantNumbersAndKeepsEverythingElse) {
    // A half cent rounds up here, 0.005 to 0.01, unlike the counts, which go to the even
    // neighbour. Text that is not read as a finite number is returned as it came.
    const QList<std::pair<QString, QString>> cases{
        {u"1e3"_qs, u"1,000.00"_qs},
        {u"-5"_qs, u"-5.00"_qs},
        {u"1234.5"_qs, u"1,234.50"_qs},
        {u"12345678901234567.89"_qs, u"12,345,678,901,234,567.89"_qs},   // beyond a double's cents
        {u"0.005"_qs, u"0.01"_qs},
        {u"1,234.50"_qs, u"1,234.50"_qs},   // group separators: not read as a number
        {u"n/a"_qs, u"n/a"_qs},
        {u"NaN"_qs, u"NaN"_qs},
        {QString(), QString()},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(BookedBalance::Text(in), out) << in.toStdString();
    EXPECT_EQ(BookedBalance::Of(io::ParseJson(QByteArray(R"({"bookedBalanceAfter":1e3})"))), u"1e3"_qs);
    EXPECT_EQ(BookedBalance::Of(io::ParseJson(QByteArray(R"({"bookedBalanceAfter":null})"))), QString());
}

TEST(FundsScreens, HistoryChipsFilterAndTotalsLine) {
    const FundsHistory h = FundsHistory::FromJson(io::ParseJson(QByteArray(R"({"currency":" usd ","rows":[
        {"id":"1","type":"CREDIT_IN"},{"id":"2","type":"DEPOSIT"},{"id":"3","type":"CREDIT_OUT"},{"id":"4","type":"FEE"}],
        "totals":[{"type":"DEPOSIT","amount":"1000"},{"type":"WITHDRAWAL","amount":-200},{"type":"CREDIT_IN","amount":"0.1"},
                  {"type":"CREDIT_OUT","amount":"0.2"},{"type":"TRANSFER_OUT","amount":"-0.004"}]})")));
    QStringList ids;
    for (const FundsHistoryRow& r : h.Filter(u"CREDIT"_qs))
        ids.append(r.Id);
    // Filtering works on the group, so CREDIT finds both CREDIT_IN and CREDIT_OUT, in their
    // original order. Group codes are case-sensitive, as the lower-case try shows.
    EXPECT_EQ(ids, (QStringList{u"1"_qs, u"3"_qs}));
    EXPECT_TRUE(h.Filter(u"credit"_qs).isEmpty());
    EXPECT_EQ(h.Filter(u"ALL"_qs).size(), 4);
    // Both credit types add up to 0.30, and the missing adjustments still show as 0.00. The
    // transfer of -0.004 rounds to zero and must not appear as a negative zero. The currency was
    // sent as " usd " and is trimmed and put in capitals.
    EXPECT_EQ(h.TotalsText(u"ALL"_qs),
              u"Deposits 1,000.00 \u00B7 Withdrawals \u2212200.00 \u00B7 Adjustments 0.00 (not counted in deposits) \u00B7 "
              "Credit 0.30 \u00B7 Transfers 0.00 USD"_qs);
    EXPECT_EQ(h.TotalsText(u"DEPOSIT"_qs), u"Deposits 1,000.00 USD"_qs);
    // A filter that matches no group leaves just the space and the currency.
    EXPECT_EQ(h.TotalsText(u"OTHER"_qs), u" USD"_qs);
    EXPECT_EQ(FundsHistory::TypeLabel(u"FEE"_qs), u"FEE"_qs);
    EXPECT_EQ(FundsHistory::TypeLabel(u"TRANSFER_OUT"_qs), u"Transfer out"_qs);
    EXPECT_EQ(FundsHistory::Group(u"TRANSFER_IN"_qs), u"TRANSFER"_qs);
    EXPECT_EQ(FundsHistory::Chips().at(5), std::make_pair(u"TRANSFER"_qs, u"TRANSFERS"_qs));
}

TEST(FundsScreens, KycNeverBlocksThroughTheRowCheck) {
    const FundsRequest w = ScreenRow("WITHDRAWAL", "PENDING", 10);
    // Unapproved KYC is reported by KycNotVerified but does not block the row. With approval
    // unknown, as in the last check, it is not reported either.
    EXPECT_FALSE(FundsView::KycBlocks(w, FundsRowExtra{{}, false}));
    EXPECT_TRUE(FundsView::KycNotVerified(w, FundsRowExtra{{}, false}));
    EXPECT_FALSE(FundsView::KycNotVerified(w, FundsRowExtra{}));
}

}  // namespace
}  // namespace ondel::backoffice
