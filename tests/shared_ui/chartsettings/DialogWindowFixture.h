#pragma once

#include "shared/theme/Palette.h"
#include "support/QuickClick.h"

#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace ondel::chartsettings::test {

// The shown item of that name under an item, or null.
inline QQuickItem* FindShownItem(QQuickItem* item, const QString& name) {
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name)
        return item;
    for (auto* child : item->childItems())
        if (auto* found = FindShownItem(child, name))
            return found;
    return nullptr;
}

// A settings dialog's window over an owner window, driven through QTest as a user would.
class DialogWindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ondel::theme::Palette::ResetForTests();
        _engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        _owner.resize(1000, 800);
        _owner.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&_owner));
    }

    // The shown item of that name, once it is there and laid out.
    QQuickItem* Item(QQuickWindow* w, const QString& name) {
        QQuickItem* found = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] { return (found = FindShownItem(w->contentItem(), name)) != nullptr; }, 2000))
            << name.toStdString();
        ondel::test::WaitForLayout(w);
        return found;
    }
    void Click(QQuickWindow* w, const QString& name) {
        if (QQuickItem* item = Item(w, name))
            QTest::mouseClick(w, Qt::LeftButton, {}, ondel::test::PlacedCentre(item));
    }

    QQmlEngine _engine;
    QQuickWindow _owner;
};

}  // namespace ondel::chartsettings::test
