// The status bar of the live window over the dev server: the ping cell shows the measured round trip while
// signed in and goes away with the session.
#include "WindowFixture.h"

#include "app/services/SessionFlow.h"
#include "app/viewmodels/MainViewModel.h"

#include <QRegularExpression>

namespace ondel::test {
namespace {

using StatusBarInWindow = WindowFixture;

TEST_F(StatusBarInWindow, ThePingCellShowsTheRoundTripOnlyWhileSignedIn) {
    Open();
    QQuickItem* root = window->Window()->contentItem();
    EXPECT_FALSE(FindIn(root, QStringLiteral("PingCell"))) << "no ping before signing in";
    ASSERT_TRUE(SignIn());
    QQuickItem* label = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (label = FindIn(root, QStringLiteral("PingLabel"))) != nullptr; }, 10000));
    const QRegularExpression shape(QStringLiteral("^Ping [1-9][0-9]* ms$"));
    EXPECT_TRUE(shape.match(label->property("text").toString()).hasMatch()) << label->property("text").toString().toStdString();

    window->Market().ResetLocal(true);
    EXPECT_TRUE(QTest::qWaitFor([&] { return FindIn(root, QStringLiteral("PingCell")) == nullptr; }, 3000));
    EXPECT_TRUE(window->Vm().PingText().isEmpty());
}

}  // namespace
}  // namespace ondel::test
