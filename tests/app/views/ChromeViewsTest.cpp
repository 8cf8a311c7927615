/*
 * Loads the real top bar, tape, account details panel and account switcher in small scenes and
 * checks them through object names, texts, colours and clicks. The tests write to the models and
 * read the items, so they cover the bindings between the two; the models' own rules are assumed.
 * Clicks come back as signals, from the QML root for the bar, the tape and the details, and from
 * the model for the switcher. Most changes are visible at once, and the test waits where items are
 * created late, an answer is loaded or a menu opens and closes.
 */
#include "ViewScene.h"

#include "app/viewmodels/AccountDetailsViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/SwitchAccountViewModel.h"
#include "app/viewmodels/TapeScroll.h"
#include "shared/io/Json.h"
#include "shared_ui/ThemeService.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::app;
using ondel::api::ApiResult;
using ondel::api::LinkedAccount;
using ondel::app::test::ViewScene;
using ondel::ui::ThemeService;

namespace {

// The model asks this surface whether the terminal is live. Changing the field tells nobody, so a
// test that does so after loading has to emit the model's signal itself.
struct FakeChart : ChartPanelSurface {
    bool live = true;
    bool IsLive() const override { return live; }
    void SetChartSub(const QString&) override {}
    void SetMarginZone(int) override {}
};

// Searches breadth first through the visual children, root included, and returns the first match.
// It serves repeated rows, where the same names occur once per row and a search of the whole scene
// couldn't tell them apart. The root must not be null.
QQuickItem* Part(QQuickItem* root, const QString& name) {
    QList<QQuickItem*> stack{root};
    while (!stack.isEmpty()) {
        auto* item = stack.takeFirst();
        if (item->objectName() == name)
            return item;
        stack.append(item->childItems());
    }
    return nullptr;
}

// A missing item gives a marker text, and in ColorOf an invalid colour, so a wrong name fails the
// comparison instead of crashing the test.
QString TextOf(QQuickItem* item) { return item ? item->property("text").toString() : QStringLiteral("<missing>"); }
QColor ColorOf(QQuickItem* item) { return item ? item->property("color").value<QColor>() : QColor(); }

// Room below the bar for its menu.
const QByteArray kTopBar = R"(
import QtQuick
import Ondel.App
Item {
    property alias vm: bar.vm
    TopBar { id: bar; objectName: "Bar"; width: parent.width }
}
)";

// The chart comes before the model that refers to it, and the scene comes last so that it goes
// before the model it is bound to.
struct TopBarFixture : ::testing::Test {
    FakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc()};
    std::unique_ptr<ViewScene> scene;

    void Build() {
        scene = std::make_unique<ViewScene>(kTopBar, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{1280, 320});
        ASSERT_TRUE(scene->Root()) << scene->Errors().toStdString();
    }
};

}  // namespace

TEST_F(TopBarFixture, CellsFollowTheViewModel) {
    vm.SetChartSymbol("EURUSD");
    vm.SetChartSymbolDescription("Euro vs US Dollar");
    vm.SetAccountNumber("1001");
    // Blanks and lower case are deliberate: the mode must still be recognised as live.
    vm.SetAccountMode(" live ");
    vm.SetEquityText("10,480.25");
    vm.SetMarginLevelText("499.06%");
    vm.SetUserName("Ann Lee");
    // An ASSERT inside Build leaves only Build, so this wrapper is needed to stop the test before
    // it uses a missing scene.
    ASSERT_NO_FATAL_FAILURE(Build());

    // Signed out: no time, so no date and time cell; the others stay.
    EXPECT_FALSE(scene->Find("DateTimeCell")->isVisible());
    vm.SetTopDate("THU 17 DEC");
    vm.SetTopTime("10:42:07");
    EXPECT_TRUE(scene->Find("DateTimeCell")->isVisible());
    EXPECT_EQ(TextOf(scene->Find("TopTimeText")), "10:42:07");

    EXPECT_EQ(TextOf(scene->Find("ChartSymbol")), "EURUSD");
    // The trailing blank is part of the displayed text.
    EXPECT_EQ(TextOf(scene->Find("AccountNumberText")), "1001 ");
    // A live terminal on a live account shows the live badge only.
    EXPECT_TRUE(scene->Find("BadgeLive")->isVisible());
    EXPECT_FALSE(scene->Find("BadgeDemo")->isVisible());
    vm.SetAccountMode("DEMO");
    EXPECT_FALSE(scene->Find("BadgeLive")->isVisible());
    EXPECT_TRUE(scene->Find("BadgeDemo")->isVisible());
    EXPECT_EQ(TextOf(scene->Find("BadgeDemo")), "DEMO");
    EXPECT_NE(ColorOf(scene->Find("BadgeDemo")), ColorOf(scene->Find("BadgeLive")));

    // Stale feed: equity and margin level turn the stale colour, and back.
    const QColor txt = ColorOf(scene->Find("EquityValue"));
    vm.SetFeedStale(true);
    EXPECT_NE(ColorOf(scene->Find("EquityValue")), txt);
    // Both values must share one stale colour.
    EXPECT_EQ(ColorOf(scene->Find("EquityValue")), ColorOf(scene->Find("MarginValue")));
    vm.SetFeedStale(false);
    EXPECT_EQ(ColorOf(scene->Find("EquityValue")), txt);

    // No avatar: the initials show; a picture replaces them in place.
    EXPECT_TRUE(scene->Find("UserInitials")->isVisible());
    EXPECT_EQ(TextOf(scene->Find("UserInitials")), vm.UserInitials());
    // Any non-null image will do, so a small plain one is enough.
    QImage avatar(8, 8, QImage::Format_ARGB32);
    avatar.fill(Qt::red);
    vm.SetUserAvatar(avatar);
    EXPECT_FALSE(scene->Find("UserInitials")->isVisible());
    EXPECT_TRUE(scene->Find("UserAvatarImage")->isVisible());
}

TEST_F(TopBarFixture, ThemeGlyphNamesTheVariantShown) {
    ASSERT_NO_FATAL_FAILURE(Build());
    ThemeService::Apply("light", false, nullptr);
    EXPECT_EQ(TextOf(scene->Find("ThemeGlyph")), "\u2600 LIGHT");
    // Dark is applied last, so the shared theme is left dark for later tests.
    ThemeService::Apply("dark", false, nullptr);
    EXPECT_EQ(TextOf(scene->Find("ThemeGlyph")), "\u263E DARK");
}

TEST_F(TopBarFixture, PressesRaiseOneRequestEach) {
    vm.SetUserName("Ann Lee");
    vm.SetAccountMode("LIVE");
    vm.SetAccountNumber(" 1001 ");
    ASSERT_NO_FATAL_FAILURE(Build());
    // These signals are declared in QML and have no C++ member to point to, so the spies take them
    // by their signature text.
    QSignalSpy command(scene->Find("Bar"), SIGNAL(commandLineRequested()));
    QSignalSpy theme(scene->Find("Bar"), SIGNAL(themeToggleRequested()));
    QSignalSpy switcher(scene->Find("Bar"), SIGNAL(switchAccountRequested()));
    QSignalSpy signOut(scene->Find("Bar"), SIGNAL(signOutRequested(bool)));
    QSignalSpy settings(scene->Find("Bar"), SIGNAL(settingsRequested()));
    QSignalSpy personal(scene->Find("Bar"), SIGNAL(personalAreaRequested()));

    scene->Click(scene->Find("CommandLine"));
    // The theme cell must respond to the right button too.
    scene->Click(scene->Find("ThemeCell"), Qt::RightButton);
    EXPECT_EQ(command.count(), 1);
    EXPECT_EQ(theme.count(), 1);

    // A Qt Quick popup is not itself a visual item, so the menu is looked up among the QObject
    // children and read through its properties.
    auto* menu = scene->Find("Bar")->findChild<QObject*>("UserMenu");
    ASSERT_TRUE(menu);
    scene->Click(scene->Find("UserCell"));
    // opened turns true once the opening transition has ended; before that the entries might not
    // be in place for a click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    // The mode is shown capitalised and the number without the blanks it was set with.
    EXPECT_EQ(TextOf(scene->Find("MenuAccountLine")), "Live \u00B7 1001");
    scene->Click(scene->Find("SwitchAccountItem"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000));
    EXPECT_EQ(switcher.count(), 1);
    // The sum catches an entry that raises a neighbour's request as well as its own.
    EXPECT_EQ(signOut.count() + settings.count() + personal.count(), 0);

    // A second press on the cell while the menu is open closes it.
    QTest::qWait(400);
    scene->Click(scene->Find("UserCell"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    scene->Click(scene->Find("UserCell"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !menu->property("visible").toBool(); }, 1000));

    QTest::qWait(400);
    scene->Click(scene->Find("UserCell"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 1000));
    scene->Click(scene->Find("SignOutItem"));
    ASSERT_EQ(signOut.count(), 1);
    // A plain sign-out from the menu passes false.
    EXPECT_FALSE(signOut.first().first().toBool());
}

namespace {

const QByteArray kTape = R"(
import QtQuick
import Ondel.App
Tape {}
)";

}  // namespace

TEST(TapeView, CopiesCoverTheViewportAndTheStripScrollsOnlyWhileLive) {
    FakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc()};
    for (const auto& s : {"EURUSD", "GBPUSD", "XAUUSD"})
        vm.LiveTape().Append(std::make_shared<TapeItemViewModel>(s, "1.08530", "+0.12%", true));
    ViewScene scene(kTape, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{1000, 22});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();

    auto* viewport = scene.Find("LiveTapeViewport");
    // Copies are created and sized after loading, and a width of 1 or less would make the division
    // below meaningless.
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("TapeCopy").size() >= 2 && scene.FindAll("TapeCopy").first()->width() > 1; }, 2000));
    const double copyWidth = scene.FindAll("TapeCopy").first()->width();
    // One copy more than the viewport needs, because the strip shifts left by up to a copy before
    // it wraps. For example, a viewport of 900 and copies of 400 give ceil(2.25) + 1 = 4. The
    // limits are 2 and 12.
    const int wanted = std::clamp(int(std::ceil(viewport->width() / copyWidth)) + 1, 2, 12);
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("TapeCopy").size() == wanted; }, 1000));
    // Every copy shows the same items.
    EXPECT_EQ(scene.FindAll("TapeItem").size(), 3 * wanted);

    auto* scroll = scene.Root()->property("scroll").value<TapeScroll*>();
    ASSERT_TRUE(scroll);
    EXPECT_DOUBLE_EQ(scroll->CopyWidth(), copyWidth);
    // Moving the strip is one translation, driven by time; at the wrap it jumps back by one copy width.
    scroll->SetOffset(-copyWidth + 0.5);
    // At 38 px/s the step is 1.254 px, from 0.5 short of the wrap to 0.754 past it, so the offset
    // is -0.754 whatever the copy width. No events run between these calls, so the strip's own
    // timer can't add a step.
    scroll->Advance(0.033);
    EXPECT_NEAR(scroll->Offset(), 0.5 - 0.033 * TapeScroll::PxPerSecond, 1e-9);

    // Its timer steps only while the strip can move: live, in a shown window.
    QObject* step = scene.Root()->findChild<QObject*>("TapeStep");
    ASSERT_TRUE(step);
    // Whether the test window counts as idle depends on the platform it runs on, so the expected
    // timer state follows that flag.
    const bool shown = !scene.Root()->property("windowIdle").toBool();
    EXPECT_EQ(step->property("running").toBool(), shown);

    // The field is changed behind the model's back, so the signal is emitted by hand to make the
    // bindings read it again.
    chart.live = false;
    emit vm.IsLiveChanged();
    const double still = scroll->Offset();
    // The scroller itself must refuse to move, apart from the timer being stopped.
    scroll->Advance(0.2);
    EXPECT_EQ(scroll->Offset(), still);
    EXPECT_FALSE(step->property("running").toBool()) << "no timer for a strip that cannot move";

    // A press on an item names its symbol.
    QSignalSpy requested(scene.Root(), SIGNAL(symbolRequested(QString)));
    // The strip is put back and a frame drawn before the press, so that the item is where the
    // click is aimed. The strip is not live at this point, and its items must still respond.
    scroll->restart();
    scene.Frame();
    scene.Click(scene.FindAll("TapeItem").first());
    ASSERT_EQ(requested.count(), 1);
    EXPECT_EQ(requested.first().first().toString(), "EURUSD");
}

TEST(TapeView, StaleFeedShowsItsNote) {
    FakeChart chart;
    MainViewModel vm{chart, {"Acme", "ACM> ", "Acme Markets", false}, QDateTime::currentDateTimeUtc()};
    ViewScene scene(kTape, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{600, 22});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    // An empty tape keeps two empty copies and does not move.
    EXPECT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("TapeCopy").size() == 2; }, 1000));
    EXPECT_FALSE(scene.Find("TapeStaleMark")->isVisible());
    // The markup is there on purpose: the note has to show it as literal characters, while a QML
    // Text left at its default format would render it.
    vm.SetFeedStaleText("<b>STALE</b> 12s");
    vm.SetFeedStale(true);
    EXPECT_TRUE(scene.Find("TapeStaleMark")->isVisible());
    EXPECT_EQ(scene.Find("TapeStaleMark")->property("textFormat").toInt(), int(Qt::PlainText));
}

namespace {

const QByteArray kDetails = R"(
import QtQuick
import Ondel.App
AccountDetailsPanel {}
)";

}  // namespace

TEST(AccountDetailsView, ShowsTheRowsOfTheLatestAnswerAndRaisesItsTwoRequests) {
    AccountDetailsViewModel vm;
    // The plan without a title and the stop-out level of zero are expected to give no row.
    const auto doc = ondel::io::JsonDocument::Parse(QByteArray(
        R"({"fullName":"Ann Lee","accountPlan":{"code":"x"},"leverage":"200","currency":"USD","marginCallLevel":37.5,"stopOutLevel":0})"));
    vm.Set(doc.Root(), "1001", "Acme-Demo");
    ViewScene scene(kDetails, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{460, 420});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();

    QStringList shown;
    // Reading label and value from within the same row keeps the pairs together.
    for (auto* row : scene.FindAll("DetailRow"))
        shown.append(TextOf(Part(row, "Label")) + "=" + TextOf(Part(row, "Value")));
    EXPECT_EQ(shown, (QStringList{"Account=1001", "Name=Ann Lee", "Leverage=1:200", "Currency=USD", "Margin call=37.5%", "Server=Acme-Demo"}));

    // With an empty document the account and the server remain, since both are passed beside it.
    // The view follows without a wait.
    vm.Set({}, "1001", "Acme-Demo");
    EXPECT_EQ(scene.FindAll("DetailRow").size(), 2);

    QSignalSpy closed(scene.Root(), SIGNAL(closeRequested()));
    QSignalSpy forgot(scene.Root(), SIGNAL(forgetRequested()));
    scene.Click(scene.Find("CloseButton"));
    scene.Click(scene.Find("ForgetLink"));
    EXPECT_EQ(closed.count(), 1);
    EXPECT_EQ(forgot.count(), 1);
}

namespace {

const QByteArray kSwitch = R"(
import QtQuick
import Ondel.App
SwitchAccountPanel {}
)";

LinkedAccount Linked(const QString& number, const QString& plan, const QString& name) {
    LinkedAccount a;
    a.AccountNumber = number;
    a.AccountMode = "LIVE";
    a.Plan = plan;
    a.FullName = name;
    return a;
}

using Result = ApiResult<QList<LinkedAccount>>;

// A coroutine that finishes without suspending. The result is taken by value so that it lives in
// the coroutine's own frame and not in the caller's temporary.
QCoro::Task<Result> Answer(Result result) { co_return result; }

}  // namespace

TEST(SwitchAccountView, ListsTheLinkedAccountsAndPicksOne) {
    // With a null brand image the panel falls back to the initial taken from the code.
    SwitchAccountViewModel vm("acme", QImage());
    vm.SetCurrent({"1001", "Ann Lee", "", true, "USD", 10250.5});
    ViewScene scene(kSwitch, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{480, 520});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();

    EXPECT_EQ(TextOf(scene.Find("CurrentPlan")), "Trading account");
    EXPECT_EQ(TextOf(scene.Find("ModeText")), "DEMO");
    EXPECT_EQ(TextOf(scene.Find("CurrentBalance")), "Balance 10,250.50 USD");
    EXPECT_EQ(TextOf(scene.Find("BrandInitial")), "A");
    EXPECT_FALSE(scene.Find("BrandImage")->isVisible());
    // Nothing has been loaded yet, so the empty list takes no place on the card.
    EXPECT_FALSE(scene.Find("AccountList")->isVisible());

    // LoadAsync is given the function that fetches, not a fetched result. The second account has
    // no plan and a name with markup, and it must still get a row.
    vm.LoadAsync([] { return Answer(Result::Success({Linked("2002", "Pro", "Ann Lee"), Linked("3003", "", "<b>Bo</b>")}, 200)); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return scene.FindAll("AccountRow").size() == 2; }, 2000));
    EXPECT_TRUE(scene.Find("AccountList")->isVisible());
    EXPECT_FALSE(scene.Find("ListStatus")->isVisible());
    EXPECT_TRUE(scene.Find("AnotherAccount")->isVisible());
    EXPECT_FALSE(scene.Find("RetryButton")->isVisible());

    QSignalSpy chosen(&vm, &SwitchAccountViewModel::Chosen);
    // The second row is pressed, since a panel that always picked the first would otherwise pass.
    scene.Click(scene.FindAll("AccountRow").at(1));
    ASSERT_EQ(chosen.count(), 1);
    const auto choice = chosen.first().first().value<SwitchChoice>();
    ASSERT_TRUE(choice.Account);
    EXPECT_EQ(choice.Account->AccountNumber, "3003");

    scene.Click(scene.Find("AnotherAccount"));
    ASSERT_EQ(chosen.count(), 2);
    // The link for another account uses the same signal with an empty choice.
    EXPECT_FALSE(chosen.last().first().value<SwitchChoice>().Account);
}

TEST(SwitchAccountView, FailureOffersRetryAndAnEndedSessionOffersSignIn) {
    SwitchAccountViewModel vm("acme", QImage());
    vm.SetCurrent({"1001", "Ann Lee", "Pro", false, "USD", std::nullopt});
    ViewScene scene(kSwitch, QVariantMap{{"vm", QVariant::fromValue(&vm)}}, QSize{480, 520});
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    EXPECT_EQ(TextOf(scene.Find("ModeText")), "LIVE");
    // Kept before the card changes to demo, to show that the two modes differ in colour as well as
    // in text.
    const QColor live = ColorOf(scene.Find("ModeText"));
    vm.SetCurrent({"1001", "Ann Lee", "Pro", true, "USD", std::nullopt});
    EXPECT_EQ(TextOf(scene.Find("ModeText")), "DEMO");
    EXPECT_NE(ColorOf(scene.Find("ModeText")), live);

    // A plain failure keeps the card usable: the status names the error and the retry button
    // appears.
    vm.LoadAsync([] { return Answer(Result::Fail("timeout", 0, {})); });
    ASSERT_TRUE(QTest::qWaitFor([&] { return vm.CanRetry(); }, 2000));
    EXPECT_TRUE(scene.Find("RetryButton")->isVisible());
    EXPECT_TRUE(scene.Find("ListStatus")->isVisible());
    EXPECT_TRUE(TextOf(scene.Find("ListStatus")).startsWith("Could not load your accounts: "));

    // An ended session replaces the retry left over from the failure above. Fetching again can't
    // help then, so signing in is offered and the link for another account goes as well.
    vm.ShowExpired("Your session has expired. Sign in again.");
    EXPECT_FALSE(scene.Find("RetryButton")->isVisible());
    EXPECT_TRUE(scene.Find("SignInButton")->isVisible());
    EXPECT_FALSE(scene.Find("AnotherAccount")->isVisible());
    QSignalSpy chosen(&vm, &SwitchAccountViewModel::Chosen);
    QSignalSpy closed(&vm, &SwitchAccountViewModel::CloseRequested);
    scene.Click(scene.Find("SignInButton"));
    scene.Click(scene.Find("CloseX"));
    // Signing in counts as a choice, while the cross asks only to close; the counts show that
    // neither press raises its own signal twice.
    EXPECT_EQ(chosen.count(), 1);
    EXPECT_EQ(closed.count(), 1);
}
