// The first window of the real program, signed in through its own sign-in card over the dev server: every card
// opens and no per-window slot is left unset.

#include "support/DevServerProcess.h"

#include "app/window/WindowSlots.h"
#include "shared/api/ApiClient.h"
#include "shared/io/Json.h"

#include <gtest/gtest.h>

#include <QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include "support/RawWrites.h"

using namespace ondel;

namespace {

// Checks that the hooks a terminal window needs are all filled, first on the slot list alone and
// then on the built program. The first test drives the list directly with fills, a check that can
// fail, and a forgotten card. The second seeds a dev server, places one market and one pending
// order through its own client, then runs the terminal as a child process on the same account. The
// server, the quote and both orders must be in place before that process starts. The verdict comes
// back through its exit code and printed output.
const QString Number = QStringLiteral("100300");
const QString Password = QStringLiteral("pass-100300");

}  // namespace

TEST(WindowSlots, EverySlotIsListedOnceAndAnUnfilledOneIsReported) {
    app::WindowSlots filled;
    QStringList all = app::WindowSlots::Window();
    for (const char* card : {"new-order", "modify-position", "modify-order"})
        all << app::WindowSlots::Card(QString::fromLatin1(card));
    EXPECT_EQ(QSet<QString>(all.begin(), all.end()).size(), all.size());
    // This list comparison includes the order, and it also shows that card slots are not reported
    // while nothing has been filled for a card.
    EXPECT_EQ(filled.Unset(), app::WindowSlots::Window());
    bool set = false;
    // The lambda captures the flag by reference and is asked again on each query, so flipping the
    // flag changes the answer below without a second Fill.
    filled.Fill(QStringLiteral("router/leg-done"), [&set] { return set; });
    EXPECT_TRUE(filled.Unset().contains(QStringLiteral("router/leg-done"))) << "a check that fails leaves the slot unset";
    set = true;
    EXPECT_FALSE(filled.Unset().contains(QStringLiteral("router/leg-done")));
    filled.Fill(QStringLiteral("modify-order/quote"));
    filled.Forget(QStringLiteral("modify-order"));
    // One slot of this card was filled just before Forget, so 3 is the count with that fill
    // dropped.
    EXPECT_EQ(filled.UnsetOf(QStringLiteral("modify-order")).size(), 3) << "a closed card's slots count as unset again";
}

TEST(WindowSlots, TheProgramsOwnStartUpSignsInOpensEveryCardAndLeavesNoSlotUnset) {
    QTemporaryDir home;
    ASSERT_TRUE(home.isValid());
    QFile seed(home.filePath("seed.json"));
    ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
    seed.write(QStringLiteral(R"({"accounts":[{"accountNumber":"%1","password":"%2","accountMode":"DEMO",)"
                              R"("currency":"USD","fullName":"Slot Check","balance":10000}]})")
                   .arg(Number, Password)
                   .toUtf8());
    seed.close();
    test::DevServerProcess server({QStringLiteral("--seed"), seed.fileName(), QStringLiteral("--always-open"),
                                   QStringLiteral("--tick-ms"), QStringLiteral("0")});
    QString error;
    ASSERT_TRUE(server.Start(&error)) << error.toStdString();
    const QString host = QStringLiteral("trade.ondel.localhost:%1").arg(server.Port());

    // One open position and one pending order, so that the cards over them can open.
    api::ApiClient control;
    control.SetHost(host);
    // The quote comes before the orders because their prices are chosen around it: the buy at
    // 1.10000 equals the ask, while the buy limit at 1.05000 lies well below it and stays pending.
    const auto quote = QCoro::waitFor(ondel::api::Raw(control).PostJsonAsync(
        QStringLiteral("/dev/market"), io::ParseJson(R"({"symbol":"EURUSD","bid":1.09990,"ask":1.10000})")));
    ASSERT_EQ(quote.Status(), 200);
    ASSERT_TRUE(QCoro::waitFor(control.LoginAsync(Number, Password, false)).Ok());
    const auto bought = QCoro::waitFor(control.PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"),
                                                                      QStringLiteral("0.10"), QStringLiteral("1.10000"), {},
                                                                      {}, QStringLiteral("slot-check-buy")));
    ASSERT_TRUE(bought.Ok()) << bought.Error().toStdString();
    const auto pending = QCoro::waitFor(control.PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"),
                                                                        QStringLiteral("LIMIT"), QStringLiteral("0.10"),
                                                                        QStringLiteral("1.05000"), {}, {},
                                                                        QStringLiteral("slot-check-limit")));
    ASSERT_TRUE(pending.Ok()) << pending.Error().toStdString();

    QDir(home.path()).mkpath("run");
    // The XDG runtime directory has to be accessible to its owner only, and Qt checks this, so the
    // permissions are narrowed after mkpath.
    QFile::setPermissions(home.filePath("run"), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    auto env = QProcessEnvironment::systemEnvironment();
    // Data, runtime and home directories all point into the temporary directory, so the run
    // neither reads nor changes the user's own files.
    env.insert("XDG_DATA_HOME", home.filePath("data"));
    env.insert("XDG_RUNTIME_DIR", home.filePath("run"));
    env.insert("HOME", home.path());
    env.insert("QT_QPA_PLATFORM", "offscreen");
    env.insert("SSL_CERT_FILE", test::DevCaFile());
    env.insert("ONDEL_WINDOW_SLOT_CHECK", "1");
    // The environment starts as a copy of the caller's, so these two variables are removed in case
    // they were set there.
    env.remove("ONDEL_NO_UI");
    env.remove("ONDEL_EXIT_AFTER_START");
    QProcess terminal;
    terminal.setProcessEnvironment(env);
    terminal.start(ONDEL_TERMINAL_PATH, {});
    ASSERT_TRUE(terminal.waitForStarted());
    // Host, account number and password go to standard input, one per line in this order; closing
    // the channel then gives the program an end of file.
    terminal.write((host + u'\n' + Number + u'\n' + Password + u'\n').toUtf8());
    terminal.closeWriteChannel();
    const bool finished = terminal.waitForFinished(120000);
    // The kill comes before the output is read, and the assertion on finishing comes after, so a
    // run that hangs for the full 120 seconds still shows what it printed.
    if (!finished)
        terminal.kill();
    const QString out = QString::fromUtf8(terminal.readAllStandardOutput() + terminal.readAllStandardError());
    ASSERT_TRUE(finished) << out.toStdString();
    EXPECT_EQ(terminal.exitCode(), 0) << out.toStdString();
    EXPECT_TRUE(out.contains("unset window slots: none")) << out.toStdString();
}
