// Tickets, cards and keys of the real main window, bound by the window's own wiring to an account signed in on
// the dev server: risk sizing on the account's terms, the new-order card bound like the docked ticket, the
// modify cards following the market, an account's hotkeys after its preferences apply, the inline gate freed.
#include "WindowFixture.h"
#include "shared_ui/ThemeService.h"

#include "support/QuickClick.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/PositionCloses.h"
#include "app/services/WindowClock.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/ModifyOrderViewModel.h"
#include "app/viewmodels/ModifyPositionViewModel.h"
#include "app/viewmodels/NewOrderViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/views/PositionsPanelBase.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowKeys.h"
#include "shared/api/ApiClient.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QKeyEvent>
#include "support/RawWrites.h"

using namespace ondel;
using namespace ondel::test;

namespace {

class TicketsInWindow : public WindowFixture {
protected:
    // The market held still, so that every quote is the test's.
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }
    static inline const QString Second = QStringLiteral("100201");
    QStringList OtherAccounts() const override { return {Second}; }

    void SetUp() override {
        WindowFixture::SetUp();
        if (HasFatalFailure())
            return;
        control.SetHost(Host());
        Quote("EURUSD", 1.09990, 1.10000);
        Quote("USDJPY", 201.490, 201.500);
    }

    void Quote(const char* symbol, double bid, double ask) {
        const auto body = QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                              .arg(QString::fromLatin1(symbol))
                              .arg(bid, 0, 'f', 5)
                              .arg(ask, 0, 'f', 5);
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QStringLiteral("/dev/market"), io::ParseJson(body.toUtf8())));
        ASSERT_EQ(r.Status(), 200) << body.toStdString();
    }

    // Signed in with the docked ticket on EURUSD, priced and holding the account's terms.
    void Live() {
        Open();
        ASSERT_TRUE(SignIn());
        window->Market().Charts().SelectSymbol(QStringLiteral("EURUSD"));
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return Ticket().Symbol() == u"EURUSD" && Ticket().HasPrice() && Ticket().Balance() > 0;
        }, 10000)) << Ticket().Symbol().toStdString() << " balance " << Ticket().Balance();
    }

    app::OrderTicketViewModel& Ticket() { return *window->Vm().Ticket(); }
    // The window in both themes, for scripts/screenshot-ticket.sh.
    void ThemedShots(const QString& name) {
        if (qEnvironmentVariableIsEmpty("ONDEL_SCREENSHOT_DIR"))
            return;
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    }
    app::WindowCards& Cards() { return window->Cards(); }
    app::NewOrderCard* NewOrder() {
        auto* card = Cards().NewOrderDialog();
        return card ? card->findChild<app::NewOrderCard*>() : nullptr;
    }
    QString Shown(const QString& name, QQuickItem* under) {
        QQuickItem* item = FindIn(under, name);
        return item ? item->property("text").toString() : QStringLiteral("<none>");
    }
    // Sizes the ticket for 1 % of the balance at risk with a 50-pip stop-loss.
    static void RiskOnePercentFiftyPips(app::OrderTicketViewModel& t) {
        t.SetOrderType(QStringLiteral("MARKET"));
        t.SetUnit(QStringLiteral("sl"), trading::SlTpUnit::Pips);
        t.SetSl(QStringLiteral("50"));
        t.SetRiskPct(QStringLiteral("1"));
    }
    QString Buy(double volume) {
        trading::PreparedOrder order;
        order.Symbol = QStringLiteral("EURUSD");
        order.Side = QStringLiteral("BUY");
        order.Type = QStringLiteral("MARKET");
        order.Volume = volume;
        order.Reference = 1.10000;
        order.Digits = 5;
        const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
        EXPECT_TRUE(sent.second) << sent.first.toStdString();
        return window->Market().State().LastFilledPositionId;
    }
    int ServerPositions(bool buys) {
        int n = 0;
        for (const auto& p : window->Market().State().Positions)
            n += p.IsBuy == buys;
        return n;
    }

    // Types text over what the named box of the panel holds, as a trader does: select all, delete, type.
    void TypeInto(QQuickItem* panel, const char* boxName, const char* text) {
        QQuickItem* box = FindIn(panel, QString::fromLatin1(boxName));
        ASSERT_TRUE(box) << boxName;
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(box));
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(window->Window(), Qt::Key_Delete);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window->Window(), *c);
        WaitForLayout(window->Window());
    }
    // Clicks `from` and presses Tab: whether the focus lands on `to`.
    bool TabInto(QQuickItem* from, QQuickItem* to) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(from));
        QTest::keyClick(window->Window(), Qt::Key_Tab);
        return QTest::qWaitFor([&] { return window->Window()->activeFocusItem() == to; }, 1000);
    }
    // Presses a side and reads the confirmation card it opens ("<no card>" when none opens).
    QString PressForCard(QQuickItem* side) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(side));
        if (!QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000))
            return QStringLiteral("<no card>");
        WaitForLayout(window->Window());
        return Shown(QStringLiteral("ConfirmMessage"), window->Host().PendingConfirm()->Card());
    }

    // Saves the settings with the second account's own preferences.
    void SaveWithSecondAccountPrefs(settings::TerminalSettings s, const settings::AccountTradingPrefs& own) {
        s.Accounts.insert(settings::TerminalSettings::AccountKey(Host(), Second), own);
        s.Save();
        io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(3));
    }
    // The trader switches to the second account in this window, as the switch card does: staged, then committed.
    void SwitchToSecond() {
        const auto staged = QCoro::waitFor(window->Market().Session().SignInAsync(Host(), Second, QStringLiteral("pass-") + Second,
                                                                                  {}, std::nullopt, false, true));
        ASSERT_EQ(staged.Kind, app::SignInKind::Success) << staged.Message.toStdString();
        QCoro::waitFor(window->SwitchInPlaceAsync());
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().IsLive() && window->Market().State().LiveAccount == Second; }, 10000));
    }

    api::ApiClient control;
};

}  // namespace

TEST_F(TicketsInWindow, TheDockedTicketSizesRiskOnTheAccountsBalanceAndLeverage) {
    Live();
    EXPECT_EQ(Ticket().Balance(), 10000);
    EXPECT_EQ(Ticket().Leverage(), 100);
    RiskOnePercentFiftyPips(Ticket());
    // 1 % of 10,000 USD is 100 USD; 50 pips of EURUSD are 500 USD a lot: 0.20 lots.
    EXPECT_EQ(Ticket().Volume(), "0.20");
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    EXPECT_EQ(Shown(QStringLiteral("LeverageValue"), panel), "1:100");
    // 0.20 lots of 100,000 EUR at 1.10000 on 1:100.
    EXPECT_TRUE(Shown(QStringLiteral("MarginValue"), panel).contains(QStringLiteral("220.00")))
        << Shown(QStringLiteral("MarginValue"), panel).toStdString();
}

// A session that opens or closes changes its row where it stands: the row's item stays and shows the new texts, and
// no row moves, so the change is drawn in the clock's own frame with nothing laid out again after it.
TEST_F(TicketsInWindow, ASessionThatOpensOrClosesChangesItsRowWhereItStands) {
    Open({1600, 1000});
    ASSERT_TRUE(SignIn());
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QList<QQuickItem*> rows;
    FindAllIn(panel, QStringLiteral("SessionRow"), rows);
    ASSERT_EQ(rows.size(), 4);
    QList<qreal> tops;
    for (QQuickItem* row : rows)
        tops << row->y();
    // The first hour on at which some session reads otherwise than now.
    const QDateTime now = QDateTime::currentDateTimeUtc();
    QDateTime later;
    for (int hours = 1; hours <= 24 && !later.isValid(); ++hours)
        if (app::MainViewModel::SessionRowsAt(now.addSecs(hours * 3600)) != window->Vm().SessionRows().Items())
            later = now.addSecs(hours * 3600);
    ASSERT_TRUE(later.isValid());

    window->Market().Clock().PatchSessionRows(later);
    const QList<app::KeyRow> fresh = app::MainViewModel::SessionRowsAt(later);
    QList<QQuickItem*> after;
    FindAllIn(panel, QStringLiteral("SessionRow"), after);
    ASSERT_EQ(after, rows) << "each row keeps its item";
    for (int i = 0; i < rows.size(); ++i) {
        QStringList texts;
        for (QQuickItem* child : rows[i]->childItems())
            if (child->inherits("QQuickText"))
                texts << child->property("text").toString();
        EXPECT_EQ(texts, (QStringList{fresh[i].Label, fresh[i].Value}));
        EXPECT_EQ(rows[i]->y(), tops[i]);
    }
}

TEST_F(TicketsInWindow, TheNewOrderCardIsBoundLikeTheDockedTicketAndFollowsASymbolPick) {
    Live();
    Ticket().SetVolume(QStringLiteral("0.30"));
    QCoro::connect(Cards().OpenNewOrderAsync(QStringLiteral("EURUSD"), {}, QStringLiteral("LIMIT"), 1.05), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewOrder() != nullptr; }, 5000));
    app::OrderTicketViewModel& card = *NewOrder()->Vm()->Ticket();
    EXPECT_EQ(card.Volume(), "0.30") << "starts with the docked ticket's lots";
    EXPECT_EQ(card.Price(), "1.05000") << "a price handed in is not replaced by the seed";
    EXPECT_EQ(card.Balance(), 10000);
    EXPECT_EQ(card.Leverage(), 100);
    EXPECT_EQ(card.TradingState(), Ticket().TradingState());
    EXPECT_TRUE(card.OpenGate && card.MarginPreview && card.RateSource);
    EXPECT_TRUE(card.HasPrice());
    Quote("EURUSD", 1.09890, 1.09900);
    EXPECT_TRUE(QTest::qWaitFor([&] { return card.Bid() == 1.0989; }, 5000)) << "bound: the card's ticket ticks";
    EXPECT_EQ(card.Price(), "1.05000");
    EXPECT_TRUE(window->Slots().UnsetOf(QStringLiteral("new-order")).isEmpty())
        << window->Slots().UnsetOf(QStringLiteral("new-order")).join(u' ').toStdString();

    // A pick in the card's own form: USDJPY's terms and live quote at once, and risk sized at its live rate.
    QQuickItem* form = FindIn(Cards().NewOrderDialog(), QStringLiteral("Form"));
    ASSERT_TRUE(form);
    QMetaObject::invokeMethod(form, "symbolRequested", Q_ARG(QString, QStringLiteral("USDJPY")));
    EXPECT_EQ(card.Symbol(), "USDJPY");
    EXPECT_EQ(card.Digits(), 3);
    EXPECT_EQ(card.Bid(), 201.49);
    ASSERT_TRUE(card.Rate().has_value());
    EXPECT_NEAR(*card.Rate(), 1 / 201.5, 1e-6);
    RiskOnePercentFiftyPips(card);
    // 50 pips of USDJPY are 50,000 JPY a lot, 248.1 USD at 201.5: 100 USD at risk is 0.40 lots.
    EXPECT_EQ(card.Volume(), "0.40");

    // Closing the card stops its updates.
    QPointer<app::OrderTicketViewModel> gone(&card);
    Cards().NewOrderDialog()->Close();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Cards().NewOrderDialog(); }, 3000));
    for (const auto& t : window->Market().State().BoundTickets)
        EXPECT_NE(t.data(), gone.data());
}

TEST_F(TicketsInWindow, AHeldEnterOnTheNewOrderCardSendsOnce) {
    Live();
    window->Market().State().Settings.ConfirmTicketOrders = false;
    Ticket().SetVolume(QStringLiteral("0.10"));
    QCoro::connect(Cards().OpenNewOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), {}, std::nullopt), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewOrder() != nullptr && Cards().NewOrderDialog()->IsOpen(); }, 5000));
    ui::DialogCard* card = Cards().NewOrderDialog();
    card->forceActiveFocus();
    const auto press = [&](bool repeat) {
        QKeyEvent down(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, QString(), repeat);
        QCoreApplication::sendEvent(window->Window(), &down);
    };
    press(false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return NewOrder()->Vm()->Result().startsWith(u"OK"); }, 10000))
        << NewOrder()->Vm()->Result().toStdString();
    // The key is still down: its repeats come after the answer.
    for (int i = 0; i < 3; ++i)
        press(true);
    QTest::qWait(600);
    QCoro::waitFor(window->Market().Book().RefreshPositionsAsync());
    EXPECT_EQ(ServerPositions(true), 1);
}

TEST_F(TicketsInWindow, TheModifyCardsTakeTheQuoteWhenTheyOpenAndFollowTheMarket) {
    Live();
    const QString id = Buy(0.10);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Market().Changes().FindPosition(id) != nullptr; }, 5000));

    QCoro::connect(Cards().OpenModifyPositionAsync(id), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cards().ModifyDialog() != nullptr; }, 5000));
    auto* position = Cards().ModifyDialog()->findChild<app::ModifyPositionCard*>()->Vm();
    EXPECT_EQ(position->CurrentText(), "1.09990");
    EXPECT_EQ(position->Currency(), "USD");
    Quote("EURUSD", 1.10090, 1.10100);
    EXPECT_TRUE(QTest::qWaitFor([&] { return position->CurrentText() == u"1.10090"; }, 5000)) << position->CurrentText().toStdString();
    // 0.10 lots bought at 1.10000, now closing at 1.10090: 9.00 USD.
    EXPECT_TRUE(position->PnlText().contains(QStringLiteral("9.00"))) << position->PnlText().toStdString();
    // Gone on the server: the card says so and stays.
    const auto closed = QCoro::waitFor(window->Market().Closes().ClosePositionByIdAsync(id, std::nullopt));
    ASSERT_TRUE(closed.second) << closed.first.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return position->Result() == u"position is no longer open"; }, 5000))
        << position->Result().toStdString();
    Cards().ModifyDialog()->Close();

    trading::PreparedOrder limit;
    limit.Symbol = QStringLiteral("EURUSD");
    limit.Side = QStringLiteral("BUY");
    limit.Type = QStringLiteral("LIMIT");
    limit.Volume = 0.10;
    limit.Price = 1.05;
    limit.Reference = 1.10100;
    limit.Digits = 5;
    ASSERT_TRUE(QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(limit)).second);
    QString orderId;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const auto& orders = window->Market().State().Orders;
        orderId = orders.isEmpty() ? QString() : orders.first().Id;
        return !orderId.isEmpty();
    }, 5000));
    QCoro::connect(Cards().OpenModifyOrderAsync(orderId), window.get(), [] {});
    ASSERT_TRUE(QTest::qWaitFor([&] { return Cards().ModifyOrderDialog() != nullptr; }, 5000));
    auto* order = Cards().ModifyOrderDialog()->findChild<app::ModifyOrderCard*>()->Vm();
    EXPECT_EQ(order->MarketText(), "1.10090 / 1.10100");
    EXPECT_EQ(order->Currency(), "USD");
    Quote("EURUSD", 1.10190, 1.10200);
    EXPECT_TRUE(QTest::qWaitFor([&] { return order->MarketText() == u"1.10190 / 1.10200"; }, 5000)) << order->MarketText().toStdString();
}

TEST_F(TicketsInWindow, AfterASwitchTheOtherAccountsSellKeySendsSell) {
    // The window's keys map Ctrl+Shift+B to BUY; the second account's own preferences map it to SELL.
    settings::TerminalSettings s = Settings();
    s.BuyHotkey = QStringLiteral("ctrl+shift+b");
    s.SellHotkey.clear();
    settings::AccountTradingPrefs own;
    own.BuyHotkey = QString();
    own.SellHotkey = QStringLiteral("ctrl+shift+b");
    own.ConfirmTicketOrders = false;
    SaveWithSecondAccountPrefs(s, own);
    Live();
    EXPECT_EQ(window->Vm().BuyHotkey().toLower(), "ctrl+shift+b");

    ASSERT_NO_FATAL_FAILURE(SwitchToSecond());
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->Vm().SellHotkey().compare(u"ctrl+shift+b", Qt::CaseInsensitive) == 0; }, 3000))
        << window->Vm().SellHotkey().toStdString();
    window->Keys().StmToggleRequested();
    ASSERT_TRUE(window->Vm().StmEnabled());
    window->Window()->requestActivate();
    window->Window()->contentItem()->forceActiveFocus();
    QTest::keyPress(window->Window(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerPositions(false) == 1; }, 10000));
    EXPECT_EQ(ServerPositions(true), 0);

    // The key is still down when another window takes the keyboard: its release never comes here, and the next
    // press in this window sends again.
    QWindow other;
    other.resize(200, 200);
    other.show();
    other.requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Window()->isActive(); }, 3000));
    window->Window()->requestActivate();
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Window()->isActive(); }, 3000));
    QTest::keyPress(window->Window(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    QTest::keyRelease(window->Window(), Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_TRUE(QTest::qWaitFor([&] { return ServerPositions(false) == 2; }, 10000));
}

TEST_F(TicketsInWindow, ARetypedRefusedStopLossGoesOutAgain) {
    Live();
    const QString id = Buy(0.10);
    auto* dock = qobject_cast<app::PositionsPanelBase*>(window->Find(QStringLiteral("PosPanel")));
    ASSERT_TRUE(dock);
    app::PositionRowViewModel* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        auto& rows = window->Vm().Dock()->Positions();
        for (int i = 0; i < rows.Count(); ++i)
            if (rows.Raw(i)->Id() == id)
                row = rows.Raw(i);
        return row != nullptr;
    }, 5000));
    window->Market().State().Settings.ConfirmSlTpDrag = false;
    QSignalSpy sent(dock, &app::PositionsPanelBase::LegEditRequested);
    // Above the price on a buy: refused.
    for (int i = 0; i < 2; ++i) {
        dock->commitLegText(row, QStringLiteral("sl"), QStringLiteral("1.20000"));
        EXPECT_EQ(sent.size(), i + 1) << "the refused value goes out again when retyped";
        EXPECT_TRUE(QTest::qWaitFor([&] { return !dock->LegGate().InFlight(id, QStringLiteral("sl")); }, 5000));
    }
}

TEST_F(TicketsInWindow, TheHotkeyBoxesTakeFunctionKeysAndShiftDigitsBeforeTheWindowsKeys) {
    Live();
    // The key boxes take input while hotkey trading is on.
    window->Keys().StmToggleRequested();
    ASSERT_TRUE(window->Vm().StmEnabled());
    QQuickItem* box = FindIn(window->Window()->contentItem(), QStringLiteral("BuyKeyBox"));
    ASSERT_TRUE(box);
    box->forceActiveFocus();
    ASSERT_TRUE(box->hasActiveFocus());
    QTest::keyClick(window->Window(), Qt::Key_F9);
    EXPECT_EQ(window->Vm().BuyHotkey(), "F9");
    EXPECT_FALSE(Cards().NewOrderDialog()) << "F9 went to the box, not to the new-order card";
    QTest::keyClick(window->Window(), Qt::Key_Ampersand, Qt::ShiftModifier);
    EXPECT_EQ(window->Vm().BuyHotkey(), "Shift+7");
}

TEST_F(TicketsInWindow, F2AndF4PutTheCaretInTheSearchAndVolumeBoxes) {
    Live();
    window->Window()->contentItem()->forceActiveFocus();
    const auto focused = [&] {
        QQuickItem* item = window->Window()->activeFocusItem();
        return item ? item->objectName() : QString();
    };
    QTest::keyClick(window->Window(), Qt::Key_F2);
    EXPECT_EQ(focused(), "SearchBox");
    QTest::keyClick(window->Window(), Qt::Key_F4);
    EXPECT_EQ(focused(), "VolumeBox");
}

TEST_F(TicketsInWindow, TheSideFacesShowTheLastMoveAndTheReadoutsExplainThemselves) {
    Live();
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    Quote("EURUSD", 1.10010, 1.10020);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("BuyFaceText"), panel).contains(QStringLiteral("1.1002")); }, 5000))
        << Shown(QStringLiteral("BuyFaceText"), panel).toStdString();
    auto* arrow = panel->findChild<QQuickItem*>(QStringLiteral("BuyArrow"));
    ASSERT_TRUE(arrow);
    EXPECT_FALSE(arrow->property("text").toString().isEmpty()) << "a rise shows its arrow";
    QQuickItem* margin = FindIn(panel, QStringLiteral("MarginLabel"));
    QQuickItem* point = FindIn(panel, QStringLiteral("PointValueLabel"));
    ASSERT_TRUE(margin && point);
    EXPECT_TRUE(margin->property("tip").toString().startsWith(QStringLiteral("Margin this order adds")));
    EXPECT_EQ(point->property("tip").toString(), "Money per 1-point move at this volume (10 points = 1 pip)");
}

// A volume that is no tradable lot (text, zero, beyond the maximum) blocks BUY and SELL with a notice, and a press on
// a side sends nothing; a valid lot typed next frees both sides and leaves no notice or refusal behind.
TEST_F(TicketsInWindow, AVolumeThatIsNoLotBlocksBothSidesUntilAValidLotIsTyped) {
    Live();
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* box = FindIn(panel, QStringLiteral("VolumeBox"));
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    QQuickItem* sell = FindIn(panel, QStringLiteral("SellButton"));
    ASSERT_TRUE(box && buy && sell);
    const auto type = [&](const char* text) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(box));
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        for (const char* c = text; *c; ++c)
            QTest::keyClick(window->Window(), *c);
        WaitForLayout(window->Window());
    };
    const auto notice = [&](const char* name) {
        QQuickItem* item = FindIn(panel, QString::fromLatin1(name));
        return item ? item->property("text").toString() : QString();
    };
    const struct {
        const char* typed;
        const char* notice;
    } cases[] = {{"abc", "Enter a valid lot size"}, {"0", "Min 0.01 lots"}, {"1e9", "Max "}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.typed);
        type(c.typed);
        EXPECT_FALSE(buy->property("clickable").toBool());
        EXPECT_FALSE(sell->property("clickable").toBool());
        EXPECT_TRUE(notice("GateNoticeBox").contains(QString::fromLatin1(c.notice)))
            << notice("GateNoticeBox").toStdString();
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(buy));
        QTest::qWait(300);
        EXPECT_EQ(ServerPositions(true), 0);

        type("0.10");
        EXPECT_TRUE(buy->property("clickable").toBool());
        EXPECT_TRUE(sell->property("clickable").toBool());
        EXPECT_EQ(notice("GateNoticeBox"), QString());
        EXPECT_EQ(notice("ErrorBox"), QString());
    }
}

// A stop-loss or take-profit typed with letters is an error, never an order without protection; an empty field is
// no leg.
TEST_F(TicketsInWindow, AnUnreadableLegBlocksBothSidesAndSendsNothing) {
    Live();
    Ticket().SetOrderType(QStringLiteral("MARKET"));
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    QQuickItem* sell = FindIn(panel, QStringLiteral("SellButton"));
    ASSERT_TRUE(buy && sell);
    const auto notice = [&] {
        QQuickItem* item = FindIn(panel, QStringLiteral("GateNoticeBox"));
        return item ? item->property("text").toString() : QString();
    };
    const auto orderPosts = [&] {
        const auto r = QCoro::waitFor(control.GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const auto& line : r.Value()["requests"].Items())
            n += line.String() == u"POST /api/trade/orders";
        return n;
    };
    const auto shots = [&](const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    };
    for (const char* leg : {"SlBox", "TpBox"}) {
        SCOPED_TRACE(leg);
        ASSERT_TRUE(Ticket().SetUnit(QString::fromLatin1(leg).startsWith(u'S') ? QStringLiteral("sl") : QStringLiteral("tp"),
                                     trading::SlTpUnit::Price));
        TypeInto(panel, leg, "1.07abc");
        EXPECT_FALSE(buy->property("clickable").toBool());
        EXPECT_FALSE(sell->property("clickable").toBool());
        // The notice names the leg to mend, once for both sides.
        const QString said = QString::fromLatin1(leg).left(2).toUpper() + QStringLiteral(": enter a price");
        EXPECT_EQ(notice(), said);
        if (QLatin1String(leg) == QLatin1String("SlBox"))
            shots(QStringLiteral("ticket-unreadable-sl"));
        QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(buy));
        QTest::qWait(300);
        EXPECT_EQ(orderPosts(), 0);
        EXPECT_EQ(ServerPositions(true), 0);
        // The order path refuses it too, whoever asks (a hotkey, the new-order card).
        EXPECT_FALSE(Ticket().PrepareOrder(QStringLiteral("BUY"), false, false));
        EXPECT_EQ(Ticket().Error(), said);
        TypeInto(panel, leg, "");
        EXPECT_TRUE(buy->property("clickable").toBool());
        EXPECT_TRUE(sell->property("clickable").toBool());
        EXPECT_EQ(notice(), QString());
    }
    EXPECT_EQ(orderPosts(), 0);
}

// The ticket's readouts, its warning line and the side a press would send, as the trader reads them.
struct TicketReading {
    QString Risk, Hint, ShownNotice;
    bool BuyClickable = false, SellClickable = false;
};

// Tab into STOP LOSS with a spread under the stop level: the bid it fills in is on the wrong side for both sides, but
// it is no level the trader chose. RISK counts nothing for it, no warning stands for it, BUY stays pressable, and the
// press sends no stop-loss: the field is empty again and the card names none. A stop-loss typed in is named on the
// card and sent with the order.
TEST_F(TicketsInWindow, TabIntoStopLossFillsNoLevelTheTicketDoesNotSend) {
    Quote("EURUSD", 1.09995, 1.10000);
    Live();
    Ticket().SetOrderType(QStringLiteral("MARKET"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ticket().Bid() == 1.09995; }, 5000));
    ASSERT_GT(Ticket().StopLevel().value_or(0), 5);
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* volume = FindIn(panel, QStringLiteral("VolumeBox"));
    QQuickItem* sl = FindIn(panel, QStringLiteral("SlBox"));
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    ASSERT_TRUE(volume && sl && buy);
    ASSERT_TRUE(TabInto(volume, sl));
    EXPECT_EQ(Ticket().Sl(), "1.09995");
    EXPECT_EQ(sl->property("text").toString(), "1.09995");
    WaitForLayout(window->Window());
    EXPECT_EQ(Shown(QStringLiteral("RiskValue"), panel), "<none>") << "RISK shows its zero, not the fill's";
    EXPECT_TRUE(Ticket().RiskZero());
    EXPECT_EQ(Ticket().LegHint(), "");
    EXPECT_TRUE(buy->property("clickable").toBool());
    ThemedShots(QStringLiteral("ticket-tab-into-sl"));
    const QString untyped = PressForCard(buy);
    EXPECT_FALSE(untyped.contains(QStringLiteral("SL"))) << untyped.toStdString();
    EXPECT_EQ(Ticket().Sl(), "");
    EXPECT_EQ(sl->property("text").toString(), "");
    EXPECT_EQ(Ticket().LegHint(), "");
    window->Host().PendingConfirm()->dismiss();

    ASSERT_TRUE(TabInto(volume, sl));
    for (const char c : QByteArray("1.09800"))
        if (c)
            QTest::keyClick(window->Window(), c);
    EXPECT_EQ(Ticket().Sl(), "1.09800");
    const QString typed = PressForCard(buy);
    EXPECT_TRUE(typed.contains(QStringLiteral("SL 1.09800"))) << typed.toStdString();
    ASSERT_TRUE(window->Host().AcceptPendingConfirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerPositions(true) == 1; }, 5000));
    EXPECT_NEAR(window->Market().State().Positions.first().SlPrice.value_or(0), 1.09800, 1e-9);
}

// The trader tabs in at a bid of 1.09990, the market rises to 1.10150, and the trader types 1.09990: a sound stop by
// then for a buy, and the trader's, though its text is the fill's. RISK counts it on the volume the trader chose,
// only the sell's refusal is said, leaving the box keeps it, and the card and the order carry it.
TEST_F(TicketsInWindow, AStopLossTypedOverTheFillIsTheTradersWhateverItsText) {
    Live();
    Ticket().SetOrderType(QStringLiteral("MARKET"));
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* volume = FindIn(panel, QStringLiteral("VolumeBox"));
    QQuickItem* sl = FindIn(panel, QStringLiteral("SlBox"));
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    ASSERT_TRUE(volume && sl && buy);
    ASSERT_TRUE(TabInto(volume, sl));
    ASSERT_EQ(Ticket().Sl(), "1.09990");
    Quote("EURUSD", 1.10150, 1.10160);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ticket().Bid() == 1.10150; }, 5000));
    QTest::qWait(120);  // the trader's first key comes a moment after the tick
    for (const char c : QByteArray("1.09990"))
        if (c)
            QTest::keyClick(window->Window(), c, Qt::NoModifier, 60);
    ASSERT_EQ(Ticket().Sl(), "1.09990");
    // Mid 1.10155 less 1.09990 on the 0.01 lots the trader chose, of 100,000; the sell alone refuses the level.
    EXPECT_EQ(Ticket().Volume(), "0.01");
    EXPECT_EQ(Shown(QStringLiteral("RiskValue"), panel), QString(QChar(0x2212)) + QStringLiteral("1.65"));
    EXPECT_EQ(Shown(QStringLiteral("LegHint"), panel), "SELL SL must be above Bid 1.10150");
    EXPECT_TRUE(buy->property("clickable").toBool());
    // Leaving the box keeps what was typed.
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(volume));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Window()->activeFocusItem() != sl; }, 1000));
    EXPECT_EQ(Ticket().Sl(), "1.09990");
    EXPECT_EQ(sl->property("text").toString(), "1.09990");

    const QString card = PressForCard(buy);
    ASSERT_TRUE(window->Host().ConfirmOpen());
    EXPECT_TRUE(card.contains(QStringLiteral("SL 1.09990"))) << card.toStdString();
    ASSERT_TRUE(window->Host().AcceptPendingConfirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return ServerPositions(true) == 1; }, 5000));
    EXPECT_NEAR(window->Market().State().Positions.first().SlPrice.value_or(0), 1.09990, 1e-9);
}

// An SL of 1.0950 with the ask at 1.08944: from the first keystroke the warning line says which side refuses the
// level and why, in the words a press would get; that side's face cannot be pressed and its tip says the same; the
// other side stays open, and RISK is the stop that side sends, named on its card.
TEST_F(TicketsInWindow, AWrongSideStopLossIsSaidAsItIsTyped) {
    Quote("EURUSD", 1.08932, 1.08944);
    Live();
    Ticket().SetOrderType(QStringLiteral("MARKET"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Ticket().Bid() == 1.08932; }, 5000));
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* sl = FindIn(panel, QStringLiteral("SlBox"));
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    QQuickItem* sell = FindIn(panel, QStringLiteral("SellButton"));
    ASSERT_TRUE(sl && buy && sell);
    const auto reading = [&] {
        WaitForLayout(window->Window());
        QQuickItem* hint = FindIn(panel, QStringLiteral("LegHint"));
        QQuickItem* notice = FindIn(panel, QStringLiteral("GateNoticeBox"));
        QQuickItem* error = FindIn(panel, QStringLiteral("ErrorBox"));
        QQuickItem* risk = FindIn(panel, QStringLiteral("RiskValue"));
        const auto text = [](QQuickItem* item) { return item && item->isVisible() ? item->property("text").toString() : QString(); };
        return TicketReading{text(risk), text(hint), text(notice) + text(error), buy->property("clickable").toBool(),
                             sell->property("clickable").toBool()};
    };
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(sl));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Window()->activeFocusItem() == sl; }, 1000));
    QTest::qWait(100);  // the fill is selected before the first key
    const QString minus(QChar(0x2212));
    const struct {
        const char* typed;
        TicketReading read;
    } keys[] = {
        // "1": below both prices, a sound stop for a buy only.
        {"1", {minus + "89.38", "SELL SL must be above Bid 1.08932", "", true, false}},
        {"1.0950", {minus + "5.62", "BUY SL must be below Ask 1.08944", "", false, true}},
    };
    QString sofar;
    for (const auto& k : keys) {
        SCOPED_TRACE(k.typed);
        for (const char* c = k.typed + sofar.size(); *c; ++c)
            QTest::keyClick(window->Window(), *c, Qt::NoModifier, 60);
        sofar = QString::fromLatin1(k.typed);
        ASSERT_EQ(Ticket().Sl(), sofar);
        const TicketReading r = reading();
        EXPECT_EQ(r.Risk, k.read.Risk);
        EXPECT_EQ(r.Hint, k.read.Hint);
        EXPECT_EQ(r.ShownNotice, k.read.ShownNotice) << "said once, by the warning line";
        EXPECT_EQ(r.BuyClickable, k.read.BuyClickable);
        EXPECT_EQ(r.SellClickable, k.read.SellClickable);
        EXPECT_EQ((k.read.BuyClickable ? sell : buy)->property("tip").toString(), k.read.Hint);
    }
    ThemedShots(QStringLiteral("ticket-wrong-side-sl"));
    // A press on the refused side sends nothing; the open side's card names the stop.
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(buy));
    QTest::qWait(300);
    EXPECT_FALSE(window->Host().ConfirmOpen());
    const QString card = PressForCard(sell);
    ASSERT_TRUE(window->Host().ConfirmOpen());
    EXPECT_TRUE(card.startsWith(QStringLiteral("SELL")) && card.contains(QStringLiteral("SL 1.09500"))) << card.toStdString();
    window->Host().PendingConfirm()->dismiss();
    EXPECT_EQ(ServerPositions(true) + ServerPositions(false), 0);
}

// Letters in a pending price block both sides and name the field, as letters in a leg do; the refusal goes once the
// price reads.
TEST_F(TicketsInWindow, RefusalsGoWithTheirInputAndAnUnreadablePriceBlocksBothSides) {
    Live();
    QQuickItem* panel = window->Find(QStringLiteral("TicketPanel"));
    ASSERT_TRUE(panel);
    QQuickItem* buy = FindIn(panel, QStringLiteral("BuyButton"));
    QQuickItem* sell = FindIn(panel, QStringLiteral("SellButton"));
    ASSERT_TRUE(buy && sell);
    // A notice box with nothing to say is not shown.
    const auto shown = [&](const char* name) {
        const QString text = Shown(QString::fromLatin1(name), panel);
        return text == u"<none>" ? QString() : text;
    };
    Ticket().SetOrderType(QStringLiteral("LIMIT"));
    TypeInto(panel, "PriceBox", "1.0abc");
    EXPECT_FALSE(buy->property("clickable").toBool());
    EXPECT_FALSE(sell->property("clickable").toBool());
    EXPECT_EQ(shown("GateNoticeBox"), "Price: enter a price");
    ThemedShots(QStringLiteral("ticket-unreadable-price"));
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(buy));
    QTest::qWait(300);
    EXPECT_FALSE(window->Host().ConfirmOpen());
    EXPECT_FALSE(Ticket().PrepareOrder(QStringLiteral("SELL"), false, false));
    EXPECT_EQ(Ticket().Error(), "Price: enter a price");
    TypeInto(panel, "PriceBox", "1.09000");
    EXPECT_TRUE(buy->property("clickable").toBool());
    EXPECT_EQ(shown("GateNoticeBox"), "");
    EXPECT_EQ(Ticket().Error(), "");
}

// The chart panel's crosshair-sync switch is the account's setting: the layout menu's toggle stores it, and a
// switch to another account shows that account's own choice.
TEST_F(TicketsInWindow, CrosshairSyncIsKeptPerAccountAndFollowsASwitch) {
    settings::TerminalSettings s = Settings();
    settings::AccountTradingPrefs own;
    own.CrosshairSync = false;
    SaveWithSecondAccountPrefs(s, own);
    Live();
    app::ChartPanelViewModel& panel = window->ChartPanel();
    EXPECT_TRUE(panel.CrosshairSync());

    QQuickItem* button = FindIn(window->Window()->contentItem(), QStringLiteral("LayoutButton"));
    ASSERT_TRUE(button);
    QTest::mouseClick(window->Window(), Qt::RightButton, Qt::NoModifier, PlacedCentre(button));
    QQuickItem* toggle = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (toggle = FindIn(window->Window()->contentItem(), QStringLiteral("CrosshairSync"))); }, 3000));
    QTest::mouseClick(window->Window(), Qt::LeftButton, Qt::NoModifier, PlacedCentre(toggle));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.CrosshairSync(); }, 2000));
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(3)));
    EXPECT_FALSE(Settings().CrosshairSync);
    panel.SetCrosshairSync(true);
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(3)));
    EXPECT_TRUE(Settings().CrosshairSync);

    ASSERT_NO_FATAL_FAILURE(SwitchToSecond());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !panel.CrosshairSync(); }, 3000));
}
