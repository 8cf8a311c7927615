#pragma once

#include "shared/charting/ChartControl.h"
#include "shared/theme/Palette.h"
#include "shared_ui/chartsettings/ChartDialogWindows.h"
#include "support/QuickClick.h"

#include <QCoroTimer>
#include <QDateTime>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <QTimeZone>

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

// The chart settings window over an owner window, with a save the test answers.
class ChartSettingsWindowFixture : public DialogWindowFixture {
protected:
    // Opens the window over the owner.
    QQuickWindow* Open(ChartSettingsDialog* dialog) {
        auto* window = ChartDialogWindows::ShowChartSettings(_engine, &_owner, dialog);
        EXPECT_TRUE(window);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            ondel::test::WaitForLayout(window);
        }
        return window;
    }

    std::optional<QString> _answer;
    bool _answered = false;
    int _saves = 0;
    ChartSettingsDialog::SaveOperation Save() {
        return [this](charting::ChartVisualSettings) -> QCoro::Task<std::optional<QString>> {
            ++_saves;
            while (!_answered)
                co_await QCoro::sleepFor(std::chrono::milliseconds(5));
            co_return _answer;
        };
    }
};

inline const qint64 kEditT1 = QDateTime(QDate(2026, 10, 27), QTime(9, 0), QTimeZone::utc()).toMSecsSinceEpoch();

inline charting::ChartDrawing EditedKind(charting::DrawingKind kind) {
    return charting::ChartDrawing::New(kind, kEditT1, 1.1, kEditT1 + 3 * 3600000, 1.2);
}

// The drawing settings window over an owner window, driven through QTest as a user would.
class DrawingSettingsWindowTest : public DialogWindowFixture {
protected:
    QPointer<QQuickWindow> Open(DrawingSettingsDialog* dialog, int tab = 0) {
        QPointer<QQuickWindow> window = ChartDialogWindows::ShowDrawingSettings(_engine, &_owner, dialog, tab);
        EXPECT_TRUE(window);
        if (window) {
            EXPECT_TRUE(QTest::qWaitForWindowExposed(window));
            ondel::test::WaitForLayout(window);
        }
        return window;
    }
    // Replaces a box's text by typing, as a user would.
    void TypeInto(QQuickWindow* w, const QString& name, const QString& text) {
        Click(w, name);
        QTest::keyClick(w, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(w, Qt::Key_Backspace);
        for (const QChar c : text)
            QTest::keyClick(w, c.toLatin1());
    }
    static std::optional<charting::ChartDrawing> PreviewAt(const QSignalSpy& spy, qsizetype i) {
        return spy[i][0].value<std::optional<charting::ChartDrawing>>();
    }
};

}  // namespace ondel::chartsettings::test
