// A fill reaches the terminal twice, as the server's answer and as a trading event: whichever comes first
// patches the book and plays the sound; the second changes nothing.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/TradingEvents.h"
#include "shared/api/ClientInstance.h"
#include "shared/audio/SoundService.h"
#include "shared/io/JsonWriter.h"

#include <atomic>

using namespace ondel::test;
using ondel::audio::Sound;
using ondel::audio::SoundService;

namespace {

class TradingEventsTest : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        SoundService::Instance().SetGate([this](Sound s) {
            if (s == Sound::TradeOpened)
                ++opened;
            return false;
        });
    }
    void TearDown() override {
        SoundService::Instance().SetGate({});
        TradeFixture::TearDown();
    }

    // The fill event the server would send for this order and position, as this terminal's own.
    static ondel::api::TradingEvent FillEvent(const QString& orderId, const JsonElement& position) {
        ondel::io::JsonWriter w;
        w.BeginObject().Key("type").String("OrderFilled").Key("order_id").String(orderId);
        w.Key("origin_client_id").String(ondel::api::ClientInstance::Id()).Key("position").Element(position).EndObject();
        return *ondel::api::TradingEvent::Read(w.Take(), 0);
    }

    std::atomic<int> opened{0};
};

TEST_F(TradingEventsTest, DISABLED_AnEventAfterItsAnswerIsNotAppliedTwice) {
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(Market())).second);
    ASSERT_EQ(opened, 1);
    const QString id = State().LastFilledPositionId;
    const auto raw = Drive(State().Api->GetJsonAsync(QStringLiteral("/api/trade/positions")));
    ASSERT_TRUE(raw.Ok());
    const JsonElement rows = raw.Value().IsArray() ? raw.Value() : raw.Value().Get(u"positions");
    ASSERT_EQ(rows.Items().size(), 1);

    service->TradeEvents().HandleTradingEvent(FillEvent(State().LastOrderId, rows.Items()[0]));

    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);
    EXPECT_EQ(service->Book().Positions()[0].Id, id);
}

TEST_F(TradingEventsTest, DISABLED_AnAnswerAfterItsEventIsNotAppliedTwice) {
    auto own = State().Ledger.BeginFill(QStringLiteral("EURUSD"), true, 0.10, Send().NowMs());
    const auto answer = Drive(State().Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                                 QStringLiteral("1.08510"), {}, {}, OrderSend::NewIdempotencyKey()));
    ASSERT_TRUE(answer.Ok()) << answer.Error().toStdString();
    const QString orderId = answer.Value().Get(u"order").Get(u"id").String();

    service->TradeEvents().HandleTradingEvent(FillEvent(orderId, answer.Value().Get(u"position")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);

    EXPECT_TRUE(Send().ApplyFillResponse(own, orderId, answer));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);
    EXPECT_TRUE(own->EventSeen);
}

}  // namespace
