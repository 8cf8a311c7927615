/*
 * Runs a PasswordBox in a shown QML window and checks masking, revealing, the remembered state,
 * the caps lock warning and the inner field's look. The fixture loads the scene, and SetUp then
 * finds the box and the text field inside it. The tests write properties on the box or send keys
 * and clicks through the window, then compare what the box reports with what the field holds and
 * displays.
 */
#include "QuickScene.h"

#include "shared_ui/CapsLock.h"

#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// The remembered state fills the field with these ten bullets whatever the real text is. Position
// 10 is therefore the end of the mask in the typing test below.
const QString kMask = QString(10, QChar(0x2022));

struct PasswordFixture : ::testing::Test {
    QuickScene scene{R"(
import QtQuick
import QtQuick.Controls.Basic
import Ondel.Ui
Item {
    property alias box: box
    PasswordBox { id: box; x: 20; y: 20; width: 240 }
    TextField { objectName: "Other"; x: 20; y: 200; width: 100 }
}
)"};
    // Both pointers are borrowed from the scene's item tree and become invalid when the scene
    // goes.
    QQuickItem* box = nullptr;
    QQuickItem* field = nullptr;

    void SetUp() override {
        ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
        box = scene.Root()->property("box").value<QQuickItem*>();
        field = box->property("inner").value<QQuickItem*>();
    }
    // The override is static state, so without this reset it would still be in force for the next
    // test.
    void TearDown() override { CapsLock::SetOverride(std::nullopt); }
    QVariant Get(const char* name) { return box->property(name); }
    QString FieldText() { return field->property("text").toString(); }
    QString Shown() { return field->property("displayText").toString(); }
};

}  // namespace

TEST_F(PasswordFixture, TypedTextIsMaskedAndTheEyeRevealsIt) {
    EXPECT_FALSE(Get("eyeVisible").toBool());
    field->forceActiveFocus();
    scene.Type("abc");
    EXPECT_EQ(Get("text").toString(), "abc");
    EXPECT_EQ(Shown(), QString(3, QChar(0x2022)));
    EXPECT_TRUE(Get("eyeVisible").toBool());

    scene.Click(scene.Find("Eye"));
    EXPECT_TRUE(Get("isRevealed").toBool());
    EXPECT_EQ(Shown(), "abc");
    EXPECT_EQ(scene.Find("Eye")->property("tip").toString(), "Hide password");
    // A click on the eye must leave the focus in the field, or typing would stop after a reveal.
    EXPECT_TRUE(field->hasActiveFocus());
    scene.Click(scene.Find("Eye"));
    EXPECT_EQ(Shown(), QString(3, QChar(0x2022)));
}

TEST_F(PasswordFixture, ARememberedSignInShowsOnlyTheMaskAndIsNeverRevealed) {
    box->setProperty("isRemembered", true);
    EXPECT_EQ(FieldText(), kMask);
    EXPECT_EQ(Get("text").toString(), "");
    EXPECT_FALSE(Get("eyeVisible").toBool());
    box->setProperty("isRevealed", true);
    EXPECT_FALSE(Get("isRevealed").toBool());
    // Echo mode 0 is Normal, which draws plain text; another value means the characters stay
    // hidden.
    EXPECT_NE(field->property("echoMode").toInt(), 0) << "still masked";

    // Writing an empty text does not end the remembered state, while the non-empty "pw1" does.
    box->setProperty("text", "");
    EXPECT_TRUE(Get("isRemembered").toBool());
    EXPECT_EQ(FieldText(), kMask);
    box->setProperty("text", "pw1");
    EXPECT_FALSE(Get("isRemembered").toBool());
    EXPECT_EQ(FieldText(), "pw1");
    EXPECT_EQ(Shown(), QString(3, QChar(0x2022)));
}

TEST_F(PasswordFixture, TypingAtTheEndOfTheMaskKeepsOnlyWhatWasTyped) {
    box->setProperty("isRemembered", true);
    field->forceActiveFocus();
    QTest::qWait(10);
    // With the cursor after the tenth bullet and nothing selected, the key lands behind the mask.
    // The bullets must then go, leaving "x" and cursor position 1, not 11.
    field->setProperty("cursorPosition", 10);
    QMetaObject::invokeMethod(field, "deselect");
    scene.Type("x");
    EXPECT_EQ(Get("text").toString(), "x");
    EXPECT_EQ(FieldText(), "x");
    EXPECT_FALSE(Get("isRemembered").toBool());
    EXPECT_EQ(field->property("cursorPosition").toInt(), 1);
    EXPECT_TRUE(Get("eyeVisible").toBool());
}

TEST_F(PasswordFixture, ClearingTheRememberedStatePutsTheTextBack) {
    box->setProperty("text", "kept");
    box->setProperty("isRemembered", true);
    EXPECT_EQ(FieldText(), kMask);
    box->setProperty("isRemembered", false);
    EXPECT_EQ(FieldText(), "kept");
}

TEST_F(PasswordFixture, CapsLockWarningFollowsTheKeyWhileTheFieldHasTheFocus) {
    CapsLock::SetOverride(true);
    field->forceActiveFocus();
    EXPECT_TRUE(Get("capsWarningVisible").toBool());
    CapsLock::SetOverride(false);
    QTest::keyClick(&scene.Window(), Qt::Key_CapsLock);
    EXPECT_FALSE(Get("capsWarningVisible").toBool());
    CapsLock::SetOverride(true);
    QTest::keyClick(&scene.Window(), Qt::Key_CapsLock);
    EXPECT_TRUE(Get("capsWarningVisible").toBool());
    // The override is still true here, so it is the lost focus that hides the warning.
    scene.Find("Other")->forceActiveFocus();
    EXPECT_FALSE(Get("capsWarningVisible").toBool());
}

TEST_F(PasswordFixture, FieldClassesReplaceTheOnesAppliedBefore) {
    box->setProperty("fieldClasses", "signin wide");
    // The second list repeats "wide" and has a double space: "signin" must go, and no empty class
    // may appear.
    box->setProperty("fieldClasses", "wide  error");
    EXPECT_EQ(field->property("classes").toStringList(), (QStringList{"wide", "error"}));
}

TEST_F(PasswordFixture, TheEyeAlwaysHasRoom) {
    // A style padding of 10 comes out as 38 while 44 stays 44, so the eye's room is a lower limit
    // and not an addition.
    for (auto [style, expected] : {std::pair{10.0, 38.0}, {44.0, 44.0}}) {
        box->setProperty("styleRightPadding", style);
        EXPECT_EQ(field->property("rightPadding").toDouble(), expected);
    }
}
