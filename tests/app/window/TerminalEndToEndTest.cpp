// The terminal as a trader uses it: the session controller's window over the real dev server, driven by mouse
// and keys from the sign-in card to a closed trade in the history, then signed out and in again.
#include "TerminalEndToEndFixture.h"
#include "support/QuickClick.h"

#include "app/services/Books.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/PositionGroupViewModel.h"
#include "app/viewmodels/PositionRowViewModel.h"
#include "app/viewmodels/SignInViewModel.h"
#include "app/window/ChartHost.h"
#include "app/window/SignInController.h"
#include "shared/client/BrandCredentials.h"
#include "shared/client/CrashGuard.h"
#include "shared/io/BackgroundFileWriter.h"
#include "shared/client/MemoryCredentialBackend.h"
#include "shared_ui/ThemeService.h"
#include "shared_ui/overlays/OverlayHost.h"
#include "app/services/ChartFeed.h"
#include "app/services/OrderSend.h"
#include "app/services/TickPipeline.h"
#include "app/window/WindowActions.h"
#include "app/window/WindowExports.h"

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QElapsedTimer>
#include <csignal>
#include <QPointer>

namespace ondel::test {
namespace {

TEST_F(TerminalEndToEnd, SignInTradeCloseSignOutAndInAgain) {
    app::MainWindow* w = Launch();
    app::SignInController* card = Card(w);
    ASSERT_TRUE(card);
    // The window's icon follows its first frame.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w->Window()->icon().isNull(); }, 2000));

    // Sign in on the card, remembering this computer.
    TypeInto(w, Find(w, QStringLiteral("AccountBox")), Number);
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
    if (!card->Vm()->Remember())
        Click(w, Find(w, QStringLiteral("RememberBox")));
    Shot(QStringLiteral("e2e-signin"), w);
    Click(w, Find(w, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive(); }, 15000))
        << card->Vm()->Error().toStdString() << " / " << card->Vm()->Status().toStdString() << " / "
        << card->Vm()->Account().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->Current() == w; }, 5000));
    // The typed password is not kept once signed in.
    EXPECT_TRUE(card->Vm()->Password().isEmpty());

    // The market watch and the account panel go live.
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Vm().MarketWatch()->Groups().Count() > 0; }, 10000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Vm().AccountPanel()->Rows().Count() > 0; }, 10000));
    Shot(QStringLiteral("e2e-live"), w);

    // A market BUY from the ticket appears in the dock once.
    w->Vm().Dock()->SetPositionsView(QStringLiteral("Flat"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Vm().Ticket()->CanOpen(); }, 10000));
    Click(w, Find(w, QStringLiteral("BuyButton")));
    AcceptIfAsked(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Vm().Dock()->Positions().Count() == 1; }, 10000))
        << w->ChartPanel().ActionResult().toStdString();
    QTest::qWait(300);
    EXPECT_EQ(w->Vm().Dock()->Positions().Count(), 1);
    auto* position = w->Vm().Dock()->Positions().Raw(0);
    // Its row is valued on the live ticks, P/L included.
    EXPECT_TRUE(QTest::qWaitFor([&] { return position->Priced() && !position->PlUsd().isEmpty(); }, 5000));
    const QString id = position->Info().Id;
    const double open = position->Info().OpenPrice;

    // Its stop-loss is set inline in the dock.
    QQuickItem* row = Find(w, QStringLiteral("PositionRow_") + id);
    ASSERT_TRUE(row);
    DoubleClick(w, FindIn(row, QStringLiteral("Level_sl")));
    const QString sl = QString::number(open * 0.98, 'f', 2);
    Type(w, sl);
    QTest::keyClick(w->Window(), Qt::Key_Return);
    AcceptIfAsked(w);
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Vm().Dock()->Positions().Count() == 1 &&
                                             w->Vm().Dock()->Positions().Raw(0)->Info().SlPrice.value_or(0) > 0; }, 10000))
        << w->ChartPanel().ActionResult().toStdString();
    Shot(QStringLiteral("e2e-position"), w);

    // It is closed from its row (confirmed when the settings ask for it).
    Click(w, FindIn(Find(w, QStringLiteral("PositionRow_") + id), QStringLiteral("ChipCLOSE")));
    AcceptIfAsked(w);
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Vm().Dock()->Positions().Count() == 0; }, 10000))
        << w->ChartPanel().ActionResult().toStdString();

    // The history tab shows it; the journal has the lines.
    Click(w, Find(w, QStringLiteral("Tab_HISTORY")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Vm().Dock()->History().Count() > 0; }, 10000));
    Shot(QStringLiteral("e2e-history"), w);
    EXPECT_TRUE(JournalHas(w, id.right(6)) || JournalHas(w, QStringLiteral("BUY")));
    EXPECT_TRUE(JournalHas(w, QStringLiteral("close")));

    // Sign out: a new window with a card that remembers the account; the password signs in again. The old
    // client keeps no session cookie, and the crash log names the sign-out as the closer of the window.
    QStringList closing;
    client::CrashGuard::SetLog([&closing](const QString& line) {
        if (line.startsWith(QStringLiteral("window closing: terminal")))
            closing << line;
    });
    QCoro::waitFor(w->SignOutAsync(false));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !closing.isEmpty(); }, 5000));
    client::CrashGuard::SetLog({});
    EXPECT_EQ(closing, QStringList{QStringLiteral("window closing: terminal reason=Programmatic asked by=sign-out")});
    EXPECT_FALSE(w->Market().State().Api->ExportCookie(api::ApiClient::TradeSessionCookie).has_value());
    app::MainWindow* next = qobject_cast<app::MainWindow*>(app::MainWindow::Latest());
    ASSERT_TRUE(next && next != w);
    EXPECT_TRUE(QTest::qWaitForWindowExposed(next->Window()));
    app::SignInController* again = Card(next);
    ASSERT_TRUE(again);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !next->Window()->icon().isNull(); }, 2000));
    EXPECT_EQ(again->Vm()->Status(), QStringLiteral("Signed out."));
    EXPECT_EQ(again->Vm()->Account(), Number);
    TypeInto(next, FindIn(Find(next, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
    Click(next, Find(next, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return next->Market().IsLive(); }, 15000)) << again->Vm()->Error().toStdString();
    // The sign-in ends after going live (the account's server kind is checked, then the sign-in is remembered):
    // a window closed before that was closed while signing in, and remembers nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->Current() == next; }, 15000)) << again->Vm()->Status().toStdString();

    // Closing with "remember" on keeps the server session; the next start offers it: no password is typed.
    next->Close();
    QTest::qWait(200);
    // The program ends with its last window. A restart reads the settings the closed window left: the ending
    // process writes them out first.
    RunMainLoopToTheExit();
    ASSERT_TRUE(io::BackgroundFileWriter::Shared().Flush(std::chrono::seconds(10)));
    app::MainWindow* third = Launch();
    app::SignInController* remembered = Card(third);
    ASSERT_TRUE(remembered);
    EXPECT_TRUE(remembered->Vm()->PasswordRemembered());
    Click(third, Find(third, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return third->Market().IsLive(); }, 15000))
        << Settings().RememberMe << " " << Settings().LastAccount.toStdString() << " "
        << (third->SignIn() ? qobject_cast<app::SignInController*>(third->SignIn())->Vm()->Status().toStdString() : "no card");
}

// The run command's server prints the account and the server to pick on the card (never the password, which is
// in the seed file it made), and the second account to switch to. A trader on a terminal that has never run, doing
// as printed, signs in at once and switches in place.
// The card left alone draws only the frames its caret's blink asks for: the window clock behind it (the status bar,
// the market watch) turns its second in a blink's frame, not in one of its own.
TEST_F(TerminalEndToEnd, TheSignInCardLeftAloneDrawsOnlyItsCaretsFrames) {
    app::MainWindow* w = Launch();
    ASSERT_TRUE(Card(w));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Window()->activeFocusItem() != nullptr; }, 5000));
    QQuickItem* caret = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        caret = w->Window()->activeFocusItem()->findChild<QQuickItem*>(QStringLiteral("Caret"));
        return caret != nullptr;
    }, 2000));
    // The panels build behind the card after its first frame, in slices with frames between: on a slow or busy
    // machine that runs on past the card's focus. Left alone means once they are there.
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->PanelsReady(); }, 20000));
    QTest::qWait(1200);
    QSignalSpy frames(w->Window(), &QQuickWindow::frameSwapped);
    QSignalSpy turns(caret, &QQuickItem::visibleChanged);
    QSignalSpy seconds(&w->Vm(), &app::MainViewModel::UtcClockChanged);
    QTest::qWait(4100);
    ASSERT_GE(seconds.count(), 3) << "the clock keeps its second";
    ASSERT_GE(turns.count(), 6) << "the caret blinks";
    EXPECT_LE(frames.count(), turns.count() + 1);
}

TEST_F(TerminalEndToEnd, TheRunCommandsPrintedAccountSignsInAsPrinted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("ONDEL_DEV_SEED"), dir.filePath(QStringLiteral("dev-seed.json")));
    env.insert(QStringLiteral("ONDEL_DEV_PORT"), QStringLiteral("0"));
    QDir build = QFileInfo(QStringLiteral(ONDEL_DEVSERVER_PATH)).dir();     // <build>/tools/devserver
    build.cd(QStringLiteral("../.."));
    env.insert(QStringLiteral("ONDEL_BUILD_DIR"), build.absolutePath());
    QProcess run;
    // Ended by TERM, whatever the test's outcome: the script then stops its server (a kill would leave it running).
    const auto stop = qScopeGuard([&run] {
        run.terminate();
        run.waitForFinished(10000);
    });
    run.setProcessEnvironment(env);
    ondel::test::EndWithParent(run);
    run.start(QStringLiteral("bash"), {QStringLiteral(ONDEL_SOURCE_DIR "/scripts/dev-server.sh")});
    QString printed;
    const bool serving = QTest::qWaitFor([&] {
        printed += QString::fromUtf8(run.readAllStandardOutput());
        return printed.contains(QLatin1String("dev server: ")) || run.state() == QProcess::NotRunning;
    }, 20000);
    ASSERT_TRUE(serving && run.state() == QProcess::Running) << printed.toStdString() << run.readAllStandardError().toStdString();
    const auto said = QRegularExpression(QStringLiteral(R"re(dev account: (\S+) on the \w+ server: pick the server whose name ends in "(\w+)")re"))
                          .match(printed);
    const auto where = QRegularExpression(QStringLiteral(R"re(dev server: https://(\S+) )re")).match(printed);
    ASSERT_TRUE(said.hasMatch() && where.hasMatch()) << printed.toStdString();
    QFile seedFile(dir.filePath(QStringLiteral("dev-seed.json")));
    ASSERT_TRUE(seedFile.open(QIODevice::ReadOnly));
    const QString password = io::ParseJson(seedFile.readAll())["accounts"].At(0)["password"].String();
    ASSERT_FALSE(password.isEmpty());
    EXPECT_FALSE(printed.contains(password));

    // A terminal that has never run: no settings at all.
    session->SetServiceOptions([this] {
        app::MarketDataService::Options o;
        o.Settings = Settings();
        return o;
    });
    app::MainWindow* w = Launch();
    app::SignInController* card = Card(w);
    ASSERT_TRUE(card);
    TypeInto(w, Find(w, QStringLiteral("HostBox")), where.captured(1));
    QQuickItem* pick = nullptr;
    for (int i = 0; i < card->Vm()->Servers().size(); ++i)
        if (card->Vm()->Servers()[i]->Name().endsWith(said.captured(2)))
            pick = Find(w, QStringLiteral("Segment%1").arg(i));
    ASSERT_TRUE(pick) << said.captured(2).toStdString();
    Click(w, pick);
    TypeInto(w, Find(w, QStringLiteral("AccountBox")), said.captured(1));
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), password);
    Click(w, Find(w, QStringLiteral("SignInButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive(); }, 15000))
        << card->Vm()->Error().toStdString() << " / " << card->Vm()->Status().toStdString();
    EXPECT_TRUE(QTest::qWaitFor([&] { return session->Current() == w; }, 15000)) << card->Vm()->Error().toStdString();
    EXPECT_EQ(w->Market().State().LiveAccount, said.captured(1));

    // The switch it names: "Switch account…" lists the seed's second account under "SWITCH TO"; picked, it signs in
    // with the same password in this window.
    const auto linked = QRegularExpression(QStringLiteral(R"re(pick (\S+) under "SWITCH TO" and sign in with the same password)re"))
                            .match(printed);
    ASSERT_TRUE(linked.hasMatch()) << printed.toStdString();
    auto* panel = qobject_cast<QQuickItem*>(w->OpenSwitchAccount());
    ASSERT_TRUE(panel);
    QQuickItem* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        row = FindIn(panel, QStringLiteral("AccountRow"));
        return row && row->property("tag").toString() == linked.captured(1);
    }, 5000));
    Click(w, row);
    app::SignInController* switching = Card(w);
    ASSERT_TRUE(switching);
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), password);
    Click(w, Find(w, QStringLiteral("SignInButton")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive() && w->Market().State().LiveAccount == linked.captured(1); }, 15000))
        << switching->Vm()->Error().toStdString() << " / " << switching->Vm()->Status().toStdString();
    EXPECT_EQ(session->Current(), w) << "switched in place";
}

int ThreadsNamed(const char* name) {
    int count = 0;
    for (const QString& task : QDir(QStringLiteral("/proc/self/task")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(QStringLiteral("/proc/self/task/%1/comm").arg(task));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            ++count;
    }
    return count;
}

// The launch card before its window's first frame starts no stream thread and asks for no server list: the window's
// own server client is the one made. The list comes once the window has drawn, and the streams' threads with the
// sign-in.
TEST_F(TerminalEndToEnd, TheLaunchCardsFirstFrameStartsNoStreamAndAsksForTheServerListAfterIt) {
    const int clients = ThreadsNamed("http-io"), prices = ThreadsNamed("price-stream"),
              trading = ThreadsNamed("trading-stream");
    app::MainWindow* w = session->StartLaunch({}, true, nullptr);
    ASSERT_TRUE(w->SignIn()) << "the card is opened as the window shows";
    EXPECT_EQ(ThreadsNamed("http-io"), clients + 1);
    EXPECT_EQ(ThreadsNamed("price-stream"), prices);
    EXPECT_EQ(ThreadsNamed("trading-stream"), trading);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->Window()));
    app::SignInController* card = Card(w);   // waits for the server list
    ASSERT_TRUE(card);
    EXPECT_EQ(ThreadsNamed("price-stream"), prices);
    EXPECT_EQ(ThreadsNamed("trading-stream"), trading);
    TypeInto(w, Find(w, QStringLiteral("AccountBox")), Number);
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
    Click(w, Find(w, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive(); }, 15000)) << card->Vm()->Error().toStdString();
    // The sign-in goes on after the window is live and starts the streams on its way; a thread takes its name once
    // it runs.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return ThreadsNamed("price-stream") == prices + 1 && ThreadsNamed("trading-stream") == trading + 1;
    }, 5000)) << ThreadsNamed("price-stream") - prices << " price, " << ThreadsNamed("trading-stream") - trading << " trading";
}

// The window's own close button answers its first click from the moment it is on screen, while the panels under
// the sign-in card are still being built: the window closes, and the crash guard names the caption's button.
TEST_F(TerminalEndToEnd, TheCloseButtonClosesFromItsFirstFrameOn) {
    QStringList guardLines;
    client::CrashGuard::SetLog([&guardLines](const QString& line) { guardLines.append(line); });
    const auto unhook = qScopeGuard([] { client::CrashGuard::SetLog({}); });
    QPointer<app::MainWindow> w = session->StartLaunch({}, true, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(w->Window()));
    // The first frame the button is drawn in its place on the top bar's right.
    QQuickItem* cross = nullptr;
    QPoint centre;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        cross = FindIn(w->Window()->contentItem(), QStringLiteral("CapClose"));
        if (!cross || !cross->isVisible() || cross->width() <= 0)
            return false;
        centre = cross->mapToScene(QPointF(cross->width() / 2, cross->height() / 2)).toPoint();
        return centre.x() > w->Window()->width() / 2 && centre.x() < w->Window()->width() && centre.y() > 0;
    }, 10000));
    QSignalSpy closed(w.data(), &app::MainWindow::Closed);
    const bool builtAtClick = w->PanelsReady();
    QTest::mouseClick(w->Window(), Qt::LeftButton, {}, centre);
    EXPECT_TRUE(closed.count() > 0 || closed.wait(3000)) << "panels built at the click: " << builtAtClick;
    EXPECT_FALSE(w && w->Window()->isVisible());
    EXPECT_TRUE(guardLines.contains(QStringLiteral("window closing: terminal reason=Programmatic asked by=caption x")))
        << guardLines.join('\n').toStdString();
}

// Signed in without "remember me", the close signs out of the server first. With the server stalled, the first
// click says so at once and the window closes within that sign-out's time; the closed window and its service stay
// while that request is on its way and are freed once the server answers it.
TEST_F(TerminalEndToEnd, ACloseDuringAServerStallSaysWhyItWaitsAndCloses) {
    QPointer<app::MainWindow> w = Launch();
    app::SignInController* card = Card(w);
    ASSERT_TRUE(card);
    TypeInto(w, Find(w, QStringLiteral("AccountBox")), Number);
    TypeInto(w, FindIn(Find(w, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
    if (card->Vm()->Remember())
        Click(w, Find(w, QStringLiteral("RememberBox")));
    Click(w, Find(w, QStringLiteral("SignInButton")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return w->Market().IsLive(); }, 15000)) << card->Vm()->Error().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->Current() == w; }, 15000));
    QPointer<app::MarketDataService> service(&w->Market());

    ASSERT_EQ(::kill(pid_t(server->Pid()), SIGSTOP), 0);
    auto resume = qScopeGuard([this] { ::kill(pid_t(server->Pid()), SIGCONT); });
    QSignalSpy closed(w.data(), &app::MainWindow::Closed);
    QElapsedTimer clock;
    clock.start();
    Click(w, Find(w, QStringLiteral("CapClose")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return w->ChartPanel().ActionResult().startsWith(u"Closing: signing out"); }, 500))
        << w->ChartPanel().ActionResult().toStdString();
    ASSERT_TRUE(closed.count() > 0 || closed.wait(5000));
    EXPECT_LT(clock.elapsed(), 4000);
    EXPECT_FALSE(w->Window()->isVisible());
    QTest::qWait(500);
    ASSERT_TRUE(w && service) << "freed while its sign-out request was still on its way";
    EXPECT_GT(w->Market().State().Api->RequestsInFlight(), 0);

    resume.dismiss();
    ASSERT_EQ(::kill(pid_t(server->Pid()), SIGCONT), 0);
    EXPECT_TRUE(QTest::qWaitFor([&] { return !w && !service; }, 15000));
}

// Every sign-out opens a fresh window: the one signed out of, with its service, is freed once its work has
// ended, round after round, and only the newest window is left.
TEST_F(TerminalEndToEnd, ASignedOutWindowAndItsServiceAreFreed) {
    app::MainWindow* current = Launch();
    for (int round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        app::SignInController* card = Card(current);
        ASSERT_TRUE(card);
        if (card->Vm()->Account() != Number)
            TypeInto(current, Find(current, QStringLiteral("AccountBox")), Number);
        TypeInto(current, FindIn(Find(current, QStringLiteral("PasswordBox")), QStringLiteral("Field")), Password);
        Click(current, Find(current, QStringLiteral("SignInButton")));
        ASSERT_TRUE(QTest::qWaitFor([&] { return current->Market().IsLive(); }, 15000)) << card->Vm()->Error().toStdString();
        ASSERT_TRUE(QTest::qWaitFor([&] { return session->Current() == current; }, 15000));
        QPointer<app::MainWindow> old(current);
        QPointer<app::MarketDataService> service(&current->Market());
        QCoro::waitFor(current->SignOutAsync(false));
        current = qobject_cast<app::MainWindow*>(app::MainWindow::Latest());
        ASSERT_TRUE(current && current != old);
        EXPECT_TRUE(QTest::qWaitForWindowExposed(current->Window()));
        EXPECT_TRUE(QTest::qWaitFor([&] { return !old && !service; }, 10000)) << "the signed-out window is still there";
        EXPECT_EQ(session->findChildren<app::MainWindow*>().size(), 1);
    }
}

}  // namespace
}  // namespace ondel::test
