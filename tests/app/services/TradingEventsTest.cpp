// A fill reaches the terminal twice, as the server's answer and as a trading event: whichever comes first
// patches the book and plays the sound; the second changes nothing.
#include "TradeFixture.h"

#include "app/services/OrderChanges.h"
#include "app/services/TradingEvents.h"
#include "shared/api/ClientInstance.h"
#include "shared/audio/SoundService.h"
#include "shared/io/JsonWriter.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <vector>

using namespace ondel::test;
using ondel::audio::Sound;
using ondel::audio::SoundService;

namespace {

// Each test drives the trading event handler of the fixture's service directly or through the
// stream, then compares the book, the log and the sounds asked for. A gate on the SoundService
// singleton records every sound offered to it, so the tests assert on requests and need no audio
// output.
class TradingEventsTest : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        // The base SetUp runs first, so sounds are recorded from here on. The lambda captures
        // this, which ties the gate to the lifetime of the test object.
        SoundService::Instance().SetGate([this](Sound s) {
            if (s == Sound::TradeOpened)
                ++opened;
            std::lock_guard lock(soundsLock);
            sounds.push_back(s);
            return false;
        });
    }
    void TearDown() override {
        // The gate goes before the fixture is taken down: the singleton outlives this test, and a
        // gate left in place would write into a destroyed object.
        SoundService::Instance().SetGate({});
        TradeFixture::TearDown();
    }

    // The fill event the server would send for this order and position, as this terminal's own.
    static ondel::api::TradingEvent FillEvent(const QString& orderId, const JsonElement& position,
                                              const QString& origin = ondel::api::ClientInstance::Id()) {
        // The position is written in just as the server sent it and the whole text goes through
        // TradingEvent::Read, so the handler gets an event parsed from JSON like any other. The
        // default origin makes it this terminal's own; pass another id for a foreign fill.
        ondel::io::JsonWriter w;
        w.BeginObject().Key("type").String("OrderFilled").Key("order_id").String(orderId);
        w.Key("origin_client_id").String(origin).Key("position").Element(position).EndObject();
        return *ondel::api::TradingEvent::Read(w.Take(), 0);
    }

    // An event as the stream delivers it; "mine" stands for this terminal's client id.
    static ondel::api::TradingEvent Event(QString json) {
        // The quotes are part of the search text, so just a complete JSON string "mine" is swapped
        // for the client id; a longer value that contains the word stays as it is.
        json.replace(QStringLiteral("\"mine\""), QLatin1Char('"') + ondel::api::ClientInstance::Id() + QLatin1Char('"'));
        const auto e = ondel::api::TradingEvent::Read(json.toUtf8(), 0);
        // Unreadable JSON fails the test here but does not stop it: the caller goes on with an
        // empty event.
        EXPECT_TRUE(e.has_value()) << json.toStdString();
        return e.value_or(ondel::api::TradingEvent{});
    }
    ondel::app::TradingEvents& Events() { return service->TradeEvents(); }
    // The log's rows from the `from`th oldest on, oldest first, as "source: message" (the log is newest first).
    QStringList Lines(int from = 0) {
        QStringList out;
        const auto& rows = State().Vm->Dock()->Log().Items();
        // Row 0 is the newest, so counting down gives oldest first. With 5 rows and from = 3 the
        // loop visits rows 1 and 0, the two newest; with from equal to the row count it starts at
        // -1 and the list is empty. Tests pass a LineCount() taken earlier to get just the lines
        // added since.
        for (int i = int(rows.size()) - 1 - from; i >= 0; --i)
            out << rows[i].Source + QStringLiteral(": ") + rows[i].Message;
        return out;
    }
    int LineCount() { return State().Vm->Dock()->Log().Count(); }
    // Reading empties the list, so each call returns the sounds since the previous one. A bare
    // Heard(); drops what the setup steps caused. The opened counter is not reset by this.
    std::vector<Sound> Heard() {
        std::lock_guard lock(soundsLock);
        auto out = sounds;
        sounds.clear();
        return out;
    }

    // Atomic because the gate raises it before taking soundsLock, and the tests read it without
    // the lock.
    std::atomic<int> opened{0};
    std::mutex soundsLock;
    std::vector<Sound> sounds;
};

TEST_F(TradingEventsTest, AnEventAfterItsAnswerIsNotAppliedTwice) {
    // The normal sending path applies the answer by itself, so the book and the sound are already
    // done before the event is handed over.
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(Market())).second);
    ASSERT_EQ(opened, 1);
    const QString id = State().LastFilledPositionId;
    const auto raw = Drive(State().Api->GetJsonAsync(QStringLiteral("/api/trade/positions")));
    ASSERT_TRUE(raw.Ok());
    // The position list is accepted either as a bare array or wrapped in an object under
    // "positions".
    const JsonElement rows = raw.Value().IsArray() ? raw.Value() : raw.Value().Get(u"positions");
    ASSERT_EQ(rows.Items().size(), 1);

    // The event names the same order and the same position as the answer did, so a second
    // application would show as a second sound or a second row.
    service->TradeEvents().OnTradingEvent(FillEvent(State().LastOrderId, rows.Items()[0]));

    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);
    EXPECT_EQ(service->Book().Positions()[0].Id, id);
}

TEST_F(TradingEventsTest, AnAnswerAfterItsEventIsNotAppliedTwice) {
    // The order is sent through the Api directly, which leaves the answer in the test's hands to
    // be applied after the event. The ledger entry that the sending path would need is therefore
    // opened here, before the request, with the order's symbol, side and volume.
    auto own = State().Ledger.BeginFill(QStringLiteral("EURUSD"), true, 0.10, Send().NowMs());
    const auto answer = Drive(State().Api->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.10"),
                                                                 QStringLiteral("1.08510"), {}, {}, OrderSend::NewIdempotencyKey()));
    ASSERT_TRUE(answer.Ok()) << answer.Error().toStdString();
    const QString orderId = answer.Value().Get(u"order").Get(u"id").String();

    service->TradeEvents().OnTradingEvent(FillEvent(orderId, answer.Value().Get(u"position")));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);

    // The late answer still counts as a success for the caller, although the book and the sound
    // count stay as the event left them.
    EXPECT_TRUE(Send().ApplyFillResponse(own, orderId, answer));
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(service->Book().Positions().size(), 1);
    // The entry opened before the request carries the mark that the event came first.
    EXPECT_TRUE(own->EventSeen);
}

}  // namespace

namespace {

using ondel::app::TradingEvents;

TEST_F(TradingEventsTest, LabelsNameTheEventWithItsSymbolAndTicket) {
    // Events that give just a position_id take their symbol and ticket from this list: p1 becomes
    // "GBPUSD #4711".
    ondel::api::PositionInfo held;
    held.Id = QStringLiteral("p1");
    held.Symbol = QStringLiteral("GBPUSD");
    held.Ticket = 4711;
    const QList<ondel::api::PositionInfo> positions{held};
    struct Case {
        const char* json;
        const char* label;
    };
    // The cases cover what a label does with missing or odd fields. Absent parts are left out
    // along with their brackets, a reason such as "manual" or "whatever" adds nothing, a known
    // code is put into words, and an unknown type is shown by its own name.
    const Case cases[] = {
        {R"({"type":"OrderFilled","symbol":"EURUSD","position":{"id":"x","ticket":12}})", "Order filled (EURUSD #12)"},
        {R"({"type":"OrderFilled"})", "Order filled"},
        {R"({"type":"PositionClosed","position_id":"p1"})", "Position closed (GBPUSD #4711)"},
        {R"({"type":"PositionClosed","position_id":"p1","reason":"take_profit"})", "Position closed (GBPUSD #4711) · TP"},
        {R"({"type":"PositionClosed","position_id":"p1","reason":"manual"})", "Position closed (GBPUSD #4711)"},
        {R"({"type":"OrderRejected","symbol":"EURUSD","reason":"whatever"})", "Order rejected (EURUSD)"},
        {R"({"type":"OrderRejected","symbol":"EURUSD","clientReason":"NOT_ENOUGH_MARGIN"})",
         "Order rejected (EURUSD): Not enough margin"},
        {R"({"type":"OrderRequoted","symbol":"EURUSD","requoted_price":"1.08520"})",
         "Dealer requoted (EURUSD): offered 1.08520, accept or reject in PENDING"},
        {R"({"type":"OrderRequoted"})", "Dealer requoted: accept or reject in PENDING"},
        {R"({"type":"BalanceAdjusted"})", "Balance updated"},
        {R"({"type":"AccountUpdated"})", "Account settings updated by the broker"},
        {R"({"type":"SomethingNew"})", "SomethingNew"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Events().FriendlyEventLabel(Event(QString::fromUtf8(c.json)), positions), QString::fromUtf8(c.label)) << c.json;

    EXPECT_EQ(TradingEvents::PendingRejectLine(QStringLiteral("BUY LIMIT"), QStringLiteral("EURUSD"), QStringLiteral("No margin")),
              "Pending BUY LIMIT EURUSD rejected by the server: No margin");
    // With no order description, symbol or reason, the line shrinks to the bare sentence, with no
    // stray spaces or colon.
    EXPECT_EQ(TradingEvents::PendingRejectLine(std::nullopt, {}, {}), "Pending order rejected by the server");
}

TEST_F(TradingEventsTest, ARejectionOfAKnownOrderIsReportedOnceWithItsSound) {
    State().KnownPendingIds.insert(QStringLiteral("o1"));
    // A market order the dealer holds, as the placement records it.
    State().DealerQueued.insert(QStringLiteral("o2"), {QStringLiteral("BUY"), 0.10, QStringLiteral("EURUSD"), QStringLiteral("1.08510")});
    // The queued order is in both collections, so its rejection has to find the DealerQueued
    // record to be worded as a market order.
    State().KnownPendingIds.insert(QStringLiteral("o2"));
    const int start = LineCount();

    const auto pending = Event(R"({"type":"OrderRejected","order_id":"o1","symbol":"EURUSD","reason":"Insufficient margin"})");
    Events().OnTradingEvent(pending);
    // The same event again must add neither a line nor a sound: four events are sent in this test
    // and three lines are expected.
    Events().OnTradingEvent(pending);
    Events().OnTradingEvent(Event(R"({"type":"OrderRejected","order_id":"o2","reason":"dealer said no"})"));
    // Never in the books: the general path, labelled, no sound.
    Events().OnTradingEvent(Event(R"({"type":"OrderRejected","order_id":"o3","symbol":"EURUSD"})"));

    const QStringList lines = Lines(start);
    ASSERT_EQ(lines.size(), 3) << lines.join(u'\n').toStdString();
    EXPECT_TRUE(lines[0].startsWith("event: Pending order EURUSD rejected by the server")) << lines[0].toStdString();
    // The o2 event carries neither symbol nor order type, so both words must come from the
    // DealerQueued record.
    EXPECT_TRUE(lines[1].contains("MARKET")) << lines[1].toStdString();
    EXPECT_TRUE(lines[1].contains("EURUSD")) << lines[1].toStdString();
    EXPECT_EQ(lines[2], "event: Order rejected (EURUSD)");
    // The reason text picks the sound: "Insufficient margin" gives MarginReject, the dealer's
    // refusal gives OrderRejected. The unknown o3 adds none.
    EXPECT_EQ(Heard(), (std::vector<Sound>{Sound::MarginReject, Sound::OrderRejected}));
    // The rejection also takes the order out of the dealer's queue.
    EXPECT_FALSE(State().DealerQueued.contains(QStringLiteral("o2")));
}

TEST_F(TradingEventsTest, ACloseByTheBrokerIsAppliedOnceAndSoundsOnlyForThisTerminal) {
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(Market())).second);
    const QString id = State().LastFilledPositionId;
    Heard();
    const int start = LineCount();
    // arg() fills both %1 places with the same id. There is no origin_client_id, so the close does
    // not count as this terminal's own and has to stay silent.
    const QString close = QStringLiteral(
        R"({"type":"PositionClosed","position_id":"%1","reason":"stop_loss","close_volume":"0.1","realized_pnl":"-3.5",)"
        R"("position":{"id":"%1","status":"CLOSED"}})").arg(id);

    Events().OnTradingEvent(Event(close));
    Events().OnTradingEvent(Event(close));

    EXPECT_TRUE(service->Book().Positions().isEmpty());
    // Labelled from the book as it was before the close.
    const QStringList lines = Lines(start);
    // One line for two deliveries: the repeat is dropped.
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("event: Position closed (EURUSD #")) << lines[0].toStdString();
    EXPECT_TRUE(lines[0].endsWith(") · SL")) << lines[0].toStdString();
    EXPECT_TRUE(Heard().empty());
    EXPECT_EQ(State().CloseReasons.value(id), "stop_loss");

    // The same kind of close, started by this terminal elsewhere in the window: its stop-loss sound plays once.
    QString mine = close;
    // A new position id makes this a different close from the one already applied. The id is not
    // in the book, so the sound must not depend on finding the position there.
    mine.replace(id, QStringLiteral("p-other")).replace(R"("reason")", R"("origin_client_id":"mine","reason")");
    Events().OnTradingEvent(Event(mine));
    Events().OnTradingEvent(Event(mine));
    EXPECT_EQ(Heard(), std::vector<Sound>{Sound::SlHit});
}

// The server closes a position at the stop loss or take profit this window set: the log names the reason and
// the level's own sound plays, from the server's own event.
TEST_F(TradingEventsTest, AServersCloseAtALevelThisWindowSetIsToldWithItsReasonAndSound) {
    // bid is the price that sets off the level: 1.08390 is below the stop at 1.08400, and 1.08610
    // is above the take profit at 1.08600.
    struct Case {
        const char* reason;
        bool stopLoss;
        double level, bid;
        Sound sound;
    };
    const Case cases[] = {{"SL", true, 1.08400, 1.08390, Sound::SlHit}, {"TP", false, 1.08600, 1.08610, Sound::TpHit}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reason);
        // The previous case left the market beyond its level, so the starting prices are restored
        // before the next order.
        SetMarket(Bid, Ask);
        ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(Market())).second);
        const QString id = State().LastFilledPositionId;
        const auto level = ondel::api::SlTpChange::Set(c.level);
        const auto keep = ondel::api::SlTpChange::Keep;
        // One level is set per case and the other is passed as Keep, so just one reason can close
        // the position.
        ASSERT_TRUE(Drive(Changes().ModifyPositionAsync(id, c.stopLoss ? level : keep, c.stopLoss ? keep : level)).second);
        // Held(id) is tested first because the result of FindPosition is dereferenced right after
        // it.
        ASSERT_TRUE(Until([&] { return Held(id) && Changes().FindPosition(id)->SlPrice.has_value() == c.stopLoss; }));
        // Sounds and lines of the opening and the modification are cut off here, before the price
        // moves.
        Heard();
        const int start = LineCount();

        SetMarket(c.bid, c.bid + 0.0001);
        ASSERT_TRUE(Until([&] { return !Held(id); })) << "the server did not close it";
        const auto told = [&] {
            // The lines are searched rather than counted, so other entries logged meanwhile do not
            // matter.
            for (const QString& line : Lines(start))
                if (line.startsWith("event: Position closed") && line.endsWith(QStringLiteral(" · ") + c.reason))
                    return true;
            return false;
        };
        // The position may be gone from the book before the log line is visible, hence a second
        // wait.
        EXPECT_TRUE(Until(told)) << Lines(start).join(u'|').toStdString();
        std::vector<Sound> heard;
        EXPECT_TRUE(Until([&] {
            // Heard() empties the list on every poll, so the results are gathered in heard;
            // otherwise a sound picked up by an earlier poll would be lost.
            for (Sound s : Heard())
                heard.push_back(s);
            return std::find(heard.begin(), heard.end(), c.sound) != heard.end();
        })) << heard.size() << " sounds";
    }
}

TEST_F(TradingEventsTest, AFillOnAnotherDeviceIsAppliedAndJournaledWithoutSound) {
    // The account's stream brings a fill that another device made (every request of this process carries this
    // terminal's own id, so the server's event is published as the other device's).
    const int start = LineCount();
    Heard();
    Control("/dev/trading-event",
            QStringLiteral(R"({"account":"%1","event":{"type":"OrderFilled","order_id":"o-other","position_id":"p-other",)"
                           R"("symbol":"EURUSD","price":1.085,"origin_client_id":"another-device","position":{"id":"p-other",)"
                           R"("ticket":4242,"symbol":{"name":"EURUSD","digits":5,"contractSize":100000},"side":"SELL","volume":0.2,)"
                           R"("openPrice":1.085,)"
                           R"("openedAt":"%2","status":"OPEN"}}})")
                .arg(account.Number, QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs)));

    // The event arrives through the stream in its own time, so the test waits for the book instead
    // of checking at once.
    ASSERT_TRUE(Until([&] { return service->Book().Positions().size() == 1; }));
    EXPECT_EQ(service->Book().Positions()[0].Volume, 0.20);
    const QStringList lines = Lines(start);
    ASSERT_EQ(lines.size(), 1);
    // The price 1.085 is printed with the symbol's 5 digits as 1.08500, and the volume 0.2 with
    // two decimals.
    EXPECT_TRUE(lines[0].startsWith("event: SELL 0.20 EURUSD filled @ 1.08500")) << lines[0].toStdString();
    EXPECT_TRUE(Heard().empty());
}

TEST_F(TradingEventsTest, MarginCallsAreWordedAndHeardByTheirState) {
    struct Case {
        const char* json;
        const char* line;
        std::vector<Sound> heard;
    };
    // The level may come as text or as a number, and one that is not a number drops the bracket. A
    // missing state is worded as a margin call but makes no sound. The margin call sounds without
    // an origin, while the stop-out sounds just when the origin is this terminal.
    const Case cases[] = {
        {R"({"type":"MarginCall","state":"MARGIN_CALL","level":"85.5"})", "event: Margin call level reached (Margin level 85.5%)",
         {Sound::MarginCall}},
        {R"({"type":"MarginCall","state":"stop_out","level":50})",
         "event: Stop-out level reached (Margin level 50%): positions are closed automatically", {}},
        {R"({"type":"MarginCall","state":"stop_out","level":50,"origin_client_id":"mine"})",
         "event: Stop-out level reached (Margin level 50%): positions are closed automatically", {Sound::StopOut}},
        {R"({"type":"MarginCall","state":"cleared"})", "event: Margin level back above the Margin call level", {}},
        {R"({"type":"MarginCall","level":"n/a"})", "event: Margin call level reached", {}},
    };
    for (const Case& c : cases) {
        const int start = LineCount();
        Events().OnTradingEvent(Event(QString::fromUtf8(c.json)));
        EXPECT_EQ(Lines(start), QStringList{QString::fromUtf8(c.line)}) << c.json;
        EXPECT_EQ(Heard(), c.heard) << c.json;
    }
}

// A margin call re-reads the account, then the positions: a window closed while the first read is under way
// must not have the second one started on its gone service.
TEST_F(TradingEventsTest, AWindowClosedDuringTheMarginCallsRereadIsLeftAlone) {
    // The 300 ms delay keeps the account read open while Rebuild() replaces the service that
    // started it.
    Fault(QStringLiteral(R"({"path":"/api/trade/me","delayMs":300})"));
    Events().OnTradingEvent(Event(QStringLiteral(R"({"type":"MarginCall","state":"MARGIN_CALL","level":"85.5"})")));
    Rebuild();
    // The delayed account answer arrives after the old service is gone; reading on used to read freed memory
    // here (a crash in full runs, an invalid read under a memory checker).
    QTest::qWait(800);
    EXPECT_TRUE(service);
}

TEST_F(TradingEventsTest, ATradingStateChangeIsJournaledOnceAndOnlyWhileLive) {
    using ondel::trading::TradingState;
    const int start = LineCount();
    Events().ApplyTradingState(TradingState::CloseOnly);
    // Applying the state already in force adds no second line.
    Events().ApplyTradingState(TradingState::CloseOnly);
    EXPECT_EQ(State().Vm->Ticket()->TradingState(), TradingState::CloseOnly);
    SignOut();
    Events().ApplyTradingState(TradingState::Open);
    // After signing out the ticket still takes the new state, but the log stays as it was: the
    // single line expected below is the close-only one.
    EXPECT_EQ(State().Vm->Ticket()->TradingState(), TradingState::Open);
    EXPECT_EQ(Lines(start),
              QStringList{"event: Close-only set by the broker: you can close positions but not open new ones"});
}

TEST_F(TradingEventsTest, AlertsAndUnknownKindsAreJournaled) {
    const int start = LineCount();
    // The alert price 1.1 is written out as 1.10000 and the condition ABOVE becomes the sign ≥.
    Events().OnTradingEvent(Event(R"({"type":"AlertTriggered","symbol":"EURUSD","condition":"ABOVE","price":1.1,"triggered_price":1.10012})"));
    Events().OnTradingEvent(Event(R"({"type":"SomethingNew"})"));
    EXPECT_EQ(Lines(start), (QStringList{"event: Alert triggered · EURUSD ≥ 1.10000 reached 1.10012", "event: SomethingNew"}));
    // The unknown kind is logged by its type name and stays silent.
    EXPECT_EQ(Heard(), std::vector<Sound>{Sound::AlertTriggered});
}

}  // namespace

namespace {

// The window's trading stream feeds the handler: a fill made elsewhere shows up in the book by itself.
TEST_F(TradingEventsTest, TheTradingStreamReachesTheBook) {
    // A second client signs in to the same account and places the order itself, so this window's
    // sending path sees no answer and the book can learn of the fill just from the stream.
    ondel::api::ApiClient other;
    other.SetHost(Host());
    ASSERT_TRUE(Drive(other.LoginAsync(account.Number, account.Password, false)).Ok());
    ASSERT_TRUE(Drive(other.PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("0.30"),
                                                  QStringLiteral("1.08510"), {}, {}, OrderSend::NewIdempotencyKey()))
                    .Ok());

    ASSERT_TRUE(Until([&] { return service->Book().Positions().size() == 1; }));
    EXPECT_EQ(service->Book().Positions()[0].Volume, 0.30);
}

}  // namespace
