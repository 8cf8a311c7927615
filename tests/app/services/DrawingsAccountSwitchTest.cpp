#include "RecordingChartControl.h"
#include "SessionSupport.h"
#include "TradeFixture.h"

#include "app/services/AccountSwitch.h"
#include "app/services/ChartFeed.h"
#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/drawings/DrawingSet.h"

#include <QTemporaryDir>
#include <QTest>

using namespace ondel;
using namespace ondel::test;
using app::SignInKind;
using charting::ChartDrawing;
using charting::DrawingKind;

namespace {

// Drawings pushed by a debounce that falls due while another account's session is being installed.
class DrawingsAccountSwitchTest : public SessionFixture {
protected:
    DrawingsAccountSwitchTest() { chartScope = &scope; }

    void SetUp() override {
        SessionFixture::SetUp();
        if (HasFatalFailure())
            return;
        ASSERT_EQ(SignIn(account.Number, account.Password, QStringLiteral("DEMO")).Kind, SignInKind::Success);
        service->Charts().AttachChart(&main);
        Drive(service->Charts().SelectChartAsync(QStringLiteral("EURUSD"), QStringLiteral("H1")));
        Settle();
    }

    void Settle() {
        (void)QTest::qWaitFor([&] {
            ui.RunPosted();
            return false;
        }, 300);
    }
    // The server's copy of an account's drawings, read through a session of that account.
    charting::DrawingList CopyOf(const QString& number) {
        auto client = Client();
        EXPECT_TRUE(Run(client->LoginAsync(number, QStringLiteral("pass-") + number, false)).Ok());
        const auto got = Run(client->DrawingsRemote()->GetAsync(QStringLiteral("EURUSD"), {}));
        EXPECT_EQ(got.Status, 200);
        return got.Drawings.value_or(charting::DrawingList());
    }
    void Draw(const QString& id) {
        main.model.Drawings->append(ChartDrawing(id, DrawingKind::HorizontalLine, 0, 1.1, 0, 1.1));
        emit main.DrawingsChanged();
    }
    SignInKind Stage(const QString& number) {
        return Run(service->Session().SignInAsync(Host(), number, QStringLiteral("pass-") + number, {}, std::nullopt,
                                                  false, true))
            .Kind;
    }

    QTemporaryDir dir;
    charting::ChartAccountScope scope{dir.path()};
    RecordingChartControl main;
};

// The switch lets the edit's push go out under its own session first, as a sign-out does; nothing of it reaches the
// next account's copy.
TEST_F(DrawingsAccountSwitchTest, AnEditInsideTheDebounceIsPushedUnderItsOwnAccountBeforeTheSwitch) {
    ASSERT_EQ(Stage(LiveNumber), SignInKind::Success);
    Draw(QStringLiteral("mine"));
    ui.Advance(1000);   // the push is not due yet
    const auto error = Drive(service->Switch().CommitSwitchAsync(false));
    ASSERT_FALSE(error.has_value()) << error->toStdString();
    ASSERT_EQ(service->State().LiveAccount, LiveNumber);
    const auto first = CopyOf(account.Number);
    ASSERT_EQ(first.size(), 1);
    EXPECT_EQ(first.at(0).Id(), "mine");
    ui.Advance(5000);
    Settle();
    EXPECT_TRUE(CopyOf(LiveNumber).isEmpty());
}

}  // namespace
