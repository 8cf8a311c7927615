/*
 * Checks how a client finds its branding: image files in a folder, wordmark sizes and colours, and
 * the accent and logo used for shared pictures. Temporary folders hold small stand-alone files
 * whose contents reveal which one was picked. Accent and logo are resolved separately, from
 * packaged data first, then the server's answer, then neutral values. The avatar tests cover which
 * addresses may be loaded and how their cache files are named. Mark mode is shared static state,
 * so tests that turn it on must also turn it off.
 */
#include "shared/client/AvatarSource.h"
#include "shared/client/BrandAssets.h"
#include "shared/client/ShareBrandPlan.h"
#include "shared/io/Json.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace ondel::client;

namespace {

// ASSERT macros need a function returning void, and a failed one leaves this helper but not the
// test that called it. The file is flushed and closed when f goes out of scope.
void AssetsWrite(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// Switches mark mode for one scope, so the mode is reset even when an ASSERT ends the test early.
// The destructor sets false rather than the earlier value, so these guards must not be nested.
struct MarkModeOn {
    MarkModeOn() { BrandAssets::SetMarkMode(true); }
    ~MarkModeOn() { BrandAssets::SetMarkMode(false); }
};

ClientIdentity::Brand BrandWith(const QString& accent, const QString& accent2 = {}) {
    ClientIdentity::Brand b;
    b.Accent = accent;
    b.Accent2 = accent2;
    return b;
}

}  // namespace

TEST(BrandAssets, PicksTheSmallestHeightThatCoversTheScreen) {
    struct Case {
        double height, scaling;
        int expected;
    };
    // 32 at scaling 1.5 needs 48 pixels and takes the 64 file; 40 at 2 needs 80 and takes 128.
    // Beyond the largest file 128 is kept, and 32.005 counts as 32, so a rounding error does not
    // pull in the next size.
    const Case cases[] = {{32, 1, 32}, {32, 1.5, 64}, {40, 2, 128}, {200, 1, 128}, {32, 0, 32}, {32.005, 1, 32}, {16, -1, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.height << " x " << c.scaling);
        EXPECT_EQ(BrandAssets::PickHeight(c.height, c.scaling), c.expected);
    }
}

TEST(BrandAssets, FindsLockupsOrMarksInTheFolder) {
    QTemporaryDir dir;
    EXPECT_EQ(BrandAssets::LockupFile(true, 64), "brand-lockup-dark-h64.png");
    AssetsWrite(dir.filePath("brand-lockup-dark-h32.png"), "x");
    // One variant is not enough: the folder counts as having lockups once both the dark and the
    // light file exist.
    EXPECT_FALSE(BrandAssets::HasLockups(dir.path()));
    AssetsWrite(dir.filePath("brand-lockup-light-h32.png"), "x");
    EXPECT_TRUE(BrandAssets::HasLockups(dir.path()));
    EXPECT_EQ(BrandAssets::ResolveLockup(dir.path(), true, 32), dir.filePath("brand-lockup-dark-h32.png"));
    EXPECT_FALSE(BrandAssets::Resolve(dir.path(), "missing.png").has_value());
    // From here to the end of the test the same folder is searched for mark files, and it holds
    // none.
    MarkModeOn marks;
    EXPECT_EQ(BrandAssets::LockupFile(true, 64), "brand-mark-dark-h64.png");
    EXPECT_FALSE(BrandAssets::HasLockups(dir.path()));
}

TEST(BrandAssets, WordmarkSizesSecondWordColourAndContrast) {
    EXPECT_EQ(BrandWordmark::Spec(WordmarkSize::SignIn), (BrandWordmark::Size{40, 20}));
    EXPECT_EQ(BrandWordmark::Spec(WordmarkSize::Status), (BrandWordmark::Size{14, 11}));
    // A value outside the enumeration gets the {20, 14} size.
    EXPECT_EQ(BrandWordmark::Spec(WordmarkSize(7)), (BrandWordmark::Size{20, 14}));

    BrandTheme theme;
    theme.Dark = ThemeColors{};
    theme.Dark->Wordmark = "#FF8800";
    EXPECT_EQ(BrandWordmark::SecondWordRgb(theme, true), 0xFF8800u);
    // Just the dark colours are set, so the light side has no second-word colour and does not
    // borrow the dark one.
    EXPECT_EQ(BrandWordmark::SecondWordRgb(theme, false), std::nullopt);
    EXPECT_EQ(BrandWordmark::SecondWordRgb(std::nullopt, true), std::nullopt);

    // The contrast ratio adds 0.05 to both luminances: 1.05 / 0.05 = 21 for black on white. An
    // unreadable colour gives 1, the lowest ratio, so it cannot pass as legible.
    EXPECT_NEAR(BrandTheme::Contrast("#000000", "#FFFFFF"), 21.0, 1e-9);
    EXPECT_DOUBLE_EQ(BrandTheme::Contrast("#1E88E5", "#1E88E5"), 1.0);
    EXPECT_DOUBLE_EQ(BrandTheme::Contrast("#1E88E5", "blue"), 1.0);
    QString error;
    EXPECT_FALSE(BrandTheme::FromJson("{not json", &error).has_value());
    EXPECT_FALSE(error.isEmpty());
}

TEST(ShareBrandPlan, LightensEachChannelTowardsWhiteWithHalvesToEven) {
    // A channel moves 45 percent of the way to 255: 0x1E is 30, and 30 + 0.45 x 225 = 131.25
    // becomes 0x83. Exact halves go to the even number: 0x19 gives 128.5 and then 128, while 0x05
    // gives 117.5 and then 118. The result is opaque even when the input alpha is 0.
    const std::pair<quint32, quint32> cases[] = {
        {0xFF1E88E5, 0xFF83BEF1}, {0xFF000000, 0xFF737373}, {0xFFFFFFFF, 0xFFFFFFFF}, {0x00190519, 0xFF807680}};
    for (const auto& [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(ShareBrandPlan::Lighten(in), out);
    }
}

TEST(ShareBrandPlan, ReadsTheServersBrandingAnswer) {
    using Parsed = std::pair<std::optional<QString>, std::optional<QString>>;
    // A blank primary colour lets the broker's colour through, trimmed. A logo value that is not a
    // string is dropped without losing the colour, and an answer that is not an object gives
    // neither.
    const std::pair<const char*, Parsed> cases[] = {
        {R"({"primaryColor":" ","brokerPrimaryColor":" #00AA55 ","brokerLogoUrl":"https://x/l.png"})", {"#00AA55", "https://x/l.png"}},
        {R"({"primaryColor":"#112233","brokerPrimaryColor":"#00AA55","brokerLogoUrl":7})", {"#112233", std::nullopt}},
        {R"(["#112233"])", {}},
    };
    for (const auto& [json, expected] : cases) {
        SCOPED_TRACE(json);
        EXPECT_EQ(ShareBrandPlan::ParseServer(ondel::io::ParseJson(QByteArray(json))), expected);
    }
}

TEST(ShareBrandPlan, TakesAccentAndLogoFromTheFirstSourceThatHasThem) {
    QTemporaryDir empty, images;
    AssetsWrite(images.filePath("brand-lockup-dark-h128.png"), "lockup");
    AssetsWrite(images.filePath("brand-mark-dark-h128.png"), "mark");
    QTemporaryDir icons;
    AssetsWrite(icons.filePath("brand.ico"), "ico");
    const ServerBrand server{"#00AA55", QByteArray("server-logo"), "https://x"};

    auto plan = ShareBrandPlan::Resolve("Acme", BrandWith("#1E88E5"), images.path(), server, 1, 2);
    EXPECT_EQ(plan, (ShareBrandPlan{0xFF1E88E5, 0xFF83BEF1, QByteArray("lockup"), true, "Acme", "packaged", "packaged"}));

    {
        // The folder holds both images, so the mode alone decides that the mark is taken. The
        // inner block ends the mode before the next Resolve.
        MarkModeOn marks;
        plan = ShareBrandPlan::Resolve("Acme", BrandWith("#1E88E5", "#000000"), images.path(), std::nullopt, 1, 2);
        EXPECT_EQ(plan.Accent2, 0xFF000000u);
        EXPECT_EQ(plan.Logo, QByteArray("mark"));
        EXPECT_FALSE(plan.LogoIsLockup);
    }

    // The accent cannot be read and the folder has just an icon, so the colour comes from the
    // server while the logo stays packaged.
    plan = ShareBrandPlan::Resolve("Acme", BrandWith("bad"), icons.path(), server, 1, 2);
    EXPECT_EQ(plan, (ShareBrandPlan{0xFF00AA55, ShareBrandPlan::Lighten(0xFF00AA55), QByteArray("ico"), false, "Acme", "server", "packaged"}));

    plan = ShareBrandPlan::Resolve("N", std::nullopt, empty.path(), server, 1, 2);
    EXPECT_EQ(plan.Logo, QByteArray("server-logo"));
    EXPECT_EQ(plan.LogoFrom, "server");

    // A blank colour and an empty logo count as absent, which leaves the two neutral colours
    // passed in and no logo at all.
    plan = ShareBrandPlan::Resolve("N", std::nullopt, empty.path(), ServerBrand{" ", QByteArray(), std::nullopt}, 1, 2);
    EXPECT_EQ(plan, (ShareBrandPlan{1, 2, std::nullopt, false, "N", "neutral", "none"}));
}

TEST(AvatarSource, AcceptsOnlyHttpsAddressesOfTheAvatarService) {
    // The prefix is 21 characters long, so the filler brings the address to exactly 2048, the
    // longest accepted; one more character is refused.
    const QString longPath = "https://avatarhub.io/" + QString(2048 - 21, 'a');
    ASSERT_EQ(longPath.size(), 2048);
    struct Case {
        QString address;
        std::optional<QString> expected;
    };
    // Surrounding blanks go and the host is lower-cased. A host must match whole labels, so
    // neither a longer ending nor a longer beginning of the name passes. The shared storage host
    // is accepted just for the one folder, whose case matters.
    const Case cases[] = {
        {"  https://AvatarHub.IO/u/1.png ", "https://avatarhub.io/u/1.png"},
        {"https://cdn.avatarhub-labs.com/a.png", "https://cdn.avatarhub-labs.com/a.png"},
        {"http://avatarhub.io/u/1.png", std::nullopt},
        {"https://user@avatarhub.io/u/1.png", std::nullopt},
        {"https://avatarhub.io.evil.example/u.png", std::nullopt},
        {"https://notavatarhub.io/u.png", std::nullopt},
        {"https://storage.cloudvault.net/avatarhub-images/u.png", "https://storage.cloudvault.net/avatarhub-images/u.png"},
        {"https://storage.cloudvault.net/other/u.png", std::nullopt},
        {"https://storage.cloudvault.net/AvatarHub-Images/u.png", std::nullopt},
        {"/u/1.png", std::nullopt},
        {"   ", std::nullopt},
        {longPath, longPath},
        {longPath + "a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.address.left(80).toStdString());
        EXPECT_EQ(AvatarSource::Loadable(c.address), c.expected);
    }
}

TEST(AvatarSource, ReadsTheAddressFromTheAnswerAndNamesTheCacheFile) {
    EXPECT_EQ(AvatarSource::FromResponse(ondel::io::ParseJson(R"({"avatarUrl":"https://avatarhub.io/a.png"})")),
              "https://avatarhub.io/a.png");
    EXPECT_EQ(AvatarSource::FromResponse(ondel::io::ParseJson(R"({"avatarUrl":5})")), std::nullopt);
    EXPECT_EQ(AvatarSource::FromResponse(ondel::io::ParseJson(R"(["https://avatarhub.io/a.png"])")), std::nullopt);
    const QString name = AvatarSource::CacheFileName("https://avatarhub.io/a.png");
    // 32 characters plus the 4 of ".img". The name depends on the address alone, so a later run
    // finds the same file.
    EXPECT_EQ(name.size(), 36);
    EXPECT_TRUE(name.endsWith(".img"));
    EXPECT_EQ(name, AvatarSource::CacheFileName("https://avatarhub.io/a.png"));
    EXPECT_NE(name, AvatarSource::CacheFileName("https://avatarhub.io/b.png"));
}
