// The main window's trade actions, cards and keys in a real offscreen window over the dev server: what a
// press sends, what a card asks first, and that a second press or a held key sends nothing more.
#include "../services/TradeFixture.h"
#include "../views/ViewScene.h"

#include "app/services/Books.h"
#include "app/services/OrderChanges.h"
#include "app/services/PositionCloses.h"
#include "app/services/SessionFlow.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DockActionRouter.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/window/ChartHost.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowKeys.h"
#include "app/window/TicketBinding.h"
#include "app/window/WindowSlots.h"

#include "shared/io/Json.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QKeyEvent>
#include <QTemporaryDir>

using namespace ondel::test;
using ondel::app::ChartHost;
using ondel::app::ChartPanelViewModel;
using ondel::app::WindowActions;
using ondel::app::WindowCards;
using ondel::app::WindowKeys;

namespace {

// Feeds the window's unhandled keys to the key router, as the main window does.
class KeyFeed : public QObject {
public:
    explicit KeyFeed(WindowKeys& keys) : _keys(keys) {}
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::KeyPress)
            return _keys.KeyPressed(*static_cast<QKeyEvent*>(event), false);
        if (event->type() == QEvent::KeyRelease)
            _keys.KeyReleased(*static_cast<QKeyEvent*>(event));
        return false;
    }

private:
    WindowKeys& _keys;
};

class WindowFixture : public TradeFixture {
protected:
    void SetUp() override {
        TradeFixture::SetUp();
        if (HasFatalFailure())
            return;
        // The window's own view model sits over the chart panel's model, as in the main window.
        service.reset();
        vm = std::make_unique<ondel::app::MainViewModel>(panel, ondel::app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                                                         ui.UtcNow());
        ondel::app::MarketDataService::Options options;
        options.Ui = &ui;
        options.Settings = ondel::settings::TerminalSettings{};
        service = std::make_unique<ondel::app::MarketDataService>(*vm, std::move(options));
        State().Settings.SavePath = _dir.filePath("settings.json");
        const ondel::app::SignInResult signedIn = Drive(SignInTask());
        ASSERT_EQ(signedIn.Kind, ondel::app::SignInKind::Success) << signedIn.Message.toStdString();
        panel.SetIsLive(true);

        // The docked ticket takes the symbol's terms, the account and the quote through the product's own steps.
        binding = std::make_unique<ondel::app::TicketBinding>(*service, windowSlots);
        binding->BindMain();
        Drive(service->Book().RefreshAccountAsync());
        Drive(service->Ticks().RefreshPricesSnapshotAsync());
        vm->SetChartSymbol(QStringLiteral("EURUSD"));
        service->Ticks().RefreshTicket();
        auto& t = *vm->Ticket();
        ASSERT_EQ(t.Symbol(), "EURUSD");
        ASSERT_TRUE(t.HasPrice());
        ASSERT_EQ(t.Currency(), "USD");
        t.SetVolume("0.10");

        scene = std::make_unique<ondel::app::test::ViewScene>("import QtQuick\nItem {}", QSize{900, 700});
        host = std::make_unique<ChartHost>(panel, &scene->Window());
        actions = std::make_unique<WindowActions>(*service, *vm, *host);
        cards = std::make_unique<WindowCards>(*service, *vm, *host, *actions, &scene->Window(), *qmlEngine(scene->Root()));
        actions->SetCards(cards.get());
        cards->SetTicketBinding(binding.get());
        keys = std::make_unique<WindowKeys>(*service, *vm, *host);
    }

    void TearDown() override {
        keys.reset();
        cards.reset();
        binding.reset();
        actions.reset();
        host.reset();
        scene.reset();
        TradeFixture::TearDown();
    }

    // Turns the Qt loop and virtual time until the condition holds.
    bool Pump(const std::function<bool()>& done, int realMs = 8000) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            ui.Advance(5);
            return done();
        }, realMs);
    }

    QString Open(const QString& side = QStringLiteral("BUY"), double lots = 0.10) {
        const TradeOutcome out = Drive(Send().PlaceTicketOrderAsync(Market(side, lots)));
        EXPECT_TRUE(out.second) << out.first.toStdString();
        return State().LastFilledPositionId;
    }
    int DockRows() { return vm->Dock()->Positions().Count(); }
    int Filled() {
        int n = 0;
        for (const auto& o : ServerOrders())
            n += o.Status == u"FILLED";
        return n;
    }
    const ondel::api::PositionInfo* Held(const QString& id) { return service->Changes().FindPosition(id); }
    QString Line() const { return panel.ActionResult(); }

    ondel::app::OrderTicketViewModel panelTicket;
    ChartPanelViewModel panel{panelTicket};
    std::unique_ptr<ondel::app::test::ViewScene> scene;
    std::unique_ptr<ChartHost> host;
    std::unique_ptr<WindowActions> actions;
    std::unique_ptr<WindowCards> cards;
    std::unique_ptr<WindowKeys> keys;
    ondel::app::WindowSlots windowSlots;
    std::unique_ptr<ondel::app::TicketBinding> binding;

private:
    QTemporaryDir _dir;
};

// -- order sends --

TEST_F(WindowFixture, ATicketBuyReachesTheDockOnceEvenWithADoublePress) {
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

TEST_F(WindowFixture, ATicketOrderWithConfirmationSendsOnlyWhenAccepted) {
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

TEST_F(WindowFixture, AChartOrderIsRefusedOnTheLineOrConfirmedAndPlacedOnce) {
    vm->SetChartSymbol("EURUSD");
    vm->SetChartDigits(5);
    State().Quotes.insert(QStringLiteral("EURUSD"), {Bid, Ask});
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

TEST_F(WindowFixture, AConfirmedCloseRunsOnlyWhenAccepted) {
    const QString id = Open();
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

TEST_F(WindowFixture, APartialCloseCardNamesThePercentageItExecutes) {
    const QString id = Open(QStringLiteral("BUY"), 1.00);
    State().Settings.ConfirmTicketOrders = true;
    actions->RowActionRequested(id, "PARTIAL", "33.4");
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "PARTIAL CLOSE 33.4%");
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return Held(id) && Held(id)->Volume < 1.0; }));
    EXPECT_NEAR(Held(id)->Volume, 0.67, 1e-9);  // 33.4 % of 1.00 lot on the 0.01 grid
}

TEST_F(WindowFixture, TheStopLossIsSetFromTheDockAndABadTextFreesTheLeg) {
    const QString id = Open();
    State().Settings.ConfirmSlTpDrag = false;
    ondel::app::DockActionRouter router(*vm->Dock(), *actions);
    QStringList done;
    router.SetLegDone([&](const QString& p, bool isSl) { done << p + (isSl ? ":sl" : ":tp"); });

    router.LegEdit(id, true, "not a price");
    EXPECT_TRUE(Pump([&] { return done.size() == 1; }));
    EXPECT_EQ(Line(), "FAILED · 'not a price' is not a price");

    router.LegEdit(id, true, "1.08000");
    EXPECT_TRUE(Pump([&] { return done.size() == 2; }));
    ASSERT_TRUE(Held(id));
    ASSERT_TRUE(Held(id)->SlPrice.has_value());
    EXPECT_NEAR(*Held(id)->SlPrice, 1.08, 1e-9);
    EXPECT_EQ(done, QStringList({id + ":sl", id + ":sl"}));
}

// A one-click BUY pressed twice while the first is in flight sends one order, with one-click on (no card).
TEST_F(WindowFixture, AOneClickDoublePressOpensOnePosition) {
    actions->SetOneClick(true);
    ASSERT_TRUE(actions->SubmitOneClick("BUY"));
    EXPECT_TRUE(host->IsBusy("ticket:BUY"));
    EXPECT_FALSE(actions->SubmitOneClick("BUY"));
    EXPECT_TRUE(Pump([&] { return !host->IsBusy("ticket:BUY"); }));
    EXPECT_TRUE(Line().startsWith("OK · ")) << Line().toStdString();
    EXPECT_TRUE(Pump([&] { return DockRows() == 1; }));
    EXPECT_EQ(Filled(), 1);
}

// A stop-loss dropped on the chart takes the leg's queue: asked first, it changes the server's level once, on
// the tick; cancelled, nothing changes and the chart is told it ended badly; with confirmations off, two quick
// drops end on the second level.
TEST_F(WindowFixture, AStopLossDroppedOnTheChartChangesTheServerOnceAndACancelLeavesIt) {
    const QString id = Open();
    ondel::app::DockActionRouter router(*vm->Dock(), *actions);
    QList<bool> ended;
    const auto note = [&ended](bool ok) { ended << ok; };
    const auto serverSl = [&]() -> std::optional<double> {
        const auto r = Drive(State().Api->FetchPositionsAsync());
        for (const auto& p : r.Value())
            if (p.Id == id)
                return p.SlPrice;
        return std::nullopt;
    };
    const auto patches = [&] {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        const ondel::io::JsonElement list = r.Value().Get(u"requests");
        int n = 0;
        for (int i = 0; i < list.Size(); ++i)
            n += list.At(i).String().startsWith(QStringLiteral("PATCH /api/trade/positions/"));
        return n;
    };
    const int before = patches();

    State().Settings.ConfirmSlTpDrag = true;
    router.ChartLeg(id, true, 1.0800049, actions->LegDropTitle(id, true), note);
    ASSERT_TRUE(host->ConfirmOpen());
    EXPECT_EQ(host->PendingConfirm()->property("title").toString(), "SET SL");
    host->PendingConfirm()->dismiss();
    EXPECT_TRUE(Pump([&] { return ended.size() == 1; }));
    EXPECT_EQ(ended, QList<bool>{false});
    EXPECT_FALSE(serverSl());
    EXPECT_EQ(patches(), before);

    router.ChartLeg(id, true, 1.0800049, actions->LegDropTitle(id, true), note);
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return ended.size() == 2; }));
    EXPECT_EQ(ended.last(), true);
    ASSERT_TRUE(serverSl());
    EXPECT_DOUBLE_EQ(*serverSl(), 1.08);
    EXPECT_EQ(patches(), before + 1);

    State().Settings.ConfirmSlTpDrag = false;
    router.ChartLeg(id, true, 1.079, actions->LegDropTitle(id, true), note);
    router.ChartLeg(id, true, 1.078, actions->LegDropTitle(id, true), note);
    EXPECT_TRUE(Pump([&] { return ended.size() == 3 && !router.LegInFlight(id, true); }));
    EXPECT_EQ(ended.last(), true);
    EXPECT_DOUBLE_EQ(*serverSl(), 1.078);
}

TEST_F(WindowFixture, APendingOrdersLegMustLieOnItsSideOfTheEntry) {
    auto limit = Market();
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
        panel.SetActionResult({}, true);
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

TEST_F(WindowFixture, ABulkCloseAlwaysAsksAndClosesEveryPosition) {
    State().Settings.ConfirmTicketOrders = false;
    Open();
    Open(QStringLiteral("SELL"));
    Open();
    EXPECT_TRUE(Pump([&] { return DockRows() == 3; }));

    actions->CloseFilterRequested("all");
    ASSERT_TRUE(host->ConfirmOpen());  // whatever the settings say
    EXPECT_EQ(host->PendingConfirm()->property("message").toString(), "Close all positions?");
    ASSERT_TRUE(host->AcceptPendingConfirm());
    EXPECT_TRUE(Pump([&] { return service->Book().Positions().isEmpty() && !host->IsBusy("bulk:all"); }));
    EXPECT_TRUE(Line().startsWith("OK · ")) << Line().toStdString();
}

TEST_F(WindowFixture, GroupRequestsWithoutPositionsAreRefusedAtOnce) {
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
        panel.SetActionResult({}, true);
        c.request();
        EXPECT_FALSE(host->ConfirmOpen()) << c.line;
        EXPECT_EQ(Line(), c.line);
        EXPECT_FALSE(panel.ActionResultOk());
    }
}

TEST_F(WindowFixture, AGroupLevelThatIsNotAPriceNotesTheGroupAndSendsNothing) {
    const QString id = Open();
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

TEST_F(WindowFixture, TheTradeManagerRefusesOrPlansItsPartialCloses) {
    Open();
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

TEST_F(WindowFixture, ACardOpenedTwiceIsOneCard) {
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

TEST_F(WindowFixture, ACardWithUnsavedInputAsksFirstAndARequestWhileAskingCompletesAtOnce) {
    const QString id = Open();
    cards->OpenModifyPositionAsync(id);
    QPointer<ondel::ui::DialogCard> modify = cards->ModifyDialog();
    ASSERT_TRUE(modify);
    EXPECT_TRUE(QTest::qWaitFor([&] { return modify->IsOpen(); }, 1000));
    modify->SetDirty(true);

    bool firstDone = false;
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), scene->Root(), [&] { firstDone = true; });
    ASSERT_TRUE(modify->DiscardQuestion());
    EXPECT_TRUE(modify->DiscardQuestion()->IsOpen());
    EXPECT_FALSE(firstDone);

    bool secondDone = false;
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), scene->Root(), [&] { secondDone = true; });
    EXPECT_TRUE(QTest::qWaitFor([&] { return secondDone; }, 500));

    // Keeping the old card completes the first request and opens nothing.
    modify->DiscardQuestion()->dismiss();
    EXPECT_TRUE(QTest::qWaitFor([&] { return firstDone; }, 1000));
    EXPECT_TRUE(modify && modify->IsOpen());
    EXPECT_FALSE(cards->NewOrderDialog());

    // Discarding closes it and opens the new card in its place.
    QCoro::connect(cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt), scene->Root(), [] {});
    ASSERT_TRUE(modify->DiscardQuestion());
    modify->DiscardQuestion()->finish(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return cards->NewOrderDialog() != nullptr; }, 1000));
    EXPECT_FALSE(cards->ModifyDialog());
    EXPECT_EQ(cards->Card("order"), cards->NewOrderDialog());
}

TEST_F(WindowFixture, CardsThatNeedALiveAccountOrAnOpenPositionRefuse) {
    cards->OpenModifyPositionAsync("gone");
    EXPECT_EQ(Line(), "FAILED · position no longer open");
    cards->OpenModifyOrderAsync("gone");
    EXPECT_EQ(Line(), "FAILED · order is no longer pending");
    cards->OpenModifyAllAsync("GBPUSD");
    EXPECT_EQ(Line(), "FAILED · no open positions");
    panel.SetIsLive(false);
    cards->OpenNewOrderAsync("EURUSD", {}, {}, std::nullopt);
    EXPECT_EQ(Line(), "FAILED · sign in first");
    EXPECT_FALSE(cards->Card("order"));
}

// -- keys --

class HotkeyFixture : public WindowFixture {
protected:
    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        vm->SetBuyHotkey("ctrl+shift+b");
        vm->SetSellHotkey("");
        keys->HotkeysChanged();
        feed = std::make_unique<KeyFeed>(*keys);
        scene->Window().installEventFilter(feed.get());
    }
    void TearDown() override {
        if (feed)
            scene->Window().removeEventFilter(feed.get());
        WindowFixture::TearDown();
    }
    void Key(QEvent::Type type, bool repeat = false) {
        QKeyEvent event(type, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier, QString(), repeat);
        QCoreApplication::sendEvent(&scene->Window(), &event);
    }
    int Orders() { return ServerOrders().size(); }

    std::unique_ptr<KeyFeed> feed;
};

TEST_F(HotkeyFixture, WithTheSwitchOffAHotkeySendsNothing) {
    ASSERT_FALSE(vm->StmEnabled());
    Key(QEvent::KeyPress);
    Key(QEvent::KeyRelease);
    EXPECT_EQ(Line(), "BUY hotkey ignored: HOTKEYS is off (press ENABLE beside HOTKEYS to use hotkeys)");
    Pump([] { return false; }, 200);
    EXPECT_EQ(Orders(), 0);
}

TEST_F(HotkeyFixture, OnePressSendsOneOrderAndAHeldKeyDoesNotRepeat) {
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

TEST_F(HotkeyFixture, FunctionKeysAndTheHotkeySwitch) {
    EXPECT_TRUE(keys->KeyPressed(Qt::Key_F5, Qt::ControlModifier, false, true));
    EXPECT_EQ(vm->Dock()->ActiveTab(), "POS");
    EXPECT_EQ(Line(), "F5 · positions");
    EXPECT_EQ(keys->RouteFKey("F10"), "");
    EXPECT_EQ(keys->RouteFKey("f5"), "");
    // F9 takes the ticket's pending type and price when the ticket is on the chart's symbol.
    QString opened;
    WindowKeys::Routes routes;
    routes.OpenNewOrder = [&](const QString& symbol, const QString& type, std::optional<double> price) {
        opened = symbol + ' ' + type + ' ' + (price ? QString::number(*price) : QString("none"));
    };
    keys->SetRoutes(routes);
    vm->SetChartSymbol("EURUSD");
    vm->Ticket()->SetOrderType("STOP");
    vm->Ticket()->SetPrice("1.09000");
    EXPECT_EQ(keys->RouteFKey("F9"), "F9 · new order");
    EXPECT_EQ(opened, "EURUSD STOP 1.09");

    // The switch right after a splitter press is ignored; 700 ms later it flips.
    keys->NoteSplitterGesture();
    keys->StmToggleRequested();
    EXPECT_FALSE(vm->StmEnabled());
    ui.Advance(700);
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
