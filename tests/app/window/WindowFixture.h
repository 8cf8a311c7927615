#pragma once

#include "support/DevServerProcess.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/window/MainWindow.h"
#include "app/window/SessionController.h"
#include "shared/api/ApiClient.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/io/Json.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QQmlEngine>
#include <QQmlError>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>
#include "support/RawWrites.h"

namespace ondel::test {

// The first visible item named so at or under item (popups live in the window's overlay, under the content item).
inline QQuickItem* FindIn(QQuickItem* item, const QString& name) {
    if (!item)
        return nullptr;
    if (item->objectName() == name && item->isVisible())
        return item;
    for (QQuickItem* child : item->childItems())
        if (QQuickItem* found = FindIn(child, name))
            return found;
    return nullptr;
}

// Every visible item named so at or under item; nothing under a hidden item.
inline void FindAllIn(QQuickItem* item, const QString& name, QList<QQuickItem*>& out) {
    if (!item || !item->isVisible())
        return;
    if (item->objectName() == name)
        out.append(item);
    for (QQuickItem* child : item->childItems())
        FindAllIn(child, name, out);
}

// The window's panels come a few frames after it opens: wait for them to show, as a user does.
inline bool PanelsShown(QQuickWindow* window) {
    return QTest::qWaitFor([window] {
        // The loader shows its grid while still building inside it: its item is set once all is built.
        QQuickItem* panels = FindIn(window->contentItem(), QStringLiteral("Panels"));
        return panels && panels->property("item").value<QObject*>() != nullptr;
    }, 10000);
}

// The real main window in a real (offscreen or Xvfb) window over the real dev server, with its settings in a
// folder of the test. The window runs on the Qt event loop, as in the program.
class WindowFixture : public ::testing::Test {
protected:
    static inline const QString Number = QStringLiteral("100200");
    static inline const QString Password = QStringLiteral("pass-100200");

    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        // As the application does at start: the terminal's chart files go to its data folder, here the test's.
        charting::ChartAccountScope::SetDefaultDirectory(_dir.filePath(QStringLiteral("app")));
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", DevCaFile().toUtf8());
        io::TlsTrust::ApplyToQtDefaults();
        const QString seed = _dir.filePath("seed.json");
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        QString others;
        for (const QString& number : OtherAccounts())
            others += QStringLiteral(R"(,{"accountNumber":"%1","password":"pass-%1","accountMode":"DEMO",)"
                                     R"("currency":"USD","fullName":"Other Trader","balance":10000})")
                          .arg(number);
        f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","accountMode":"DEMO",)"
                               R"("currency":"USD","fullName":"Test Trader","balance":10000}%3]})")
                    .arg(Number, Password, others)
                    .toUtf8());
        f.close();
        server = std::make_unique<DevServerProcess>(QStringList{QStringLiteral("--seed"), seed, QStringLiteral("--always-open")} +
                                                    ExtraServerArgs());
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        engine.addImportPath(QStringLiteral("qrc:/qt/qml"));
        // A view's warning (a script error leaving a binding or handler half run, a binding that cannot be
        // assigned, a row its repeater cannot stack) is a fault the trader sees on the console on every run: no
        // window test may raise one, opening, using or closing the window.
        QObject::connect(&engine, &QQmlEngine::warnings, &engine, [this](const QList<QQmlError>& warnings) {
            for (const QQmlError& w : warnings)
                _scriptErrors.append(w.toString());
        });
        Noise().clear();
        _previousHandler = qInstallMessageHandler([](QtMsgType type, const QMessageLogContext& context, const QString& text) {
            if (type != QtDebugMsg && type != QtInfoMsg && IsViewWarning(context, text))
                Noise().append(text);
            if (_previousHandler)
                _previousHandler(type, context, text);
        });
    }

    void TearDown() override {
        window.reset();
        if (server)
            server->Stop();
        qInstallMessageHandler(_previousHandler);
        EXPECT_TRUE(_scriptErrors.isEmpty()) << _scriptErrors.join(QLatin1Char('\n')).toStdString();
        EXPECT_TRUE(Noise().isEmpty()) << Noise().join(QLatin1Char('\n')).toStdString();
    }

    // A test that needs a still market passes "--tick-ms", "0" and moves prices itself.
    virtual QStringList ExtraServerArgs() const { return {}; }
    // More demo accounts of the seed, each with the password "pass-" and its number.
    virtual QStringList OtherAccounts() const { return {}; }

    QString SettingsPath() const { return _dir.filePath("settings.json"); }
    QString SeedPath() const { return _dir.filePath("seed.json"); }
    QString Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()); }

    settings::TerminalSettings Settings() const {
        settings::TerminalSettings s = settings::TerminalSettings::LoadFrom(SettingsPath());
        s.SavePath = SettingsPath();
        return s;
    }

    // A new window over the saved settings, shown and exposed.
    app::MainWindow& Open(QSize size = {1600, 900}) {
        window.reset();
        app::MarketDataService::Options options;
        options.Settings = Settings();
        options.Ui = serviceUi;
        window = std::make_unique<app::MainWindow>(engine, std::move(options));
        window->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window->Window()));
        EXPECT_TRUE(PanelsShown(window->Window()));
        // Opening fits the window to the screen's work area; the test wants its own size.
        window->Window()->resize(size);
        Settle();
        return *window;
    }

    bool SignIn() {
        auto& market = window->Market();
        const auto error = QCoro::waitFor(market.Session().LoginAndGoLiveAsync(Host(), Number, Password));
        EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
        return QTest::qWaitFor([&] { return market.IsLive(); }, 10000);
    }

    // Moves the dev server's price of a symbol, as its market would.
    void MoveMarket(const QString& symbol, double bid, double ask) {
        if (!_control) {
            _control = std::make_unique<api::ApiClient>();
            _control->SetHost(Host());
        }
        const auto r = QCoro::waitFor(ondel::api::Raw(*_control).PostJsonAsync(
            QStringLiteral("/dev/market"),
            io::ParseJson(QStringLiteral(R"({"symbol":"%1","bid":%2,"ask":%3})")
                              .arg(symbol)
                              .arg(bid, 0, 'f', 5)
                              .arg(ask, 0, 'f', 5)
                              .toUtf8())));
        ASSERT_TRUE(r.Ok()) << r.Error().toStdString();
    }

    void Settle(int ms = 50) {
        QTest::qWait(ms);
        if (window && window->Window())
            window->Window()->contentItem()->polish();
    }

    // Waits for the window's next frame, by which items that just appeared are placed.
    bool NextFrame() {
        QSignalSpy swapped(window->Window(), &QQuickWindow::frameSwapped);
        window->Window()->update();
        if (!swapped.wait(2000))
            return false;
        // What the frame posted back (a chart's painted layout and hit lists) arrives before the test reads it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
        return true;
    }

    void Shot(const QString& name, app::MainWindow* of = nullptr) {
        const QString dir = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
        app::MainWindow* w = of ? of : window.get();
        if (dir.isEmpty() || !w)
            return;
        QTest::qWait(200);
        w->Window()->grabWindow().save(QDir(dir).filePath(name + QStringLiteral(".png")));
    }

    QQmlEngine engine;
    // The dispatcher and clock of the service of windows opened next; the Qt event loop when none.
    async::Dispatcher* serviceUi = nullptr;
    std::unique_ptr<DevServerProcess> server;
    std::unique_ptr<app::MainWindow> window;

private:
    // What Qt Quick and the QML engine print about a view: by their logging categories, a QML source position,
    // an object of a QML type, or Qt Quick's item calls.
    static bool IsViewWarning(const QMessageLogContext& context, const QString& text) {
        const QLatin1String category(context.category ? context.category : "");
        return category == QLatin1String("qml") || category == QLatin1String("js") ||
               category.startsWith(QLatin1String("qt.qml")) || category.startsWith(QLatin1String("qt.quick")) ||
               text.startsWith(QLatin1String("qrc:")) || text.startsWith(QLatin1String("file:")) ||
               text.startsWith(QLatin1String("QML ")) || text.startsWith(QLatin1String("QQuick")) ||
               text.contains(QLatin1String("_QMLTYPE_")) || text.contains(QLatin1String("Both point size and pixel size set")) ||
               text.contains(QLatin1String("Created graphical object was not placed in the graphics scene"));
    }
    static QStringList& Noise() {
        static QStringList noise;
        return noise;
    }
    static inline QtMessageHandler _previousHandler = nullptr;
    QTemporaryDir _dir;
    QStringList _scriptErrors;
    std::unique_ptr<api::ApiClient> _control;
};

}  // namespace ondel::test
