/*
 * Exercises a dialog card that asks before it discards input, and the confirmation overlay used
 * for that question and for others. The fixture loads a scene, takes the card from its root
 * property and shows it through the window's overlay host. Clicks and keys then go through the
 * real window, so focus, the touched state and the open question are tested together. Whatever a
 * test leaves open is closed in TearDown, while the scene still exists.
 */
#include "QuickScene.h"

#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"
#include "shared_ui/ThemeTokens.h"

#include <QPointer>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// The card is a property value, not a child of the root item, so it does not appear until a test
// shows it. It holds two controls that change on input and a text that cannot, which lets the
// tests tell a mere click from an edit.
const QByteArray kScene = R"(
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
import Ondel.Ui.Overlays
Item {
    property DialogCard card: DialogCard {
        implicitWidth: 320; implicitHeight: 160; title: "New order"
        Column {
            TextField { objectName: "Volume"; width: 200 }
            CheckBox { objectName: "Tick"; text: "Tick" }
            Text { objectName: "Plain"; text: "Nothing to change here" }
        }
    }
}
)";

// The flag is set only once ShowAsync has resumed, so it tells a finished dialog from one that is
// still waiting. The flag has to outlive the task, because the coroutine writes through the
// pointer.
QCoro::Task<> ShowAndMark(DialogCard* card, QQuickWindow* window, bool* completed) {
    co_await card->ShowAsync(window, "new-order");
    *completed = true;
}

struct CardFixture : ::testing::Test {
    QuickScene scene{kScene};
    DialogCard* card = nullptr;
    OverlayHost* host = nullptr;

    void SetUp() override {
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        card = scene.Root()->property("card").value<DialogCard*>();
        host = OverlayHost::For(&scene.Window());
    }
    void TearDown() override { host->CloseAll(); }
    QQuickItem* Named(const char* name) { return scene.Find(name); }
};

}  // namespace

TEST_F(CardFixture, TypedInputAsksBeforeDiscardingAndKeepsTheInputOnCancel) {
    bool completed = false;
    auto task = ShowAndMark(card, &scene.Window(), &completed);
    ASSERT_TRUE(card->IsOpen());
    // The key below goes to whatever has the focus, so the field must have it first.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("Volume")->hasActiveFocus(); }, 1000));
    scene.Type("5");
    EXPECT_TRUE(card->Touched());

    // The card is touched now, so Escape opens the question instead of closing the card.
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    // A closed question deletes itself.
    QPointer<ConfirmOverlay> question = card->DiscardQuestion();
    ASSERT_TRUE(question);
    EXPECT_EQ(question->Title(), "Discard changes?");
    EXPECT_TRUE(card->IsOpen());

    scene.Click(Named("ConfirmCancel"));
    // Both outcomes are fine: the question is already deleted and the QPointer is null, or it
    // still exists but is closed.
    EXPECT_TRUE(!question || !question->IsOpen());
    EXPECT_TRUE(card->IsOpen());
    EXPECT_EQ(Named("Volume")->property("text").toString(), "5");

    // Escape on the question counts as keep too.
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    ASSERT_TRUE(card->DiscardQuestion() && card->DiscardQuestion()->IsOpen());
    // This Escape goes to the question on top and not to the card, which stays open with its task
    // unfinished.
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_TRUE(card->IsOpen());
    EXPECT_FALSE(completed);

    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    // Escape asked for a third time; the button can be found once the new question is up.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Named("ConfirmAccept") != nullptr; }, 500));
    scene.Click(Named("ConfirmAccept"));
    EXPECT_FALSE(card->IsOpen());
    // The coroutine may resume later than the card closes, so the flag is waited for.
    EXPECT_TRUE(QTest::qWaitFor([&] { return completed; }, 1000));
}

TEST_F(CardFixture, ACardThatWasOnlyClickedClosesWithoutAskingButAToggleCounts) {
    card->show(&scene.Window(), "k");
    scene.Click(Named("Plain"));
    // A click on plain text changes no value, so the card closes at once and creates no question.
    EXPECT_FALSE(card->Touched());
    QTest::keyClick(&scene.Window(), Qt::Key_Escape);
    EXPECT_FALSE(card->IsOpen());
    EXPECT_EQ(card->DiscardQuestion(), nullptr);

    card->show(&scene.Window(), "k");
    scene.Click(Named("Tick"));
    EXPECT_TRUE(card->Touched());
    // Takes the same path as Escape: the toggled box counts as input, so the card stays open and
    // asks.
    card->RequestClose();
    EXPECT_TRUE(card->IsOpen());
    ASSERT_TRUE(card->DiscardQuestion());
    // Only one question at a time.
    ConfirmOverlay* first = card->DiscardQuestion();
    card->RequestClose();
    EXPECT_EQ(card->DiscardQuestion(), first);
    EXPECT_TRUE(first->IsOpen());
}

TEST_F(CardFixture, ADirtyOverrideDecidesInsteadOfTouched) {
    // The override wins over the touched state: the box is ticked below, yet the card closes
    // without a question.
    card->SetDirty(false);
    card->show(&scene.Window(), "k");
    scene.Click(Named("Tick"));
    card->RequestClose();
    EXPECT_FALSE(card->IsOpen());
    card->ResetDirty();
}

TEST_F(CardFixture, TheFramedCardStartsBelowTheHeaderInset) {
    host->SetHeaderInset(26);
    card->show(&scene.Window(), "k");
    ASSERT_TRUE(card->Frame());
    // 42 is the header inset of 26 plus a margin of 16.
    EXPECT_EQ(card->Frame()->property("topMargin").toDouble(), 42);
    auto* box = card->Frame()->property("box").value<QQuickItem*>();
    EXPECT_EQ(box->property("color").value<QColor>(),
              ThemeTokens::Instance().Brush("BrushP0", ThemeTokens::Instance().Variant())->Color());
}

TEST_F(CardFixture, ConfirmationTextsMarginsAndToggle) {
    // The arguments are title, message, detail, accept text, whether to offer the "don't ask"
    // toggle, the accept and cancel actions, and whether it is an error.
    ConfirmOverlay plain("CLOSE ALL", "Close 3 positions?", "", "CLOSE ALL", false, {}, {}, false);
    plain.Show(&scene.Window());
    // Without a toggle the message keeps 22 below it; with one the gap shrinks to 8, as checked
    // further down.
    EXPECT_EQ(plain.Card()->property("messageBottomMargin").toDouble(), 22);
    EXPECT_EQ(plain.DontAsk(), nullptr);
    EXPECT_EQ(Named("ConfirmAccept")->property("text").toString(), "CLOSE ALL");
    EXPECT_TRUE(QTest::qWaitFor([&] { return plain.AcceptButton()->hasActiveFocus(); }, 1000));

    ConfirmOverlay toggled("PLACE ORDER", "Buy 1.00 EURUSD", "at market", "PLACE ORDER", true, {}, {}, false);
    toggled.Show(&scene.Window());
    EXPECT_FALSE(plain.IsOpen()) << "a new confirmation replaces the open one";
    ASSERT_TRUE(toggled.DontAsk());
    EXPECT_EQ(toggled.DontAsk()->property("text").toString(), "Don't ask again this session");
    EXPECT_FALSE(toggled.DontAskChecked());
    EXPECT_EQ(toggled.Card()->property("messageBottomMargin").toDouble(), 8);
    scene.Click(toggled.DontAsk());
    EXPECT_TRUE(toggled.DontAskChecked());
}

TEST_F(CardFixture, AcceptRunsOnceAndEveryOtherCloseCountsAsCancel) {
    struct Case {
        const char* how;
        int accepts;
        int cancels;
    };
    // Each row gives a way to close and the calls it should cause. Being replaced by another
    // confirmation counts as a cancel; only closeQuietly runs neither action.
    const Case cases[] = {{"accept", 1, 0}, {"cancel", 0, 1}, {"escape", 0, 1}, {"dismiss", 0, 1},
                          {"replaced", 0, 1}, {"quietly", 0, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        int accepts = 0, cancels = 0;
        ConfirmOverlay confirm("BREAK-EVEN", "Move stop-loss?", "", "BREAK-EVEN", false, [&] { ++accepts; },
                               [&] { ++cancels; }, false);
        confirm.Show(&scene.Window());
        const std::string how = c.how;
        if (how == "accept")
            scene.Click(confirm.AcceptButton());
        else if (how == "cancel")
            scene.Click(Named("ConfirmCancel"));
        else if (how == "escape")
            QTest::keyClick(&scene.Window(), Qt::Key_Escape);
        else if (how == "dismiss")
            confirm.dismiss();
        else if (how == "replaced")
            ConfirmOverlay("OTHER", "", "", "OK", false, {}, {}, false).Show(&scene.Window());
        else
            confirm.closeQuietly();
        EXPECT_FALSE(confirm.IsOpen());
        // The confirmation is closed by now, so neither call may run an action. After "cancel",
        // for instance, finish(true) must leave the counts at 0 and 1.
        confirm.dismiss();
        confirm.finish(true);
        EXPECT_EQ(accepts, c.accepts);
        EXPECT_EQ(cancels, c.cancels);
        // Clears the confirmation that the "replaced" case may have left, so the next row starts
        // with an empty host.
        host->CloseAll();
    }
}

// Both actions raise the same counter, so a final 0 proves that neither ran. The accept text is
// passed empty, and the button still reads "Close".
TEST_F(CardFixture, AnErrorCardOffersOnlyCloseAndRunsNoAction) {
    int actions = 0;
    ConfirmOverlay failure("ORDER FAILED", "Market closed", "", "", false, [&] { ++actions; }, [&] { ++actions; },
                           true);
    failure.Show(&scene.Window());
    EXPECT_FALSE(Named("ConfirmCancel")->isVisible());
    EXPECT_EQ(failure.AcceptButton()->property("text").toString(), "Close");
    auto* title = Named("ConfirmTitle")->property("label").value<QQuickItem*>();
    EXPECT_EQ(title->property("color").value<QColor>(),
              ThemeTokens::Instance().Brush("BrushDown", ThemeTokens::Instance().Variant())->Color());
    scene.Click(failure.AcceptButton());
    EXPECT_FALSE(failure.IsOpen());
    EXPECT_EQ(actions, 0);
}
