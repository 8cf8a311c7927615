#include "TradeFixture.h"

#include "app/services/MarketSide.h"
#include "app/services/StatusProbes.h"
#include "app/services/WindowClock.h"
#include "app/viewmodels/MainViewModel.h"
#include "shared/client/AvatarSource.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImage>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

using ondel::app::StatusProbes;

class StatusProbesTest : public ondel::test::TradeFixture {
protected:
    StatusProbes& Probes() { return service->Market().Probes(); }
    // A picture shown from before; going live asks for the account's own.
    void BeforeSignIn() override { vm->SetUserAvatar(QImage(4, 4, QImage::Format_ARGB32)); }
    int RequestsOf(const QString& line) {
        const auto r = Drive(control->GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        const auto list = r.Value().Get(u"requests");
        for (int i = 0; i < list.Size(); ++i)
            n += list.At(i).String() == line;
        return n;
    }
};

QByteArray Png(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32);
    image.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The ping is the median of the last five round trips; a sixth replaces the oldest; nothing counts while signed out.
TEST_F(StatusProbesTest, PingIsTheMedianOfTheLastFiveRoundTrips) {
    for (qint64 ms : {40, 42, 300, 41, 43})
        Probes().OnRoundTrip(ms);
    EXPECT_EQ(vm->PingText(), "Ping 42 ms");
    Probes().OnRoundTrip(500);  // 42 300 41 43 500
    EXPECT_EQ(vm->PingText(), "Ping 43 ms");

    SignOut();
    Probes().OnRoundTrip(1);
    EXPECT_EQ(Probes().PingMs(), 43);
    service->Clock().TickClock();
    EXPECT_EQ(vm->PingText(), "") << "the clock clears the ping once signed out";
    EXPECT_EQ(Probes().PingMs(), 0);
}

// A probe measures a round trip to the server; a second one waits until the first has its answer.
TEST_F(StatusProbesTest, ProbeMeasuresTheServerAndNeverOverlaps) {
    Probes().ProbePingAsync();
    EXPECT_TRUE(Probes().PingBusy());
    Probes().ProbePingAsync();
    ASSERT_TRUE(Until([&] { return !Probes().PingBusy(); }));
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^Ping \\d+ ms$")).match(vm->PingText()).hasMatch())
        << vm->PingText().toStdString();
    EXPECT_GE(Probes().PingMs(), 1);

    SignOut();
    Probes().ProbePingAsync();
    EXPECT_FALSE(Probes().PingBusy()) << "no probe while signed out";
}

// One avatar request per account; an answer without an address clears the picture.
TEST_F(StatusProbesTest, AvatarIsAskedOncePerAccountAndAnAnswerWithoutAddressClearsIt) {
    const QString avatar = QStringLiteral("GET /api/trade/avatar");
    // Going live read the account, which asked for its picture; the answer has no address.
    ASSERT_TRUE(Until([&] { return vm->UserAvatar().isNull(); }));
    EXPECT_EQ(RequestsOf(avatar), 1);
    Drive(service->Book().RefreshAccountAsync());
    Probes().RequestAvatar();
    QTest::qWait(100);
    EXPECT_EQ(RequestsOf(avatar), 1);
}

// A cached picture of exactly 1 MiB is shown; an unreadable cached file is deleted and shows nothing.
TEST_F(StatusProbesTest, CachedAvatarsUpToOneMebibyteAreUsedAndBadOnesDeleted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    qputenv("ONDEL_SETTINGS_DIR", dir.path().toUtf8());
    const std::unique_ptr<void, void (*)(void*)> unset(&dir, [](void*) { qunsetenv("ONDEL_SETTINGS_DIR"); });
    const QString address = QStringLiteral("https://avatarhub.io/u/42.png");
    const QString path = StatusProbes::AvatarCachePath(address);
    EXPECT_EQ(QFileInfo(path).fileName(), ondel::client::AvatarSource::CacheFileName(address));
    ASSERT_TRUE(QDir().mkpath(QFileInfo(path).absolutePath()));

    QByteArray bytes = Png(8, 8);
    bytes.append(QByteArray(StatusProbes::AvatarMaxBytes - bytes.size(), '\0'));  // after the end of the image
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
    f.close();
    Probes().LoadAvatar(address);
    ASSERT_TRUE(Until([&] { return !vm->UserAvatar().isNull(); }));
    EXPECT_EQ(vm->UserAvatar().size(), QSize(8, 8));

    Probes().LoadAvatar(std::nullopt);
    EXPECT_TRUE(vm->UserAvatar().isNull());
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("not a picture");
    f.close();
    vm->SetUserAvatar(QImage(4, 4, QImage::Format_ARGB32));
    Probes().LoadAvatar(address);
    ASSERT_TRUE(Until([&] { return !QFileInfo::exists(path); }));
    EXPECT_TRUE(vm->UserAvatar().isNull());
}

// The decode takes known formats of bounded size only.
TEST(AvatarDecode, RefusesWhatIsNotASmallPicture) {
    EXPECT_EQ(StatusProbes::DecodeAvatar(Png(64, 64)).size(), QSize(64, 64));
    EXPECT_TRUE(StatusProbes::DecodeAvatar(Png(4096, 2)).isNull());
    EXPECT_TRUE(StatusProbes::DecodeAvatar(QByteArray("<svg xmlns='http://www.w3.org/2000/svg'/>")).isNull());
    EXPECT_TRUE(StatusProbes::DecodeAvatar({}).isNull());
}

// The broker's name with "Live" or "Demo" as the account mode says.
TEST_F(StatusProbesTest, BrokerLabelNamesTheBrokerAndTheAccountMode) {
    const struct {
        const char* broker;
        const char* mode;
        const char* want;
    } cases[] = {
        {" Acme Markets ", "demo", "Acme Markets \u00B7 Demo"},
        {"Acme Markets", "LIVE", "Acme Markets \u00B7 Live"},
        {"Acme Markets", "", "Acme Markets \u00B7 Live"},
    };
    for (const auto& c : cases) {
        State().BrokerDisplayName = QString::fromUtf8(c.broker);
        vm->SetAccountMode(QString::fromLatin1(c.mode));
        EXPECT_EQ(Probes().BrokerLabel(), QString::fromUtf8(c.want)) << c.mode;
    }
}

}  // namespace
