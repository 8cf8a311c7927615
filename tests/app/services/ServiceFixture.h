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

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace ondel::test {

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
        // The program trusts the dev server's CA for Qt's own sockets (the streams) at start; so does a window here.
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", DevCaFile().toUtf8());
        io::TlsTrust::ApplyToQtDefaults();
        const QString seed = _dir.filePath("seed.json");
        QFile f(seed);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","accountMode":"%3",)"
                               R"("currency":"USD","fullName":"Test Trader","balance":10000}]})")
                    .arg(account.Number, account.Password, account.Mode)
                    .toUtf8());
        f.close();
        QStringList args{QStringLiteral("--seed"), seed};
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
