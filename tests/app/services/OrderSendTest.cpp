// Order sends against the dev server: fills, refusals with their automatic re-sends, answers that never came
// (looked up, never sent again) and the eight send slots. The service runs on virtual time; the server on real time.
#include "TradeFixture.h"

#include <QRandomGenerator>

#include <cstdio>

using namespace ondel::test;

namespace {

using OrderSendTest = TradeFixture;

TEST_F(OrderSendTest, AMarketOrderFillsAndItsPositionIsInTheBookAtOnce) {
    const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market()));

    EXPECT_EQ(out, TradeOutcome("BUY 0.10 EURUSD filled", true));
    const auto& book = service->Book().Positions();
    ASSERT_EQ(book.size(), 1);
    EXPECT_EQ(book[0].Id, State().LastFilledPositionId);
    EXPECT_FALSE(State().LastOrderId.isEmpty());
    ASSERT_EQ(State().SendLog.size(), 1);
    EXPECT_EQ(State().SendLog[0].Seq, 1);
    EXPECT_EQ(State().SendLog[0].Result, "OK");
    EXPECT_EQ(State().SendLog[0].OrderId, State().LastOrderId);
    EXPECT_EQ(FilledByKey().size(), 1);
}

TEST_F(OrderSendTest, LocalGatesRefuseWithoutSending) {
    // As before the symbol's first tick.
    const auto quote = State().Quotes.take(QStringLiteral("EURUSD"));
    EXPECT_FALSE(Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("SELL")))).second);
    State().Quotes.insert(QStringLiteral("EURUSD"), quote);

    State().Staleness.Stale = true;
    State().Staleness.Since = QDateTime::fromString(QStringLiteral("2026-01-05T09:07:00Z"), Qt::ISODate);
    const TradeOutcome stale = Drive(Send().PlaceTicketOrderAsync(Market()));
    EXPECT_FALSE(stale.second);
    EXPECT_TRUE(stale.first.startsWith("Prices stale since ")) << stale.first.toStdString();

    EXPECT_TRUE(ServerOrders().isEmpty());
    EXPECT_TRUE(State().SendLog.isEmpty());
    EXPECT_EQ(State().Ledger.OpenActions(), 0);
}

TEST_F(OrderSendTest, StaleThenSlippageRefusalsAreSentAgainOnceEachUnderNewKeys) {
    Fault(R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"PRICE_STALE"})");
    Fault(R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"SLIPPAGE_EXCEEDED"})");
    const qint64 start = ui.MonotonicMs();

    const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market()));

    EXPECT_EQ(out, TradeOutcome("BUY 0.10 EURUSD filled", true));
    EXPECT_GE(ui.MonotonicMs() - start, 800 + 600);
    ASSERT_EQ(State().SendLog.size(), 1);   // one record per placement, of its last send
    EXPECT_EQ(FilledByKey().size(), 1);
}

TEST_F(OrderSendTest, RefusalsThatAreNotSentAgain) {
    struct Case {
        const char* name;
        QString faults;
        PreparedOrder order;
        bool ok;
    };
    PreparedOrder pending = Market();
    pending.Type = QStringLiteral("LIMIT");
    pending.Price = 1.07000;
    const Case cases[] = {
        {"second stale refusal", R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"PRICE_STALE","count":2})",
         Market(), false},
        {"pending order refused stale",
         R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"PRICE_STALE"})", pending, false},
        {"no margin", R"({"path":"/api/trade/orders","method":"POST","status":400,"error":"NOT_ENOUGH_MARGIN"})", Market(),
         false},
        {"server error naming its refusal", R"({"path":"/api/trade/orders","method":"POST","status":503,"error":"TRADING_HALTED"})",
         Market(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Control("/dev/reset", QStringLiteral("{}"));
        Fault(c.faults);
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(c.order));
        EXPECT_EQ(out.second, c.ok) << out.first.toStdString();
        EXPECT_EQ(State().Ledger.OpenActions(), 0);
    }
    // Each refused request was answered: nothing left to look up, nothing placed.
    EXPECT_TRUE(ServerOrders().isEmpty());
    EXPECT_EQ(State().SendLog.size(), 4);
}

TEST_F(OrderSendTest, AnOrderWithoutAnswerIsLookedUpByItsKeyAndNeverSentAgain) {
    // Carried out, answer lost: found filled.
    Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"after"})");
    const TradeOutcome lost = Drive(Send().PlaceTicketOrderAsync(Market()));
    EXPECT_EQ(lost, TradeOutcome("BUY 0.10 EURUSD filled", true));
    EXPECT_FALSE(State().LastOrderId.isEmpty());

    // Dropped before it was carried out: not found, never placed by a re-send.
    Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"before"})");
    const TradeOutcome dropped = Drive(Send().PlaceTicketOrderAsync(Market(QStringLiteral("SELL"))));
    EXPECT_EQ(dropped, TradeOutcome("No response - check your positions", false));

    // Neither left a send record; the server holds exactly one fill.
    EXPECT_TRUE(State().SendLog.isEmpty());
    const auto fills = FilledByKey();
    ASSERT_EQ(fills.size(), 1);
    EXPECT_EQ(fills.begin().value(), 1);
    EXPECT_EQ(State().Ledger.OpenActions(), 0);
}

TEST_F(OrderSendTest, EightSlotsHoldTheNinthInLineAndRefuseTheTenthAfterEightSeconds) {
    // Nine answers held back, the ninth sent once a slot frees; the requests are carried out.
    Fault(R"({"path":"/api/trade/orders","method":"POST","delayMs":1500,"count":9})");
    std::vector<std::optional<TradeOutcome>> out(10);
    std::vector<std::exception_ptr> errors(10);
    std::vector<std::stop_source> stops(10);
    for (int i = 0; i < 10; ++i)
        Into(Send().PlaceTicketOrderAsync(Market(), stops[i].get_token()), &out[i], &errors[i]);
    EXPECT_EQ(Send().FreeSendSlots(), 0);

    // The first order's caller gives up: its slot goes to the ninth, not the tenth.
    stops[0].request_stop();
    ASSERT_TRUE(Until([&] { return errors[0] != nullptr; }));
    ui.Advance(8000);
    ASSERT_TRUE(out[9].has_value());
    EXPECT_EQ(*out[9], TradeOutcome(OrderSend::NotSentText, false));
    EXPECT_FALSE(out[8].has_value());

    // The rest end filled once the server has answered them all (virtual time runs slower than real time
    // here, so that the server gets to every held request before the 9 s bound).
    while (std::any_of(out.begin() + 1, out.begin() + 9, [](const auto& o) { return !o.has_value(); })) {
        QTest::qWait(20);
        ui.RunPosted();
        ui.Advance(5);
    }
    for (int i = 1; i < 9; ++i)
        EXPECT_EQ(*out[i], TradeOutcome("BUY 0.10 EURUSD filled", true)) << i;
    EXPECT_EQ(Send().FreeSendSlots(), OrderSend::MaxOrdersInFlight);
    for (const auto& [key, n] : FilledByKey().asKeyValueRange())
        EXPECT_EQ(n, 1) << key.toStdString();
}

TEST_F(OrderSendTest, TradeCallEndsAfterNineSecondsAsTimeOutButNotWhenTheCallerCancels) {
    Fault(R"({"path":"/api/trade/orders","method":"POST","delayMs":400,"count":2})");
    auto call = [this](std::stop_token t) {
        return State().Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.01"),
                                                  QStringLiteral("1.08510"), {}, {}, OrderSend::NewIdempotencyKey(), t);
    };
    std::optional<ApiResult<JsonElement>> timed;
    std::exception_ptr error;
    Into(Send().TradeCall<JsonElement>(call, {}), &timed, &error);
    ui.Advance(9000);
    ASSERT_TRUE(Until([&] { return timed.has_value() || error; }));
    ASSERT_TRUE(timed.has_value());
    EXPECT_EQ(timed->Error(), OrderSend::TradeTimeoutCode);
    EXPECT_EQ(timed->Status(), 0);
    EXPECT_TRUE(OrderSend::NoAnswer(*timed, OrderSend::Answer::Order));
    EXPECT_EQ(OrderSend::TradeFail(*timed), "No response - check your positions");
    EXPECT_EQ(OrderSend::TradeFailForLog(*timed), "No response - check your positions");

    std::stop_source mine;
    std::optional<ApiResult<JsonElement>> cancelled;
    std::exception_ptr cancelError;
    Into(Send().TradeCall<JsonElement>(call, mine.get_token()), &cancelled, &cancelError);
    mine.request_stop();
    ASSERT_TRUE(Until([&] { return cancelled.has_value() || cancelError; }));
    EXPECT_FALSE(cancelled.has_value());
    EXPECT_THROW(std::rethrow_exception(cancelError), ondel::api::RequestCancelled);
}

// The window closes with eight orders on the server and a ninth waiting for a send slot: the answers (cancelled with
// the client) and the woken wait find the service gone and touch nothing; no order ends as done.
TEST_F(OrderSendTest, OrdersAnsweredAfterTheirWindowClosedTouchNothing) {
    Fault(R"({"path":"/api/trade/orders","method":"POST","delayMs":3000,"count":8})");
    constexpr int n = OrderSend::MaxOrdersInFlight + 1;
    std::vector<std::optional<TradeOutcome>> out(n);
    std::vector<std::exception_ptr> errors(n);
    std::vector<QCoro::Task<void>> tasks;
    for (int i = 0; i < n; ++i)
        tasks.push_back(Into(Send().PlaceTicketOrderAsync(Market()), &out[i], &errors[i]));
    ASSERT_EQ(Send().FreeSendSlots(), 0);

    service.reset();
    const auto ended = [&] {
        for (int i = 0; i < n; ++i)
            if (!out[i] && !errors[i])
                return false;
        return true;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] {
        ui.RunPosted();
        return ended();
    }, 2000));
    QTest::qWait(100);
    ui.RunPosted();
    for (int i = 0; i < n; ++i)
        EXPECT_FALSE(out[i] && out[i]->second) << i;
}

// The window closes while an order without answer is being looked up: the look-up reads nothing more and the
// order ends without an answer.
TEST_F(OrderSendTest, AnOrderLookedUpWhenItsWindowClosesEndsWithoutAnswer) {
    Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"after"})");
    std::optional<TradeOutcome> out;
    std::exception_ptr error;
    auto task = Into(Send().PlaceTicketOrderAsync(Market()), &out, &error);
    ASSERT_TRUE(Until([&] { return State().Lookup != nullptr; }));

    service.reset();
    ui.Advance(OrderSend::FillRefreshMinGapMs * 2);
    EXPECT_TRUE(Until([&] { return out || error; }, 2000));
    ASSERT_TRUE(out.has_value());
    EXPECT_FALSE(out->second);
}

TEST(OrderSendRules, FailureTextsAndKeys) {
    struct Case {
        int status;
        const char* error;
        bool noAnswer;
    };
    const Case cases[] = {
        {0, "TRADE_TIMEOUT", true},
        {0, "request timed out", true},
        {0, "network error: connection reset", true},
        // A server error that names no refusal may come after the server acted.
        {503, "request timed out", true},
        {500, "INTERNAL_ERROR", true},
        {503, "TRADING_HALTED", false},
        // Nothing came back: whatever the text, only a look-up can tell.
        {0, "Market closed", true},
        {408, "request failed (408)", true},
        {400, "PRICE_STALE", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OrderSend::NoAnswer(ApiResult<JsonElement>::Fail(QString::fromLatin1(c.error), c.status, {}),
                                      OrderSend::Answer::Order),
                  c.noAnswer)
            << c.status << " " << c.error;

    EXPECT_TRUE(OrderSend::IsPriceStale(QStringLiteral("price stale")));
    EXPECT_TRUE(OrderSend::IsPriceStale(QStringLiteral("Quote is STALE")));
    EXPECT_FALSE(OrderSend::IsPriceStale(QStringLiteral("SLIPPAGE_EXCEEDED")));
    EXPECT_TRUE(OrderSend::IsSlippageExceeded(QStringLiteral("slippage exceeded")));
    EXPECT_FALSE(OrderSend::IsSlippageExceeded({}));
    EXPECT_EQ(OrderSend::Friendly(QStringLiteral("  insufficient_margin ")), "No margin");

    QSet<QString> keys;
    for (int i = 0; i < 200; ++i) {
        const QString k = OrderSend::NewIdempotencyKey();
        ASSERT_EQ(k.size(), 32);
        ASSERT_TRUE(QRegularExpression(QStringLiteral("^[0-9a-f]{32}$")).match(k).hasMatch()) << k.toStdString();
        keys.insert(k);
    }
    EXPECT_EQ(keys.size(), 200);
}

}  // namespace

namespace {

// Not in CI: ONDEL_SOAK=1 (ONDEL_SOAK_ORDERS sets the count, 2000 by default).
TEST_F(OrderSendTest, SoakOrdersWhileTheServerDropsDelaysAndRefuses) {
    if (qEnvironmentVariableIsEmpty("ONDEL_SOAK"))
        GTEST_SKIP() << "set ONDEL_SOAK=1";
    const int count = qEnvironmentVariableIntValue("ONDEL_SOAK_ORDERS") > 0 ? qEnvironmentVariableIntValue("ONDEL_SOAK_ORDERS") : 2000;
    Control("/dev/balance", QStringLiteral(R"({"account":"%1","amount":"100000000"})").arg(account.Number));
    const qint64 savedTimeout = OrderSend::TradeCallTimeoutMs;
    OrderSend::TradeCallTimeoutMs = 1000;   // virtual: a 500 ms real delay runs past it
    QRandomGenerator random(20261217);
    int filled = 0, refused = 0, unknown = 0, faults = 0;
    QHash<QString, int> outcomes;
    for (int i = 0; i < count; ++i) {
        switch (random.bounded(10)) {
        case 0: Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"after"})"); ++faults; break;
        case 1: Fault(R"({"path":"/api/trade/orders","method":"POST","drop":"before"})"); ++faults; break;
        case 2: Fault(R"({"path":"/api/trade/orders","method":"POST","delayMs":500})"); ++faults; break;
        case 3: Fault(R"({"path":"/api/trade/orders","method":"POST","status":429,"retryAfter":"0"})"); ++faults; break;
        case 4: Fault(R"({"path":"/api/trade/orders","method":"POST","status":503})"); ++faults; break;
        case 5: Fault(R"({"path":"/api/trade/orders","method":"POST","status":500})"); ++faults; break;
        default: break;
        }
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(i % 2 ? QStringLiteral("SELL") : QStringLiteral("BUY"), 0.01)));
        ++outcomes[out.first];
        if (out.second)
            ++filled;
        else if (out.first == OrderSend::TradeTimeoutText)
            ++unknown;
        else
            ++refused;
        Control("/dev/reset", QStringLiteral("{}"));
    }
    OrderSend::TradeCallTimeoutMs = savedTimeout;

    const auto fills = FilledByKey();
    int duplicates = 0;
    for (int n : fills)
        duplicates += n > 1;
    std::printf("soak: %d orders, %d with a fault; service: %d filled, %d refused, %d no response; server: %lld filled keys, %d duplicated\n",
                count, faults, filled, refused, unknown, static_cast<long long>(fills.size()), duplicates);
    for (auto it = outcomes.cbegin(); it != outcomes.cend(); ++it)
        std::printf("  %5d  %s\n", it.value(), qPrintable(it.key()));
    EXPECT_EQ(duplicates, 0);
    // Every fill on the server ends filled in the service, and every order the service calls filled is there.
    EXPECT_EQ(filled, fills.size());
}

}  // namespace
