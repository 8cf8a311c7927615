/*
 * Drives the trading ticket, the panel around it and the order and position cards as live QML
 * scenes, clicking and typing into named items and then checking the view models. The form and
 * panel announce requests through signals, which the tests catch with QSignalSpy, while the cards
 * call a TicketActions fake that records what it was asked and gives a preset answer. The fake can
 * hold that answer until released, which lets a test look at a card in mid-send. Key-gesture
 * naming and lot rounding are checked as plain functions, and the last test renders the screens in
 * both themes.
 */
#include "TicketTerms.h"
#include "ViewScene.h"
#include "support/QuickClick.h"

#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/SymbolSpecViewModel.h"
#include "app/viewmodels/TicketFormSupport.h"
#include "shared/trading/market/SymbolSpecRows.h"
#include "shared/io/Json.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"
#include "shared_ui/overlays/OverlayHost.h"

#include <QCoro/QCoroSignal>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::app::test::ViewScene;
using ondel::trading::PreparedOrder;
using ondel::trading::SlTpUnit;

namespace {

// The trade calls, answered at once or, while held, only when released.
class FakeActions : public QObject, public TicketActions {
    Q_OBJECT
public:
    // With false, a submitted order or close goes straight to the trade call; with true, the card
    // shows its confirmation first.
    bool confirm = false;
    // Read when a call reaches Wait, so it must be set before the press. Clearing it later does
    // not wake a call that is already waiting; that takes Release.
    bool hold = false;
    // Copied out after the wait, so a test can still change the outcome while a call is held.
    ActionOutcome answer{true, "filled"};
    QList<PreparedOrder> placed;
    // Keeps the optional as it was passed, so a close with a lot size can be told from one
    // without.
    QList<std::optional<double>> closes;
    // Ids of changed positions and of changed pending orders go into this one list, in call order.
    QStringList modified;
    int bulkCalls = 0;

    bool ConfirmTicketOrders() const override { return confirm; }
    QCoro::Task<ActionOutcome> PlaceTicketOrderAsync(PreparedOrder order) override {
        // Recorded before the wait, so a held order already counts as placed. The double-press
        // test relies on this to see one order while the send is still open.
        placed << order;
        co_await Wait();
        co_return answer;
    }
    QCoro::Task<ActionOutcome> ModifyPositionAsync(QString id, ondel::api::SlTpChange, ondel::api::SlTpChange) override {
        modified << id;
        co_await Wait();
        co_return answer;
    }
    QCoro::Task<ActionOutcome> ClosePositionAsync(QString, std::optional<double> lots) override {
        closes << lots;
        co_await Wait();
        co_return answer;
    }
    QCoro::Task<ActionOutcome> ModifyPendingOrderAsync(QString id, std::optional<double>, ondel::api::SlTpChange,
                                                       ondel::api::SlTpChange) override {
        modified << id;
        co_await Wait();
        co_return answer;
    }
    QCoro::Task<BulkOutcome> ModifyBulkAsync(QStringList ids, std::optional<ondel::api::BulkLevel>,
                                             std::optional<ondel::api::BulkLevel>) override {
        ++bulkCalls;
        co_await Wait();
        QList<ondel::api::BulkModifyRow> rows;
        // Reports success for each id with a stop of 1.09000, whatever levels were passed in; the
        // preset answer plays no part here. Two ids give "Modify SL: 2 set" and two rows.
        for (const QString& id : ids)
            rows << ondel::api::BulkModifyRow{id, true, {}, QString("1.09000"), std::nullopt, {}, {}, std::nullopt, std::nullopt};
        co_return BulkOutcome{true, "Modify SL: " + QString::number(ids.size()) + " set", rows};
    }
    void Release() { emit Released(); }

signals:
    void Released();

private:
    // Without hold this does not suspend, so the trade call finishes inside the click that started
    // it and tests can check the result on the next line. With hold it resumes on the next
    // Released signal; a release sent before the call began to wait is missed.
    QCoro::Task<> Wait() {
        if (hold)
            co_await qCoro(this, &FakeActions::Released);
    }
};

struct TicketFakeChart : ChartPanelSurface {
    bool IsLive() const override { return true; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// The ticket tests' EURUSD at 1.10000 / 1.10010, the ask marked up by 0.2 pips.
void TicketEurusd(OrderTicketViewModel& t) { ondel::app::test::Eurusd(t, 1.10000, 1.10010, 0.00002); }

// Shows the shared AmountSupport a row in which the slAmount key is present but null. It acts on a
// shared object rather than on one ticket, so what it notes there is not tied to the test that
// called it.
void ProveAmounts() {
    ondel::trading::AmountSupport::Shared().NoteRow(ondel::io::JsonDocument::Parse(QByteArray(R"({"slAmount":null})")).Root());
}

// A long of 0.20 lots, or 20,000 units, opened at 1.1. At the bid of 1.1010 that the tests tick
// in, it is 10 pips up: 0.0010 × 20,000 = 20 USD.
ondel::api::PositionInfo Position() {
    ondel::api::PositionInfo p;
    p.Id = "p7";
    p.Ticket = 7;
    p.Symbol = "EURUSD";
    p.IsBuy = true;
    p.Volume = 0.20;
    p.OpenPrice = 1.1;
    p.ContractSize = 100000;
    p.Digits = 5;
    return p;
}

// A pending buy limit of 0.5 lots EURUSD at 1.08000.
ondel::api::OrderInfo BuyLimit() {
    ondel::api::OrderInfo order;
    order.Id = "o1";
    order.Symbol = "EURUSD";
    order.IsBuy = true;
    order.Type = "LIMIT";
    order.Status = "PENDING";
    order.Volume = 0.5;
    // A buy limit rests below the market: this one is 200 pips under the 1.1 that the tests tick
    // in.
    order.Price = 1.08;
    order.Digits = 5;
    return order;
}

// The alias hands the form out through the root item, so the fixture can spy on its signals and
// resize it.
const QByteArray kTicketForm = R"(
import QtQuick
import Ondel.App
Item {
    property alias form: form
    TicketForm { id: form; width: 300; vm: ticket; symbols: ["EURUSD", "GBPUSD", "XAUUSD"] }
}
)";

// The ticket comes before the scene so that it is destroyed after it; the QML is bound to the
// ticket by pointer. Text needs an item that exists, since it reads the property without looking.
struct FormFixture : ::testing::Test {
    OrderTicketViewModel ticket;
    std::unique_ptr<ViewScene> scene;
    QObject* form = nullptr;

    void SetUp() override {
        ProveAmounts();
        TicketEurusd(ticket);
        scene = std::make_unique<ViewScene>(kTicketForm, QSize{300, 760}, QVariantMap{{"ticket", QVariant::fromValue(&ticket)}});
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use the
        // scene and the form without checking them again.
        ASSERT_TRUE(scene->Root()) << scene->Errors().toStdString();
        form = scene->Root()->property("form").value<QObject*>();
    }
    QQuickItem* Named(const char* name) { return scene->Find(name); }
    QString Text(const char* name) { return Named(name)->property("text").toString(); }
};

}  // namespace

TEST_F(FormFixture, TypingWritesTheTicketAndTheTicketFillsTheFaces) {
    scene->Click(Named("VolumeBox"));
    // Selects the volume already in the box, so "0.5" replaces it.
    QTest::keyClick(&scene->Window(), Qt::Key_A, Qt::ControlModifier);
    scene->Type("0.5");
    EXPECT_EQ(ticket.Volume(), "0.5");
    EXPECT_EQ(Text("SellFaceText"), "1.10000");
    // The buy face carries the markup: 1.10010 + 0.00002 = 1.10012. The sell face shows the bid
    // unchanged.
    EXPECT_EQ(Text("BuyFaceText"), "1.10012");
    EXPECT_EQ(Text("PointValue"), "0.50");  // 0.00001 × 0.5 lot × 100,000

    // A type tab asks its host; the host switches the ticket and the price row appears.
    QSignalSpy types(form, SIGNAL(typeRequested(QString)));
    scene->Click(Named("TabLIMIT"));
    ASSERT_EQ(types.count(), 1);
    EXPECT_EQ(types[0][0].toString(), "LIMIT");
    // The test plays the host here: the click above only raised the signal, and the price row
    // depends on the ticket's order type.
    ticket.SetOrderType("LIMIT");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named("PriceBox")->isVisible(); }, 1000));
}

// A loss of ten digits keeps its minus sign: every figure of the ticket stands whole inside the form.
TEST_F(FormFixture, ATenDigitLossIsShownWholeWithItsSign) {
    QQuickItem* formItem = qobject_cast<QQuickItem*>(form);
    formItem->setWidth(256);     // the right-hand column at its default width, less its padding
    // 100,000 lots of 100,000 units is 10,000,000,000 units. A stop at 0.5 lies about 0.6 from the
    // market, so the loss is about 6,000,000,000 USD, ten digits; the target at 1.7 gives a profit
    // of similar length.
    ticket.SetVolume("100000");
    ticket.SetSl("0.50000");
    ticket.SetTp("1.70000");
    QQuickItem* risk = Named("RiskValue");
    ASSERT_TRUE(risk);
    // Fourteen characters is the least such a figure can take: the sign, ten digits, the decimal
    // point and two decimals. Waiting for that length skips the text from before the new values.
    ASSERT_TRUE(QTest::qWaitFor([&] { return risk->property("text").toString().size() >= 14; }, 1000))
        << risk->property("text").toString().toStdString();
    // The sign is the typographic minus U+2212; an ASCII hyphen would fail here.
    EXPECT_TRUE(risk->property("text").toString().startsWith(QChar(0x2212))) << risk->property("text").toString().toStdString();
    // Widths and positions are settled by the layout pass, so measuring earlier would read the
    // geometry from before the resize.
    ondel::test::WaitForLayout(&scene->Window());
    const QRectF bounds = formItem->mapRectToScene(QRectF(0, 0, formItem->width(), formItem->height()));
    QStringList cut;
    QList<QQuickItem*> stack{formItem};
    while (!stack.isEmpty()) {
        QQuickItem* item = stack.takeFirst();
        // Leaving before the children are queued drops the whole subtree, so text inside a hidden
        // or fully transparent parent is not measured.
        if (!item->isVisible() || item->opacity() <= 0)
            continue;
        stack.append(item->childItems());
        if (!item->inherits("QQuickText") || item->property("text").toString().isEmpty())
            continue;
        // What the text paints: its content, placed by its alignment inside the item.
        const qreal content = item->property("contentWidth").toReal();
        const int align = item->property("horizontalAlignment").toInt();
        // In an item 100 wide with 60 of text, the paint starts at 20 when centred, at 40 when
        // right-aligned and at 0 otherwise. The item's own box would not do, since text can paint
        // beyond it.
        const qreal left = align == Qt::AlignHCenter ? (item->width() - content) / 2 : align == Qt::AlignRight ? item->width() - content : 0;
        const QRectF painted = item->mapRectToScene(QRectF(left, 0, content, item->height()));
        // Elided text fits its box and would pass the edge checks, so truncation is tested on its
        // own. Half a pixel is allowed for rounding.
        if (item->property("truncated").toBool() || painted.left() < bounds.left() - 0.5 || painted.right() > bounds.right() + 0.5)
            cut << item->property("text").toString();
    }
    EXPECT_TRUE(cut.isEmpty()) << cut.join(" | ").toStdString();
}

TEST_F(FormFixture, TheStepperStepsOnceThenRepeatsAfterTheHoldDelay) {
    QObject* timer = form->findChild<QObject*>("VolTimer");
    ASSERT_TRUE(timer);
    // The volume starts at 0.01 and the lot step is 0.01. A click is a press and a release, so the
    // hold timer must be stopped again afterwards.
    scene->Click(Named("VolUp"));
    EXPECT_EQ(ticket.Volume(), "0.02");  // one click, one step
    EXPECT_FALSE(timer->property("running").toBool());

    // The first step comes with the press itself, before the 400 ms delay has run; the timer's
    // first tick then makes the second step and shortens the interval to 70.
    scene->Press(Named("VolUp"));
    EXPECT_EQ(ticket.Volume(), "0.03");
    EXPECT_EQ(timer->property("interval").toInt(), 400);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticket.Volume() == "0.04"; }, 2000));
    EXPECT_EQ(timer->property("interval").toInt(), 70);  // then the fast repeat
    EXPECT_TRUE(QTest::qWaitFor([&] { return ticket.Volume() == "0.05"; }, 2000));
    scene->Release(Named("VolUp"));
    EXPECT_FALSE(timer->property("running").toBool());

    // The interval was left at 70 by the hold before. If it were not reset, a short press here
    // would step at the fast rate.
    scene->Press(Named("VolDown"));  // a new press waits the full delay again
    EXPECT_EQ(timer->property("interval").toInt(), 400);
    scene->Release(Named("VolDown"));
}

TEST_F(FormFixture, UnitSegmentsSwitchTheLegAndTheWatermark) {
    ASSERT_TRUE(Named("SlPips")->isVisible());
    scene->Click(Named("SlPips"));
    EXPECT_EQ(ticket.SlUnit(), SlTpUnit::Pips);
    // The placeholder names the unit, so an empty box still tells how a number typed into it will
    // be read.
    EXPECT_EQ(Named("SlBox")->property("placeholderText").toString(), "SL pips");
    scene->Click(Named("TpPrice"));
    EXPECT_EQ(ticket.TpUnit(), SlTpUnit::Price);
    // The amount segment is clicked just when the ticket says amounts are enabled; otherwise this
    // part is passed over.
    if (ticket.AmountEnabled()) {
        scene->Click(Named("TpAmount"));
        EXPECT_EQ(Named("TpBox")->property("placeholderText").toString(), "TP USD");
    }
}

TEST_F(FormFixture, APriceLegIsPrefilledOnFocusAndClearedWhenLeftUntouched) {
    scene->Click(Named("SlBox"));
    // Focus alone fills the empty leg with the bid, 1.10000, as a starting point for editing.
    EXPECT_EQ(ticket.Sl(), "1.10000");
    scene->Click(Named("VolumeBox"));
    // Nothing was typed, so the prefill is taken back. If it stayed, merely passing through the
    // box would leave a stop on the order.
    EXPECT_EQ(ticket.Sl(), "");
    scene->Click(Named("SlBox"));
    // The selection may come after the click returns. Typing sooner would insert into the prefill
    // instead of replacing it.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named("SlBox")->property("selectedText").toString() == "1.10000"; }, 1000));
    scene->Type("1.09");  // typing replaces the selected prefill
    scene->Click(Named("VolumeBox"));
    // A typed price survives leaving the box, and as typed: it is not padded to five digits.
    EXPECT_EQ(ticket.Sl(), "1.09");
}

TEST_F(FormFixture, SideFacesRequestOrdersOrShowTheirBlock) {
    QSignalSpy orders(form, SIGNAL(orderRequested(QString)));
    scene->Click(Named("BuyButton"));
    ASSERT_EQ(orders.count(), 1);
    EXPECT_EQ(orders[0][0].toString(), "BUY");

    // The gate returns an empty string to let a side through and a message to block it. Here
    // buying is blocked and selling stays open.
    ticket.OpenGate = [](const QString&, bool isBuy, double, double) { return isBuy ? QString("No margin: need 5.00 USD") : QString(); };
    // Has the ticket ask the new gate now, so that the block is in place before the click.
    ticket.RefreshGates();
    scene->Click(Named("BuyButton"));  // a margin block leaves the face clickable but refuses the press
    EXPECT_EQ(orders.count(), 1);
    // The refusal lands in the ticket's error, but the form shows it in the gate notice and keeps
    // the error box hidden, so the message does not appear twice.
    EXPECT_EQ(ticket.Error(), "No margin: need 5.00 USD");
    EXPECT_TRUE(Named("GateNoticeBox")->isVisible());
    EXPECT_FALSE(Named("ErrorBox")->isVisible());

    // Sending blocks the side too: the face changes its text, and a press on it adds no order
    // signal to the one from the start of the test.
    ticket.SetSendingSell(true);
    EXPECT_EQ(Text("SellFaceText"), QString::fromUtf8("SENDING\u2026"));
    scene->Click(Named("SellButton"));
    EXPECT_EQ(orders.count(), 1);
}

TEST_F(FormFixture, TheStatusStripShowsTheLastSendAndItsCrossClearsIt) {
    EXPECT_FALSE(Named("StatusBox")->isVisible());
    ticket.SetStatus("OK \u00B7 BUY 0.01 EURUSD");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Named("StatusBox")->isVisible(); }, 1000));
    scene->Click(Named("StatusX"));
    // The cross empties the ticket's status itself, and the box hides because the status is empty.
    EXPECT_EQ(ticket.Status(), "");
    EXPECT_FALSE(Named("StatusBox")->isVisible());
}

TEST_F(FormFixture, TheSymbolFlyoutListsTheSymbolsAndRequestsThePickedOne) {
    QSignalSpy symbols(form, SIGNAL(symbolRequested(QString)));
    scene->Click(Named("SymbolButton"));
    QQuickItem* row = nullptr;
    // The row may not exist until the flyout opens, so the search is repeated and its hit kept in
    // row for the click below.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = Named("Symbol_GBPUSD")) && row->isVisible(); }, 1000));
    scene->Click(row);
    ASSERT_EQ(symbols.count(), 1);
    EXPECT_EQ(symbols[0][0].toString(), "GBPUSD");
    EXPECT_EQ(ticket.Symbol(), "EURUSD");  // the host switches, not the form
}

namespace {

const QByteArray kPanel = R"(
import QtQuick
import Ondel.App
OrderTicketPanel { main: mainVm; symbols: ["EURUSD", "XAUUSD"] }
)";

// Declaration order matters: the view model is built on the chart, and the scene is bound to the
// view model, so each is destroyed before what it uses.
struct PanelFixture : ::testing::Test {
    TicketFakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::fromString("2026-03-04T12:00:00Z", Qt::ISODate)};
    std::unique_ptr<ViewScene> scene;

    void SetUp() override {
        TicketEurusd(*vm.Ticket());
        vm.SetChartSymbol("EURUSD");
        scene = std::make_unique<ViewScene>(kPanel, QSize{320, 980}, QVariantMap{{"mainVm", QVariant::fromValue(&vm)}});
        ASSERT_TRUE(scene->Root()) << scene->Errors().toStdString();
    }
    QQuickItem* Named(const char* name) { return scene->Find(name); }
};

}  // namespace

TEST_F(PanelFixture, TheChipAsksToSwitchAndTheRowsFollowTheSwitch) {
    QSignalSpy toggles(scene->Root(), SIGNAL(stmToggleRequested()));
    EXPECT_EQ(Named("StmChipText")->property("text").toString(), "ENABLE");
    // The rows are on show while the switch is off but take no input.
    EXPECT_FALSE(Named("StmRows")->isEnabled());
    scene->Click(Named("StmChip"));
    EXPECT_EQ(toggles.count(), 1);
    // The click raised a signal and changed nothing by itself; the chip text and the rows follow
    // the view model once the host sets it.
    vm.SetStmEnabled(true);
    EXPECT_EQ(Named("StmChipText")->property("text").toString(), "ENABLED");
    EXPECT_TRUE(Named("StmRows")->isEnabled());
}

TEST_F(PanelFixture, LotAndLegInputsEditTheTicketsHotkeyFields) {
    vm.SetStmEnabled(true);
    OrderTicketViewModel& t = *vm.Ticket();
    scene->Click(Named("StmLotBox"));
    QTest::keyClick(&scene->Window(), Qt::Key_A, Qt::ControlModifier);
    scene->Type("250");
    EXPECT_EQ(t.Volume(), "250");
    scene->Click(Named("StmSlBox"));  // leaving the lot box fits it
    // 250 is above the 100-lot maximum of the test terms, so it is cut to 100 and written with two
    // decimals. While the box had focus the raw text stood.
    EXPECT_EQ(t.Volume(), "100.00");

    // A lot size of ten digits shows whole: the box is wider than its text, the first digit included.
    t.SetVolume("1000000000");
    QQuickItem* lot = Named("StmLotBox");
    // The right padding is counted in because text that runs under it would still be cut. The
    // width follows the new text after a layout pass, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([&] { return lot->width() >= lot->property("contentWidth").toReal() + lot->property("rightPadding").toReal(); }, 1000))
        << lot->width() << " for " << lot->property("contentWidth").toReal();
    EXPECT_GE(lot->width(), 70);

    // The keys go to the stop-loss box, which has kept the focus since it was clicked above;
    // setting the volume from code did not move it.
    scene->Type("20");
    EXPECT_EQ(t.StmSl(), "20");
    // Switching the unit clears the leg: the 20 was not entered as a price and would make no sense
    // as one.
    scene->Click(Named("StmUnitPrice"));
    EXPECT_TRUE(t.StmAllPrice());
    EXPECT_EQ(t.StmSl(), "");
    EXPECT_EQ(Named("StmSlBox")->property("placeholderText").toString(), "SL price");
}

TEST_F(PanelFixture, AKeyBoxTakesTheGestureAndCommitsOnEnter) {
    vm.SetStmEnabled(true);
    QSignalSpy commits(scene->Root(), SIGNAL(hotkeysChanged()));
    scene->Click(Named("BuyKeyBox"));
    QTest::keyClick(&scene->Window(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(vm.BuyHotkey(), "Ctrl+Shift+B");
    // A new gesture replaces the old one whole; the Ctrl+Shift of the first does not carry over.
    QTest::keyClick(&scene->Window(), Qt::Key_F5);
    EXPECT_EQ(vm.BuyHotkey(), "F5");
    QTest::keyClick(&scene->Window(), Qt::Key_Control);  // a modifier alone changes nothing
    EXPECT_EQ(vm.BuyHotkey(), "F5");
    QTest::keyClick(&scene->Window(), Qt::Key_Return);
    // The gestures before this changed the hotkey without a commit; Return makes the first one.
    EXPECT_EQ(commits.count(), 1);
    scene->Click(Named("SellKeyBox"));  // leaving commits again
    EXPECT_EQ(commits.count(), 2);
}

TEST(HotkeyText, NamesModifiersInAFixedOrder) {
    // The flags are a bit mask and carry no order, so the text must fix one: Ctrl stands before
    // Shift however they are combined.
    EXPECT_EQ(TicketFormSupport::GestureText(Qt::Key_B, Qt::ShiftModifier | Qt::ControlModifier), "Ctrl+Shift+B");
    // The keypad flag is dropped, so 7 on the keypad and 7 on the top row have the same name.
    EXPECT_EQ(TicketFormSupport::GestureText(Qt::Key_7, Qt::KeypadModifier), "7");
    EXPECT_EQ(TicketFormSupport::GestureText(Qt::Key_Space, 0), "Space");
    // A modifier without a key gives an empty text; the key box test above shows a lone Ctrl
    // leaving F5 in place.
    EXPECT_EQ(TicketFormSupport::GestureText(Qt::Key_Shift, Qt::ShiftModifier), "");
}

TEST(HotkeyText, ShiftWithATopRowDigitRecordsTheDigitKey) {
    // Shift turns a digit key into whatever sign the layout prints there, so the key alone may not
    // tell the digit. On X11 the top row 1 to 9 and 0 has key codes 10 to 19, which makes 16 the 7
    // and 19 the 0. The codes 56 and 71 lie outside that row, so those keys come back unchanged.
    struct Case { int key; quint32 scanCode; int expected; };
    const Case cases[] = {
        {Qt::Key_Ampersand, 0, Qt::Key_7},    // no scan code: the common layout's Shift+7
        {Qt::Key_ParenRight, 0, Qt::Key_0},
        {Qt::Key_Slash, 16, Qt::Key_7},       // a layout that prints "/" on Shift+7: the X11 key code says 7
        {Qt::Key_Equal, 19, Qt::Key_0},
        {Qt::Key_B, 56, Qt::Key_B},
        {Qt::Key_F5, 71, Qt::Key_F5},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(TicketFormSupport::KeyOf(c.key, c.scanCode), c.expected);
    }
    // Both steps together, as for a real key press: the sign is first turned back into its digit,
    // then named with its modifiers.
    EXPECT_EQ(TicketFormSupport::GestureText(TicketFormSupport::KeyOf(Qt::Key_Ampersand, 0), Qt::ShiftModifier | Qt::AltModifier),
              "Shift+Alt+7");
}

namespace {

// Shows one card in a window of its own and closes it at the end. The controller is passed as a
// plain pointer and is not owned here, so it must be declared before the CardScene and outlive it.
template <typename Card>
struct CardScene {
    std::unique_ptr<ViewScene> scene;
    ondel::ui::DialogCard* card = nullptr;

    CardScene(const QByteArray& type, Card* ctl, QSize size = {520, 1000}) {
        const QByteArray qml = "import QtQuick\nimport Ondel.App\nItem { property var card: " + type + " { ctl: cardCtl } }\n";
        scene = std::make_unique<ViewScene>(qml, size, QVariantMap{{"cardCtl", QVariant::fromValue(ctl)}});
        EXPECT_TRUE(scene->Root()) << scene->Errors().toStdString();
        // ASSERT macros return from the function and cannot be used in a constructor, so a failed
        // load leaves by hand with card still null. That is why the tests check s.card first.
        if (!scene->Root())
            return;
        card = scene->Root()->property("card").value<ondel::ui::DialogCard*>();
        card->show(&scene->Window(), "order");
        (void)QTest::qWaitFor([&] { return card->IsOpen(); }, 1000);
    }
    // Runs before the scene member is destroyed, so the overlays close while their window still
    // exists.
    ~CardScene() {
        if (auto* host = ondel::ui::OverlayHost::For(&scene->Window()))
            host->CloseAll();
    }
    QQuickItem* Named(const char* name) { return scene->Find(name); }
};

// The ticket moves into the view model and that into the card, so the caller has one object to
// keep. The actions are not handed over: they must be declared earlier and live longer.
std::unique_ptr<NewOrderCard> NewOrder(FakeActions& actions, const QString& side = {}) {
    auto ticket = std::make_unique<OrderTicketViewModel>();
    TicketEurusd(*ticket);
    auto vm = std::make_unique<NewOrderViewModel>(std::move(ticket));
    vm->Symbols().Append("EURUSD");
    vm->Symbols().Append("GBPUSD");
    return std::make_unique<NewOrderCard>(actions, std::move(vm), side);
}

}  // namespace

TEST(NewOrderWindow, SendsThroughTheTradeCallsAndShowsTheOutcome) {
    FakeActions actions;
    auto ctl = NewOrder(actions);
    CardScene<NewOrderCard> s("NewOrderWindow", ctl.get());
    ASSERT_TRUE(s.card);
    s.scene->Click(s.Named("BuyButton"));
    ASSERT_EQ(actions.placed.size(), 1);
    EXPECT_EQ(actions.placed[0].Side, "BUY");
    EXPECT_EQ(actions.placed[0].Summary, "BUY EURUSD 0.01");
    // The text after the dot is the message of the fake's answer, and its success flag picks the
    // OK. Nothing is held, so it is there right after the click.
    EXPECT_EQ(ctl->Vm()->Result(), QString::fromUtf8("OK \u00B7 filled"));
    EXPECT_TRUE(s.Named("ResultBox")->isVisible());
}

TEST(NewOrderWindow, ConfirmsFirstWhenAskedAndCancelSendsNothing) {
    FakeActions actions;
    actions.confirm = true;
    auto ctl = NewOrder(actions, "SELL");
    CardScene<NewOrderCard> s("NewOrderWindow", ctl.get());
    ASSERT_TRUE(s.card);
    EXPECT_EQ(s.card->Title(), QString::fromUtf8("New Order \u00B7 SELL"));
    // The return value tells whether Enter did something. Here it opens the confirmation; pressed
    // again while that shows, it does nothing, so a repeated Enter cannot confirm by accident.
    EXPECT_TRUE(ctl->enterPressed());
    EXPECT_EQ(ctl->Vm()->ConfirmTitle(), "SELL EURUSD AT MARKET");
    EXPECT_TRUE(ctl->Vm()->ConfirmDetail().endsWith("?"));
    EXPECT_FALSE(ctl->enterPressed());  // not while the confirmation shows
    ctl->confirmCancel();
    EXPECT_FALSE(ctl->Vm()->ConfirmVisible());
    EXPECT_TRUE(actions.placed.isEmpty());
}

TEST(NewOrderWindow, ASecondPressWhileSendingSendsNothing) {
    FakeActions actions;
    actions.hold = true;
    auto ctl = NewOrder(actions);
    CardScene<NewOrderCard> s("NewOrderWindow", ctl.get());
    ASSERT_TRUE(s.card);
    s.scene->Click(s.Named("BuyButton"));
    EXPECT_EQ(ctl->Vm()->Result(), QString::fromUtf8("sending\u2026"));
    EXPECT_EQ(s.Named("BuyFaceText")->property("text").toString(), QString::fromUtf8("SENDING\u2026"));
    s.scene->Click(s.Named("BuyButton"));
    // Calling Submit directly goes past the button, so the refusal has to come from the card
    // itself and not from a disabled face.
    EXPECT_FALSE(ctl->Submit("BUY"));
    EXPECT_EQ(actions.placed.size(), 1);
    // The order is still waiting, and the fake reads its answer after the wait, so this decides
    // how the send ends.
    actions.answer = {false, "Not enough margin"};
    actions.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ctl->Sending(); }, 1000));
    EXPECT_EQ(ctl->Vm()->Result(), QString::fromUtf8("FAILED \u00B7 Not enough margin"));
    EXPECT_FALSE(ctl->Vm()->ResultOk());
}

TEST(ModifyPositionWindow, APartialCloseIsConfirmedAndADoublePressClosesOnce) {
    FakeActions actions;
    actions.confirm = true;
    actions.hold = true;
    ondel::api::SymbolInfo symbol;
    symbol.SetSymbolMinLot(0.01);
    symbol.SetSymbolLotStep(0.01);
    auto vm = std::make_unique<ModifyPositionViewModel>(Position(), symbol);
    vm->Tick(1.1010, 1.1012);
    ModifyPositionCard ctl(actions, std::move(vm));
    CardScene<ModifyPositionCard> s("ModifyPositionWindow", &ctl);
    ASSERT_TRUE(s.card);

    // Half of the 0.20 lots is 0.10, which leaves 0.20 - 0.10 = 0.10 open, as the confirmation
    // text says.
    s.scene->Click(s.Named("Pct50"));
    EXPECT_EQ(ctl.Vm()->CloseLots(), "0.10");
    s.scene->Click(s.Named("ClosePositionButton"));
    EXPECT_EQ(ctl.Vm()->ConfirmTitle(), "PARTIAL CLOSE");
    EXPECT_EQ(ctl.Vm()->ConfirmDetail(), QString::fromUtf8("Close EURUSD 0.10? \u00B7 0.10 stays open"));
    s.scene->Click(s.Named("ConfirmYes"));
    s.scene->Click(s.Named("ClosePositionButton"));  // disabled while its own send runs
    // The direct call is refused as well, so the guard does not rest on the button being disabled.
    EXPECT_FALSE(ctl.closePosition());
    actions.Release();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !ctl.Sending(); }, 1000));
    // Counted after the release, when a second close that had slipped through would be in the list
    // too.
    ASSERT_EQ(actions.closes.size(), 1);
    EXPECT_EQ(actions.closes[0], 0.10);
    EXPECT_EQ(ctl.Vm()->Result(), QString::fromUtf8("OK \u00B7 filled"));
}

// The label-over-value figures at the top of a card share the card's width in equal columns.
static void ExpectEqualColumns(std::initializer_list<QQuickItem*> figures) {
    const int n = int(figures.size());
    int i = 0;
    for (auto* f : figures) {
        SCOPED_TRACE(i);
        ASSERT_TRUE(f);
        // Three figures in a row 480 wide should each be 160 wide and start at 0, 160 and 320. The
        // 8-pixel margin leaves room for spacing between the columns.
        const qreal row = f->parentItem()->width();
        // In a collapsed row the margin of 8 would accept nearly anything, so a narrow row fails
        // first. An ASSERT here ends this helper, not the test that called it.
        ASSERT_GT(row, 300.0);
        EXPECT_NEAR(f->width(), row / n, 8.0);
        EXPECT_NEAR(f->x(), i * row / n, 8.0);
        ++i;
    }
}

TEST(CardFigures, ShareTheCardWidthInEqualColumns) {
    FakeActions actions;
    {
        auto vm = std::make_unique<ModifyPositionViewModel>(Position(), ondel::api::SymbolInfo{});
        vm->Tick(1.1010, 1.1012);
        ModifyPositionCard ctl(actions, std::move(vm));
        CardScene<ModifyPositionCard> s("ModifyPositionWindow", &ctl);
        ASSERT_TRUE(s.card);
        ExpectEqualColumns({s.Named("OpenFigure"), s.Named("CurrentFigure"), s.Named("PnlFigure")});
    }
    {
        const ondel::api::OrderInfo order = BuyLimit();
        auto vm = std::make_unique<ModifyOrderViewModel>(order, 10);
        vm->Tick(1.1, 1.1002);
        ModifyOrderCard ctl(actions, std::move(vm));
        CardScene<ModifyOrderCard> s("ModifyOrderWindow", &ctl);
        ASSERT_TRUE(s.card);
        ExpectEqualColumns({s.Named("MarketFigure"), s.Named("StopLevelFigure")});
    }
}

TEST(ModifyPositionWindow, PercentButtonsStayOnTheLotGrid) {
    struct Case { int pct; double volume; double expected; };
    // Results are whole steps of 0.01, and a half step goes to the even neighbour: 25% of 0.10 is
    // 2.5 steps and gives 0.02, 75% is 7.5 and gives 0.08. Half of 0.01 would be less than the
    // minimum lot, so it stays 0.01.
    const Case cases[] = {{50, 0.01, 0.01}, {25, 0.10, 0.02}, {75, 0.10, 0.08}, {50, 0.03, 0.02}, {100, 0.37, 0.37}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.pct);
        EXPECT_NEAR(ModifyPositionCard::PctLots(c.pct, c.volume, 0.01, 0.01), c.expected, 1e-12);
    }
}

TEST(ModifyOrderWindow, ASuccessfulChangeClosesTheCard) {
    FakeActions actions;
    const ondel::api::OrderInfo order = BuyLimit();
    auto vm = std::make_unique<ModifyOrderViewModel>(order, std::nullopt);
    vm->Tick(1.1, 1.1002);
    ModifyOrderCard ctl(actions, std::move(vm));
    CardScene<ModifyOrderCard> s("ModifyOrderWindow", &ctl);
    ASSERT_TRUE(s.card);
    s.scene->Click(s.Named("ModifyButton"));  // nothing changed yet
    // With no field changed the card makes no trade call and shows its error box instead.
    EXPECT_TRUE(actions.modified.isEmpty());
    EXPECT_TRUE(s.Named("ErrorBox")->isVisible());
    ctl.Vm()->SetSl("1.07");
    s.scene->Click(s.Named("ModifyButton"));
    EXPECT_EQ(actions.modified, QStringList{"o1"});
    // Success closes the card by itself, unlike the new order card, which stays open with its
    // result.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !s.card->IsOpen(); }, 1000));
}

TEST(ModifyAllWindow, AfterASuccessfulApplyTheCardIsNoLongerDirty) {
    FakeActions actions;
    ondel::api::PositionInfo a = Position(), b = Position();
    // The copy needs its own id and ticket to count as a second position.
    b.Id = "p8";
    b.Ticket = 8;
    ModifyAllCard ctl(actions, std::make_unique<ModifyAllViewModel>("EURUSD", QList<ondel::api::PositionInfo>{a, b}));
    CardScene<ModifyAllCard> s("ModifyAllWindow", &ctl);
    ASSERT_TRUE(s.card);
    ctl.Vm()->SetSlMode(ModifyAllViewModel::PriceMode);
    s.scene->Click(s.Named("SlText"));
    s.scene->Type("1.09");
    EXPECT_TRUE(s.card->IsDirty());
    s.scene->Click(s.Named("ApplyButton"));
    // Both positions go out in a single bulk call, not one call each.
    EXPECT_EQ(actions.bulkCalls, 1);
    EXPECT_TRUE(ctl.Vm()->Applied());
    EXPECT_TRUE(s.Named("ResultSection")->isVisible());
    // The typed stop no longer counts as unsaved once it has been applied, and that is what lets
    // the close request below go through without a question.
    EXPECT_FALSE(s.card->IsDirty());
    s.card->requestClose();
    EXPECT_FALSE(s.card->IsOpen());  // closes without "Discard changes?"
}

// The ticket panel and every card in both themes. With ONDEL_SCREENSHOT_DIR set they are saved as PNGs
// (scripts/screenshot-ticket.sh runs this under Xvfb).
TEST(TicketScreens, RenderInBothThemes) {
    ProveAmounts();
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        ondel::ui::ThemeService::Apply(variant, false, nullptr);
        const QString v = QString::fromLatin1(variant);
        {
            TicketFakeChart chart;
            MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::fromString("2026-03-04T12:00:00Z", Qt::ISODate)};
            OrderTicketViewModel& t = *vm.Ticket();
            TicketEurusd(t);
            t.SetOrderType("LIMIT");
            t.SetPrice("1.09950");
            t.SetSl("1.09500");
            t.SetTp("1.10900");
            t.SetVolume("0.50");
            t.SetStatus(QString::fromUtf8("OK \u00B7 BUY LIMIT 0.50 EURUSD @ 1.09950"));
            vm.SetChartSymbol("EURUSD");
            vm.SetStmEnabled(true);
            vm.SetBuyHotkey("Ctrl+Shift+B");
            t.SetStmSl("20");
            ViewScene scene(kPanel, QSize{320, 1000}, QVariantMap{{"mainVm", QVariant::fromValue(&vm)}});
            ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
            scene.Shoot("ticket-panel-" + v);
            // A lot size of ten digits in the hotkeys' row.
            t.SetVolume("1000000000");
            scene.Shoot("ticket-panel-biglot-" + v);
        }
        {
            // The right-hand column at its default width: a ten-digit loss, and a stop-loss that cannot be read.
            TicketFakeChart chart;
            MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::fromString("2026-03-04T12:00:00Z", Qt::ISODate)};
            OrderTicketViewModel& t = *vm.Ticket();
            TicketEurusd(t);
            t.SetVolume("100000");
            t.SetSl("0.50000");
            t.SetTp("1.70000");
            vm.SetChartSymbol("EURUSD");
            // 268 is the 256 of the ten-digit loss test plus the 12 of padding that the panel puts
            // around the form.
            ViewScene scene(kPanel, QSize{268, 1000}, QVariantMap{{"mainVm", QVariant::fromValue(&vm)}});
            ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
            scene.Shoot("ticket-panel-bigrisk-" + v);
            t.SetVolume("0.10");
            // The setter takes the text as it stands, so the picture shows how the ticket treats a
            // stop it cannot read.
            t.SetSl("1.07abc");
            scene.Shoot("ticket-panel-unreadable-sl-" + v);
        }
        {
            FakeActions actions;
            actions.confirm = true;
            auto ctl = NewOrder(actions, "BUY");
            ctl->Vm()->Ticket()->SetVolume("0.10");
            // With confirm on, this opens the confirmation and sends nothing, so the card is
            // pictured with the question showing.
            ctl->Submit("BUY");
            CardScene<NewOrderCard> s("NewOrderWindow", ctl.get(), {520, 860});
            ASSERT_TRUE(s.card);
            s.scene->Shoot("new-order-" + v);
        }
        {
            FakeActions actions;
            actions.confirm = true;
            ondel::api::SymbolInfo symbol;
            symbol.SetSymbolMinLot(0.01);
            symbol.SetSymbolLotStep(0.01);
            auto vm = std::make_unique<ModifyPositionViewModel>(Position(), symbol);
            vm->Tick(1.1010, 1.1012);
            ModifyPositionCard ctl(actions, std::move(vm));
            // The percentage comes first, so the confirmation opened next asks about 0.10 lots and
            // not the whole position.
            ctl.pct(50);
            ctl.closePosition();
            ctl.Vm()->SetSl("1.09500");
            CardScene<ModifyPositionCard> s("ModifyPositionWindow", &ctl, {520, 860});
            ASSERT_TRUE(s.card);
            s.scene->Shoot("modify-position-" + v);
        }
        {
            FakeActions actions;
            const ondel::api::OrderInfo order = BuyLimit();
            auto vm = std::make_unique<ModifyOrderViewModel>(order, 10);
            vm->Tick(1.1, 1.1002);
            ModifyOrderCard ctl(actions, std::move(vm));
            ctl.modify();  // "Nothing changed" in the error strip
            CardScene<ModifyOrderCard> s("ModifyOrderWindow", &ctl, {520, 700});
            ASSERT_TRUE(s.card);
            s.scene->Shoot("modify-order-" + v);
        }
        {
            FakeActions actions;
            ondel::api::PositionInfo a = Position(), b = Position();
            b.Id = "p8";
            b.Ticket = 8;
            // One long and one short, so the card is pictured with both sides in its list.
            b.IsBuy = false;
            ModifyAllCard ctl(actions, std::make_unique<ModifyAllViewModel>("EURUSD", QList<ondel::api::PositionInfo>{a, b}));
            ctl.Vm()->SetTpMode(ModifyAllViewModel::PipsMode);
            ctl.Vm()->SetTpText("30");
            CardScene<ModifyAllCard> s("ModifyAllWindow", &ctl, {560, 600});
            ASSERT_TRUE(s.card);
            s.scene->Shoot("modify-all-" + v);
        }
        {
            ondel::trading::SymbolSpecRows::Inputs in;
            ondel::api::SymbolInfo info;
            info.Name = "EURUSD";
            info.Digits = 5;
            info.ContractSize = 100000;
            info.Category = "forex";
            info.StopLevel = 30;
            in.Symbol = "EURUSD";
            in.Record = info;
            in.Bid = 1.1;
            in.Ask = 1.1002;
            in.Rate = 1.0;
            in.AccountCurrency = "USD";
            in.QuoteCurrency = "USD";
            in.AccountLeverage = 500;
            SymbolSpecViewModel vm(ondel::trading::SymbolSpecRows::Title(in), ondel::trading::SymbolSpecRows::Rows(in),
                                   ondel::trading::SymbolSpecRows::Note);
            const QByteArray qml = "import QtQuick\nimport Ondel.App\nItem { property var card: SymbolSpecWindow { vm: specVm } }\n";
            ViewScene scene(qml, QSize{460, 760}, QVariantMap{{"specVm", QVariant::fromValue(&vm)}});
            ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
            auto* card = scene.Root()->property("card").value<ondel::ui::DialogCard*>();
            card->show(&scene.Window(), "symbol-spec");
            EXPECT_EQ(scene.Find("SpecTitle")->property("text").toString(), QString::fromUtf8("EURUSD  \u00B7  FOREX"));
            scene.Shoot("symbol-spec-" + v);
            // This scene is built without CardScene, so the overlay has to be closed by hand
            // before the scene goes out of scope.
            ondel::ui::OverlayHost::For(&scene.Window())->CloseAll();
        }
    }
    // The loop ends on the light theme, which would otherwise stay applied for whatever runs next
    // in the same process.
    ondel::ui::ThemeService::Apply("dark", false, nullptr);
}

#include "TicketViewsTest.moc"
