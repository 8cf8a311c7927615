/*
 * Feeds small JSON texts to the readers of funds data and compares the typed values that come out,
 * then checks the opposite way: the body a staff entry is sent as and the entries refused before
 * sending. Most expectations are about untidy input, such as numbers sent as text, null, wrong
 * types and half-cut bodies, where a reader must fall back to a set value instead of failing. What
 * the client has learnt about server support is static state shared by two tests, so both leave it
 * reset for whichever test runs next.
 */
#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/money/FundsView.h"
#include "shared/backoffice/money/StaffFundsFormData.h"
#include "shared/backoffice/money/StaffFundsResult.h"
#include "shared/backoffice/money/StaffFundsSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace ondel::backoffice {
namespace {

// Empty text is passed through here too, by the staff result cases, and the reader must still
// return a result for it.
io::JsonElement FundsJson(const char* text) { return io::ParseJson(QByteArray(text)); }

TEST(FundsReaders, KeyFiguresAreAbsentWithoutAKpisObjectAndCountsRoundHalfToEven) {
    // Null, a number and a root that is an array all count as no key figures at all, whereas an
    // empty object gives a present set whose fields keep their defaults, with FromServer set.
    EXPECT_FALSE(FundsKpis::FromJson(FundsJson(R"({"kpis":null})")));
    EXPECT_FALSE(FundsKpis::FromJson(FundsJson(R"({"kpis":5})")));
    EXPECT_FALSE(FundsKpis::FromJson(FundsJson("[]")));
    const auto empty = FundsKpis::FromJson(FundsJson(R"({"kpis":{}})"));
    ASSERT_TRUE(empty);
    EXPECT_EQ(*empty, (FundsKpis{.FromServer = true}));

    const auto k = FundsKpis::FromJson(FundsJson(R"({"kpis":{"pendingDeposits":{"count":"3","amount":"250.5"},
        "pendingWithdrawals":{"count":2.5,"amount":10},"deposits30d":{"count":3.5},"markedWithdrawals":1,
        "avgDeposit30d":"12.5","rejectedAllTime":"4"},
        "kpisByCurrency":[{"currency":"EUR","withdrawals30d":{"count":1,"amount":"99.99"},"avgDeposit30d":null}]})"));
    ASSERT_TRUE(k);
    EXPECT_EQ(k->PendingDepositCount, 3);
    EXPECT_EQ(k->PendingDepositAmount, 250.5);
    // 2.5 goes down to 2 and 3.5 up to 4, both to the even neighbour. Both cases are needed:
    // rounding half up would give 3 and 4, cutting off would give 2 and 3.
    EXPECT_EQ(k->PendingWithdrawalCount, 2);
    EXPECT_EQ(k->Deposits30dCount, 4);
    EXPECT_EQ(k->AvgDeposit30d, 12.5);
    EXPECT_EQ(k->RejectedAllTime, 4);
    ASSERT_EQ(k->ByCurrency.size(), 1);
    EXPECT_EQ(k->ByCurrency[0].Currency, QStringLiteral("EUR"));
    EXPECT_EQ(k->ByCurrency[0].Withdrawals30dAmount, 99.99);
    // An average that is null or unreadable stays absent rather than becoming 0, so that "no
    // figure" can be told from a real zero.
    EXPECT_FALSE(k->ByCurrency[0].AvgDeposit30d);
    EXPECT_FALSE(FundsKpis::FromJson(FundsJson(R"({"kpis":{"avgDeposit30d":"abc"}})"))->AvgDeposit30d);

    // The per-currency list belongs inside "kpis"; one beside it is read only when "kpis" has none.
    const auto inside = FundsKpis::FromJson(FundsJson(R"({"kpis":{"kpisByCurrency":[{"currency":"USD"}]},
        "kpisByCurrency":[{"currency":"EUR"},{"currency":"GBP"}]})"));
    // A size of 1 also shows that the two lists are not merged: the EUR and GBP rows beside "kpis"
    // are dropped.
    ASSERT_EQ(inside->ByCurrency.size(), 1);
    EXPECT_EQ(inside->ByCurrency[0].Currency, QStringLiteral("USD"));
}

TEST(FundsReaders, ExtrasKeepTheLaterRowAndOnlyJsonBooleansSayKyc) {
    const FundsView v = FundsView::FromJson(FundsJson(R"({"rows":[
        {"id":"a","type":"WITHDRAWAL","status":"PENDING","kycApproved":true,"reviewNote":"first"},
        {"id":"a","type":"WITHDRAWAL","status":"PENDING","kycApproved":false,"reviewNote":"second"},
        {"id":"b","type":"WITHDRAWAL","status":"PENDING","kycApproved":"false"},
        {"id":"c","type":"WITHDRAWAL","status":"PENDING","kycApproved":false,"source":"STAFF"}],
        "cards":{"range":"30d","byCurrency":[{"currency":"USD","net":"10.5","avgDeposit":"x"},{"currency":"EUR","avgDeposit":null}]}})"));
    // Extras are looked up by id while the base list keeps both rows named "a". That is why "b" is
    // found at index 2 and "c" at index 3 below.
    EXPECT_EQ(v.ExtraFor(u"a"_qs).ReviewNote, QStringLiteral("second"));
    EXPECT_TRUE(FundsView::KycNotVerified(v.Base.Rows[1], v.ExtraFor(u"a"_qs)));
    // The text "false" is not taken as a boolean, so approval stays unknown, and unknown does not
    // count as not verified in the next check.
    EXPECT_FALSE(v.ExtraFor(u"b"_qs).KycApproved);
    EXPECT_FALSE(FundsView::KycNotVerified(v.Base.Rows[2], v.ExtraFor(u"b"_qs)));
    EXPECT_FALSE(FundsView::KycNotVerified(v.Base.Rows[3], v.ExtraFor(u"c"_qs)));   // recorded by staff
    EXPECT_EQ(v.ExtraFor(u"none"_qs), FundsRowExtra{});
    EXPECT_FALSE(v.Kpis);
    ASSERT_TRUE(v.Cards);
    EXPECT_EQ(v.Cards->Range, QStringLiteral("30d"));
    EXPECT_EQ(v.Cards->ByCurrency[0].Net, 10.5);
    // This differs from the key figures, where the text "abc" leaves the average absent. Here "x"
    // reads as 0, and the null of the EUR card still leaves it absent.
    EXPECT_EQ(v.Cards->ByCurrency[0].AvgDeposit, 0.0);   // sent, though no number
    EXPECT_FALSE(v.Cards->ByCurrency[1].AvgDeposit);
}

TEST(FundsReaders, HistoryReadsAmountsAsTextOrNumberAndKeepsEveryRow) {
    const FundsHistory h = FundsHistory::FromJson(FundsJson(R"({"currency":"usd","rows":[
        {"id":"1","type":"DEPOSIT","amount":"1250.50","bookedBalanceAfter":1e3},{"amount":1250.5},{"amount":"abc"},7],
        "totals":[{"type":"DEPOSIT","amount":"1000","count":2.5},{"count":"3.5"}]})"));
    ASSERT_EQ(h.Rows.size(), 4);
    EXPECT_EQ(h.Rows[0].Amount, 1250.5);
    // The booked balance keeps the characters of the JSON number, so 1e3 is not turned into 1000
    // at this stage; making it readable is left to the display text.
    EXPECT_EQ(h.Rows[0].BookedBalanceAfter, QStringLiteral("1e3"));
    EXPECT_EQ(h.Rows[1].Amount, 1250.5);
    EXPECT_EQ(h.Rows[2].Amount, 0);
    // The bare 7 is no object, yet it still yields a default row, so the list has as many rows as
    // the server sent.
    EXPECT_EQ(h.Rows[3], FundsHistoryRow{});
    EXPECT_EQ(h.Totals[0].Count, 2);
    EXPECT_EQ(h.Totals[1].Count, 4);
    EXPECT_EQ(FundsHistory::FromJson(FundsJson("[]")), FundsHistory{});
}

TEST(FundsReaders, StaffFormSkipsMethodsWithoutIdAndReadsLimitsOnlyAsText) {
    const auto d = StaffFundsFormData::FromJson(FundsJson(R"({"accountNumber":"5001","balance":"12.5","equity":null,
        "freeMargin":" 7e1 ","openPositions":2.5,"kycApproved":true,"withdrawalCompletesAtOnce":true,
        "paymentMethods":[{"name":"no id"},{"id":"pm-1","minAmount":100,"maxAmount":"500"},{"id":"pm-2","name":"Card"}]})"));
    EXPECT_EQ(d.Balance, 12.5);
    EXPECT_FALSE(d.Equity);
    // Spaces around the text are ignored and an exponent is accepted: " 7e1 " is 70.
    EXPECT_EQ(d.FreeMargin, 70.0);
    EXPECT_EQ(d.OpenPositions, 2);
    EXPECT_TRUE(d.CompletesAtOnce(QStringLiteral("WITHDRAWAL")));
    EXPECT_FALSE(d.CompletesAtOnce(QStringLiteral("DEPOSIT")));
    ASSERT_EQ(d.Methods.size(), 2);
    // Without a name the id is shown instead. The minimum came as the number 100 and is left
    // empty, while the maximum came as the text "500" and is kept. The entry without an id is
    // gone, so pm-1 is first.
    EXPECT_EQ(d.Methods[0], (StaffFundsMethod{"pm-1", "pm-1", "", "500"}));
    EXPECT_EQ(d.Methods[1].Name, QStringLiteral("Card"));
    EXPECT_EQ(StaffFundsFormData::FromJson(FundsJson("5")), StaffFundsFormData{});
}

TEST(FundsReaders, StaffResultTellsPendingFromStatusPendingFlagAndHttpStatus) {
    // A status in the body outweighs the pending flag, so COMPLETED with pending true is not
    // pending. With no status, either the flag or HTTP 202 makes the result pending. An empty body
    // gets its status from the HTTP code, while a body of {} leaves the status empty.
    const struct {
        const char* Json;
        int Http;
        bool Pending;
        const char* Status;
    } cases[] = {
        {"", 202, true, "PENDING"},
        {"", 200, false, "COMPLETED"},
        {R"({"pending":true})", 200, true, ""},
        {R"({"pending":true,"status":"COMPLETED"})", 200, false, "COMPLETED"},
        {R"({})", 202, true, ""},
        {R"({"status":"PENDING"})", 201, true, "PENDING"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Json);
        const StaffFundsResult r = StaffFundsResult::FromJson(FundsJson(c.Json), c.Http);
        EXPECT_EQ(r.Pending, c.Pending);
        EXPECT_EQ(r.Status, QLatin1String(c.Status));
    }
    const StaffFundsResult w = StaffFundsResult::FromJson(
        FundsJson(R"({"status":"rejected","balanceAfter":12,"warnings":["BELOW_METHOD_MIN",{"message":"m1"},{"code":"","message":"m2"},5,""]})"),
        200);
    // A warning may be a plain code or an object, whose message is used when its code is missing
    // or empty. The number 5 and the empty text are dropped, so five entries become three.
    EXPECT_EQ(w.Warnings, (QStringList{"BELOW_METHOD_MIN", "m1", "m2"}));
    // A known code is turned into words; text that is no known code passes through unchanged.
    EXPECT_EQ(w.WarningWords()[0], QStringLiteral("below this payment method's minimum (recorded anyway)"));
    EXPECT_EQ(w.WarningWords()[1], QStringLiteral("m1"));
    // The balance was sent as the number 12, and like the method limits it is taken only from
    // text.
    EXPECT_TRUE(w.BalanceAfter.isEmpty());
    EXPECT_FALSE(w.Undone());
}

TEST(FundsReaders, StaffErrorTakesTheCodeOfAJsonBodyAndOnlyA404WithoutCodeIsAMissingRoute) {
    // With no body there is no code, so the 404 is read as a route the server lacks, and the
    // passed message gives way to one about updating the server.
    const StaffFundsError missing = StaffFundsError::From(404, QString(), QStringLiteral("request failed (404)"));
    EXPECT_TRUE(missing.RouteMissing());
    EXPECT_EQ(missing.Message, QStringLiteral("The server needs an update before deposits and withdrawals can be recorded here."));
    // The spaces before the brace must not hide the JSON. Its code turns the same HTTP status into
    // an account that was not found.
    const StaffFundsError notFound = StaffFundsError::From(404, QStringLiteral(R"(  {"code":"NOT_FOUND"})"), QStringLiteral("x"));
    EXPECT_FALSE(notFound.RouteMissing());
    EXPECT_EQ(notFound.Message, QStringLiteral("This account was not found. Refresh and try again."));
    // A body cut off in the middle gives no code and must not throw; the caller's message is kept.
    const StaffFundsError cut = StaffFundsError::From(400, QStringLiteral(R"({"code":"AMOU)"), QStringLiteral("fallback"));
    EXPECT_EQ(cut, (StaffFundsError{400, "", "fallback"}));
    // A code without wording of its own is still stored, next to the caller's message.
    const StaffFundsError unknown = StaffFundsError::From(500, QStringLiteral(R"({"code":"NEW_CODE"})"), QStringLiteral("fallback"));
    EXPECT_EQ(unknown, (StaffFundsError{500, "NEW_CODE", "fallback"}));
}

TEST(FundsReaders, SupportIsLearntFromSourcesAndUnchangedByAnEmptyList) {
    StaffFundsSupport::Reset();
    StaffFundsSupport::Observe({});
    // Support has three states. This passes because nothing is known yet; the comparison with
    // false further down needs a known "no", which one row without a source is enough to give.
    EXPECT_FALSE(StaffFundsSupport::Supported());
    FundsRequest plain;
    StaffFundsSupport::Observe({plain});
    EXPECT_EQ(StaffFundsSupport::Supported(), false);
    FundsRequest staff;
    staff.Source = QStringLiteral("STAFF");
    // A single row with the STAFF source settles it, even beside a plain row, and replaces the
    // earlier "no".
    StaffFundsSupport::Observe({plain, staff});
    EXPECT_EQ(StaffFundsSupport::Supported(), true);
    StaffFundsSupport::Reset();
}

TEST(FundsReaders, SupportLearntOnOneServerIsForgottenOnTheNext) {
    StaffFundsSupport::ServerIs(u"https://a.localhost:1"_qs);
    StaffFundsSupport::RouteMissing();
    // Naming the same server again keeps what was learnt; only the change of address below brings
    // back "unknown".
    StaffFundsSupport::ServerIs(u"https://a.localhost:1"_qs);
    EXPECT_EQ(StaffFundsSupport::Supported(), false);
    StaffFundsSupport::ServerIs(u"https://b.localhost:2"_qs);
    EXPECT_EQ(StaffFundsSupport::Supported(), std::nullopt);
    StaffFundsSupport::Confirmed();
    EXPECT_EQ(StaffFundsSupport::Supported(), true);
    StaffFundsSupport::ServerIs(QString());
    StaffFundsSupport::Reset();
}

TEST(FundsReaders, StaffBodyWritesTwoDecimalsAndANullReferenceAndBadEntriesAreRefusedBeforeSending) {
    // value_or evaluates its argument on every call, so the division by a default ExactDecimal
    // also runs for texts that parse and must never throw.
    const auto exact = [](const char* text) {
        // A text that is no number stands for an amount the form could not read.
        return core::ExactDecimal::Parse(QString::fromUtf8(text)).value_or(core::ExactDecimal(1) / core::ExactDecimal());
    };
    const StaffFundsRequest req{"DEPOSIT", exact("1250.5"), "MANUAL", "", "wire", "key-1"};
    EXPECT_EQ(api::JsonBody::Serialize(req.Body()),
              QStringLiteral(R"({"type":"DEPOSIT","amount":"1250.50","paymentMethodId":"MANUAL","reference":null,"note":"wire","idempotencyKey":"key-1"})"));
    // Beyond a double's cents: the typed digits go out unchanged.
    const StaffFundsRequest big{"WITHDRAWAL", exact("12345678901234567.89"), "MANUAL", "BT-1", "wire", "key-2"};
    EXPECT_EQ(api::JsonBody::Serialize(big.Body()),
              QStringLiteral(R"({"type":"WITHDRAWAL","amount":"12345678901234567.89","paymentMethodId":"MANUAL","reference":"BT-1","note":"wire","idempotencyKey":"key-2"})"));
    // More than two decimals is refused, not rounded: 10.015 never becomes 10.02. A key of spaces
    // counts as missing.
    const struct {
        const char* Amount;
        const char* Key;
        const char* Code;   // "": sent
    } cases[] = {
        {"10", "k", ""}, {"10.10", "k", ""}, {"0.005", "k", "AMOUNT_INVALID"}, {"10.015", "k", "AMOUNT_INVALID"}, {"0.004", "k", "AMOUNT_INVALID"}, {"0", "k", "AMOUNT_INVALID"}, {"-5", "k", "AMOUNT_INVALID"},
        {"NaN", "k", "AMOUNT_INVALID"}, {"Infinity", "k", "AMOUNT_INVALID"},
        {"10", "", "IDEMPOTENCY_KEY_REQUIRED"}, {"10", "  ", "IDEMPOTENCY_KEY_REQUIRED"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Amount);
        const auto refusal = ClientAnswers::StaffFundsRefusal({"DEPOSIT", exact(c.Amount), "MANUAL", "", "n", c.Key});
        // No refusal becomes a null QString, which equals the empty code of the rows marked as
        // sent.
        EXPECT_EQ(refusal ? refusal->Code : QString(), QLatin1String(c.Code));
        if (refusal) {
            // A refusal made on the client must not be mistaken for a server without the route.
            EXPECT_FALSE(refusal->RouteMissing());
        }
    }
}

}  // namespace
}  // namespace ondel::backoffice
