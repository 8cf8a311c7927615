#include "WindowFixture.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/OrderSend.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "app/services/TickPipeline.h"
#include "app/services/WindowClock.h"
#include "app/viewmodels/ChartGridCellViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/window/ChartHost.h"
#include "shared/charting/ChartControl.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/io/Json.h"
#include "shared/api/ApiClient.h"
#include "shared/api/records/Tickets.h"
#include "app/services/OrderChanges.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/viewmodels/NewOrderViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowCards.h"
#include "app/window/WindowKeys.h"
#include "app/viewmodels/DockViewModel.h"
#include "shared_ui/overlays/OverlayHost.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/StudyToggleViewModel.h"
#include "app/views/ChartPanel.h"
#include "app/views/PositionsPanelBase.h"
#include "shared/charting/ChartCanvasOptions.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/ThemeTokens.h"
#include "support/QuickClick.h"

#include <QQuickItem>
#include <QSignalSpy>
#include <QGuiApplication>
#include <QStyleHints>
#include <QTimer>
#include <QScopeGuard>
#include <QElapsedTimer>
#include <QKeyEvent>

#include <cmath>
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

// The chart panel in the real main window, signed in to the dev server through the program's own start-up.
class ChartPanelInWindowTest : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    app::ChartPanel* Panel() { return qobject_cast<app::ChartPanel*>(window->Find(QStringLiteral("ChartPanelView"))); }
    app::ChartPanelViewModel& Vm() { return window->ChartPanel(); }
    // A position's tag as the next frames paint it, with its close cross once hovered; none after 3 s.
    std::optional<charting::ChartLabelHit> PositionTag(const QString& id, bool withClose) {
        std::optional<charting::ChartLabelHit> tag;
        (void)QTest::qWaitFor([&] {
            NextFrame();
            const auto labels = Panel()->ChartControl()->Hits().Labels;
            for (const auto& hit : labels ? *labels : QList<charting::ChartLabelHit>())
                if (hit.Target.PositionIds == QStringList{id} && (!withClose || hit.CloseRect))
                    tag = hit;
            return tag.has_value();
        }, 3000);
        return tag;
    }
    // A market buy of the chart's symbol at the live ask, as the ticket makes it.
    trading::PreparedOrder MarketBuy(double lots) {
        trading::PreparedOrder order;
        order.Symbol = Charts().ChartSymbol();
        order.Side = QStringLiteral("BUY");
        order.Type = QStringLiteral("MARKET");
        order.Volume = lots;
        order.Reference = window->Market().Ticks().BuyPriceFor(order.Symbol);
        order.Digits = Charts().ChartDigits();
        return order;
    }
    // The panel's items first, then the window's (open menus live in its overlay layer).
    QQuickItem* Item(const QString& name) {
        QQuickItem* found = FindIn(Panel(), name);
        return found ? found : FindIn(window->Window()->contentItem(), name);
    }
    QString Text(const QString& name) {
        QQuickItem* item = Item(name);
        return item ? item->property("text").toString() : QString();
    }
    bool Shown(const QString& name) {
        QQuickItem* item = Item(name);
        return item && item->isVisible() && item->width() > 0 && item->height() > 0;
    }
    void Press(const QString& name, Qt::MouseButton button = Qt::LeftButton) {
        QQuickItem* item = Item(name);
        ASSERT_TRUE(item && item->isVisible()) << name.toStdString();
        QTest::mouseClick(window->Window(), button, {}, PlacedCentre(item));
        QCoreApplication::processEvents();
    }
    void Market(double bid) { MoveMarket(window->Vm().Ticket()->Symbol(), bid, bid + 0.0002); }
    app::ChartFeed& Charts() { return window->Market().Charts(); }
    // A slot shows candles of its symbol and timeframe.
    static bool Fed(const app::ChartFeed::ChartSlot* slot, const QString& symbol = {}, const QString& tf = {}) {
        return slot && slot->Series && !slot->Series->Candles().isEmpty() &&
               (symbol.isEmpty() || slot->Series->Symbol() == symbol) && (tf.isEmpty() || slot->Series->Tf() == tf);
    }
    // The value beside a header label ("LAST", "CHG").
    QString Figure(const QString& name) {
        QQuickItem* item = Item(name);
        return item && item->isVisible() ? item->property("value").toString() : QString();
    }
    // A row of an open menu or list whose tag is given.
    QQuickItem* Tagged(QQuickItem* under, const QString& tag) {
        if (!under)
            return nullptr;
        if (under->isVisible() && under->property("tag").toString() == tag)
            return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = Tagged(child, tag))
                return found;
        return nullptr;
    }
    // The settings file once the writer has written what is pending.
    settings::TerminalSettings SavedSettings() {
        io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(2));
        return Settings();
    }
    // The first visible item whose name starts so.
    static QQuickItem* NamedFrom(QQuickItem* under, const QString& prefix) {
        if (!under || !under->isVisible())
            return nullptr;
        if (under->objectName().startsWith(prefix))
            return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = NamedFrom(child, prefix))
                return found;
        return nullptr;
    }
    int OpenPositions() { return window->Vm().Dock()->Positions().Count(); }
    // A market buy of the chart's symbol, its stop loss 0.1 % below, on the chart once it is laid out; its stop loss.
    std::optional<double> BuyWithStopLoss() {
        auto& rows = window->Vm().Dock()->Positions();
        QStringList before;
        for (int i = 0; i < rows.Count(); ++i)
            before << rows.Raw(i)->Info().Id;
        trading::PreparedOrder order = MarketBuy(0.01);
        order.Sl = std::round(order.Reference * 0.999 * 100) / 100;
        (void)QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
        std::optional<double> sl;
        const bool listed = QTest::qWaitFor([&] {
            for (int i = 0; i < rows.Count(); ++i)
                if (!before.contains(rows.Raw(i)->Info().Id) && rows.Raw(i)->Info().SlPrice)
                    sl = rows.Raw(i)->Info().SlPrice;
            return sl.has_value();
        }, 5000);
        charting::ChartControl* control = Panel()->ChartControl();
        if (!listed || !QTest::qWaitFor([&] { return control->AllPositions().size() == before.size() + 1; }, 5000) ||
            !NextFrame())
            return std::nullopt;
        return sl;
    }
    // Selects the line at a price with a click, then drags it by some pixels.
    void DragLine(double fromPrice, double byPx) {
        QQuickItem* chart = Item(QStringLiteral("Chart"));
        const charting::ChartControl::ChartMap map(*Panel()->ChartControl());
        const auto at = [&](double y) { return chart->mapToScene(QPointF(chart->width() * 0.5, y)).toPoint(); };
        const double y = map.Y(fromPrice);
        QTest::mouseMove(window->Window(), at(y));
        // A click on a line that is already selected moves nothing.
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at(y));
        // A second press at once would be a double click, which opens the position's card.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QTest::mousePress(window->Window(), Qt::LeftButton, {}, at(y));
        QTest::mouseMove(window->Window(), at(y + byPx / 2));
        QTest::mouseMove(window->Window(), at(y + byPx));
        QTest::mouseRelease(window->Window(), Qt::LeftButton, {}, at(y + byPx));
    }
    // Right-clicks the chart at a point of it and takes the menu row whose name starts so; its name.
    QString ChooseFromChartMenu(QPointF inChart, const QString& prefix) {
        QQuickItem* chart = Item(QStringLiteral("Chart"));
        // A press soon after the last one would be a double click.
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QTest::mouseClick(window->Window(), Qt::RightButton, {}, chart->mapToScene(inChart).toPoint());
        QQuickItem* row = nullptr;
        if (!QTest::qWaitFor([&] { return (row = NamedFrom(window->Window()->contentItem(), QStringLiteral("ChartMenu_") + prefix)); }, 2000) ||
            !NextFrame())
            return {};
        const QString name = row->objectName();
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(row));
        QCoreApplication::processEvents();
        return name.mid(QStringLiteral("ChartMenu_").size());
    }
    // The first visible item whose text is so (a submenu's row has no name of its own).
    static QQuickItem* WithText(QQuickItem* under, const QString& text) {
        if (!under || !under->isVisible())
            return nullptr;
        if (under->property("text").toString() == text)
            return under;
        for (QQuickItem* child : under->childItems())
            if (QQuickItem* found = WithText(child, text))
                return found;
        return nullptr;
    }
    // A point of the chart 40 pixels below the bid, and the price there.
    QPointF BelowTheMarket(int px = 40) {
        charting::ChartControl* control = Panel()->ChartControl();
        const double bid = control->Model().Bid > 0 ? control->Model().Bid : control->Model().LastPrice();
        return QPointF(Item(QStringLiteral("Chart"))->width() * 0.4, std::min(control->MainHeight() - 30, control->YForPrice(bid) + px));
    }
    // A buy limit of the chart's symbol below the market, with a stop loss further down when asked; its id, once the
    // chart shows it.
    QString BuyLimit(bool withStopLoss) {
        charting::ChartControl* control = Panel()->ChartControl();
        const int digits = Charts().ChartDigits();
        trading::PreparedOrder order;
        order.Symbol = Charts().ChartSymbol();
        order.Side = QStringLiteral("BUY");
        order.Type = QStringLiteral("LIMIT");
        order.Volume = 0.01;
        order.Digits = digits;
        order.Price = core::PriceRounding::RoundToTick(control->PriceAtY(BelowTheMarket(40).y()), digits);
        order.Reference = window->Market().Ticks().BuyPriceFor(order.Symbol);
        if (withStopLoss)
            order.Sl = core::PriceRounding::RoundToTick(control->PriceAtY(BelowTheMarket(90).y()), digits);
        const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(order));
        EXPECT_TRUE(sent.second) << sent.first.toStdString();
        QString id;
        (void)QTest::qWaitFor([&] {
            for (const auto& o : window->Market().State().Orders)
                if (std::abs(o.Price - order.Price) < 1e-9 && control->PendingById(o.Id).has_value())
                    id = o.Id;
            return !id.isEmpty();
        }, 5000);
        EXPECT_TRUE(NextFrame());
        return id;
    }
    const api::OrderInfo* Order(const QString& id) {
        for (const auto& o : window->Market().State().Orders)
            if (o.Id == id)
                return &o;
        return nullptr;
    }
    // The tag of a line on the chart, once a frame shows it (with its cross when asked).
    std::optional<charting::ChartLabelHit> TagOf(charting::ChartLineInteraction::Kind kind, const QString& id, bool withCross) {
        charting::ChartControl* control = Panel()->ChartControl();
        std::optional<charting::ChartLabelHit> tag;
        (void)QTest::qWaitFor([&] {
            NextFrame();
            const auto labels = control->Hits().Labels;
            for (const auto& hit : labels ? *labels : QList<charting::ChartLabelHit>())
                if (hit.Target.Line && hit.Target.Line->Kind == kind && hit.Target.Line->Id == id && (!withCross || hit.CloseRect))
                    tag = hit;
            return tag.has_value();
        }, 3000);
        return tag;
    }
    QPoint Centre(const charting::ChartHit::Rect& r) {
        return Item(QStringLiteral("Chart"))->mapToScene(QPointF(r.X + r.W / 2, r.Y + r.H / 2)).toPoint();
    }
    void Control(const char* path, const QByteArray& json) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(QString::fromLatin1(path), io::ParseJson(json)));
        ASSERT_EQ(r.Status(), 200) << path;
    }
    // How many requests the dev server took whose method and path start so ("PATCH /api/trade/positions/").
    int Requests(const QString& start) {
        api::ApiClient control;
        control.SetHost(Host());
        const auto r = QCoro::waitFor(control.GetJsonAsync(QStringLiteral("/dev/requests")));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        int n = 0;
        for (const auto& line : r.Value()["requests"].Items())
            n += line.String().startsWith(start);
        return n;
    }
    // Changes to a position's stop loss or take profit that reached the server.
    int LegChanges() {
        return Requests(QStringLiteral("PATCH /api/trade/positions/")) +
               Requests(QStringLiteral("POST /api/trade/positions/modify-bulk"));
    }
    void BothThemes(const QString& name) {
        for (const char* theme : {"dark", "light"}) {
            ui::ThemeService::Apply(QString::fromLatin1(theme), false, nullptr);
            Shot(name + u'-' + QString::fromLatin1(theme));
        }
        ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    }
};

// Signed in, the panel shows its chart with the tool row and the one-click strip, whose prices are the ticket's
// and follow the market; the header carries the panel's number and code.
TEST_F(ChartPanelInWindowTest, ShowsTheChartWithTheStripOnTheTicketsPrices) {
    Open();
    ASSERT_TRUE(window->LoadErrors().isEmpty()) << window->LoadErrors().toStdString();
    ASSERT_TRUE(Panel());
    EXPECT_EQ(Panel()->Vm(), &Vm());
    EXPECT_EQ(Panel()->ChartControl() != nullptr, true);
    EXPECT_EQ(Panel()->CorrChartControl() != nullptr, true);
    ASSERT_TRUE(SignIn());
    Settle();

    for (const char* name : {"Chart", "DrawTools", "ToolRow", "OneClickWidget", "StudiesButton", "DrawButton", "LayoutButton"})
        EXPECT_TRUE(Shown(QString::fromLatin1(name))) << name;
    EXPECT_FALSE(Shown(QStringLiteral("GridView")));
    EXPECT_FALSE(Shown(QStringLiteral("CorrPane")));
    auto* chartTitle = Item(QStringLiteral("ChartTitle"));
    ASSERT_TRUE(chartTitle);
    EXPECT_EQ(chartTitle->property("number").toString(), "2)");
    EXPECT_EQ(chartTitle->property("code").toString(), "GP");

    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticket->SellText().isEmpty(); }, 5000));
    EXPECT_EQ(Text(QStringLiteral("OcSellPrice")), ticket->SellText());
    EXPECT_EQ(Text(QStringLiteral("OcBuyPrice")), ticket->BuyText());
    const QString before = ticket->BuyText();
    Market(ticket->Bid() + 0.0050);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->BuyText() != before; }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Text(QStringLiteral("OcBuyPrice")) == ticket->BuyText(); }, 2000));
    EXPECT_TRUE(Panel()->BuyEnabled());
    EXPECT_TRUE(Panel()->SellEnabled());

    // The strip tells the coordinator how much of the chart's corner it covers.
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->OneClickChromeWidth() > 100; }, 2000));
    const double wide = Panel()->OneClickChromeWidth();

    // The lot steppers step the ticket's size.
    const auto lots = [&] { return app::OrderTicketViewModel::Parse(ticket->Volume()).value_or(0); };
    const double size = lots();
    Press(QStringLiteral("OcLotUp"));
    EXPECT_GT(lots(), size);
    Press(QStringLiteral("OcLotDown"));
    EXPECT_DOUBLE_EQ(lots(), size);

    Vm().SetActionResult(QStringLiteral("OK \u00B7 BUY 0.01 EURUSD @ 1.08420"), true);
    Settle();
    EXPECT_TRUE(Shown(QStringLiteral("ActionToast")));
    EXPECT_TRUE(Shown(QStringLiteral("ActionDismiss")));
    BothThemes(QStringLiteral("chart-strip-toast"));
    Press(QStringLiteral("ActionDismiss"));
    EXPECT_EQ(Vm().ActionResult(), "");
    EXPECT_FALSE(Shown(QStringLiteral("ActionToast")));

    // Collapsed, only the handle stays, and the strip's corner shrinks to it once laid out.
    QSignalSpy chrome(Panel(), &app::ChartPanel::OneClickChromeChanged);
    Vm().SetOneClickPanelShown(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Panel()->OneClickChromeWidth() < wide; }, 2000));
    EXPECT_TRUE(Shown(QStringLiteral("OneClickHandle")));
    EXPECT_FALSE(Shown(QStringLiteral("OneClickWidget")));
    EXPECT_GE(chrome.size(), 1);
}

// On a live chart the legend keeps clear of the one-click strip: the chart takes the strip's width and bottom as its
// inset, paints its indicator legend below it, and follows the strip when it collapses to its handle.
TEST_F(ChartPanelInWindowTest, TheChartKeepsItsLegendClearOfTheOneClickStrip) {
    Open();
    // Not live yet: no strip to keep clear of.
    charting::ChartControl* control = Panel()->ChartControl();
    ASSERT_TRUE(control);
    EXPECT_EQ(control->TopLeftInset(), 0);
    EXPECT_EQ(control->LegendTop(), 0);
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::MA));
    const auto roomMatches = [&] {
        const double w = Panel()->OneClickChromeWidth(), h = Panel()->OneClickChromeBottom();
        return w > 0 && h > 0 && std::abs(control->TopLeftInset() - (w + 8)) < 0.5 &&
               std::abs(control->LegendTop() - (h + 16)) < 0.5;
    };
    ASSERT_TRUE(QTest::qWaitFor(roomMatches, 3000)) << control->TopLeftInset() << " " << control->LegendTop();
    const auto legendBelow = [&](double top) {
        const auto rows = control->Hits().Legend;
        return rows && !rows->isEmpty() && rows->first().Row.Y >= top;
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return NextFrame() && legendBelow(Panel()->OneClickChromeBottom()); }, 3000));
    BothThemes(QStringLiteral("chart-strip-inset"));

    const double wide = control->TopLeftInset();
    Vm().SetOneClickPanelShown(false);
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->TopLeftInset() < wide && roomMatches(); }, 3000));
}

// A token's colour in a variant, as the theme gives it.
QColor PanelToken(const QString& key, ui::ThemeVariant variant) {
    ui::ThemeTokens& tokens = ui::ThemeTokens::Instance();
    if (ui::ThemeBrush* brush = tokens.Brush(key, variant))
        return brush->Color();
    return tokens.Colour(key, variant).value_or(QColor());
}

// The strip and its handle take their colours from the chart's background: over a light background saved on this
// computer, in the dark theme, they are of the light variant; a chart that follows the theme gives them the window's
// again, and a dark background in the light theme the dark one.
TEST_F(ChartPanelInWindowTest, TheStripTakesTheVariantOfTheChartsBackground) {
    using ui::ThemeVariant;
    const auto canvas = [](bool follow, const QString& bg) {
        charting::ChartCanvasOptions c;
        c.BgFollowTheme = follow;
        c.BgColor = bg;
        return io::ParseJson(c.ToJson());
    };
    settings::TerminalSettings saved = Settings();
    saved.Canvas = canvas(false, QStringLiteral("#FFFFFF"));
    saved.Save();
    io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(2));
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    auto* scope = Panel()->findChild<ui::ThemeScope*>(QStringLiteral("OcScope"));
    auto* handleScope = Panel()->findChild<ui::ThemeScope*>(QStringLiteral("OcHandleScope"));
    QQuickItem* stepper = Item(QStringLiteral("OcLotDown"));
    QQuickItem* buy = Item(QStringLiteral("OcBuy"));
    auto* handle = Panel()->findChild<QQuickItem*>(QStringLiteral("OneClickHandle"));
    ASSERT_TRUE(scope && handleScope && stepper && buy && handle);
    ASSERT_NE(PanelToken(QStringLiteral("BrushP2"), ThemeVariant::Dark), PanelToken(QStringLiteral("BrushP2"), ThemeVariant::Light));

    // What the strip and the handle paint, against the tokens of a variant.
    const auto painted = [&](ThemeVariant v) {
        return stepper->property("color").value<QColor>() == PanelToken(QStringLiteral("BrushP2"), v) &&
               buy->property("edge").value<QColor>() == PanelToken(QStringLiteral("BrushOcBuyEdge"), v) &&
               handle->property("color").value<QColor>() == PanelToken(QStringLiteral("BrushP0"), v);
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted(ThemeVariant::Light); }, 3000))
        << Panel()->ChromeVariant() << " " << Charts().Visual().Canvas.BgColor.toStdString() << " "
        << Charts().Visual().Canvas.BgFollowTheme;
    EXPECT_FALSE(scope->IsDark());
    EXPECT_FALSE(handleScope->IsDark());
    EXPECT_EQ(ui::ThemeTokens::Instance().Variant(), ThemeVariant::Dark) << "the window keeps its theme";
    Shot(QStringLiteral("chart-strip-light-background-dark"));

    // The look applied as a change of this computer's chart settings is: the canvas, then the charts' look again.
    const auto useCanvas = [&](const io::JsonElement& json) {
        window->Market().State().Settings.Canvas = json;
        Charts().ApplyVisual(Charts().Visual().Clone());
    };
    useCanvas(canvas(true, QStringLiteral("#FFFFFF")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted(ThemeVariant::Dark); }, 3000));
    EXPECT_TRUE(scope->IsDark());

    ui::ThemeService::Apply(QStringLiteral("light"), false, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted(ThemeVariant::Light); }, 3000)) << "following the window";
    useCanvas(canvas(false, QStringLiteral("#101418")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return painted(ThemeVariant::Dark); }, 3000));
    EXPECT_TRUE(handleScope->IsDark());
    Shot(QStringLiteral("chart-strip-dark-background-light"));
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

// The EMA pair is each chart's indicator now: the old chip is hidden and no chart draws the pair. Where a panel
// shows the chip, a press on a live chart flips the flag, which reaches every chart, grid cells included.
TEST_F(ChartPanelInWindowTest, TheEmaChipIsHiddenAndItsFlagReachesEveryChart) {
    Open();
    EXPECT_FALSE(Shown(QStringLiteral("EmaChip")));
    const QList<charting::ChartControl*> charts = window->Host().AllCharts();
    ASSERT_GE(charts.size(), 5);
    for (charting::ChartControl* chart : charts)
        EXPECT_FALSE(chart->ShowEma());

    Vm().SetEmaChipVisible(true);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("EmaChip")); }, 2000));
    Press(QStringLiteral("EmaChip"));
    EXPECT_FALSE(Vm().EmaOn()) << "not live";
    ASSERT_TRUE(SignIn());
    Press(QStringLiteral("EmaChip"));
    EXPECT_TRUE(Vm().EmaOn());
    for (charting::ChartControl* chart : charts)
        EXPECT_TRUE(chart->ShowEma());
    Press(QStringLiteral("EmaChip"));
    for (charting::ChartControl* chart : charts)
        EXPECT_FALSE(chart->ShowEma());
}

// On the smallest common screen the header's legend shows only the pairs that fit whole (never "H 2330." cut in
// two), and in the correlated split the drawing toolbar scrolls to its last button instead of being cut off.
TEST_F(ChartPanelInWindowTest, OnASmallScreenTheLegendAndTheToolbarStayWhole) {
    Open({1280, 800});
    ASSERT_TRUE(SignIn());
    (void)QCoro::waitFor(Charts().SelectChartAsync(QStringLiteral("XAUUSD"), QStringLiteral("M1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), QStringLiteral("XAUUSD")); }, 10000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().ShownHigh().isEmpty(); }, 5000));
    Settle(300);
    ASSERT_TRUE(NextFrame());
    QQuickItem* host = Item(QStringLiteral("HoverLegendHost"));
    ASSERT_TRUE(host);
    const double hostRight = host->mapToScene(QPointF(host->width(), 0)).x();
    int shown = 0;
    for (const char* name : {"LegendO", "LegendH", "LegendL", "LegendC"})
        if (QQuickItem* pair = Item(QString::fromLatin1(name))) {
            ++shown;
            EXPECT_LE(pair->mapToScene(QPointF(pair->width(), 0)).x(), hostRight + 0.5) << name;
        }
    EXPECT_GE(shown, 1);
    BothThemes(QStringLiteral("chart-legend-1280"));

    ASSERT_TRUE(QCoro::waitFor(Charts().OpenCorrelatedAsync()) == std::nullopt);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("CorrPane")); }, 10000));
    Settle(300);
    ASSERT_TRUE(NextFrame());
    QQuickItem* tools = Item(QStringLiteral("DrawTools"));
    auto* scroller = qobject_cast<QQuickItem*>(Item(QStringLiteral("ToolScroller")));
    QQuickItem* last = Item(QStringLiteral("ToolObjectList"));
    ASSERT_TRUE(tools && scroller && last);
    const double contentHeight = scroller->property("contentHeight").toDouble();
    if (contentHeight > scroller->height())
        scroller->setProperty("contentY", contentHeight - scroller->height());
    ASSERT_TRUE(NextFrame());
    EXPECT_LE(last->mapToScene(QPointF(0, last->height())).y(), tools->mapToScene(QPointF(0, tools->height())).y() + 0.5);
    BothThemes(QStringLiteral("chart-correlated-1280"));
}

// The lot box hands a typed size to the ticket on Enter, which brings it within the lot limits; Escape puts the
// ticket's size back.
TEST_F(ChartPanelInWindowTest, TheLotBoxWritesTheTicketOnEnterAndRestoresOnEscape) {
    Open();
    ASSERT_TRUE(SignIn());
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    auto* lots = Item(QStringLiteral("OcLots"));
    ASSERT_TRUE(lots);
    const auto typeInto = [&](const QString& text, Qt::Key end) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(lots));
        QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
        for (const QChar c : text)
            QTest::keyClick(window->Window(), c.toLatin1());
        QTest::keyClick(window->Window(), end);
        QCoreApplication::processEvents();
    };
    typeInto(QStringLiteral("0.07"), Qt::Key_Return);
    EXPECT_EQ(ticket->Volume(), "0.07");
    EXPECT_FALSE(lots->hasActiveFocus());
    typeInto(QStringLiteral("0.3"), Qt::Key_Escape);
    EXPECT_EQ(ticket->Volume(), "0.07");
    EXPECT_EQ(lots->property("text").toString(), "0.07");
    typeInto(QStringLiteral("abc"), Qt::Key_Return);
    EXPECT_EQ(ticket->Volume(), QString::number(ticket->MinLot()));
}

// The layout button asks for the grid; when the feed switches to it, the panel shows the four cells, each with
// its own chart, and back.
TEST_F(ChartPanelInWindowTest, ShowsTheGridWhenTheFeedSwitchesToIt) {
    Open();
    ASSERT_TRUE(SignIn());
    QSignalSpy layout(Panel(), &app::ChartPanel::LayoutRequested);
    Press(QStringLiteral("LayoutButton"));
    ASSERT_EQ(layout.size(), 1);
    EXPECT_TRUE(layout.at(0).at(0).toBool());

    window->Market().Charts().SetGridMode(true);
    Settle();
    EXPECT_TRUE(Vm().IsGridMode());
    EXPECT_TRUE(Shown(QStringLiteral("GridView")));
    EXPECT_FALSE(Shown(QStringLiteral("SingleView")));
    ASSERT_EQ(Panel()->Cells().size(), 4);
    for (QQuickItem* cell : Panel()->Cells()) {
        ASSERT_TRUE(cell);
        EXPECT_TRUE(FindIn(cell, QStringLiteral("Chart")));
        EXPECT_GT(cell->width(), 100);
    }

    window->Market().Charts().SetGridMode(false);
    Settle();
    EXPECT_FALSE(Vm().IsGridMode());
    EXPECT_TRUE(Shown(QStringLiteral("SingleView")));
}

// The correlated chart takes 0.67 of the main chart's share below a splitter, never less than 160 pixels, and
// gives all the height back when it closes.
TEST_F(ChartPanelInWindowTest, SplitsForTheCorrelatedChart) {
    Open();
    ASSERT_TRUE(SignIn());
    auto* split = Item(QStringLiteral("SplitHost"));
    auto* main = Item(QStringLiteral("MainChartArea"));
    ASSERT_TRUE(split && main);
    EXPECT_DOUBLE_EQ(main->height(), split->height());

    Panel()->SetCorrelated(true, QStringLiteral("GBPUSD \u00B7 +0.82"));
    Settle();
    auto* corr = Item(QStringLiteral("CorrPane"));
    ASSERT_TRUE(corr);
    EXPECT_TRUE(Shown(QStringLiteral("CorrPane")));
    EXPECT_TRUE(Shown(QStringLiteral("CorrSplitter")));
    EXPECT_EQ(Text(QStringLiteral("CorrTitle")), "GBPUSD \u00B7 +0.82");
    const double rest = split->height() - 5;
    EXPECT_NEAR(corr->height(), std::max(160.0, rest * 0.67 / 1.67), 1);
    EXPECT_NEAR(main->height() + corr->height(), rest, 1);
    BothThemes(QStringLiteral("chart-correlated"));

    QSignalSpy closing(Panel(), &app::ChartPanel::CorrCloseRequested);
    Press(QStringLiteral("CorrClose"));
    EXPECT_EQ(closing.size(), 1);
    Panel()->SetCorrelated(false, QString());
    Settle();
    EXPECT_FALSE(Shown(QStringLiteral("CorrPane")));
    EXPECT_DOUBLE_EQ(main->height(), split->height());
}

// The tool row's menus: the indicator catalogue filters as typed, a row asks for its indicator; DRAW rows ask for
// a tool; EMA and SESSIONS flip their flags only while live.
TEST_F(ChartPanelInWindowTest, ToolRowMenusAskTheCoordinator) {
    Open();
    for (auto kind : {charting::IndicatorKind::MA, charting::IndicatorKind::EMA, charting::IndicatorKind::RSI})
        Vm().Studies().Append(std::make_shared<app::StudyToggleViewModel>(kind, false));
    ASSERT_TRUE(SignIn());
    // The sessions chip flips the shading, which the feed takes over.
    const bool sessions = Vm().ShowSessions();
    Press(QStringLiteral("SessionsChip"));
    EXPECT_NE(Vm().ShowSessions(), sessions);
    EXPECT_EQ(window->Market().Charts().ShowSessions(), Vm().ShowSessions());

    Press(QStringLiteral("StudiesButton"));
    QQuickItem* search = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (search = Item(QStringLiteral("IndicatorSearch"))) != nullptr; }, 2000));
    BothThemes(QStringLiteral("chart-indicator-flyout"));
    ASSERT_TRUE(Item(QStringLiteral("IndicatorSearch"))) << "the flyout stays open across the theme switch";
    search->setProperty("text", QStringLiteral("moving"));
    EXPECT_TRUE(Vm().Studies().Raw(0)->Shown());
    EXPECT_TRUE(Vm().Studies().Raw(1)->Shown());
    EXPECT_FALSE(Vm().Studies().Raw(2)->Shown());
    QList<app::StudyToggleViewModel*> added;
    QObject::connect(Vm().Studies().Raw(1), &app::StudyToggleViewModel::AddRequested, Panel(),
            [&](app::StudyToggleViewModel* row) { added << row; });
    Press(QStringLiteral("Study_EMA"));
    EXPECT_EQ(added.size(), 1);

    QSignalSpy tool(Panel(), &app::ChartPanel::ToolRequested);
    QSignalSpy clear(Panel(), &app::ChartPanel::ClearDrawingsRequested);
    Press(QStringLiteral("DrawButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Draw_Rectangle")); }, 2000));
    BothThemes(QStringLiteral("chart-draw-menu"));
    Press(QStringLiteral("Draw_Rectangle"));
    ASSERT_EQ(tool.size(), 1);
    EXPECT_EQ(tool.at(0).at(0).value<charting::DrawingKind>(), charting::DrawingKind::Rectangle);
    // A menu closed a moment ago is not reopened by the same press: wait past that guard.
    QTest::qWait(400);
    Press(QStringLiteral("DrawButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Draw___clear")); }, 2000));
    Press(QStringLiteral("Draw___clear"));
    EXPECT_EQ(clear.size(), 1);
}

// The title cluster shows the shown symbol's last price and the day's change, and follows its ticks; the header's
// timeframe chips, chart type and drawing tools act on the fed chart.
TEST_F(ChartPanelInWindowTest, TheHeaderFollowsTheTicksAndActsOnTheFedChart) {
    // Two prices before the session give today's daily candle a range, so the day has an open. The symbol trades
    // every day, so today has a daily candle on a weekend too.
    const QString symbol = QStringLiteral("BTCUSD");
    MoveMarket(symbol, 64000.00, 64020.00);
    MoveMarket(symbol, 64100.00, 64120.00);
    Open();
    ASSERT_TRUE(SignIn());
    (void)QCoro::waitFor(Charts().SelectChartAsync(symbol, QStringLiteral("H1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), symbol); }, 10000));
    const int digits = Charts().ChartDigits();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Charts().SingleSlot()->DayOpen > 0; }, 5000));
    const double dayOpen = Charts().SingleSlot()->DayOpen;
    // The pointer off the chart: the legend shows the newest candle, not a hovered one.
    QTest::mouseMove(window->Window(), PlacedCentre(Item(QStringLiteral("ChartTitle"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Vm().HasHover(); }, 2000));

    // Each tick of the shown symbol moves the last price and the change against the day's open.
    for (const double bid : {64250.55, 63900.10}) {
        MoveMarket(symbol, bid, bid + 20.00);
        const QString last = app::TickPipeline::Fmt(bid, digits);
        EXPECT_TRUE(QTest::qWaitFor([&] { return Figure(QStringLiteral("HdrLast")) == last; }, 5000))
            << Figure(QStringLiteral("HdrLast")).toStdString();
        EXPECT_EQ(Figure(QStringLiteral("HdrChg")), app::ChartFeed::DayChangeText(bid, dayOpen, digits).first);
        EXPECT_EQ(Vm().ChartChgUp(), bid >= dayOpen);
        EXPECT_EQ(Vm().ShownClose(), last) << "the legend's close without a hovered bar";
    }

    // A timeframe chip reloads the chart at that timeframe and lights itself.
    Press(QStringLiteral("Tf_H4"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), symbol, QStringLiteral("H4")); }, 10000));
    EXPECT_EQ(Vm().ChartTf(), "H4");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Figure(QStringLiteral("HdrLast")).isEmpty(); }, 5000));

    // The chart type menu restyles the chart, keeps the choice and captions the chip.
    Press(QStringLiteral("ChartTypeChip"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Style_bars")); }, 2000));
    Press(QStringLiteral("Style_bars"));
    EXPECT_EQ(Panel()->ChartControl()->Model().Visual().ChartStyle, "bars");
    EXPECT_EQ(Panel()->ChartTypeText(), "BARS \u25BE");
    EXPECT_EQ(SavedSettings().ChartStyle, "bars");

    // A drawing tool from the DRAW menu arms on the chart and lights the chip.
    QTest::qWait(400);
    Press(QStringLiteral("DrawButton"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("Draw_TrendLine")); }, 2000));
    Press(QStringLiteral("Draw_TrendLine"));
    EXPECT_EQ(Panel()->ChartControl()->ActiveTool(), charting::DrawingKind::TrendLine);
    EXPECT_TRUE(Vm().DrawChipLit());
}

// The layout button feeds the four cells; a press on a cell focuses it, its symbol list and its timeframe chips load
// candles into it, and the layout button goes back to the single chart.
TEST_F(ChartPanelInWindowTest, GridCellsFocusAndLoadThroughTheirHeaders) {
    Open();
    ASSERT_TRUE(SignIn());
    Press(QStringLiteral("LayoutButton"));
    ASSERT_TRUE(Vm().IsGridMode());
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().GridSlot(i)); }, 10000)) << i;
    ASSERT_TRUE(NextFrame());
    const QList<QQuickItem*> cells = Panel()->Cells();
    ASSERT_EQ(cells.size(), 4);

    // A press on the chart of cell 2 focuses that cell (and only it), which the header then acts on.
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(FindIn(cells[2], QStringLiteral("Chart"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Charts().FocusedCell() == 2; }, 2000));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(Panel()->cellVm(i)->IsFocused(), i == 2) << i;
    EXPECT_EQ(Charts().ChartSymbol(), Charts().GridSlot(2)->Symbol);
    // Every cell's chart sits on whole pixels, the focused one's thicker frame too: else it is drawn blurred.
    ASSERT_TRUE(NextFrame());
    for (QQuickItem* cell : cells) {
        QQuickItem* chart = FindIn(cell, QStringLiteral("Chart"));
        const QRectF r = chart->mapRectToScene(QRectF(0, 0, chart->width(), chart->height()));
        EXPECT_EQ(r, r.toRect().toRectF()) << cell->objectName().toStdString() << " " << r.x() << "," << r.y() << " "
                                           << r.width() << "x" << r.height();
    }

    // Cell 1's symbol list offers the account's symbols; a pick loads that symbol's candles there.
    app::ChartGridCellViewModel* cell1 = Panel()->cellVm(1);
    ASSERT_FALSE(cell1->AvailableSymbols().isEmpty());
    QString pick;
    for (const QString& symbol : cell1->AvailableSymbols())
        if (symbol != cell1->Symbol() && pick.isEmpty())
            pick = symbol;
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(FindIn(cells[1], QStringLiteral("SymbolButton"))));
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (row = Tagged(Item(QStringLiteral("SymbolList")), pick)) != nullptr; }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(row));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().GridSlot(1), pick); }, 10000));
    EXPECT_EQ(cell1->Symbol(), pick);
    EXPECT_EQ(Charts().FocusedCell(), 1);
    EXPECT_FALSE(Shown(QStringLiteral("SymbolList")));

    // Cell 3's timeframe chip reloads only cell 3.
    const QString tf1 = Charts().GridSlot(1)->Tf;
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(FindIn(cells[3], QStringLiteral("CellTf_M15"))));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().GridSlot(3), {}, QStringLiteral("M15")); }, 10000));
    EXPECT_EQ(Panel()->cellVm(3)->Timeframe(), "M15");
    EXPECT_EQ(Charts().GridSlot(1)->Tf, tf1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Panel()->cellVm(3)->PriceText().isEmpty(); }, 5000));
    BothThemes(QStringLiteral("chart-grid-fed"));

    // A cell's menu maximises it: the single chart shows that cell's symbol and timeframe.
    QTest::mouseClick(window->Window(), Qt::RightButton, {}, PlacedCentre(FindIn(cells[1], QStringLiteral("Chart"))));
    QQuickItem* maximize = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (maximize = Item(QStringLiteral("ChartMenu_Maximize"))) != nullptr; }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(maximize));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), pick, tf1); }, 10000));
    EXPECT_FALSE(Vm().IsGridMode());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("SingleView")); }, 2000));
}

// With one-click on, a double press on BUY sends one order (40 or 150 ms apart, the server answering at once),
// presses a second apart send one each; a size the margin refuses
// sends nothing and says why; the strip collapses to its handle and comes back, and the choice is kept.
TEST_F(ChartPanelInWindowTest, OneClickStripSendsOneOrderPerPress) {
    Open();
    ASSERT_TRUE(SignIn());
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->OneClickCanBuy() && Panel()->BuyEnabled(); }, 10000));

    Press(QStringLiteral("OcToggle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Vm().OneClick(); }, 5000));
    EXPECT_EQ(Vm().OneClickLabel(), "1-CLICK \u00B7 ON");
    EXPECT_TRUE(QTest::qWaitFor([&] { return Vm().ActionResult() == "OK \u00B7 1-click ON"; }, 2000)) << Vm().ActionResult().toStdString();

    ASSERT_EQ(OpenPositions(), 0);
    QQuickItem* buy = Item(QStringLiteral("OcBuy"));
    ASSERT_TRUE(buy);
    const QPoint at = PlacedCentre(buy);
    // Human double presses against a server that answers in milliseconds, so the first order is back before the
    // second press: each pair is one order.
    const QString orders = QStringLiteral("POST /api/trade/orders");
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    int sent = Requests(orders);
    for (const int apartMs : {40, 150}) {
        ASSERT_LT(apartMs, interval);
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
        QTest::qWait(apartMs);
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
        QTest::qWait(interval + 100);
        EXPECT_EQ(Requests(orders) - sent, 1) << "presses " << apartMs << " ms apart";
        sent = Requests(orders);
    }
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == 2; }, 5000)) << OpenPositions();
    EXPECT_FALSE(window->Host().ConfirmOpen());
    // Two presses a second apart are two orders.
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
    QTest::qWait(1000);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == 4; }, 5000)) << OpenPositions();
    EXPECT_EQ(Requests(orders) - sent, 2);

    // A size beyond the free margin on both sides: each side's own margin text, joined in one notice. Only margin
    // blocks the sides, so they stay pressable, and a press sends nothing but says why.
    auto* lots = Item(QStringLiteral("OcLots"));
    ASSERT_TRUE(lots);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(lots));
    QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : {'9', '0'})
        QTest::keyClick(window->Window(), c);
    QTest::keyClick(window->Window(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !ticket->OneClickCanBuy() && !ticket->OneClickCanSell(); }, 3000))
        << ticket->Volume().toStdString();
    const QString notice = ticket->OneClickNotice();
    ASSERT_TRUE(notice.contains(trading::PreTradeGate::BuyTag)) << notice.toStdString();
    EXPECT_TRUE(Panel()->BuyEnabled());
    EXPECT_TRUE(Panel()->SellEnabled());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Vm().ActionResult() == notice; }, 2000)) << Vm().ActionResult().toStdString();
    EXPECT_FALSE(Vm().ActionResultOk());
    QTest::qWait(800);
    EXPECT_EQ(OpenPositions(), 4);
    EXPECT_FALSE(window->Host().ConfirmOpen());

    Press(QStringLiteral("OcCollapse"));
    EXPECT_FALSE(Vm().OneClickPanelShown());
    EXPECT_FALSE(Panel()->ChartControl()->OneClickPanelShown);
    EXPECT_FALSE(SavedSettings().ShowOneClickPanel);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("OneClickHandle")); }, 2000));
    Press(QStringLiteral("OneClickHandle"));
    EXPECT_TRUE(Vm().OneClickPanelShown());
    EXPECT_TRUE(SavedSettings().ShowOneClickPanel);
}

// Every press of a trade either sends or says why not, with the server holding the first press's request back (its
// answer comes 3 s late) and the second press made as a person makes it: 200 ms later, past the double-click interval,
// or as the second half of a double click, which is the first press and sends nothing more.
TEST_F(ChartPanelInWindowTest, EveryPressSendsOrSaysWhyNotWhileTheServerStalls) {
    // 180 ms: a press 200 ms after the last is a press of its own, one 40 or 150 ms after is a double click.
    QStyleHints* hints = QGuiApplication::styleHints();
    const int interval = hints->mouseDoubleClickInterval();
    hints->setMouseDoubleClickInterval(180);
    const auto restore = qScopeGuard([&] { hints->setMouseDoubleClickInterval(interval); });
    {
        settings::TerminalSettings s = Settings();
        s.BuyHotkey = QStringLiteral("Ctrl+Shift+B");
        s.SellHotkey.clear();
        s.Save();
        io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(2));
    }
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->OneClickCanBuy() && Panel()->BuyEnabled() && ticket->CanBuy(); }, 10000));
    auto& settings = window->Market().State().Settings;
    settings.ConfirmTicketOrders = false;
    settings.ConfirmSlTpDrag = false;
    Press(QStringLiteral("OcToggle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Vm().OneClick(); }, 5000));
    window->Keys().StmToggleRequested();
    ASSERT_TRUE(window->Vm().StmEnabled());
    const QString symbol = ticket->Symbol();
    const QString notSent = QStringLiteral(" not sent: ") + app::ChartHost::StillSendingText;
    const auto logged = [&](const QString& text) {
        int n = 0;
        for (const auto& row : window->Vm().Dock()->Log().Items())
            n += row.Message.contains(text);
        return n;
    };
    // Two presses are apart by the time from one click or key to the next, whatever finding and laying out the second
    // press's target took: a loaded machine then turns no press of its own into a double click, nor the reverse.
    QElapsedTimer lastPress;
    int gapMs = 0;
    const auto waitForGap = [&] {
        if (gapMs > 0)
            QTest::qWait(std::max<int>(0, gapMs - int(lastPress.elapsed())));
        gapMs = 0;
    };
    // A row's chip may be rebuilt while the window lays out (its order's row changes meanwhile): it is found again.
    const auto clickFound = [&](const std::function<QQuickItem*()>& find) {
        QPointer<QQuickItem> item;
        for (int tries = 0; tries < 3 && !item; ++tries) {
            item = find();
            WaitForLayout(window->Window());
        }
        // The window lays out while the gap passes: a chip rebuilt meanwhile is found again.
        waitForGap();
        if (!item)
            item = find();
        ASSERT_TRUE(item && item->isVisible());
        lastPress.restart();
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        QCoreApplication::processEvents();
    };
    const auto click = [&](QQuickItem* item) { clickFound([item] { return item; }); };
    const auto inRow = [&](const QString& row, const QString& chip) {
        QQuickItem* item = nullptr;
        (void)QTest::qWaitFor([&] { return (item = FindIn(FindIn(window->Window()->contentItem(), row), chip)) != nullptr; }, 5000);
        return item;
    };
    const auto hotkey = [&] {
        waitForGap();
        lastPress.restart();
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, Qt::Key_B, Qt::ControlModifier | Qt::ShiftModifier);
            QCoreApplication::sendEvent(window->Window(), &event);
        }
    };
    const auto positionTag = [&](const QString& id, bool withClose) { return PositionTag(id, withClose); };
    // Each row's order or position alone in its tab, as its row and its line are pressed.
    auto& market = window->Market();
    const auto pendingOrder = [&] {
        QStringList ids;
        for (const auto& o : std::as_const(market.State().Orders))
            ids.append(o.Id);
        for (const QString& id : ids)
            (void)QCoro::waitFor(market.State().Api->CancelOrderAsync(id));
        QCoro::waitFor(market.Book().RefreshOrdersAsync());
        window->Vm().Dock()->SetActiveTab(QStringLiteral("PENDING"));
        return BuyLimit(false);
    };
    const auto openPosition = [&] {
        (void)QCoro::waitFor(market.State().Api->CloseBulkAsync(QStringLiteral("ALL"), std::nullopt));
        QCoro::waitFor(market.Book().RefreshPositionsAsync());
        window->Vm().Dock()->SetActiveTab(QStringLiteral("POS"));
        const auto sent = QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(MarketBuy(0.01)));
        EXPECT_TRUE(sent.second) << sent.first.toStdString();
        const QString id = window->Market().State().LastFilledPositionId;
        EXPECT_TRUE(positionTag(id, false));
        return id;
    };
    using Target = std::function<QString()>;
    using PressOf = std::function<void(const QString&)>;
    const Target none = [] { return QString(); };
    const PressOf ticketBuy = [&](const QString&) { click(Item(QStringLiteral("BuyButton"))); };
    const PressOf stripBuy = [&](const QString&) { click(Item(QStringLiteral("OcBuy"))); };
    const PressOf hotkeyBuy = [&](const QString&) { hotkey(); };
    const PressOf cancelChip = [&](const QString& id) {
        clickFound([&] { return inRow(QStringLiteral("PendingRow_") + id, QStringLiteral("ChipCANCEL")); });
    };
    const PressOf closeChip = [&](const QString& id) {
        clickFound([&] { return inRow(QStringLiteral("PositionRow_") + id, QStringLiteral("ChipCLOSE")); });
    };
    const PressOf dragOrder = [&](const QString& id) {
        const api::OrderInfo* order = Order(id);
        ASSERT_TRUE(order) << "the order left the book before its line was dragged";
        DragLine(order->Price, 20);
    };
    const PressOf tagCross = [&](const QString& id) {
        // The cross shows on the selected position's tag: a click on the tag selects it.
        const auto tag = positionTag(id, false);
        ASSERT_TRUE(tag);
        QTest::mouseMove(window->Window(), Centre(tag->Rect));
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(tag->Rect));
        QTest::qWait(hints->mouseDoubleClickInterval() + 50);
        const auto closable = positionTag(id, true);
        ASSERT_TRUE(closable);
        QTest::mouseMove(window->Window(), Centre(*closable->CloseRect));
        ASSERT_TRUE(NextFrame());
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(*closable->CloseRect));
    };
    enum class Told { NotSent, DoubleClick, SendingFace, Sent };
    struct PressRow {
        const char* name;
        Target target;
        PressOf first;
        int apartMs;
        PressOf second;
        QString stall;                          // the first press's route ("POST /api/trade/orders")
        QList<std::pair<QString, int>> sends;   // requests taken once the stall is over, by method and path start
        Told told;
        QString what;                           // what a press that sent nothing names, when the line names it so
        bool cards = false;                     // the cards are on: the first press's card is accepted, the second asks none
    };
    const QString buyAtMarket = QStringLiteral("BUY ") + symbol + QStringLiteral(" AT MARKET");
    const QString orders = QStringLiteral("POST /api/trade/orders");
    const QList<PressRow> rows{
        {"the ticket's BUY, then the strip's BUY", none, ticketBuy, 200, stripBuy, orders, {{orders, 1}}, Told::NotSent, buyAtMarket},
        {"the strip's BUY, pressed again", none, stripBuy, 200, stripBuy, orders, {{orders, 1}}, Told::NotSent, buyAtMarket},
        {"the strip's BUY, double-clicked 40 ms apart", none, stripBuy, 40, stripBuy, orders, {{orders, 1}}, Told::DoubleClick, {}},
        {"the strip's BUY, double-clicked 150 ms apart", none, stripBuy, 150, stripBuy, orders, {{orders, 1}}, Told::DoubleClick, {}},
        {"the strip's BUY, then the ticket's BUY", none, stripBuy, 200, ticketBuy, orders, {{orders, 1}}, Told::SendingFace, {}},
        {"the BUY hotkey, pressed again", none, hotkeyBuy, 200, hotkeyBuy, orders, {{orders, 2}}, Told::Sent, {}},
        {"a pending order's cancel, pressed again", pendingOrder, cancelChip, 200, cancelChip,
         QStringLiteral("DELETE /api/trade/orders/"), {{QStringLiteral("DELETE /api/trade/orders/"), 1}}, Told::NotSent,
         QStringLiteral("CANCEL ORDER")},
        {"a pending order's cancel, then a drag of its line", pendingOrder, cancelChip, 0, dragOrder,
         QStringLiteral("DELETE /api/trade/orders/"),
         {{QStringLiteral("DELETE /api/trade/orders/"), 1}, {QStringLiteral("PATCH /api/trade/orders/"), 0}}, Told::NotSent,
         QStringLiteral("MOVE ORDER")},
        {"a pending order's cancel with its card, pressed again", pendingOrder, cancelChip, 200, cancelChip,
         QStringLiteral("DELETE /api/trade/orders/"), {{QStringLiteral("DELETE /api/trade/orders/"), 1}}, Told::NotSent,
         QStringLiteral("CANCEL ORDER"), true},
        {"a position's close in the dock, then its tag's cross", openPosition, closeChip, 0, tagCross,
         QStringLiteral("POST /api/trade/positions/"), {{QStringLiteral("POST /api/trade/positions/"), 1}}, Told::NotSent,
         QStringLiteral("CLOSE POSITION")},
    };
    for (const PressRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QString target = row.target();
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().BusyKeys().isEmpty(); }, 5000));
        QString stallPath = row.stall.section(u' ', 1);
        if (stallPath.endsWith(u'/'))
            stallPath += target + (row.stall.startsWith(u"POST") ? QStringLiteral("/close") : QString());
        QList<int> before;
        for (const auto& [route, n] : row.sends)
            before.append(Requests(route + (route.endsWith(u'/') ? target : QString())));
        const int notSentBefore = logged(notSent), doubleBefore = logged(QStringLiteral("second press of a double click"));
        // A stalled server: the request's answer comes late, and its trading events with it.
        // A close or cancel waits undone (an order is filled at once): its row and its line stay for the second press.
        const bool undone = row.stall.endsWith(u'/');
        Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"%2","delayMs":3000%3})")
                                  .arg(stallPath, row.stall.section(u' ', 0, 0), undone ? QStringLiteral(R"(,"body":{})") : QString())
                                  .toUtf8());
        Control("/dev/streams/stall", R"({"stream":"events","on":true})");
        settings.ConfirmTicketOrders = row.cards;
        gapMs = 0;
        row.first(target);
        if (row.cards) {
            // The second press comes after the card is accepted and gone.
            ASSERT_TRUE(window->Host().AcceptPendingConfirm());
            ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::OverlayHost::For(window->Window())->HasModal(); }, 2000));
            lastPress.restart();
        }
        gapMs = row.apartMs;
        row.second(target);
        QCoreApplication::processEvents();
        const QString line = Vm().ActionResult();
        switch (row.told) {
        case Told::NotSent:
            EXPECT_FALSE(window->Host().ConfirmOpen()) << "a card asked for a press that cannot send";
            EXPECT_TRUE(line.startsWith(QStringLiteral("FAILED · ")) && line.endsWith(app::ChartHost::StillSendingText)) << line.toStdString();
            if (!row.what.isEmpty())
                EXPECT_EQ(line, QStringLiteral("FAILED · ") + row.what + QStringLiteral(": ") + app::ChartHost::StillSendingText);
            EXPECT_EQ(logged(notSent), notSentBefore + 1);
            break;
        case Told::DoubleClick:
            EXPECT_FALSE(line.startsWith(QStringLiteral("FAILED"))) << line.toStdString();
            EXPECT_EQ(logged(QStringLiteral("second press of a double click")), doubleBefore + 1);
            break;
        case Told::SendingFace:
            EXPECT_EQ(ticket->BuyFace(), QStringLiteral("SENDING\u2026"));
            EXPECT_FALSE(line.startsWith(QStringLiteral("FAILED"))) << line.toStdString();
            break;
        case Told::Sent:
            EXPECT_FALSE(line.startsWith(QStringLiteral("FAILED"))) << line.toStdString();
            EXPECT_EQ(logged(notSent), notSentBefore);
            break;
        }
        settings.ConfirmTicketOrders = false;
        Control("/dev/streams/stall", R"({"stream":"events","on":false})");
        // Once the late answers are in, what reached the server.
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().BusyKeys().isEmpty() && Vm().ActionResult() != app::ChartHost::SendingText; }, 10000))
            << Vm().ActionResult().toStdString();
        QTest::qWait(300);
        for (qsizetype i = 0; i < row.sends.size(); ++i) {
            const auto& [route, n] = row.sends[i];
            EXPECT_EQ(Requests(route + (route.endsWith(u'/') ? target : QString())) - before[i], n) << route.toStdString();
        }
        QTest::qWait(hints->mouseDoubleClickInterval() + 50);
    }
}

// A pending order's row survives every read of its unchanged order: a press on its chip right after a read lands,
// before any frame could build the row again, still reaches the order.
TEST_F(ChartPanelInWindowTest, APendingOrdersChipPressedAsItsListIsReadAgainReachesTheOrder) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    auto& market = window->Market();
    market.State().Settings.ConfirmTicketOrders = true;
    window->Vm().Dock()->SetActiveTab(QStringLiteral("PENDING"));
    const QString id = BuyLimit(false);
    ASSERT_FALSE(id.isEmpty());
    const QList<std::pair<const char*, std::function<void()>>> reads{
        {"the pending orders read again", [&] { QCoro::waitFor(market.Book().RefreshOrdersAsync()); }},
        {"every order read again, as a look-up applies it",
         [&] {
             const auto all = QCoro::waitFor(market.State().Api->FetchOrdersAsync(true));
             ASSERT_TRUE(all.Ok());
             market.Book().ApplyAllOrders(all.Value());
         }},
        {"every time display drawn again", [&] { market.Clock().RefreshTimeDisplays(); }},
    };
    for (const auto& [name, read] : reads) {
        SCOPED_TRACE(name);
        QQuickItem* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (row = FindIn(window->Window()->contentItem(), QStringLiteral("PendingRow_") + id)) != nullptr; }, 5000));
        WaitForLayout(window->Window());
        QQuickItem* chip = FindIn(row, QStringLiteral("ChipCANCEL"));
        ASSERT_TRUE(chip && chip->isVisible());
        const QPoint at = chip->mapToScene(QPointF(chip->width() / 2, chip->height() / 2)).toPoint();
        const QPointer<QObject> shown = row->property("item").value<QObject*>();
        ASSERT_TRUE(shown);
        read();
        EXPECT_TRUE(shown) << "the row of an unchanged order was built again";
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, at);
        ASSERT_TRUE(window->Host().ConfirmOpen()) << "the press reached no order";
        EXPECT_EQ(window->Host().PendingConfirm()->Title(), QStringLiteral("CANCEL ORDER"));
        window->Host().PendingConfirm()->dismiss();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !ui::OverlayHost::For(window->Window())->HasModal(); }, 2000));
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 50);
    }
    ASSERT_NE(Order(id), nullptr) << "a dismissed card cancelled the order";
}

// A double click on the chart opens the correlated pane with the picked symbol's candles; its close button closes it.
TEST_F(ChartPanelInWindowTest, TheCorrelatedPaneOpensFedAndCloses) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseDClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(Item(QStringLiteral("Chart"))));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Panel()->Correlated(); }, 15000)) << Vm().ActionResult().toStdString();
    EXPECT_EQ(Panel()->CorrTitle(), Charts().CorrText());
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().CorrSlot(), Charts().CorrSymbol()); }, 10000));
    EXPECT_TRUE(Shown(QStringLiteral("CorrPane")));
    BothThemes(QStringLiteral("chart-correlated-fed"));

    // The pane's title offers the other candidates, the shown one ticked; a pick loads it in the pane.
    const QStringList choices = Charts().CorrSymbolChoices();
    QString other;
    for (const QString& symbol : choices)
        if (other.isEmpty() && symbol.compare(Charts().CorrSymbol(), Qt::CaseInsensitive) != 0)
            other = symbol;
    ASSERT_FALSE(other.isEmpty());
    Press(QStringLiteral("CorrPick"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Shown(QStringLiteral("CorrSymbol_") + other); }, 2000));
    QQuickItem* ticked = Item(QStringLiteral("CorrSymbol_") + Charts().CorrSymbol());
    ASSERT_TRUE(ticked);
    EXPECT_TRUE(ticked->property("checked").toBool());
    Press(QStringLiteral("CorrSymbol_") + other);
    EXPECT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().CorrSlot(), other); }, 10000));
    EXPECT_EQ(Panel()->CorrTitle(), other);

    Press(QStringLiteral("CorrClose"));
    EXPECT_FALSE(Charts().CorrOpen());
    EXPECT_FALSE(Panel()->Correlated());
    EXPECT_TRUE(QTest::qWaitFor([&] { return !Shown(QStringLiteral("CorrPane")); }, 2000));
}

// A right click low on the chart offers a buy limit at that price; taking it and confirming places one pending order
// there.
TEST_F(ChartPanelInWindowTest, ARightClickPlacesABuyLimitAtThePrice) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    ASSERT_TRUE(NextFrame());
    QQuickItem* chart = Item(QStringLiteral("Chart"));
    ASSERT_TRUE(chart);
    // Below the market, wherever the candles put it on the chart.
    charting::ChartControl* control = Panel()->ChartControl();
    const double bid = control->Model().Bid > 0 ? control->Model().Bid : control->Model().LastPrice();
    const double y = std::min(control->MainHeight() - 30, control->YForPrice(bid) + 40);
    ASSERT_GT(control->PriceAtY(y), 0);
    ASSERT_LT(control->PriceAtY(y), bid);
    const QPointF low = chart->mapToScene(QPointF(chart->width() * 0.4, y));
    QTest::mouseClick(window->Window(), Qt::RightButton, {}, low.toPoint());
    QQuickItem* item = nullptr;
    const QString prefix = QStringLiteral("ChartMenu_Buy Limit @ ");
    // A loaded machine can take a while to build the menu.
    ASSERT_TRUE(QTest::qWaitFor([&] { return (item = NamedFrom(window->Window()->contentItem(), prefix)) != nullptr; }, 6000));
    const double price = item->objectName().mid(prefix.size()).toDouble();
    ASSERT_GT(price, 0);
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(item));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    EXPECT_TRUE(window->Host().AcceptPendingConfirm());
    auto& orders = window->Vm().Dock()->AllOrders();
    ASSERT_TRUE(QTest::qWaitFor([&] { return orders.Count() == 1; }, 5000));
    QTest::qWait(500);
    EXPECT_EQ(orders.Count(), 1);
    EXPECT_TRUE(orders.Raw(0)->Info().IsBuy);
    EXPECT_DOUBLE_EQ(orders.Raw(0)->Info().Price, price);
    EXPECT_EQ(OpenPositions(), 0);
}

// A stop-loss line dragged on the panel's chart asks first: MODIFY changes the server's stop-loss once, at the
// tick-rounded level; Cancel leaves it and puts the line back.
TEST_F(ChartPanelInWindowTest, DraggingAStopLossAsksThenModifiesOrPutsItBack) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    const auto placed = BuyWithStopLoss();
    ASSERT_TRUE(placed);
    const double sl = *placed;
    auto& rows = window->Vm().Dock()->Positions();
    charting::ChartControl* control = Panel()->ChartControl();
    QQuickItem* chart = Item(QStringLiteral("Chart"));
    const charting::ChartControl::ChartMap map(*control);
    QSignalSpy dropped(control, &charting::ChartControl::PositionLegDragCommitted);

    ASSERT_GT(map.Y(sl), 20);
    ASSERT_LT(map.Y(sl), chart->height() - 60);
    Control("/dev/requests/clear", "{}");
    DragLine(sl, 20);
    ASSERT_EQ(dropped.size(), 1);
    const double moved = dropped.at(0).at(2).toDouble();
    EXPECT_LT(moved, sl);
    EXPECT_DOUBLE_EQ(moved, std::round(moved * 100) / 100) << "on the symbol's tick";
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(window->Host().PendingConfirm()->AcceptButton()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.Raw(0)->Info().SlPrice == std::optional<double>(moved); }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(LegChanges(), 1) << "one change reached the server";

    DragLine(moved, -20);
    ASSERT_EQ(dropped.size(), 2);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    QTest::keyClick(window->Window(), Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Host().ConfirmOpen(); }, 2000));
    const auto chartSl = [&] { return control->AllPositions().isEmpty() ? std::nullopt : control->AllPositions().first().SlPrice; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return chartSl() == std::optional<double>(moved); }, 3000));
    QTest::qWait(500);
    EXPECT_EQ(rows.Raw(0)->Info().SlPrice, std::optional<double>(moved));
    EXPECT_EQ(LegChanges(), 1) << "the cancelled drag sent nothing";
}

// With drag confirmations off, two quick drags of one stop loss while the first change is still unanswered: the
// leg's queue sends the newest after the first ends, so the server and the chart end on the second level.
TEST_F(ChartPanelInWindowTest, TwoQuickDragsWithoutConfirmationsEndOnTheSecondLevel) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    window->Market().State().Settings.ConfirmSlTpDrag = false;
    const auto placed = BuyWithStopLoss();
    ASSERT_TRUE(placed);
    auto& rows = window->Vm().Dock()->Positions();
    charting::ChartControl* control = Panel()->ChartControl();
    QSignalSpy dropped(control, &charting::ChartControl::PositionLegDragCommitted);

    Control("/dev/fault", R"({"path":"/api/trade/positions/","method":"PATCH","delayMs":1500})");
    DragLine(*placed, 20);
    ASSERT_EQ(dropped.size(), 1);
    const double first = dropped.at(0).at(2).toDouble();
    ASSERT_TRUE(NextFrame());
    // The line stays where it was dropped while its change is out.
    DragLine(first, 25);
    ASSERT_EQ(dropped.size(), 2);
    const double second = dropped.at(1).at(2).toDouble();
    ASSERT_LT(second, first);
    EXPECT_FALSE(window->Host().ConfirmOpen());

    const auto serverSl = [&] { return rows.Raw(0)->Info().SlPrice; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return serverSl() == std::optional<double>(second); }, 8000))
        << serverSl().value_or(0);
    QTest::qWait(1000);
    EXPECT_EQ(serverSl(), std::optional<double>(second));
    const auto chartSl = [&] { return control->AllPositions().isEmpty() ? std::nullopt : control->AllPositions().first().SlPrice; };
    EXPECT_TRUE(QTest::qWaitFor([&] { return chartSl() == std::optional<double>(second); }, 3000));
}

// With position lines grouped, two buys share a tag on the chart; a press selects it, and its close mark then asks
// once for the group and closes both.
TEST_F(ChartPanelInWindowTest, AGroupTagsCloseMarkClosesBothPositions) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    // As the settings dialog applies the trader's choice.
    window->Market().State().Settings.PositionLines = QStringLiteral("Grouped");
    Charts().ApplyVisual(Charts().Visual().Clone());
    ASSERT_TRUE(BuyWithStopLoss());
    ASSERT_TRUE(BuyWithStopLoss());
    ASSERT_EQ(OpenPositions(), 2);
    charting::ChartControl* control = Panel()->ChartControl();
    QQuickItem* chart = Item(QStringLiteral("Chart"));
    const auto groupTag = [&](bool withClose) {
        std::optional<charting::ChartLabelHit> tag;
        (void)QTest::qWaitFor([&] {
            NextFrame();
            const auto labels = control->Hits().Labels;
            for (const auto& hit : labels ? *labels : QList<charting::ChartLabelHit>())
                if (hit.Target.PositionIds.size() == 2 && (!withClose || hit.CloseRect))
                    tag = hit;
            return tag.has_value();
        }, 3000);
        return tag;
    };
    const auto centre = [&](const charting::ChartHit::Rect& r) {
        return chart->mapToScene(QPointF(r.X + r.W / 2, r.Y + r.H / 2)).toPoint();
    };
    const auto tag = groupTag(false);
    ASSERT_TRUE(tag);
    // Two positions under the press: the chart asks which one; picking one selects the group's tag.
    QTest::mouseMove(window->Window(), centre(tag->Rect));
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, centre(tag->Rect));
    QQuickItem* pick = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return (pick = NamedFrom(window->Window()->contentItem(), QStringLiteral("ChartMenu_#"))) != nullptr;
    }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(pick));
    const auto closable = groupTag(true);
    ASSERT_TRUE(closable);
    // Past the double-click interval: the close mark's press is a press of its own.
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QTest::mouseMove(window->Window(), centre(*closable->CloseRect));
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, centre(*closable->CloseRect));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    EXPECT_TRUE(window->Host().PendingConfirm()->Title().startsWith("CLOSE ALL BUY"))
        << window->Host().PendingConfirm()->Title().toStdString();
    EXPECT_TRUE(window->Host().AcceptPendingConfirm());
    EXPECT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == 0; }, 5000));
}

// "Close 50%" from a row's menu on 0.03 lots: the card says before the press that it closes 0.02 (half is 1.5 lot
// steps, which round up), and the press leaves 0.01.
TEST_F(ChartPanelInWindowTest, APartCloseCardNamesTheLotsItCloses) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    window->Market().State().Settings.ConfirmTicketOrders = true;
    ASSERT_TRUE(QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(MarketBuy(0.03))).second);
    auto& rows = window->Vm().Dock()->Positions();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows.Count() == 1; }, 5000));
    auto* dock = qobject_cast<app::PositionsPanelBase*>(window->Find(QStringLiteral("PosPanel")));
    ASSERT_TRUE(dock);
    int half = 0;
    for (const QVariant& entry : dock->PositionMenu(*rows.Raw(0)))
        for (const QVariant& child : entry.toMap().value(QStringLiteral("children")).toList())
            if (child.toMap().value(QStringLiteral("text")).toString() == u"Close 50%")
                half = child.toMap().value(QStringLiteral("key")).toInt();
    ASSERT_GT(half, 0);
    dock->activateMenuItem(half);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    const QString symbol = rows.Raw(0)->Info().Symbol;
    EXPECT_EQ(window->Host().PendingConfirm()->property("message").toString().toStdString(),
              QStringLiteral("Close 50% of %1 0.03?\n0.02 of 0.03 lots").arg(symbol).toStdString());
    Settle();
    BothThemes(QStringLiteral("chart-partial-close-card"));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(window->Host().PendingConfirm()->AcceptButton()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return rows.Count() == 1 && std::abs(rows.Raw(0)->Info().Volume - 0.01) < 1e-9; }, 5000))
        << rows.Raw(0)->Info().Volume;
}

// One-click twice, then a third buy, on a still market: three positions at one price. Each has its own tag, the
// three stacked clear of one another around the entry row, so that each stays readable and takes its own press.
TEST_F(ChartPanelInWindowTest, PositionsAtOnePriceStackTheirTags) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    ASSERT_TRUE(QTest::qWaitFor([&] { return ticket->OneClickCanBuy() && Panel()->BuyEnabled(); }, 10000));
    Press(QStringLiteral("OcToggle"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Vm().OneClick(); }, 5000));
    QQuickItem* buy = Item(QStringLiteral("OcBuy"));
    ASSERT_TRUE(buy);
    const int interval = QGuiApplication::styleHints()->mouseDoubleClickInterval();
    for (int n = 1; n <= 3; ++n) {
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(buy));
        ASSERT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == n; }, 5000)) << OpenPositions();
        QTest::qWait(interval + 100);
    }
    charting::ChartControl* control = Panel()->ChartControl();
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->AllPositions().size() == 3; }, 5000));
    const double entry = control->AllPositions().first().OpenPrice;
    for (const auto& p : control->AllPositions())
        ASSERT_DOUBLE_EQ(p.OpenPrice, entry);
    QList<charting::ChartLabelHit> tags;
    // Stacked a plate apart in float: a row's sum may land a rounding's width past the next row.
    const auto apart = [](const charting::ChartLabelHit& a, const charting::ChartLabelHit& b) {
        constexpr double Rounding = 0.01;
        return a.Rect.Y + a.Rect.H <= b.Rect.Y + Rounding || b.Rect.Y + b.Rect.H <= a.Rect.Y + Rounding;
    };
    const auto shown = [&] {
        std::string o;
        for (const auto& t : tags)
            o += " [" + std::to_string(t.Rect.Y) + " +" + std::to_string(t.Rect.H) + "]";
        return o;
    };
    ASSERT_TRUE(QTest::qWaitFor([&] {
        NextFrame();
        tags.clear();
        const auto labels = control->Hits().Labels;
        for (const auto& hit : labels ? *labels : QList<charting::ChartLabelHit>())
            if (hit.Target.PositionIds.size() == 1)
                tags.append(hit);
        if (tags.size() != 3)
            return false;
        // The frame that first shows the third tag may still be laying them out; a settled one is checked below.
        for (int a = 0; a < tags.size(); ++a)
            for (int b = a + 1; b < tags.size(); ++b)
                if (!apart(tags[a], tags[b]))
                    return false;
        return true;
    }, 3000)) << tags.size() << shown();
    const double row = control->YForPrice(entry);
    QStringList ids;
    for (int a = 0; a < tags.size(); ++a) {
        const auto& r = tags[a].Rect;
        ids << tags[a].Target.PositionIds.first();
        EXPECT_LT(std::abs(r.Y + r.H / 2 - row), 30) << "tag " << a << " stays by its entry row";
        for (int b = a + 1; b < tags.size(); ++b)
            EXPECT_TRUE(apart(tags[a], tags[b])) << "tags " << a << " and " << b << " overlap:" << shown();
    }
    ids.removeDuplicates();
    EXPECT_EQ(ids.size(), 3);
    // A press on the top tag selects its own position, with no chooser in between.
    const auto top = *std::min_element(tags.cbegin(), tags.cend(), [](const auto& x, const auto& y) { return x.Rect.Y < y.Rect.Y; });
    QTest::mouseMove(window->Window(), Centre(top.Rect));
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(top.Rect));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return control->Lines().Selected && control->Lines().Selected->Id == top.Target.PositionIds.first();
    }, 2000));
    EXPECT_FALSE(NamedFrom(window->Window()->contentItem(), QStringLiteral("ChartMenu_#")));
}

// Two buys at one price and a buy limit whose take profit lies just above them: every tag is read whole. No other
// label is painted over a tag or takes its presses, no two tags share a press, and a tag's plate hides the candles
// behind it (its margins above and below its text hold the plate's colour alone).
TEST_F(ChartPanelInWindowTest, TagsStayWholeBesideTheLabelsAroundThem) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    const QString symbol = Charts().ChartSymbol();
    Control("/dev/market", QStringLiteral(R"({"symbol":"%1","hold":true})").arg(symbol).toUtf8());
    charting::ChartControl* control = Panel()->ChartControl();
    for (int i = 0; i < 2; ++i) {
        ASSERT_TRUE(QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(MarketBuy(0.02))).second);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->AllPositions().size() == 2; }, 5000));
    const double entry = control->AllPositions().first().OpenPrice;
    ASSERT_DOUBLE_EQ(control->AllPositions().last().OpenPrice, entry);
    ASSERT_TRUE(NextFrame());
    const int digits = Charts().ChartDigits();
    trading::PreparedOrder limit;
    limit.Symbol = symbol;
    limit.Side = QStringLiteral("BUY");
    limit.Type = QStringLiteral("LIMIT");
    limit.Volume = 0.01;
    limit.Digits = digits;
    limit.Price = core::PriceRounding::RoundToTick(control->PriceAtY(BelowTheMarket(60).y()), digits);
    limit.Tp = core::PriceRounding::RoundToTick(control->PriceAtY(control->YForPrice(entry) - 6), digits);
    limit.Reference = window->Market().Ticks().BuyPriceFor(symbol);
    ASSERT_TRUE(QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(limit)).second);
    ASSERT_TRUE(QTest::qWaitFor([&] { return control->PendingOrders().size() == 1; }, 5000));

    QList<charting::ChartLabelHit> tags, others;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        NextFrame();
        tags.clear();
        others.clear();
        const auto labels = control->Hits().Labels;
        bool tp = false;
        for (const auto& hit : labels ? *labels : QList<charting::ChartLabelHit>()) {
            (hit.Target.PositionIds.isEmpty() ? others : tags).append(hit);
            tp |= hit.Target.Line && hit.Target.Line->Kind == charting::ChartLineInteraction::Kind::PendingTp;
        }
        return tags.size() == 2 && tp;
    }, 5000)) << tags.size() << " tags";
    const auto meet = [](const charting::ChartHit::Rect& a, const charting::ChartHit::Rect& b) {
        return a.X < b.X + b.W && b.X < a.X + a.W && a.Y < b.Y + b.H && b.Y < a.Y + a.H;
    };
    for (const auto& tag : tags) {
        for (const auto& other : others)
            EXPECT_FALSE(meet(tag.Rect, other.Rect)) << "a label at y " << other.Rect.Y << " over the tag at y " << tag.Rect.Y;
        for (const auto& t : tags)
            if (&t != &tag)
                EXPECT_FALSE(meet(tag.Rect, t.Rect)) << "tags at y " << tag.Rect.Y << " and " << t.Rect.Y;
    }

    // The plate spans (x − 3, K − 11.5) to (x + L + 3, K + 3.5) inside the tag's press rectangle (x − 5, K − 13,
    // L + 10, 19); the rows just inside its outline, above and below the text, are the plate's fill alone.
    // The pointer off the chart, so that no crosshair crosses a tag.
    QTest::mouseMove(window->Window(), QPoint(1, 1));
    ASSERT_TRUE(NextFrame());
    QQuickItem* chart = Item(QStringLiteral("Chart"));
    const QImage shown = window->Window()->grabWindow();
    const qreal dpr = shown.devicePixelRatio();
    for (const auto& tag : tags) {
        const double x = tag.Rect.X + 5, w = tag.Rect.W - 10, k = tag.Rect.Y + 13;
        for (const double row : {k - 10.0, k + 2.0}) {
            // Clear of the plate's rounded corners: the width of the text.
            const QPointF from = chart->mapToScene(QPointF(x, row)) * dpr;
            const QPointF to = chart->mapToScene(QPointF(x + w, row)) * dpr;
            const QRgb fill = shown.pixel(int(std::ceil(from.x())), int(from.y()));
            int differ = 0;
            for (int px = int(std::ceil(from.x())); px <= int(std::floor(to.x())); ++px)
                differ += shown.pixel(px, int(from.y())) != fill;
            EXPECT_EQ(differ, 0) << "pixels unlike the plate in the row " << row << " of the tag at y " << tag.Rect.Y;
        }
    }
    BothThemes(QStringLiteral("chart-tags-beside-a-take-profit"));
}

// Three positions at one price share their entry row: a press on it asks which one; after picking the second,
// the cross on its tag asks to close that position, names its ticket, and closes it alone.
TEST_F(ChartPanelInWindowTest, TheCrossOnAPickedPositionsTagClosesThatPositionAlone) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    window->Market().State().Settings.ConfirmTicketOrders = true;
    charting::ChartControl* control = Panel()->ChartControl();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(QCoro::waitFor(window->Market().Send().PlaceTicketOrderAsync(MarketBuy(0.01))).second);
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == 3 && control->AllPositions().size() == 3; }, 5000));
    QList<api::PositionInfo> held = window->Market().State().Positions;
    std::sort(held.begin(), held.end(), [](const auto& a, const auto& b) { return a.Ticket < b.Ticket; });
    ASSERT_EQ(held.size(), 3);
    ASSERT_DOUBLE_EQ(held[0].OpenPrice, held[2].OpenPrice);
    const api::PositionInfo picked = held[1];
    const auto tagOf = [&](const QString& id, bool withClose) { return PositionTag(id, withClose); };
    // Pressed once all three are painted: a press reads the hits of the frame on screen.
    for (const auto& h : held)
        ASSERT_TRUE(tagOf(h.Id, false)) << h.Id.toStdString();
    const auto tag = tagOf(held[0].Id, false);
    ASSERT_TRUE(tag);
    // The shared entry row, left of the stacked tags: the one place all three positions are.
    const QPoint shared =
        Item(QStringLiteral("Chart"))->mapToScene(QPointF(tag->Rect.X * 0.5, control->YForPrice(held[0].OpenPrice))).toPoint();
    QTest::mouseMove(window->Window(), shared);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, shared);
    ASSERT_TRUE(QTest::qWaitFor([&] { return NamedFrom(window->Window()->contentItem(), QStringLiteral("ChartMenu_3 POSITIONS HERE")); }, 2000));
    QQuickItem* pick = nullptr;
    const QString row = QStringLiteral("ChartMenu_") + api::Tickets::Label(picked.Ticket) + QStringLiteral("  BUY");
    ASSERT_TRUE(QTest::qWaitFor([&] { return (pick = NamedFrom(window->Window()->contentItem(), row)) != nullptr; }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(pick));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return control->Lines().Selected && control->Lines().Selected->Id == picked.Id;
    }, 2000));

    // The cross drawn on the picked position's tag: hovered first, as a hand reaches it.
    const auto picked0 = tagOf(picked.Id, false);
    ASSERT_TRUE(picked0);
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QTest::mouseMove(window->Window(), Centre(picked0->Rect));
    const auto closable = tagOf(picked.Id, true);
    ASSERT_TRUE(closable);
    QTest::mouseMove(window->Window(), Centre(*closable->CloseRect));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(*closable->CloseRect));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    ui::ConfirmOverlay* card = window->Host().PendingConfirm();
    EXPECT_EQ(card->Title(), "CLOSE POSITION");
    EXPECT_TRUE(card->property("message").toString().contains(api::Tickets::Label(picked.Ticket)) ||
                card->property("detail").toString().contains(api::Tickets::Label(picked.Ticket)))
        << card->property("message").toString().toStdString() << " / " << card->property("detail").toString().toStdString();
    EXPECT_TRUE(window->Host().AcceptPendingConfirm());
    ASSERT_TRUE(QTest::qWaitFor([&] { return OpenPositions() == 2; }, 5000));
    QStringList open;
    for (const auto& p : window->Market().State().Positions)
        open << p.Id;
    EXPECT_FALSE(open.contains(picked.Id));
    EXPECT_TRUE(open.contains(held[0].Id));
    EXPECT_TRUE(open.contains(held[2].Id));
}

// The chart menu's display choices are this computer's: each is saved at once and a new window shows the charts as
// they were left (the grid from the account's chart settings); a dragged sub-pane keeps its height the same way.
TEST_F(ChartPanelInWindowTest, TheChartMenusDisplayChoicesAndTheSubpaneHeightAreKept) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    ASSERT_TRUE(NextFrame());
    struct Choice {
        const char* row;
        std::function<bool(const settings::TerminalSettings&)> saved;   // none: kept by the account's chart settings
        std::function<bool(const charting::ChartVisualSettings&)> shown;
    };
    const QList<Choice> choices = {
        {"Show Ask line", [](const settings::TerminalSettings& s) { return s.ShowBidAskLine; },
         [](const charting::ChartVisualSettings& v) { return v.ShowBidAskLines; }},
        {"Show trade history", [](const settings::TerminalSettings& s) { return s.ShowTradeHistory; },
         [](const charting::ChartVisualSettings& v) { return v.ShowTradeHistory; }},
        {"Show grid", {}, [](const charting::ChartVisualSettings& v) { return v.ShowGrid; }},
    };
    charting::ChartControl* control = Panel()->ChartControl();
    const QPointF middle(Item(QStringLiteral("Chart"))->width() * 0.4, control->MainHeight() * 0.5);
    QSignalSpy applied(&Charts(), &app::ChartFeed::VisualApplied);
    QList<bool> wanted;
    for (const Choice& c : choices) {
        SCOPED_TRACE(c.row);
        const bool before = c.shown(control->Model().Visual());
        ASSERT_EQ(ChooseFromChartMenu(middle, QString::fromLatin1(c.row)), QString::fromLatin1(c.row));
        EXPECT_TRUE(QTest::qWaitFor([&] { return c.shown(Charts().Visual()) == !before; }, 3000));
        if (c.saved) {
            EXPECT_EQ(c.saved(SavedSettings()), !before);
        }
        wanted << !before;
    }
    // The grid's save answered: the feed applied the account's copy.
    EXPECT_TRUE(QTest::qWaitFor([&] { return applied.size() >= int(choices.size()) + 1; }, 5000));

    // Position lines, a submenu.
    QQuickItem* chart = Item(QStringLiteral("Chart"));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    QTest::mouseClick(window->Window(), Qt::RightButton, {}, chart->mapToScene(middle).toPoint());
    QQuickItem* sub = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (sub = WithText(window->Window()->contentItem(), QStringLiteral("Position lines"))); }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(sub));
    QQuickItem* off = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (off = NamedFrom(window->Window()->contentItem(), QStringLiteral("ChartMenu_Off"))); }, 2000));
    ASSERT_TRUE(NextFrame());
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(off));
    EXPECT_TRUE(QTest::qWaitFor([&] { return Charts().Visual().PositionLines == u"Off"; }, 2000));
    EXPECT_EQ(SavedSettings().PositionLines, "Off");

    // An indicator in a pane of its own; its divider dragged up 40 pixels.
    ASSERT_TRUE(window->Host().AddIndicator(charting::IndicatorKind::RSI));
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return NextFrame() && control->Model().SubpaneCount() > 0 && control->Layout().MainH > 0 &&
               control->Layout().MainH < control->Height() - control->SubpaneHeight() + 1;
    }, 3000));
    QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
    const double startHeight = control->SubpaneHeight();
    const double divider = control->Layout().MainH;
    const auto at = [&](double y) { return chart->mapToScene(QPointF(chart->width() * 0.4, y)).toPoint(); };
    QTest::mouseMove(window->Window(), at(divider));
    QTest::mousePress(window->Window(), Qt::LeftButton, {}, at(divider));
    QTest::mouseMove(window->Window(), at(divider - 20));
    QTest::mouseMove(window->Window(), at(divider - 40.5));
    QTest::mouseRelease(window->Window(), Qt::LeftButton, {}, at(divider - 40.5));
    const double height = control->SubpaneHeight();
    ASSERT_GT(height, startHeight + 30);
    EXPECT_EQ(SavedSettings().SubpaneHeight, std::nearbyint(height));

    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    control = Panel()->ChartControl();
    EXPECT_EQ(control->SubpaneHeight(), std::nearbyint(height));
    for (int i = 0; i < choices.size(); ++i)
        EXPECT_TRUE(QTest::qWaitFor([&] { return choices[i].shown(control->Model().Visual()) == wanted[i]; }, 5000)) << choices[i].row;
    EXPECT_EQ(control->Model().Visual().PositionLines, "Off");
}

// A right click below the market offers a new order there and an alert below that price: the first opens the
// new-order card on the chart's symbol with the price filled in, the second asks and then adds the alert.
TEST_F(ChartPanelInWindowTest, TheChartMenuOpensANewOrderAtThePriceAndAddsAnAlertThere) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    ASSERT_TRUE(NextFrame());
    const QPointF low = BelowTheMarket();
    const QString row = ChooseFromChartMenu(low, QStringLiteral("New order at "));
    ASSERT_FALSE(row.isEmpty());
    const QString priceText = row.mid(QStringLiteral("New order at ").size()).chopped(1);
    ASSERT_GT(priceText.toDouble(), 0) << row.toStdString();
    app::NewOrderCard* card = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        return window->Cards().NewOrderDialog() && (card = window->Cards().NewOrderDialog()->findChild<app::NewOrderCard*>());
    }, 3000));
    app::OrderTicketViewModel* ticket = card->Vm()->Ticket();
    EXPECT_EQ(ticket->Symbol(), Charts().ChartSymbol());
    EXPECT_EQ(ticket->OrderType(), "LIMIT");
    EXPECT_EQ(ticket->Price(), priceText);
    window->Cards().NewOrderDialog()->Close();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !window->Cards().NewOrderDialog(); }, 3000));

    ASSERT_EQ(ChooseFromChartMenu(low, QStringLiteral("Alert below ")), QStringLiteral("Alert below ") + priceText);
    ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
    EXPECT_EQ(window->Host().PendingConfirm()->Title(), "ADD PRICE ALERT");
    EXPECT_EQ(Vm().ConfirmDetail(), QStringLiteral("Alert when ") + Charts().ChartSymbol() + QStringLiteral(" BELOW ") + priceText + u'.');
    EXPECT_TRUE(window->Host().AcceptPendingConfirm());
    const auto alerted = [&] {
        for (const auto& a : window->Market().Alerts().Alerts())
            if (a.Condition == u"BELOW" && std::abs(a.Price - priceText.toDouble()) < 1e-9)
                return true;
        return false;
    };
    EXPECT_TRUE(QTest::qWaitFor(alerted, 5000)) << Vm().ActionResult().toStdString();
}

// The cross on the tag of a stop loss, shown while the tag is hovered, asks and then takes the stop loss off, for an
// open position and for a pending order alike.
TEST_F(ChartPanelInWindowTest, TheCrossOnAStopLossTagTakesItOff) {
    using Kind = charting::ChartLineInteraction::Kind;
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    auto& rows = window->Vm().Dock()->Positions();
    struct Row {
        const char* what;
        Kind kind;
    };
    for (const Row& row : {Row{"position", Kind::PositionSl}, Row{"pending order", Kind::PendingSl}}) {
        SCOPED_TRACE(row.what);
        QString id;
        if (row.kind == Kind::PositionSl) {
            ASSERT_TRUE(BuyWithStopLoss());
            id = rows.Raw(0)->Info().Id;
        } else {
            id = BuyLimit(true);
            ASSERT_TRUE(Order(id) && Order(id)->SlPrice);
        }
        const auto hasSl = [&] {
            if (row.kind == Kind::PositionSl)
                return rows.Count() > 0 && rows.Raw(0)->Info().SlPrice.has_value();
            return Order(id) && Order(id)->SlPrice.has_value();
        };
        const auto tag = TagOf(row.kind, id, false);
        ASSERT_TRUE(tag);
        QTest::mouseMove(window->Window(), Centre(tag->Rect));
        const auto crossed = TagOf(row.kind, id, true);
        ASSERT_TRUE(crossed) << "the cross shows on the hovered tag";
        QTest::qWait(QGuiApplication::styleHints()->mouseDoubleClickInterval() + 100);
        QTest::mouseMove(window->Window(), Centre(*crossed->CloseRect));
        QTest::mouseClick(window->Window(), Qt::LeftButton, {}, Centre(*crossed->CloseRect));
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
        EXPECT_EQ(window->Host().PendingConfirm()->Title(), "REMOVE SL");
        EXPECT_TRUE(window->Host().AcceptPendingConfirm());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !hasSl(); }, 5000)) << Vm().ActionResult().toStdString();
    }
}

// A pending order's entry line dropped at a new level: whether the move is cancelled, refused or fails, the line
// goes back to the order's level; once a move goes through the line follows the order from then on.
TEST_F(ChartPanelInWindowTest, APendingOrdersDroppedLineGoesBackUnlessTheMoveGoesThrough) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    const QString id = BuyLimit(false);
    ASSERT_TRUE(Order(id));
    charting::ChartControl* control = Panel()->ChartControl();
    QSignalSpy dropped(control, &charting::ChartControl::PendingPriceDragCommitted);
    const auto book = [&] { return Order(id) ? Order(id)->Price : 0.0; };
    const auto shown = [&] { return control->PendingById(id) ? control->PendingById(id)->EntryPrice : 0.0; };
    struct Outcome {
        const char* what;
        const char* fault;   // the server's answer to the move, when it is not the real one
        bool accept;
    };
    const QList<Outcome> outcomes = {
        {"cancelled", nullptr, false},
        {"refused", R"({"path":"/api/trade/orders/","method":"PATCH","status":400,"error":"INVALID_PRICE"})", true},
        {"failed", R"({"path":"/api/trade/orders/","method":"PATCH","status":500})", true},
        {"through", nullptr, true},
    };
    for (const Outcome& o : outcomes) {
        SCOPED_TRACE(o.what);
        const double level = book();
        const qsizetype drops = dropped.size();
        DragLine(level, 20);
        ASSERT_EQ(dropped.size(), drops + 1);
        const double moved = dropped.last().at(1).toDouble();
        ASSERT_LT(moved, level);
        EXPECT_EQ(shown(), moved) << "held while the card asks";
        ASSERT_TRUE(QTest::qWaitFor([&] { return window->Host().ConfirmOpen(); }, 2000));
        if (o.fault)
            Control("/dev/fault", o.fault);
        if (o.accept)
            EXPECT_TRUE(window->Host().AcceptPendingConfirm());
        else
            QTest::keyClick(window->Window(), Qt::Key_Escape);
        const double expected = std::string_view(o.what) == "through" ? moved : level;
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->Host().IsBusy(app::WindowActions::OriginRow(id)) && book() == expected; }, 5000));
        EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == expected; }, 3000)) << shown() << " " << expected;
        QTest::qWait(300);
        EXPECT_EQ(shown(), expected);
        ASSERT_TRUE(NextFrame());
    }
    // The order moved elsewhere (the dock's card): the chart holds nothing of the drop any more.
    const double elsewhere = core::PriceRounding::RoundToTick(book() - 40 * core::PriceRounding::TickSize(Order(id)->Digits), Order(id)->Digits);
    const auto modified = QCoro::waitFor(window->Market().Changes().ModifyPendingOrderAsync(id, elsewhere, api::SlTpChange::Keep, api::SlTpChange::Keep));
    ASSERT_TRUE(modified.second) << modified.first.toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return shown() == elsewhere; }, 3000)) << shown();
}

// The chart's money readouts come from the symbol's terms and the ticket: one lot's point value of the chart's symbol,
// the ticket's lot size as the tools' lots, both following a new lot size and another symbol.
TEST_F(ChartPanelInWindowTest, TheChartsMoneyReadoutsFollowTheLotsAndTheSymbol) {
    Open();
    ASSERT_TRUE(SignIn());
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot()); }, 10000));
    charting::ChartControl* control = Panel()->ChartControl();
    const auto pointValue = [&](const QString& symbol) {
        const api::SymbolInfo info = window->Market().State().Symbols.value(symbol.toUpper());
        return trading::FxMoney::PointValue(1, info.ContractSize, info.Digits, window->Market().Ticks().RateFor(symbol));
    };
    const QString first = Charts().ChartSymbol();
    ASSERT_TRUE(pointValue(first));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->PointValuePerLotValue() == pointValue(first); }, 3000))
        << control->PointValuePerLotValue().value_or(-1);
    app::OrderTicketViewModel* ticket = window->Vm().Ticket();
    EXPECT_EQ(control->DefaultLotsValue(), app::OrderTicketViewModel::Parse(ticket->Volume()));

    auto* lots = Item(QStringLiteral("OcLots"));
    ASSERT_TRUE(lots);
    QTest::mouseClick(window->Window(), Qt::LeftButton, {}, PlacedCentre(lots));
    QTest::keyClick(window->Window(), Qt::Key_A, Qt::ControlModifier);
    for (const char c : {'0', '.', '0', '7'})
        QTest::keyClick(window->Window(), c);
    QTest::keyClick(window->Window(), Qt::Key_Return);
    EXPECT_EQ(control->DefaultLotsValue(), std::optional<double>(0.07));

    const QString other = first.compare(u"USDJPY", Qt::CaseInsensitive) == 0 ? QStringLiteral("EURUSD") : QStringLiteral("USDJPY");
    ASSERT_TRUE(pointValue(other));
    ASSERT_NE(pointValue(other), pointValue(first));
    (void)QCoro::waitFor(Charts().SelectChartAsync(other, Charts().ChartTf()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return control->Model().Symbol == other && control->PointValuePerLotValue() == pointValue(other); }, 10000))
        << control->Model().Symbol.toStdString() << " " << control->PointValuePerLotValue().value_or(-1);
    EXPECT_EQ(control->DefaultLotsValue(), app::OrderTicketViewModel::Parse(ticket->Volume()));
}


// The ask line and its plate read the chart's quote: every tick moves it, not only the chart's load.
TEST_F(ChartPanelInWindowTest, TheAskPlateFollowsTheTicks) {
    const QString symbol = QStringLiteral("EURUSD");
    MoveMarket(symbol, 1.10000, 1.10020);
    Open();
    ASSERT_TRUE(SignIn());
    (void)QCoro::waitFor(Charts().SelectChartAsync(symbol, QStringLiteral("H1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), symbol); }, 10000));
    charting::ChartControl* control = Panel()->ChartControl();
    const int loads = int(Charts().SingleSlot()->LoadGeneration);
    for (const auto& [bid, ask] : {std::pair{1.10250, 1.10270}, std::pair{1.09810, 1.09830}}) {
        MoveMarket(symbol, bid, ask);
        const double buy = window->Market().Ticks().BuyPriceFor(symbol, bid, ask);
        const double sell = window->Market().Ticks().SellPriceFor(symbol, bid, ask);
        EXPECT_TRUE(QTest::qWaitFor([&] { return control->Model().Ask == buy && control->Model().Bid == sell; }, 5000))
            << control->Model().Ask << " for " << buy;
        EXPECT_EQ(control->Model().AskLinePrice(), buy);
        EXPECT_EQ(control->Model().RawAsk, ask);
    }
    ASSERT_TRUE(NextFrame());
    BothThemes(QStringLiteral("chart-ask-plate"));
    EXPECT_EQ(int(Charts().SingleSlot()->LoadGeneration), loads) << "the quote came by ticks, not by a reload";
}

// The dev server's market ticking on its own, as a broker's feed does.
class LiveChartInWindowTest : public ChartPanelInWindowTest {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("50")}; }
};

// M1 on a live market: the bar the ticks build opens where the history's last bar closed, within one tick's move,
// both for the bar that was forming when the chart opened and for the next minute's bar the ticks start.
TEST_F(LiveChartInWindowTest, TheLiveMinuteBarOpensWhereTheHistorysLastBarClosed) {
    Open();
    ASSERT_TRUE(SignIn());
    const QString symbol = QStringLiteral("EURUSD");
    (void)QCoro::waitFor(Charts().SelectChartAsync(symbol, QStringLiteral("M1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Fed(Charts().SingleSlot(), symbol, QStringLiteral("M1")); }, 10000));
    const auto series = [&] { return Charts().SingleSlot()->Series.get(); };
    ASSERT_GE(series()->Candles().size(), 2);
    charting::ChartControl* control = Panel()->ChartControl();
    // The largest move from one tick to the next, read off the chart's own bid.
    double lastBid = control->Model().Bid, largestStep = 0;
    QObject ticks;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, &ticks, [&] {
        const double bid = control->Model().Bid;
        if (lastBid > 0 && bid > 0)
            largestStep = std::max(largestStep, std::abs(bid - lastBid));
        lastBid = bid;
    });
    watch.start(5);
    const auto joins = [&](qsizetype at) {
        const QList<charting::Candle>& bars = series()->Candles();
        return std::abs(bars[at].O - bars[at - 1].C);
    };
    // The bar forming when the chart opened, once a few ticks have moved it.
    const qint64 opened = series()->LastBucketStartMs();
    const int loads = int(Charts().SingleSlot()->LoadGeneration);
    QTest::qWait(1000);
    ASSERT_GT(largestStep, 0) << "the market did not tick";
    if (series()->LastBucketStartMs() == opened)
        EXPECT_LE(joins(series()->Candles().size() - 1), largestStep + 1e-9);
    // The next minute's bar, started by the ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return series()->LastBucketStartMs() > opened; }, 65000));
    QTest::qWait(200);
    watch.stop();
    const QList<qint64>& starts = series()->BucketStarts();
    ASSERT_EQ(starts.last() - starts[starts.size() - 2], series()->BucketMs());
    EXPECT_LE(joins(series()->Candles().size() - 1), largestStep + 1e-9)
        << series()->Candles().last().O << " after " << series()->Candles()[series()->Candles().size() - 2].C;
    EXPECT_EQ(int(Charts().SingleSlot()->LoadGeneration), loads) << "the bars came by ticks, not by a reload";
}

}  // namespace
}  // namespace ondel::test
