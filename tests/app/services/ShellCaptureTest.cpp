#include "SessionSupport.h"

#include "app/services/ShellCapture.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/client/ShellCache.h"

#include <QFileInfo>
#include <QTest>

using ondel::app::MwLiveRowViewModel;
using ondel::client::ShellCache;

namespace {

class ShellCaptureTest : public ondel::test::SessionFixture {
protected:
    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SignIn(account.Number, account.Password).Kind, ondel::app::SignInKind::Success);
        ASSERT_NE(Row("EURUSD"), nullptr);
    }
    ondel::app::ShellCapture& Shell() { return service->Shell(); }
    MwLiveRowViewModel* Row(const char* symbol) { return vm->MarketWatch()->Find(QString::fromLatin1(symbol)); }
    QString File() { return ShellCache::PathFor(Shell().ShellCacheDir(), Host()); }
    std::optional<ondel::client::ShellSnapshot> Saved() { return ShellCache::TryLoad(Shell().ShellCacheDir(), Host()); }
    void Tick(double bid) {
        service->Ticks().OnTick({.Symbol = QStringLiteral("EURUSD"), .Bid = bid, .Ask = bid + 0.0001});
    }
    bool BackgroundSavesDone() {
        return QTest::qWaitFor([&] { return Shell().SavesRunning() == 0; }, 5000);
    }
};

TEST_F(ShellCaptureTest, ASavedSessionIsShownAsLastKnownWhenSignedOutAndSeedsTheNextOne) {
    Tick(1.2);
    const QString bidShown = Row("EURUSD")->Bid();
    const double rawAsk = service->Ticks().TickFor(QStringLiteral("EURUSD")).Ask;
    EXPECT_FALSE(Shell().ShowLastKnown(Host())) << "never while live";
    ASSERT_TRUE(Shell().SaveShellCache());
    const auto saved = Saved();
    ASSERT_TRUE(saved.has_value());
    ASSERT_EQ(saved->Watch.size(), 4);
    EXPECT_EQ(saved->Watch[0].Category, "FOREX");
    EXPECT_EQ(saved->Watch[0].RawBid, 1.2);

    Run(service->Session().SignOutAsync());
    auto& watch = *vm->MarketWatch();
    EXPECT_FALSE(Shell().ShowLastKnown(QString()));
    ASSERT_TRUE(Shell().ShowLastKnown(Host()));
    EXPECT_TRUE(vm->LastKnown().startsWith("LAST KNOWN \u00B7 ")) << vm->LastKnown().toStdString();
    EXPECT_TRUE(watch.IsStale());
    EXPECT_EQ(watch.Groups().Count(), 2);
    ASSERT_NE(Row("EURUSD"), nullptr);
    EXPECT_EQ(Row("EURUSD")->Bid(), bidShown);

    // Going live hands the cached quotes over as seeds, except where a live quote exists.
    State().Quotes.remove(QStringLiteral("EURUSD"));
    State().Quotes.insert(QStringLiteral("GBPUSD"), {1.5, 1.5001});
    Shell().ClearLastKnown();
    EXPECT_FALSE(Shell().ShowsLastKnown());
    EXPECT_EQ(vm->LastKnown(), "");
    EXPECT_EQ(watch.Groups().Count(), 0);
    EXPECT_FALSE(watch.IsStale());
    EXPECT_EQ(service->Ticks().TickFor(QStringLiteral("EURUSD")).Ask, rawAsk);
    EXPECT_TRUE(State().Seeded.contains(QStringLiteral("EURUSD")));
    EXPECT_EQ(service->Ticks().TickFor(QStringLiteral("GBPUSD")).Bid, 1.5);
    EXPECT_FALSE(State().Seeded.contains(QStringLiteral("GBPUSD")));
    EXPECT_EQ(State().SeedDataAt, saved->SavedAt);
}

TEST_F(ShellCaptureTest, AStaleOrEmptyPictureNeverReplacesAGoodFile) {
    ASSERT_TRUE(Shell().SaveShellCache());
    const auto good = Saved();
    ASSERT_TRUE(good.has_value());
    ui.Advance(1000);

    State().Staleness.Stale = true;
    EXPECT_FALSE(Shell().CaptureShell().has_value());
    EXPECT_FALSE(Shell().SaveShellCache());
    State().Staleness.Stale = false;

    vm->MarketWatch()->Groups().Clear();
    EXPECT_FALSE(Shell().SaveShellCache());
    Shell().MaybeSaveShellCache(ui.UtcNow().addSecs(3600));
    EXPECT_TRUE(BackgroundSavesDone());
    EXPECT_EQ(Saved(), good);
}

TEST_F(ShellCaptureTest, TheClockSavesAtMostEveryFiveMinutesInTheBackground) {
    // The window's own clock may have saved already at this virtual second; either way a file is there.
    const QDateTime start = ui.UtcNow();
    Shell().MaybeSaveShellCache(start);
    ASSERT_TRUE(BackgroundSavesDone());
    ASSERT_TRUE(QFileInfo::exists(File()));

    Tick(1.3);
    Shell().MaybeSaveShellCache(start.addSecs(299));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_NE(Saved()->Watch[0].RawBid, 1.3);
    Shell().MaybeSaveShellCache(start.addSecs(300));
    ASSERT_TRUE(BackgroundSavesDone());
    EXPECT_EQ(Saved()->Watch[0].RawBid, 1.3);
}

TEST_F(ShellCaptureTest, TheClosingSaveIsNeverOverwrittenByAnEarlierBackgroundSave) {
    QDateTime at = ui.UtcNow();
    for (int i = 1; i <= 20; ++i) {
        Tick(1.1 + i * 0.001);
        at = at.addSecs(600);
        Shell().MaybeSaveShellCache(at);  // the picture of this price goes to a worker
        Tick(1.5 + i * 0.001);
        ASSERT_TRUE(Shell().SaveShellCache());
        ASSERT_TRUE(BackgroundSavesDone());
        EXPECT_DOUBLE_EQ(Saved()->Watch[0].RawBid, 1.5 + i * 0.001) << i;
    }
}

}  // namespace
