#pragma once

#include "support/DevServerProcess.h"

#include "app/services/MarketDataService.h"
#include "app/services/ServiceState.h"
#include "app/services/SessionFlow.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/async/Clock.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/io/TlsTrust.h"
#include "shared/settings/TerminalSettings.h"

#include <QCoroTask>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <exception>
#include <functional>
#include <memory>
#include <optional>

namespace ondel::test {

template <typename T>
inline QCoro::Task<void> Into(QCoro::Task<T> task, std::optional<T>* out, std::exception_ptr* error) {
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// A chart panel stand-in for the main view model: the service drives the live flag through it.
struct ServiceChartSurface : app::ChartPanelSurface {
    bool live = false;
    QString sub;
    int zone = 0;
    bool IsLive() const override { return live; }
    void SetChartSub(const QString& text) override { sub = text; }
    void SetMarginZone(int z) override { zone = z; }
    void SetDrawingsCount(const QString& text) override { drawingsCount = text; }
    QString drawingsCount;
};

// One demo account the dev server knows; sign in with these.
struct SeedAccount {
    QString Number = QStringLiteral("100200");
    QString Password = QStringLiteral("pass-100200");
    QString Mode = QStringLiteral("DEMO");
};

// The real dev server on a free loopback port with one seed account, and a window's service over it.
// Virtual time by default: nothing posted through Ui() runs until the test calls RunPosted or Advance.
// Override ServerArgs() to pass more dev-server options; Rebuild() makes a fresh view model and service.
class ServiceFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(_dir.isValid());
        // As the application does at start: the terminal's chart files go to its data folder, here the test's.
        charting::ChartAccountScope::SetDefaultDirectory(_dir.filePath(QStringLiteral("app")));
        // The program trusts the dev server's CA for Qt's own sockets (the streams) at start; so does a window here.
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", DevCaFile().toUtf8());
        io::TlsTrust::ApplyToQtDefaults();
        const QString seed = _dir.filePath("seed.json");
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","accountMode":"%3",)"
                               R"("currency":"USD","fullName":"Test Trader","balance":10000}%4]%5})")
                    .arg(account.Number, account.Password, account.Mode, MoreAccounts().isEmpty() ? QString() : QStringLiteral(",") + MoreAccounts(),
                         SeedStaff().isEmpty() ? QString() : QStringLiteral(R"(,"staff":[)") + SeedStaff() + u']')
                    .toUtf8());
        f.close();
        // Sessions are ignored, so trading tests run on a weekend too.
        QStringList args{QStringLiteral("--seed"), seed, QStringLiteral("--always-open")};
        args += ServerArgs();
        server = std::make_unique<DevServerProcess>(args);
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
        Rebuild();
    }

    void TearDown() override {
        service.reset();
        vm.reset();
        if (server)
            server->Stop();
    }

    virtual QStringList ServerArgs() const { return {}; }
    // Staff members of the seed, as JSON objects joined by commas; none by default.
    virtual QString SeedStaff() const { return {}; }
    // More accounts of the seed, as JSON objects joined by commas; none by default.
    virtual QString MoreAccounts() const { return {}; }
    // The settings file (and the login cache beside it) in the test's own folder, never the user's.
    virtual settings::TerminalSettings Settings() const {
        settings::TerminalSettings s;
        s.SavePath = _dir.filePath("settings.json");
        return s;
    }

    void Rebuild() {
        service.reset();
        vm = std::make_unique<app::MainViewModel>(chart, app::MainViewModel::BrandFacts{"Ondel", "OND> ", "Ondel", false},
                                                  ui.UtcNow());
        app::MarketDataService::Options options;
        options.Ui = &ui;
        options.Settings = Settings();
        options.ChartScope = chartScope;
        service = std::make_unique<app::MarketDataService>(*vm, std::move(options));
    }

    // The trade host of the dev server ("trade.ondel.localhost:port").
    QString Host() const { return QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()); }
    app::ServiceState& State() { return service->State(); }
    // Signs the seed account in and goes live as the window's sign-in does.
    QCoro::Task<app::SignInResult> SignInTask() {
        return service->Session().SignInAsync(Host(), account.Number, account.Password, {}, account.Mode);
    }

    // Signs in and goes live as the window's sign-in does, and waits until the window holds still.
    void GoLive() {
        const app::SignInResult signedIn = Drive(SignInTask());
        ASSERT_EQ(signedIn.Kind, app::SignInKind::Success) << signedIn.Message.toStdString();
        // Going live leaves the books' loads and the trading events' connection running: a test starts once
        // they are done, so what it counts and reads is its own.
        ASSERT_TRUE(Until([this] { return State().SignInStartedTs == 0; })) << "the sign-in lists never loaded";
        ASSERT_TRUE(Until([this] { return State().Events->State() == ondel::api::StreamState::Connected; }))
            << "the trading events never connected";
    }

    // Signs out as the window's sign-out does: the server session ends and the window resets.
    void SignOut() {
        Drive(service->Session().SignOutAsync());
        ASSERT_FALSE(State().IsLive.load());
    }

    // Runs the task to its end: the server's answers come on the Qt loop, the service's timers on virtual time.
    // Virtual time runs at most 2.5 times as fast as real time, so that a loopback answer beats the 9 s bound.
    template <typename T>
    T Drive(QCoro::Task<T>&& task, qint64 stepMs = 5) {
        std::optional<T> out;
        std::exception_ptr error;
        Into(std::move(task), &out, &error);
        while (!out && !error) {
            QTest::qWait(2);
            ui.RunPosted();
            if (!out && !error)
                ui.Advance(stepMs);
        }
        if (error)
            std::rethrow_exception(error);
        return std::move(*out);
    }

    void Drive(QCoro::Task<void>&& task) {
        Drive([](QCoro::Task<void> t) -> QCoro::Task<bool> {
            co_await std::move(t);
            co_return true;
        }(std::move(task)));
    }

    // Turns the Qt loop and the posted work until the condition holds, without moving virtual time.
    bool Until(const std::function<bool()>& done, int realMs = 5000) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            return done();
        }, realMs);
    }

    // As Until, with virtual time moving too: the service's debounced refetches run.
    bool UntilAdvancing(const std::function<bool()>& done, int realMs = 5000) {
        return QTest::qWaitFor([&] {
            ui.RunPosted();
            ui.Advance(5);
            return done();
        }, realMs);
    }

    async::VirtualDispatcher ui;
    SeedAccount account;
    std::unique_ptr<DevServerProcess> server;
    ServiceChartSurface chart;
    charting::ChartAccountScope* chartScope = nullptr;   // the terminal's when none
    std::unique_ptr<app::MainViewModel> vm;
    std::unique_ptr<app::MarketDataService> service;

private:
    QTemporaryDir _dir;
};

}  // namespace ondel::test
