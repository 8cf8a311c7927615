/*
 * Runs the share card's two network sources, broker branding and the price sparkline, against a
 * real local development server over TLS. The server is started once for the suite, while each
 * test resets its state, empties the static branding cache and installs a virtual clock. Tests
 * steer the server through its /dev paths, then check both the loaded values and, where caching
 * matters, how many requests arrived.
 */
#include "shared/api/ApiClient.h"
#include "shared/async/Clock.h"
#include "shared/io/TlsTrust.h"
#include "shared/trading/share/ShareBrandSource.h"
#include "shared/trading/share/ShareSparkLoader.h"
#include "support/DevServerProcess.h"

#include <QCoroTask>
#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include "support/RawWrites.h"

using namespace ondel;
using trading::ShareBrandSource;
using trading::ShareSparkLoader;

namespace {

// Server and folder are static and shared by the tests; the clock and the API client are new for
// each one.
class ShareSourcesTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // A certificate file set from outside wins. The variable has to be set before the trust
        // setup on the next statement, which precedes the first connection.
        if (qEnvironmentVariableIsEmpty("SSL_CERT_FILE"))
            qputenv("SSL_CERT_FILE", test::DevCaFile().toUtf8());
        io::TlsTrust::ApplyToQtDefaults();
        dir = new QTemporaryDir();
        QFile seed(dir->filePath("seed.json"));
        ASSERT_TRUE(seed.open(QIODevice::WriteOnly));
        seed.write(R"({"accounts":[{"accountNumber":"100200","password":"pass-100200","accountMode":"DEMO",)"
                   R"("currency":"USD","fullName":"Test Trader","balance":10000}]})");
        // Closing flushes the seed to disk; the server process started next reads it by name.
        seed.close();
        server = new test::DevServerProcess({QStringLiteral("--seed"), seed.fileName(), QStringLiteral("--always-open")});
        QString error;
        ASSERT_TRUE(server->Start(&error)) << error.toStdString();
    }
    static void TearDownTestSuite() {
        // The server goes first, because the folder holds the seed file it was started with.
        delete server;
        server = nullptr;
        delete dir;
    }
    void SetUp() override {
        // The cache is static and outlives a test, so a branding or failure loaded by one test
        // would otherwise answer the next.
        ShareBrandSource::ClearCache();
        ShareBrandSource::SetClock(&clock);
        // The host must be set before Control, which posts through this same client.
        api.SetHost(Host());
        Control("/dev/reset", "{}");
    }
    // The source keeps a pointer to this fixture's clock, which dies with the fixture; it must be
    // taken back before then.
    void TearDown() override { ShareBrandSource::SetClock(nullptr); }

    static QString Host() { return QStringLiteral("trade.ondel.localhost:%1").arg(server->Port()); }
    // A failed assertion here leaves only this helper, not the calling test, which goes on with
    // the server in its old state.
    void Control(const QString& path, const QByteArray& json) {
        const auto r = QCoro::waitFor(ondel::api::Raw(api).PostJsonAsync(path, io::ParseJson(json)));
        ASSERT_EQ(r.Status(), 200) << path.toStdString();
    }
    // Counts the logged requests that equal the line exactly, method and path included. Clear the
    // log first when the absolute number matters.
    int Sent(const QString& line) {
        const auto r = QCoro::waitFor(api.GetJsonAsync(QStringLiteral("/dev/requests")));
        int n = 0;
        for (const io::JsonElement& e : r.Value().Get(u"requests").Items())
            n += e.String() == line;
        return n;
    }
    std::optional<QByteArray> Download(const QString& url) {
        return QCoro::waitFor(ShareBrandSource::DownloadAsync(url, Host(), {}));
    }

    static inline test::DevServerProcess* server = nullptr;
    static inline QTemporaryDir* dir = nullptr;
    // Time moves only by Advance, so minutes of waiting cost nothing and the expiry limits can be
    // met to the millisecond.
    async::VirtualDispatcher clock;
    api::ApiClient api;
};

TEST_F(ShareSourcesTest, LogoTextsBecomeAddressesOnTheApiHostOrDataUrls) {
    const QString h = QStringLiteral("api.example:8443");
    // Relative texts get https and the API host, with or without a leading slash. An absolute
    // address keeps its own host and scheme, the latter in lower case. Data URLs and empty texts
    // have no address to fetch.
    const struct {
        const char* text;
        std::optional<QString> address;
    } cases[] = {
        {"/brand/logo.png", QStringLiteral("https://api.example:8443/brand/logo.png")},
        {"brand/logo.png", QStringLiteral("https://api.example:8443/brand/logo.png")},
        {"https://cdn.example/l.png", QStringLiteral("https://cdn.example/l.png")},
        {"HTTP://cdn.example/l.png", QStringLiteral("http://cdn.example/l.png")},
        {"data:image/png;base64,AAAA", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShareBrandSource::LogoAddress(QString::fromLatin1(c.text), h), c.address) << c.text;

    // A data URL is decoded in place; without its base64 marker, or with broken Base64, there is no logo.
    EXPECT_EQ(Download(QStringLiteral("DATA:image/png;BASE64,aGVsbG8=")), QByteArray("hello"));
    EXPECT_EQ(Download(QStringLiteral("data:image/png,hello")), std::nullopt);
    EXPECT_EQ(Download(QStringLiteral("data:image/png;base64,@@@")), std::nullopt);
}

TEST_F(ShareSourcesTest, DownloadsFromTheHostAndDropsALogoAboveTheCap) {
    // The cap is inclusive: 2000000 bytes arrive whole, while one byte more gives no logo at all
    // rather than a cut one.
    const auto exact = Download(QStringLiteral("/dev/logo?bytes=2000000"));
    ASSERT_TRUE(exact.has_value());
    EXPECT_EQ(exact->size(), ShareBrandSource::MaxLogoBytes);
    EXPECT_TRUE(exact->startsWith("\x89PNG"));
    EXPECT_EQ(Download(QStringLiteral("dev/logo?bytes=300"))->size(), 300);   // a "/" is put in front
    EXPECT_EQ(Download(QStringLiteral("/dev/logo?bytes=2000001")), std::nullopt);
    EXPECT_EQ(Download(QStringLiteral("/dev/logo?bytes=0")), std::nullopt);     // empty body
    EXPECT_EQ(Download(QStringLiteral("/no/such/logo")), std::nullopt);         // refused
}

TEST_F(ShareSourcesTest, AFailedBrandingIsRetriedAfterTwoMinutesAndASuccessIsKeptForTheRun) {
    const QString line = QStringLiteral("GET /api/trade/broker-branding");
    // The log is emptied so that the counts below start from zero.
    Control("/dev/requests/clear", "{}");
    Control("/dev/fault", R"({"path":"/api/trade/broker-branding","status":503})");
    EXPECT_EQ(QCoro::waitFor(ShareBrandSource::LoadAsync(api)), std::nullopt);

    // The server could answer properly from here on, so the next empty result can only come from
    // the cache.
    Control("/dev/branding", R"({"primaryColor":"#123456","brokerLogoUrl":"/dev/logo?bytes=64"})");
    clock.Advance(60'000);
    EXPECT_EQ(QCoro::waitFor(ShareBrandSource::LoadAsync(api)), std::nullopt);   // the cached failure
    EXPECT_EQ(Sent(line), 1);

    // Together with the first minute this makes 120001 ms, just past the two minutes a failure is
    // kept, and a second request goes out.
    clock.Advance(60'001);
    const auto brand = QCoro::waitFor(ShareBrandSource::LoadAsync(api));
    ASSERT_TRUE(brand.has_value());
    EXPECT_EQ(brand->PrimaryColor, QStringLiteral("#123456"));
    ASSERT_TRUE(brand->LogoBytes.has_value());
    EXPECT_EQ(brand->LogoBytes->size(), 64);
    EXPECT_EQ(Sent(line), 2);

    // The server's colour and logo reach the plan when the build has none of its own.
    const auto plan = QCoro::waitFor(ShareBrandSource::ResolveAsync(QStringLiteral("Dev Broker"), api));
    // The six hex digits become the lower three bytes, with a fully opaque alpha of FF above them.
    EXPECT_EQ(plan.Accent, 0xFF123456u);
    EXPECT_EQ(plan.AccentFrom, client::ShareBrandPlan::Server);
    EXPECT_EQ(plan.LogoFrom, client::ShareBrandPlan::Server);

    // An hour later the server is set to fail again. The brand is still there and the count is
    // still 2, so neither this load nor the ResolveAsync above sent a request.
    clock.Advance(3'600'000);
    Control("/dev/fault", R"({"path":"/api/trade/broker-branding","status":503})");
    EXPECT_TRUE(QCoro::waitFor(ShareBrandSource::LoadAsync(api)).has_value());
    EXPECT_EQ(Sent(line), 2);
}

TEST_F(ShareSourcesTest, ABrandingAnswerWhoseLogoIsTooLargeKeepsTheColourWithoutLogo) {
    // The colour arrives under another key than in the test before; both names are read.
    Control("/dev/branding", R"({"brokerPrimaryColor":"#FF0000","brokerLogoUrl":"/dev/logo?bytes=2000001"})");
    const auto brand = QCoro::waitFor(ShareBrandSource::LoadAsync(api));
    ASSERT_TRUE(brand.has_value());
    EXPECT_EQ(brand->PrimaryColor, QStringLiteral("#FF0000"));
    EXPECT_EQ(brand->LogoBytes, std::nullopt);
    // Plan works on a brand already at hand, whereas ResolveAsync loads it first.
    const auto plan = ShareBrandSource::Plan(QStringLiteral("Dev Broker"), brand);
    EXPECT_EQ(plan.LogoFrom, client::ShareBrandPlan::None);
}

TEST_F(ShareSourcesTest, SparklineFollowsTheTradeSpanAndNeedsAnOpenTimeBeforeTheCard) {
    // The price history is requested through the logged-in client, so the login must succeed
    // before anything else is checked.
    const auto login = QCoro::waitFor(api.LoginAsync(QStringLiteral("100200"), QStringLiteral("pass-100200"), false));
    ASSERT_TRUE(login.Ok()) << login.Error().toStdString();
    const qint64 end = QDateTime::currentMSecsSinceEpoch();
    const QString threeHoursAgo = QDateTime::fromMSecsSinceEpoch(end - 3 * 3'600'000, Qt::UTC).toString(Qt::ISODateWithMs);

    Control("/dev/requests/clear", "{}");
    // The values are price moves from the entry, not prices: the line starts at 0 and ends at 1.2
    // - 1.1 = 0.1. Between 5 and 120 points are allowed.
    const auto points = QCoro::waitFor(ShareSparkLoader::LoadAsync(api, QStringLiteral("EURUSD"), threeHoursAgo, end, 1.1, 1.2, true, true));
    ASSERT_TRUE(points.has_value());
    EXPECT_GT(points->size(), 4);
    EXPECT_LE(points->size(), 120);
    EXPECT_EQ(points->first(), 0.0);
    EXPECT_NEAR(points->last(), 0.1, 1e-9);   // exit − entry for a buy

    // Same millisecond as the card, a later open or an unreadable time: no line and no request.
    const QString atEnd = QDateTime::fromMSecsSinceEpoch(end, Qt::UTC).toString(Qt::ISODateWithMs);
    for (const QString& open : {atEnd, QStringLiteral("soon"), QString()})
        EXPECT_EQ(QCoro::waitFor(ShareSparkLoader::LoadAsync(api, QStringLiteral("EURUSD"), open, end, 1, 1, true, true)),
                  std::nullopt)
            << open.toStdString();
    // A time without a zone is read as UTC, so 10:00 and 12:00+02:00 give the same milliseconds.
    EXPECT_EQ(ShareSparkLoader::ParseMs(QStringLiteral("2024-03-01T10:00:00")), 1709287200000);
    EXPECT_EQ(ShareSparkLoader::ParseMs(QStringLiteral("2024-03-01T12:00:00+02:00")), 1709287200000);
}

}  // namespace
