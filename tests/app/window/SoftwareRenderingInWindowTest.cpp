#include "WindowFixture.h"

#include "app/services/ChartFeed.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/charting/ChartHostItem.h"

#include <QDateTime>
#include <QPainter>
#include <QQuickItemGrabResult>
#include <QSGRendererInterface>

namespace ondel::test {
namespace {

// The signed-in window on the software scene graph, which the terminal picks where the only GPU is the CPU (and
// where software rendering is asked for). That renderer repaints only what changed from frame to frame.
class SoftwareRenderingInWindow : public WindowFixture {
protected:
    QStringList ExtraServerArgs() const override { return {QStringLiteral("--tick-ms"), QStringLiteral("0")}; }

    void SetUp() override {
        _api = QQuickWindow::graphicsApi();
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        WindowFixture::SetUp();
    }
    void TearDown() override {
        WindowFixture::TearDown();
        QQuickWindow::setGraphicsApi(_api);
    }

    QQuickItem* Item(const QString& name) { return FindIn(window->Window()->contentItem(), name); }
    QRect SceneRect(const QString& name) {
        QQuickItem* item = Item(name);
        return item ? item->mapRectToScene(QRectF(0, 0, item->width(), item->height())).toAlignedRect() : QRect();
    }
    // The window's content as a renderer that starts now paints it.
    QImage FreshRender() {
        QQuickWindow* w = window->Window();
        const QSharedPointer<QQuickItemGrabResult> grab = w->contentItem()->grabToImage();
        if (!grab)
            return {};
        bool ready = false;
        QObject::connect(grab.data(), &QQuickItemGrabResult::ready, w, [&ready] { ready = true; });
        if (!QTest::qWaitFor([&] { return ready; }, 5000))
            return {};
        QImage image(grab->image().size(), QImage::Format_RGB32);
        image.fill(w->color());
        QPainter(&image).drawImage(0, 0, grab->image());
        return image;
    }

private:
    QSGRendererInterface::GraphicsApi _api = QSGRendererInterface::Unknown;
};

// After sign-in the chart adds layers, tiles and crosshair pieces frame by frame (prices move, the pointer crosses
// it): what the window shows is what a fresh paint of the same scene shows, and nothing of the chart lies over the
// market watch, the chart's toolbar or the top of the window. The tape scrolls and the clock runs between the two
// pictures: their rows are left out.
TEST_F(SoftwareRenderingInWindow, TheSignedInWindowShowsWhatAFreshPaintShows) {
    Open({1600, 1000});
    ASSERT_EQ(window->Window()->rendererInterface()->graphicsApi(), QSGRendererInterface::Software);
    ASSERT_TRUE(SignIn());
    auto* chart = qobject_cast<chartui::ChartHostItem*>(Item(QStringLiteral("Chart")));
    ASSERT_TRUE(chart);
    ASSERT_TRUE(QTest::qWaitFor([&] {
        const app::ChartFeed::ChartSlot* slot = window->Market().Charts().SingleSlot();
        return slot && slot->Series && !slot->Series->Candles().isEmpty() && window->Vm().Ticket()->HasPrice();
    }, 10000));
    const QString symbol = window->Vm().Ticket()->Symbol();
    const double bid = window->Market().Ticks().SellPriceFor(symbol);
    ASSERT_GT(bid, 0);
    for (int i = 1; i <= 4; ++i) {
        const qint64 builds = chart->Counters().Builds;
        MoveMarket(symbol, bid * (1 + 0.0004 * (i % 2 ? i : -i)), bid * (1 + 0.0004 * (i % 2 ? i : -i)) + 0.0002);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart->Counters().Builds > builds; }, 5000)) << i;
        ASSERT_TRUE(NextFrame());
    }
    const QPoint inChart = chart->mapToScene(QPointF(chart->width() * 0.5, chart->height() * 0.4)).toPoint();
    for (const QPoint& at : {inChart, inChart + QPoint(40, 25), inChart + QPoint(-90, 60)}) {
        const qint64 crossed = chart->CrosshairRenders();
        QTest::mouseMove(window->Window(), at);
        ASSERT_TRUE(QTest::qWaitFor([&] { return chart->CrosshairRenders() > crossed; }, 5000));
        ASSERT_TRUE(NextFrame());
    }
    Shot(QStringLiteral("app-software-live-dark"));

    const QRect tape = SceneRect(QStringLiteral("TapeView"));
    const QRect status = SceneRect(QStringLiteral("StatusBarView"));
    ASSERT_FALSE(tape.isEmpty());
    ASSERT_FALSE(status.isEmpty());
    // Pixels that differ between two pictures, outside the rows of the tape and the status bar.
    QRect where;
    const auto differ = [&](const QImage& a, const QImage& b) {
        int count = 0;
        where = QRect();
        for (int y = 0; y < a.height(); ++y) {
            if ((y >= tape.top() && y <= tape.bottom()) || (y >= status.top() && y <= status.bottom()))
                continue;
            for (int x = 0; x < a.width(); ++x)
                if (a.pixel(x, y) != b.pixel(x, y)) {
                    ++count;
                    where |= QRect(x, y, 1, 1);
                }
        }
        return count;
    };
    // The market watch's cells flash a moment after a price move: the window has settled once two pictures agree.
    QImage shown = window->Window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    bool settled = false;
    for (int i = 0; i < 20 && !settled; ++i) {
        QTest::qWait(250);
        const QImage again = window->Window()->grabWindow().convertToFormat(QImage::Format_RGB32);
        settled = differ(shown, again) == 0;
        shown = again;
    }
    ASSERT_TRUE(settled);
    // The clocks turn together on the wall clock's second: both pictures are taken inside one second.
    QTest::qWait(int(1100 - QDateTime::currentMSecsSinceEpoch() % 1000));
    ASSERT_TRUE(NextFrame());
    shown = window->Window()->grabWindow().convertToFormat(QImage::Format_RGB32);
    const QImage fresh = FreshRender();
    ASSERT_EQ(shown.size(), fresh.size());
    const int differing = differ(shown, fresh);
    // A countdown plate may turn its second between the pictures; a misplaced chart covers tens of thousands.
    EXPECT_LT(differing, 400) << "in " << where.x() << "," << where.y() << " " << where.width() << "x" << where.height();

    // A theme switch repaints every layer in place.
    ui::ThemeService::Apply(QStringLiteral("light"), false, nullptr);
    ASSERT_TRUE(NextFrame());
    Shot(QStringLiteral("app-software-live-light"));
    ui::ThemeService::Apply(QStringLiteral("dark"), false, nullptr);
}

}  // namespace
}  // namespace ondel::test
