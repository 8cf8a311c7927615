/*
 * Takes one card through a failed check, a download, a second failure, a successful retry and
 * closing. The stages share one window, driver and flow, so each starts from the state the
 * previous one left and they cannot be reordered freely. Changes on screen are awaited for up to
 * two seconds, because they may need turns of the event loop.
 */
#include "UpdateCardWindow.h"

#include "app/views/UpdateRequiredCard.h"
#include "shared/client/UpdateService.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/Theme.h"

#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

// Its own namespace: the using-directives must not reach the test files built beside it.
namespace update_card_test {

using namespace ondel;
using namespace ondel::app;
using client::UpdateRequiredFlow;
using app::test::CardWindow;
using app::test::StubDriver;

TEST(UpdateRequiredCard, CoversTheWindowRetriesAfterAFailureAndClosesOnlyByClose) {
    CardWindow w;
    StubDriver driver;
    // The failure flag goes up before Set signals, so whoever reacts to the signal already sees a
    // failed check.
    driver.onCheck = [&] {
        driver.failed = true;
        driver.Set("update check failed: network error: refused");
    };
    // The second version is the one the card names, as the v2.1.0 in its first line shows.
    UpdateRequiredFlow flow(&driver, {"2.0.0", "2.1.0"}, true);
    QString errors;
    w.shown = UpdateRequiredCard::ShowOver(w.engine, &w.window, &flow, "acme-42 · v1.9.0", &errors);
    ASSERT_TRUE(w.shown.Card) << errors.toStdString();
    ASSERT_TRUE(w.shown.Handle);
    EXPECT_EQ(w.shown.Handle->Key(), "update-required");
    EXPECT_EQ(w.shown.Handle->Options().ScrimOpacity, 1.0);
    EXPECT_TRUE(w.shown.Handle->Options().Modal);
    EXPECT_EQ(w.Find("UpdateLine")->property("text").toString(),
              "This version is no longer supported. Updating to v2.1.0…");
    EXPECT_EQ(w.Find("UpdateSecondLine")->property("text").toString(), "Open positions stay on the server.");
    EXPECT_EQ(w.Find("UpdateFooter")->property("text").toString(), "acme-42 · v1.9.0");

    flow.StartAsync();
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));
    EXPECT_TRUE(w.Shows("UpdateError"));
    // The card shows its own sentence, not the driver's raw text with "network error: refused".
    EXPECT_EQ(w.Find("UpdateError")->property("text").toString(), "Can't reach the update server");
    EXPECT_FALSE(w.Shows("UpdateBar"));

    // Escape and a press beside the card do nothing: the card cannot be dismissed.
    QTest::keyClick(&w.window, Qt::Key_Escape);
    QTest::mouseClick(&w.window, Qt::LeftButton, {}, QPoint(5, 5));
    // Lets a close that was only queued take effect, so that the next check would notice it.
    QCoreApplication::processEvents();
    EXPECT_TRUE(w.shown.Handle->IsOpen());

    // A download the window's own check started drives the card too.
    driver.failed = false;
    // No StartAsync here: the signal alone moves the card from retry to the bar, and "42%" in the
    // text becomes the value 42.
    driver.Set("downloading v2.1.0… 42%");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateBar"); }, 2000));
    EXPECT_FALSE(w.Shows("UpdateRetry"));
    EXPECT_EQ(w.Find("UpdateBar")->property("value").toDouble(), 42);
    driver.failed = true;
    driver.Set("update check failed: network error: reset");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateRetry"); }, 2000));

    // Retry runs a new attempt; once the update is there the card applies it and restarts.
    driver.onCheck = [&] {
        // The new hook must be in place before the click, since the click starts the check that
        // runs it.
        driver.failed = false;
        driver.ready = true;
        driver.Set("Update available · v2.1.0");
    };
    w.Click("UpdateRetry");
    ASSERT_TRUE(QTest::qWaitFor([&] { return w.Shows("UpdateBar"); }, 2000));
    // This status carries no percentage, yet the bar stands at 100 once the update is ready.
    EXPECT_EQ(w.Find("UpdateBar")->property("value").toDouble(), 100);
    // The hook signals readiness and the check then returns as well, but the update must be
    // applied just once.
    EXPECT_EQ(driver.applies, 1);
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Applying);

    w.Click("UpdateClose");
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w.window.isVisible(); }, 2000));
}

}  // namespace update_card_test
