/*
 * Puts the update card into a real window with its own QML engine and swaps the update service for
 * a stub whose state the test writes by hand. A test creates the window, then the driver and the
 * flow, and stores what ShowOver returns in shown; until then the lookups find nothing. The stub's
 * fields are read through the driver interface, and its signal tells listeners to read them again.
 */
#pragma once

#include "support/QuickClick.h"

#include "app/views/UpdateRequiredCard.h"
#include "shared/client/UpdateService.h"
#include "shared_ui/Theme.h"
#include "shared_ui/ThemeService.h"

#include <QDir>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

namespace ondel::app::test {

// The window's update service as the card's flow sees it, driven by the test.
class StubDriver : public client::IUpdateDriver {
public:
    QString status;
    bool ready = false;
    bool failed = false;
    QString available;
    int applies = 0;
    std::function<void()> onCheck;

    QString Status() const override { return status; }
    bool ReadyToApply() const override { return ready; }
    bool LastCheckFailed() const override { return failed; }
    QString AvailableVersion() const override { return available; }
    QCoro::Task<QString> CheckAndDownloadAsync() override {
        if (onCheck)
            onCheck();
        co_return QString(status);
    }
    void ApplyAndRestart() override { ++applies; }
    // Set the other fields first: directly connected slots run inside the emit and would read old
    // values.
    void Set(const QString& s) {
        status = s;
        emit Changed();
    }
};

class CardWindow {
public:
    explicit CardWindow(const char* variant = "dark") {
        ui::ThemeService::Apply(variant, false, nullptr);
        ui::UiFonts::Register();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        window.resize(760, 520);
        window.show();
        (void)QTest::qWaitForWindowExposed(&window);
    }
    ~CardWindow() { ui::ThemeService::Apply("dark", false, nullptr); }

    QQuickItem* Find(const char* name) const { return shown.Card ? shown.Card->findChild<QQuickItem*>(name) : nullptr; }
    // Zero width counts as hidden, and so does a name that is not found.
    bool Shows(const char* name) const {
        QQuickItem* item = Find(name);
        return item && item->isVisible() && item->width() > 0;
    }
    void Click(const char* name) {
        QQuickItem* item = Find(name);
        // A failed assertion leaves only Click, so the calling test runs on.
        ASSERT_TRUE(item);
        QTest::mouseClick(&window, Qt::LeftButton, {}, ondel::test::PlacedCentre(item));
    }
    void Save(const QString& name) {
        const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
        if (dir.isEmpty())
            return;
        QTest::qWait(300);
        EXPECT_TRUE(window.grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png"))));
    }

    // Members are destroyed in reverse order, so the engine outlives the window and shown.
    QQmlEngine engine;
    QQuickWindow window;
    UpdateRequiredCard::Shown shown;
};


}  // namespace ondel::app::test
