// The main window's trade actions, cards and keys in the real main window over the dev server, wired by the
// window itself: what a press sends, what a card asks first, and that a second press or a held key sends nothing more.
#include "WindowFixture.h"
#include "../services/TradeFixture.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/PositionCloses.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/NewOrderViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/views/PositionsPanelBase.h"
#include "app/window/ChartHost.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowKeys.h"
#include "shared/api/ApiClient.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"

#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QKeyEvent>
#include "support/RawWrites.h"

using namespace ondel::test;
using ondel::app::ChartHost;
using ondel::app::ChartPanelViewModel;
using ondel::app::WindowActions;
using ondel::app::WindowCards;
using ondel::app::WindowKeys;

namespace {

// The real main window, signed in with the docked ticket on EURUSD at 0.10 lots; the market holds still.
class ActionsInWindow : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }
    // The settings saved before the window opens.
    virtual void PrepareSettings(ondel::settings::TerminalSettings&) {}

    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        control.SetHost(Host());
        const auto moved = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
            QStringLiteral("/dev/market"),
            ondel::io::ParseJson(QStringLiteral(R"({"symbol":"EURUSD","bid":%1,"ask":%2})").arg(Bid, 0, 'f', 5).arg(Ask, 0, 'f', 5).toUtf8())));
        ASSERT_EQ(moved.Status(), 200);
        ondel::settings::TerminalSettings s = Settings();
        PrepareSettings(s);
        s.Save();
        ondel::io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(3));
        WindowFixture::Open();
        ASSERT_TRUE(SignIn());
        vm = &window->Vm();
        service = &window->Market();
        host = &window->Host();
        actions = &window->Actions();
        cards = &window->Cards();
        keys = &window->Keys();
        panel = &window->ChartPanel();
        service->Charts().SelectSymbol(QStringLiteral("EURUSD"));
        auto& t = *vm->Ticket();
        ASSERT_TRUE(QTest::qWaitFor([&] { return t.Symbol() == u"EURUSD" && t.HasPrice() && t.Balance() > 0; }, 10000))
            << t.Symbol().toStdString();
        ASSERT_EQ(t.Currency(), "USD");
        t.SetVolume("0.10");
    }

    ondel::app::ServiceState& State() { return service->State(); }
    ondel::app::OrderSend& Send() { return service->Send(); }
    template <typename T>
    static T Drive(QCoro::Task<T>&& task) {
        return QCoro::waitFor(std::move(task));
    }
    static bool Pump(const std::function<bool()>& done, int realMs = 8000) { return QTest::qWaitFor(done, realMs); }

    QString OpenPosition(const QString& side = QStringLiteral("BUY"), double lots = 0.10) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(MarketOrder(side, lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
    QList<ondel::api::OrderInfo> ServerOrders() {
        const auto r = Drive(State().Api->FetchOrdersAsync(true));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value();
    }
    int DockRows() { return vm->Dock()->Positions().Count(); }
    int Filled() {
        int n = 0;
        for (const auto& o : ServerOrders())
            n += o.Status == u"FILLED";
        return n;
    }
    const ondel::api::PositionInfo* Held(const QString& id) { return service->Changes().FindPosition(id); }
    QString Line() const { return panel->ActionResult(); }

    ondel::api::ApiClient control;
    ondel::app::MainViewModel* vm = nullptr;
    ondel::app::MarketDataService* service = nullptr;
    ChartHost* host = nullptr;
    WindowActions* actions = nullptr;
    WindowCards* cards = nullptr;
    WindowKeys* keys = nullptr;
    ChartPanelViewModel* panel = nullptr;
};

// -- order sends --

TEST_F(ActionsInWindow, ATicketBuyReachesTheDockOnceEvenWithADoublePress) {
    State().Settings.ConfirmTicketOrders = false;
    ASSERT_TRUE(actions->SubmitTicket("BUY"));
    EXPECT_TRUE(vm->Ticket()->SendingBuy()) << Line().toStdString();  // the ticket's BUY shows busy while it is sent
    EXPECT_FALSE(actions->SubmitTicket("BUY"));
    EXPECT_TRUE(Pump([&] { return !host->IsBusy("ticket:BUY"); }));
    EXPECT_FALSE(vm->Ticket()->SendingBuy());
    EXPECT_TRUE(Line().startsWith("OK · ")) << Line().toStdString();
    EXPECT_TRUE(Pump([&] { return DockRows() == 1; }));
    EXPECT_EQ(Filled(), 1);
}

TEST_F(ActionsInWindow, ATicketOrderWithConfirmationSendsOnlyWhenAccepted) {
    State().Settings.ConfirmTicketOrders = true;
    vm->Ticket()->SetOrderType("LIMIT");
    vm->Ticket()->SetPrice("1.09000");
    ASSERT_TRUE(actions->SubmitTicket("SELL")) << vm->Ticket()->Error().toStdString();
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "SELL LIMIT EURUSD");
    host->PendingConfirm()->dismiss();
    EXPECT_FALSE(host->ConfirmOpen());
    EXPECT_TRUE(ServerOrders().isEmpty());

    // A refusal of the ticket is shown unchanged, without a prefix; nothing asks.
    vm->Ticket()->SetVolume("abc");
    EXPECT_FALSE(actions->SubmitTicket("BUY"));
    EXPECT_FALSE(host->ConfirmOpen());
    EXPECT_EQ(Line(), vm->Ticket()->Error());
    EXPECT_FALSE(Line().startsWith("FAILED"));
}

TEST_F(ActionsInWindow, AChartOrderIsRefusedOnTheLineOrConfirmedAndPlacedOnce) {
    State().Settings.ConfirmChartOrders = true;

    actions->OrderAtPriceRequested("BUY", "LIMIT", 1.09);
    EXPECT_FALSE(host->ConfirmOpen());
    EXPECT_EQ(Line(), "FAILED · BUY LIMIT price must be below 1.08510");
    EXPECT_EQ(vm->Dock()->Log().At(0).Message,
              "BUY LIMIT 0.1 EURUSD @ 1.09000 not sent: BUY LIMIT price must be below 1.08510");

    actions->OrderAtPriceRequested("BUY", "LIMIT", 1.08);
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "BUY LIMIT");
    EXPECT_TRUE(ServerOrders().isEmpty());
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return Line() != ChartHost::SendingText; }));
    EXPECT_EQ(Line(), "OK · BUY LIMIT 0.1 EURUSD @ 1.08000");
    EXPECT_EQ(ServerOrders().size(), 1);
}

// -- one position --

TEST_F(ActionsInWindow, AConfirmedCloseRunsOnlyWhenAccepted) {
    const QString id = OpenPosition();
    State().Settings.ConfirmTicketOrders = true;

    actions->ClosePositionRequested(id);
    ASSERT_TRUE(host->ConfirmOpen());
    host->PendingConfirm()->dismiss();
    Pump([] { return false; }, 200);
    EXPECT_TRUE(Held(id));

    ASSERT_TRUE(Pump([&] { return DockRows() == 1; }));
    QPointer<ondel::app::PositionRowViewModel> row = vm->Dock()->Positions().Raw(0);
    actions->ClosePositionRequested(id);
    ASSERT_TRUE(host->AcceptPendingConfirm());
    ASSERT_TRUE(row);
    EXPECT_TRUE(row->Busy());  // the dock row shows its close in flight
    EXPECT_TRUE(Pump([&] { return !Held(id) && !host->IsBusy("row:" + id); }));
    EXPECT_EQ(Line(), "OK · closed 0.10 EURUSD @ 1.08500");

    // Close-by with a position that is gone is refused before anything asks.
    actions->CloseByRequested(id, "nope");
    EXPECT_FALSE(host->ConfirmOpen());
    EXPECT_EQ(Line(), "FAILED · position no longer open");
}

TEST_F(ActionsInWindow, APartialCloseCardNamesThePercentageItExecutes) {
    const QString id = OpenPosition(QStringLiteral("BUY"), 1.00);
    State().Settings.ConfirmTicketOrders = true;
    actions->RowActionRequested(id, "PARTIAL", "33.4");
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "PARTIAL CLOSE 33.4%");
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return Held(id) && Held(id)->Volume < 1.0; }));
    EXPECT_NEAR(Held(id)->Volume, 0.67, 1e-9);  // 33.4 % of 1.00 lot on the 0.01 grid
}

TEST_F(ActionsInWindow, TheStopLossIsSetFromTheDockAndABadTextFreesTheLeg) {
    const QString id = OpenPosition();
    State().Settings.ConfirmSlTpDrag = false;
    // Typed into the dock's stop-loss cell: the window's router sends it and frees the cell's leg when done.
    auto* dock = qobject_cast<ondel::app::PositionsPanelBase*>(window->Find(QStringLiteral("PosPanel")));
    ASSERT_TRUE(dock);
    ondel::app::PositionRowViewModel* row = nullptr;
    ASSERT_TRUE(Pump([&] {
        auto& rows = vm->Dock()->Positions();
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.Raw(i)->Id() == id)
                row = rows.Raw(i);
        return row != nullptr;
    }));
    const auto legFree = [&] { return !dock->LegGate().InFlight(id, QStringLiteral("sl")); };

    dock->commitLegText(row, QStringLiteral("sl"), QStringLiteral("not a price"));
    EXPECT_TRUE(Pump([&] { return Line() == "FAILED · 'not a price' is not a price" && legFree(); })) << Line().toStdString();

    dock->commitLegText(row, QStringLiteral("sl"), QStringLiteral("1.08000"));
    EXPECT_TRUE(Pump([&] { return Held(id) && Held(id)->SlPrice.has_value() && legFree(); }));
    ASSERT_TRUE(Held(id));
    ASSERT_TRUE(Held(id)->SlPrice.has_value());
    EXPECT_NEAR(*Held(id)->SlPrice, 1.08, 1e-9);
}

TEST_F(ActionsInWindow, APendingOrdersLegMustLieOnItsSideOfTheEntry) {
    auto limit = MarketOrder();
    limit.Type = QStringLiteral("LIMIT");
    limit.Price = 1.07000;
    ASSERT_TRUE(Drive(Send().PlaceTicketOrderAsync(limit)).second);
    const QString id = State().LastOrderId;
    Drive(service->Book().RefreshOrdersAsync());
    ASSERT_TRUE(service->Changes().FindOrder(id));
    State().Settings.ConfirmSlTpDrag = true;

    const struct {
        bool isSl;
        double price;
        const char* refusal;  // "" when the card asks
    } cases[] = {
        {true, 1.07500, "FAILED · BUY LIMIT SL must be below the entry 1.07000"},
        {true, 1.07000, "FAILED · BUY LIMIT SL must be below the entry 1.07000"},
        {false, 1.06500, "FAILED · BUY LIMIT TP must be above the entry 1.07000"},
        {true, 1.06500, ""},
        {false, 1.08000, ""},
    };
    for (const auto& c : cases) {
        panel->SetActionResult({}, true);
        actions->PendingLegDragCommitted(id, c.isSl, c.price, true);
        EXPECT_EQ(host->ConfirmOpen(), *c.refusal == 0) << c.price;
        if (*c.refusal)
            EXPECT_EQ(Line(), c.refusal);
        else
            EXPECT_TRUE(host->PendingConfirm()->property("title").toString().startsWith("SET "));
    }
    // The last card asked to set the TP: accepting sends it.
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] {
        const auto* o = service->Changes().FindOrder(id);
        return o && o->TpPrice && !host->IsBusy("row:" + id);
    }));
    EXPECT_NEAR(*service->Changes().FindOrder(id)->TpPrice, 1.08, 1e-9);
    EXPECT_FALSE(service->Changes().FindOrder(id)->SlPrice.has_value());  // the replaced card sent nothing
}

// -- groups and bulk --

TEST_F(ActionsInWindow, ABulkCloseAlwaysAsksAndClosesEveryPosition) {
    State().Settings.ConfirmTicketOrders = false;
    OpenPosition();
    OpenPosition(QStringLiteral("SELL"));
    OpenPosition();
    EXPECT_TRUE(Pump([&] { return DockRows() == 3; }));

    actions->CloseFilterRequested("all");
    ASSERT_TRUE(host->ConfirmOpen());  // whatever the settings say
    EXPECT_EQ(host->PendingConfirm()->property("message").toString(), "Close all positions?");
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return service->Book().Positions().isEmpty() && !host->IsBusy("bulk:all"); }));
    EXPECT_TRUE(Line().startsWith("OK · ")) << Line().toStdString();
}

TEST_F(ActionsInWindow, GroupRequestsWithoutPositionsAreRefusedAtOnce) {
    const struct {
        std::function<void()> request;
        const char* line;
    } cases[] = {
        {[&] { actions->GroupCloseAllRequested("GBPUSD"); }, "FAILED · no open positions"},
        {[&] { actions->GroupBreakEvenAllRequested("GBPUSD"); }, "FAILED · no open positions"},
        {[&] { actions->GroupActionRequested("GBPUSD", "REVERSE", {}); }, "FAILED · no open positions"},
        {[&] { actions->CloseScopedRequested("profitable", "BUY", "EURUSD"); }, "no matching open positions"},
    };
    for (const auto& c : cases) {
        panel->SetActionResult({}, true);
        c.request();
        EXPECT_FALSE(host->ConfirmOpen()) << c.line;
        EXPECT_EQ(Line(), c.line);
        EXPECT_FALSE(panel->ActionResultOk());
    }
}

TEST_F(ActionsInWindow, AGroupLevelThatIsNotAPriceNotesTheGroupAndSendsNothing) {
    const QString id = OpenPosition();
    bool ok = true;
    QString note;
    actions->GroupLegEditRequested("EURUSD", false, " 1.2.3 ", [&](bool o, const QString& n) {
        ok = o;
        note = n;
    });
    EXPECT_FALSE(ok);
    EXPECT_TRUE(note.endsWith("' is not a price")) << note.toStdString();
    EXPECT_EQ(Line(), "FAILED · " + note);
    EXPECT_FALSE(host->ConfirmOpen());
    // Removing a level always asks, even with the setting off.
    State().Settings.ConfirmSlTpDrag = false;
    actions->GroupLegEditRequested("EURUSD", true, "—");
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("message").toString(), "Remove the SL of 1 position in EURUSD?");
    EXPECT_TRUE(Held(id));
}

TEST_F(ActionsInWindow, TheTradeManagerRefusesOrPlansItsPartialCloses) {
    OpenPosition();
    actions->SmartTradeAction("50", "ALL");
    EXPECT_EQ(Line(), "Hotkeys are off");
    vm->SetStmEnabled(true);
    actions->SmartTradeAction("BE", "SELL");
    EXPECT_EQ(Line(), "no open SELL positions");

    vm->SetStmPartialPct("100");
    actions->SmartTradeAction("PARTIAL", "ALL");
    EXPECT_EQ(vm->StmPartialError(), "enter a percentage from 1 to 99");
    vm->SetStmPartialPct(" 0.5 ");
    actions->SmartTradeAction("PARTIAL", "ALL");
    EXPECT_EQ(vm->StmPartialError(), "below min lot");
    EXPECT_EQ(Line(), "partial 0.5% · EURUSD 0.10 lots: below min lot · nothing closed");
    EXPECT_FALSE(host->ConfirmOpen());

    State().Settings.ConfirmTicketOrders = true;
    actions->SmartTradeAction("50", "BUY");
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "PARTIAL CLOSE 50%");
    EXPECT_EQ(host->PendingConfirm()->property("message").toString(),
              "Close 50% of every BUY position?\nEURUSD · 0.05 of 0.10 lots · 0 full + 1 partial");
}

// -- cards --

TEST_F(ActionsInWindow, ACardOpenedTwiceIsOneCard) {
    cards->OpenSymbolSpecAsync("EURUSD");
    QPointer<ondel::ui::DialogCard> first = cards->SpecDialog();
    ASSERT_TRUE(first);
    EXPECT_TRUE(QTest::qWaitFor([&] { return first->IsOpen(); }, 1000));
    cards->OpenSymbolSpecAsync("GBPUSD");
    QPointer<ondel::ui::DialogCard> second = cards->SpecDialog();
    ASSERT_TRUE(second);
    EXPECT_NE(first, second);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !first; }, 1000));  // closed and gone
    EXPECT_TRUE(second->IsOpen());
    EXPECT_EQ(cards->Card("symbol-spec"), second);
}

TEST_F(ActionsInWindow, ACardWithUnsavedInputAsksFirstAndARequestWhileAskingCompletesAtOnce) {
    const QString id = OpenPosition();
    cards->OpenModifyPositionAsync(id);
    QPointer<ondel::ui::DialogCard> modify = cards->ModifyDialog();
    ASSERT_TRUE(modify);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modify->IsOpen(); }, 1000));
    modify->SetDirty(true);

    bool firstDone = false;
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), window.get(), [&] { firstDone = true; });
    ASSERT_TRUE(modify->DiscardQuestion());
    EXPECT_TRUE(modify->DiscardQuestion()->IsOpen());
    EXPECT_FALSE(firstDone);

    bool secondDone = false;
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), window.get(), [&] { secondDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondDone; }, 500));

    // Keeping the old card completes the first request and opens nothing.
    modify->DiscardQuestion()->dismiss();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstDone; }, 1000));
    EXPECT_TRUE(modify && modify->IsOpen());
    EXPECT_FALSE(cards->NewOrderDialog());

    // Discarding closes it and opens the new card in its place.
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), window.get(), [] {});
    ASSERT_TRUE(modify->DiscardQuestion());
    modify->DiscardQuestion()->finish(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->NewOrderDialog() != nullptr; }, 1000));
    EXPECT_FALSE(cards->ModifyDialog());
    EXPECT_EQ(cards->Card("order"), cards->NewOrderDialog());
}

TEST_F(ActionsInWindow, CardsThatNeedALiveAccountOrAnOpenPositionRefuse) {
    cards->OpenModifyPositionAsync("gone");
    EXPECT_EQ(Line(), "FAILED · position no longer open");
    cards->OpenModifyOrderAsync("gone");
    EXPECT_EQ(Line(), "FAILED · order is no longer pending");
    cards->OpenModifyAllAsync("GBPUSD");
    EXPECT_EQ(Line(), "FAILED · no open positions");
    // Signed out through the service, as the window's sign-out begins.
    Drive(service->Session().SignOutAsync());
    ASSERT_FALSE(panel->IsLive());
    cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt);
    EXPECT_EQ(Line(), "FAILED · sign in first");
    EXPECT_FALSE(cards->Card("order"));
}

// -- keys --

// Ctrl+Shift+B is the BUY hotkey of the saved settings (as the hotkey box saves it); no key sells.
class HotkeysInWindow : public ActionsInWindow {
protected:
    void PrepareSettings(ondel::settings::TerminalSettings& s) override {
        s.BuyHotkey = QStringLiteral("Ctrl+Shift+B");
        s.SellHotkey.clear();
    }
    void Key(QEvent::Type type, bool repeat = false) {
        QKeyEvent event(type, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, QString(), repeat);
        QCoreApplication::sendEvent(window->Window(), &event);
    }
    int Orders() { return ServerOrders().size(); }
};

TEST_F(HotkeysInWindow, WithTheSwitchOffAHotkeySendsNothing) {
    ASSERT_FALSE(vm->StmEnabled());
    Key(QEvent::KeyPress);
    Key(QEvent::KeyRelease);
    EXPECT_EQ(Line(), "BUY hotkey ignored: HOTKEYS is off (press ENABLE beside HOTKEYS to use hotkeys)");
    Pump([] { return false; }, 200);
    EXPECT_EQ(Orders(), 0);
}

TEST_F(HotkeysInWindow, OnePressSendsOneOrderAndAHeldKeyDoesNotRepeat) {
    keys->StmToggleRequested();
    ASSERT_TRUE(vm->StmEnabled());
    EXPECT_EQ(vm->BuyHotkey(), "Ctrl+Shift+B");

    Key(QEvent::KeyPress);
    for (int i = 0; i < 3; ++i) {  // the key is held: the system repeats it
        Key(QEvent::KeyRelease, true);
        Key(QEvent::KeyPress, true);
    }
    EXPECT_TRUE(Pump([&] { return Filled() == 1 && !Line().startsWith("sending"); }));
    Key(QEvent::KeyRelease);
    Pump([] { return false; }, 300);
    EXPECT_EQ(Orders(), 1);
    ASSERT_TRUE(Held(State().LastFilledPositionId));

    // The next physical press sends again.
    Key(QEvent::KeyPress);
    Key(QEvent::KeyRelease);
    EXPECT_TRUE(Pump([&] { return Filled() == 2; }));
}

TEST_F(HotkeysInWindow, FunctionKeysAndTheHotkeySwitch) {
    EXPECT_TRUE(keys->KeyPressed(Qt::Key_F5, Qt::ControlModifier, false, true));
    EXPECT_EQ(vm->Dock()->ActiveTab(), "POS");
    EXPECT_EQ(Line(), "F5 · positions");
    EXPECT_EQ(keys->RouteFKey("F10"), "");
    EXPECT_EQ(keys->RouteFKey("f5"), "");
    // F9 opens the new-order card with the ticket's pending type and price when the ticket is on the chart's symbol.
    vm->Ticket()->SetOrderType("STOP");
    vm->Ticket()->SetPrice("1.09000");
    EXPECT_EQ(keys->RouteFKey("F9"), "F9 · new order");
    const auto card = [&]() -> ondel::app::OrderTicketViewModel* {
        auto* dialog = cards->NewOrderDialog();
        auto* order = dialog ? dialog->findChild<ondel::app::NewOrderCard*>() : nullptr;
        return order ? order->Vm()->Ticket() : nullptr;
    };
    ASSERT_TRUE(Pump([&] { return card() != nullptr; }, 5000));
    EXPECT_EQ(card()->Symbol(), "EURUSD");
    EXPECT_EQ(card()->OrderType(), "STOP");
    EXPECT_EQ(card()->Price(), "1.09000");
    cards->NewOrderDialog()->Close();

    // The switch right after a splitter press is ignored; 700 ms later it flips.
    keys->NoteSplitterGesture();
    keys->StmToggleRequested();
    EXPECT_FALSE(vm->StmEnabled());
    QTest::qWait(int(WindowKeys::SplitterQuietMs) + 50);
    keys->StmToggleRequested();
    EXPECT_TRUE(vm->StmEnabled());
    EXPECT_EQ(Line(), "Hotkeys ON · they send the SL / TP shown · smart rules active");
    // A hotkey typed into a text box is left to the box.
    EXPECT_FALSE(keys->KeyPressed(Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, false, true));
}

TEST(HotkeyGrammar, ParsesShowsAndChecksKeys) {
    struct Case {
        const char* text;
        const char* shown;  // "" when it does not parse
    } parses[] = {
        {"ctrl+shift+b", "Ctrl+Shift+B"}, {"alt + 5", "Alt+5"}, {"Control+Shift+Shift+x", "Ctrl+Shift+X"},
        {"win+F7", "Win+F7"},             {"space", "Space"},   {"hyper+b", ""},
        {"+", ""},                        {"ctrl+nokey", ""},
    };
    for (const auto& c : parses) {
        const auto g = WindowKeys::ParseGesture(c.text);
        EXPECT_EQ(g ? WindowKeys::GestureText(*g) : QString(), QString::fromUtf8(c.shown)) << c.text;
    }
    const auto ctrlB = WindowKeys::ParseGesture("Ctrl+B");
    struct Check {
        const char* text;
        const char* problem;  // "" when accepted
    } checks[] = {
        {"", ""},
        {"F5", "F5 already opens a panel"},
        {"Ctrl+F5", ""},
        {"space", "Space is reserved"},
        {"shift+tab", "Shift+Tab is reserved"},
        {"ctrl+b", "Ctrl+B is already the other hotkey"},
        {"zz+b", "'zz+b' is not a key"},
    };
    for (const auto& c : checks)
        EXPECT_EQ(WindowKeys::Check(c.text, ctrlB).value_or(QString()), QString::fromUtf8(c.problem)) << c.text;

    // The keypad's 5 is the top row's 5; an extra modifier is not.
    const auto five = WindowKeys::ParseGesture("5");
    ASSERT_TRUE(five);
    EXPECT_TRUE(WindowKeys::GestureHit(*five, Qt::Key_5, Qt::KeypadModifier));
    EXPECT_FALSE(WindowKeys::GestureHit(*five, Qt::Key_5, Qt::ControlModifier));
}

}  // namespace
