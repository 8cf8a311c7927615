#include "shared/client/UpdateRequired.h"

#include <QCoroTask>
#include <QSignalSpy>
#include <QTest>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace ondel::client;

namespace {

// The update service as the flow sees it, driven by the test.
class StubDriver : public IUpdateDriver {
public:
    QString status;
    bool ready = false;
    bool failed = false;
    QString available;
    int applies = 0;
    std::function<void()> onCheck;   // what a check does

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

    void Set(const QString& s) {
        status = s;
        emit Changed();
    }
};

}  // namespace

TEST(UpdateRequiredInfo, OnlyA426WithTheCodeIsARequirement) {
    struct Case {
        int status;
        QString body;
        std::optional<UpdateRequiredInfo> info;
    };
    const Case cases[] = {
        {426, R"({"error":"UPDATE_REQUIRED","minVersion":"2.0.0","latestVersion":"2.1.0"})", UpdateRequiredInfo{"2.0.0", "2.1.0"}},
        {426, R"({"error":"UPDATE_REQUIRED"})", UpdateRequiredInfo{}},
        {426, "  \n {\"error\":\"UPDATE_REQUIRED\",\"minVersion\":3}", UpdateRequiredInfo{}},
        {426, "<html>426 Upgrade Required</html>", std::nullopt},
        {426, R"({"error":"update_required"})", std::nullopt},
        {426, R"({"error":["UPDATE_REQUIRED"]})", std::nullopt},
        {426, R"(["UPDATE_REQUIRED"])", std::nullopt},
        {426, R"({"error":"UPDATE_REQUIRED")", std::nullopt},
        {426, "   ", std::nullopt},
        {400, R"({"error":"UPDATE_REQUIRED","minVersion":"2.0.0"})", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.body.toStdString());
        EXPECT_EQ(UpdateRequiredInfo::FromAnswer(c.status, c.body), c.info);
    }
    const ondel::api::ApiFailure failure{"POST", "/api/trade/orders", 426, "UPDATE_REQUIRED",
                                         R"({"error":"UPDATE_REQUIRED","minVersion":"2.0.0"})"};
    EXPECT_EQ(UpdateRequiredInfo::FromFailure(failure), (UpdateRequiredInfo{"2.0.0", ""}));
    EXPECT_EQ(UpdateRequiredInfo({"2.0.0", ""}).Target(), "2.0.0");
}

TEST(UpdateGate, RefusesChangesLocallyButLetsReadsAndSignOutThrough) {
    UpdateGate::Clear();
    EXPECT_FALSE(UpdateGate::Refuse("POST", "/api/trade/orders").Refused);

    UpdateGate::Block({"2.0.0", "2.1.0"});
    ASSERT_TRUE(UpdateGate::Blocked());
    const QString body = R"({"error":"UPDATE_REQUIRED","minVersion":"2.0.0","latestVersion":"2.1.0"})";
    struct Case {
        QString method, path;
        bool refused;
    };
    const Case cases[] = {
        {"GET", "/api/trade/account", false},      {"get", "/api/trade/positions", false},
        {"POST", "/api/trade/orders", true},       {"DELETE", "/api/trade/orders/7", true},
        {"PUT", "/api/trade/positions/9", true},   {"POST", "/api/auth/logout", false},
        {"POST", "/API/AUTH/LOGOUT", false},       {"POST", "/api/auth/logout/extra", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.method + " " + c.path).toStdString());
        const auto r = UpdateGate::Refuse(c.method, c.path);
        EXPECT_EQ(r.Refused, c.refused);
        if (c.refused) {
            EXPECT_EQ(r, (UpdateGate::Refusal{true, "UPDATE_REQUIRED", body, 426}));
        }
    }
    // The refusal reads back as the same requirement, whatever the versions hold.
    UpdateGate::Block({"2.0\"beta", "C:\\2.1"});
    const auto r = UpdateGate::Refuse("POST", "/api/trade/orders");
    EXPECT_EQ(r.Body, R"({"error":"UPDATE_REQUIRED","minVersion":"2.0\"beta","latestVersion":"C:\\2.1"})");
    EXPECT_EQ(UpdateRequiredInfo::FromAnswer(r.Status, r.Body), (UpdateRequiredInfo{"2.0\"beta", "C:\\2.1"}));
    UpdateGate::Clear();
}

TEST(UpdateRequiredFlow, FollowsTheDriversStatus) {
    StubDriver driver;
    UpdateRequiredFlow flow(&driver, {"2.0.0", ""}, true);
    QSignalSpy changed(&flow, &UpdateRequiredFlow::Changed);
    using P = UpdateRequiredFlow::Phase;
    struct Case {
        QString status;
        P phase;
        int percent;
    };
    const Case cases[] = {
        {"checking for updates…", P::Checking, -1},
        {"downloading v2.1.0… 42%", P::Downloading, 42},
        {"Downloading v2.1.0…", P::Downloading, -1},
        {"downloading v2.1.0… 150 %", P::Downloading, 100},
        {"Update v2.1.0 downloaded", P::Checking, -1},   // downloaded but not ready: back to checking
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status.toStdString());
        driver.Set(c.status);
        EXPECT_EQ(flow.Current(), c.phase);
        if (c.phase == P::Downloading) {
            EXPECT_EQ(flow.Percent(), c.percent);
        }
    }
    EXPECT_EQ(changed.count(), 5);
    EXPECT_EQ(flow.Line(), "This version is no longer supported. Updating to v2.0.0…");
    driver.available = "v2.1.0";
    EXPECT_EQ(flow.Line(), "This version is no longer supported. Updating to v2.1.0…");
    EXPECT_EQ(flow.SecondLine(), "Open positions stay on the server.");

    driver.ready = true;
    driver.Set("Update v2.1.0 downloaded");
    driver.Set("Update available · v2.1.0");
    EXPECT_EQ(flow.Current(), P::Applying);
    EXPECT_EQ(flow.Percent(), 100);
    EXPECT_EQ(driver.applies, 1);
    EXPECT_EQ(flow.ApplyCalls(), 1);
}

TEST(UpdateRequiredFlow, ProgressRaisedOnAWorkerThreadIsTakenOnTheFlowsThread) {
    StubDriver driver;
    UpdateRequiredFlow flow(&driver, {"2.0.0", ""}, true);
    QList<QThread*> seenOn;
    QObject::connect(&flow, &UpdateRequiredFlow::Changed, &flow, [&] { seenOn.append(QThread::currentThread()); },
                     Qt::DirectConnection);
    std::thread([&driver] { driver.Set(QStringLiteral("downloading v2.1.0… 42%")); }).join();
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Checking) << "nothing changes off the flow's thread";
    ASSERT_TRUE(QTest::qWaitFor([&] { return !seenOn.isEmpty(); }, 2000));
    EXPECT_EQ(seenOn.first(), flow.thread());
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Downloading);
    EXPECT_EQ(flow.Percent(), 42);
}

TEST(UpdateRequiredFlow, AnAttemptThatNeverGetsReadyEndsUnreachableAndCanBeRetried) {
    StubDriver driver;
    driver.status = "no update source configured";
    UpdateRequiredFlow flow(&driver, {}, false);
    EXPECT_EQ(flow.Line(), "This version is no longer supported. Updating…");
    EXPECT_EQ(flow.SecondLine(), "");
    QCoro::waitFor(flow.StartAsync());
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Unreachable);
    EXPECT_TRUE(flow.ShowRetry());
    EXPECT_FALSE(flow.ShowProgress());
    EXPECT_EQ(flow.ErrorLine(), "Can't reach the update server");
    EXPECT_FALSE(flow.Running());

    // The retry finds the update: the flow applies it.
    driver.onCheck = [&] {
        driver.ready = true;
        driver.available = "2.1.0";
        driver.Set("Update available · v2.1.0");
    };
    QCoro::waitFor(flow.RetryAsync());
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Applying);
    EXPECT_EQ(flow.ErrorLine(), "");
    EXPECT_EQ(driver.applies, 1);
}

TEST(UpdateRequiredFlow, AFailedCheckShowsUnreachable) {
    StubDriver driver;
    driver.onCheck = [&] {
        driver.failed = true;
        driver.Set("update check failed: network error: refused");
    };
    UpdateRequiredFlow flow(&driver, {"2.0.0", "2.1.0"}, true);
    QCoro::waitFor(flow.StartAsync());
    EXPECT_EQ(flow.Current(), UpdateRequiredFlow::Phase::Unreachable);
    EXPECT_EQ(driver.applies, 0);
}

TEST(SystemDialogs, FooterNamesTheBuildAndVersion) {
    EXPECT_EQ(SystemDialogs::Footer("acme-42", "v2.1.0"), "acme-42 · v2.1.0");
    EXPECT_EQ(SystemDialogs::Footer("acme-42", "2.1.0"), "acme-42 · v2.1.0");
    EXPECT_EQ(SystemDialogs::Footer("acme-42", "  "), "acme-42");
    EXPECT_EQ(SystemDialogs::Footer("acme-42", ""), "acme-42");
}
