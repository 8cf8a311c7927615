// Price alerts against the dev server: the list, creating and cancelling with their journal lines, and an
// alert the server fires when its price moves.
#include "RecordingChartControl.h"
#include "TradeFixture.h"

#include "app/services/ChartFeed.h"

#include "app/services/PriceAlerts.h"
#include "app/services/TradingEvents.h"
#include "app/services/TradingJournal.h"
#include "shared/audio/SoundService.h"

#include <QSignalSpy>

using namespace ondel::test;
using ondel::api::AlertInfo;

namespace {

class PriceAlertsTest : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The terminal's list lacks USDJPY, as a list older than the server's would; the server has it with 3 digits.
        State().Symbols.remove(QStringLiteral("USDJPY"));
        ondel::audio::SoundService::Instance().SetGate([](ondel::audio::Sound) { return false; });
    }
    void TearDown() override {
        ondel::audio::SoundService::Instance().SetGate({});
        TradeFixture::TearDown();
    }

    ondel::app::PriceAlerts& Alerts() { return service->Alerts(); }
    // The newest journal line.
    QString LastLine() {
        const auto& lines = service->Journal().Lines();
        return lines.isEmpty() ? QString() : lines.front().Message;
    }
    const AlertInfo* Find(const QString& symbol, double price) {
        for (const AlertInfo& a : Alerts().Alerts())
            if (a.Symbol == symbol && std::abs(a.Price - price) < 1e-9)
                return &a;
        return nullptr;
    }
    static ondel::api::TradingEvent Event(const char* json) { return *ondel::api::TradingEvent::Read(json, 0); }
};

// The price goes out rounded to the symbol's digits (5 for a symbol the list lacks); the journal and the answer
// name it; the list is read back after each step, with every status.
TEST_F(PriceAlertsTest, CreatedAlertsAreRoundedJournaledListedAndCancelled) {
    struct Case {
        const char* symbol;
        const char* condition;
        double price;
        const char* text;
    };
    const Case cases[] = {
        {"EURUSD", "ABOVE", 1.0912345, "EURUSD ABOVE 1.09123"},
        {"EURUSD", "BELOW", 1.07, "EURUSD BELOW 1.07000"},
        {"USDJPY", "ABOVE", 160.123456, "USDJPY ABOVE 160.12346"},  // not listed: 5 digits
    };
    QSignalSpy changed(&Alerts(), &ondel::app::PriceAlerts::AlertsChanged);
    for (const Case& c : cases) {
        const auto r = Drive(Alerts().CreateAlertAsync(c.symbol, c.condition, c.price));
        EXPECT_EQ(r, std::make_pair(QStringLiteral("alert ") + c.text, true));
        EXPECT_EQ(LastLine(), QStringLiteral("Alert ") + c.text + QStringLiteral(" created"));
    }
    EXPECT_EQ(changed.count(), 3);
    ASSERT_EQ(Alerts().Alerts().size(), 3);
    EXPECT_TRUE(Alerts().AlertsError().isEmpty());
    ASSERT_TRUE(Find("EURUSD", 1.09123));
    EXPECT_EQ(Find("EURUSD", 1.09123)->Status, "ACTIVE");
    ASSERT_TRUE(Find("USDJPY", 160.12346));
    EXPECT_EQ(Find("USDJPY", 160.12346)->Digits, 3);  // the server's digits where the list has none

    const QDateTime until = QDateTime::currentDateTimeUtc().addDays(2);
    const auto expiring = Drive(Alerts().CreateAlertAsync("EURUSD", "ABOVE", 1.2, until));
    EXPECT_TRUE(expiring.second) << expiring.first.toStdString();
    EXPECT_EQ(LastLine(), QStringLiteral("Alert EURUSD ABOVE 1.20000 until ") +
                              until.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral(" UTC created"));
    ASSERT_TRUE(Find("EURUSD", 1.2));
    EXPECT_FALSE(Find("EURUSD", 1.2)->ExpiresAt.isEmpty());

    const QString id = Find("EURUSD", 1.07)->Id;
    EXPECT_EQ(Drive(Alerts().DeleteAlertAsync(id)), std::make_pair(QStringLiteral("alert cancelled"), true));
    EXPECT_EQ(LastLine(), "Alert cancelled");
    EXPECT_EQ(Alerts().Alerts().size(), 3);
    EXPECT_FALSE(Find("EURUSD", 1.07));

    // The chart's alert takes the chart's symbol and the digits its series was built with.
    State().Vm->SetChartSymbol(QStringLiteral("EURUSD"));
    State().Vm->SetChartDigits(4);
    const auto chart = Drive(Alerts().CreateChartAlertAsync("BELOW", 1.0512345));
    EXPECT_EQ(chart, std::make_pair(QStringLiteral("alert EURUSD BELOW 1.0512"), true));
}

// Refusals: the server's raw text goes back to the caller while the journal words it for the trader; an id that
// could leave its path segment is never sent; a failed fetch keeps the last list and says why.
TEST_F(PriceAlertsTest, FailuresAreReportedAndKeepTheLastList) {
    ASSERT_TRUE(Drive(Alerts().CreateAlertAsync("EURUSD", "ABOVE", 1.2)).second);
    ASSERT_EQ(Alerts().Alerts().size(), 1);
    QSignalSpy changed(&Alerts(), &ondel::app::PriceAlerts::AlertsChanged);

    const auto refused = Drive(Alerts().CreateAlertAsync("EURUSD", "SIDEWAYS", 1.2));
    EXPECT_FALSE(refused.second);
    EXPECT_FALSE(refused.first.isEmpty());
    EXPECT_TRUE(LastLine().startsWith("Alert failed: ")) << LastLine().toStdString();

    const auto missing = Drive(Alerts().DeleteAlertAsync("alert-999"));
    EXPECT_FALSE(missing.second);
    EXPECT_TRUE(missing.first.contains("ALERT_NOT_FOUND")) << missing.first.toStdString();
    EXPECT_TRUE(LastLine().startsWith("Alert cancel failed: ")) << LastLine().toStdString();
    EXPECT_EQ(changed.count(), 2);  // the list is read again after a refusal too

    const auto lines = service->Journal().Lines().size();
    for (const char* id : {"a/b", "..", "../alerts", ""}) {
        EXPECT_EQ(Drive(Alerts().DeleteAlertAsync(id)), std::make_pair(ondel::app::OrderSend::UnsafeIdText, false)) << id;
    }
    EXPECT_EQ(service->Journal().Lines().size(), lines);
    EXPECT_EQ(Alerts().Alerts().size(), 1);

    Fault(QStringLiteral(R"({"path":"/api/trade/alerts","status":503,"count":1,"method":"GET"})"));
    Drive(Alerts().RefreshAlertsAsync());
    EXPECT_EQ(Alerts().Alerts().size(), 1);
    EXPECT_FALSE(Alerts().AlertsError().isEmpty());
    Drive(Alerts().RefreshAlertsAsync());
    EXPECT_TRUE(Alerts().AlertsError().isEmpty());

    // Nothing is fetched while the window is not live.
    SignOut();
    const int before = changed.count();
    Drive(Alerts().RefreshAlertsAsync());
    EXPECT_EQ(changed.count(), before);
}

// The server fires the alert when its price crosses: the event is journaled, shown on the action line, marks
// the charts and brings the list back with the alert triggered.
TEST_F(PriceAlertsTest, TheServerPriceTriggersTheAlert) {
    RecordingChartControl chart;
    service->Charts().AttachChart(&chart);
    ASSERT_TRUE(Drive(Alerts().CreateAlertAsync("EURUSD", "ABOVE", 1.09)).second);
    QSignalSpy notices(&Alerts(), &ondel::app::PriceAlerts::AlertNotice);

    Control("/dev/market", QStringLiteral(R"({"symbol":"EURUSD","bid":1.09012,"ask":1.09022})"));
    ASSERT_TRUE(Until([&] { return Find("EURUSD", 1.09) && Find("EURUSD", 1.09)->IsTriggered(); }));
    ASSERT_EQ(notices.count(), 1);
    EXPECT_EQ(notices[0][0].toString(), QStringLiteral("ALERT · EURUSD ≥ 1.09000 reached 1.09012"));
    const auto& rows = service->Journal().Lines();
    EXPECT_TRUE(std::any_of(rows.begin(), rows.end(), [](const auto& r) {
        return r.Message == QStringLiteral("Alert triggered · EURUSD ≥ 1.09000 reached 1.09012");
    }));
    ASSERT_EQ(Alerts().AlertMarkers().size(), 1);
    EXPECT_EQ(Alerts().AlertMarkers()[0].Symbol, "EURUSD");
    EXPECT_DOUBLE_EQ(Alerts().AlertMarkers()[0].TriggeredPrice, 1.09012);
    EXPECT_EQ(*Find("EURUSD", 1.09)->TriggeredPrice, 1.09012);
    ASSERT_TRUE(chart.alerts);
    ASSERT_EQ(chart.alerts->size(), 1);
    EXPECT_DOUBLE_EQ(chart.alerts->front().TriggeredPrice, 1.09012);

    // A new account's charts show none.
    service->ResetAccountScope();
    EXPECT_TRUE(chart.alerts->isEmpty());
}

// A marker needs a price: the triggered one, else the alert's; without either there is a notice but no marker.
TEST_F(PriceAlertsTest, MarkersFallBackToTheAlertPrice) {
    const auto noTrigger = Event(R"({"type":"AlertTriggered","symbol":"EURUSD","condition":"BELOW","price":"1.05"})");
    Alerts().AddAlertMarker(noTrigger);
    ASSERT_EQ(Alerts().AlertMarkers().size(), 1);
    EXPECT_DOUBLE_EQ(Alerts().AlertMarkers()[0].TriggeredPrice, 1.05);
    EXPECT_EQ(Alerts().AlertToastText(noTrigger), QStringLiteral("ALERT · EURUSD ≤ 1.05000"));

    const auto noPrice = Event(R"({"type":"AlertTriggered","symbol":"GBPUSD","condition":"CROSSES","price":"x"})");
    Alerts().AddAlertMarker(noPrice);
    EXPECT_EQ(Alerts().AlertMarkers().size(), 1);
    EXPECT_EQ(Alerts().AlertToastText(noPrice), QStringLiteral("ALERT · GBPUSD crosses"));

    service->ResetAccountScope();
    EXPECT_TRUE(Alerts().AlertMarkers().isEmpty());
    EXPECT_TRUE(Alerts().Alerts().isEmpty());
}

}  // namespace
