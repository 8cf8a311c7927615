/*
 * Checks which lockup image is picked for a height, scale and variant, and how the logo row shows
 * a text it is given. The base directory and the lockup check are reached through static calls, so
 * each test points them at a temporary folder first and puts them back at the end. The fixture
 * fills that folder with generated images; the row test leaves it empty, so the text has to stand
 * in.
 */
#include "QuickScene.h"

#include "shared/client/BrandAssets.h"
#include "shared_ui/BrandLogo.h"

#include <QImage>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::client::BrandAssets;

namespace {

struct LockupFolder : ::testing::Test {
    QTemporaryDir dir;
    QString before;
    void SetUp() override {
        before = BrandAssets::BaseDirectory();
        QImage image(10, 10, QImage::Format_ARGB32);
        image.fill(Qt::red);
        for (const char* variant : {"dark", "light"})
            for (int h : {32, 64, 128})
                image.save(dir.filePath(QStringLiteral("brand-lockup-%1-h%2.png").arg(variant).arg(h)));
        BrandAssets::SetBaseDirectory(dir.path());
        // Comes after the directory change, so that the next check looks into the new folder.
        BrandLogo::ResetLockupCheck();
    }
    void TearDown() override {
        BrandAssets::SetBaseDirectory(before);
        BrandLogo::ResetLockupCheck();
    }
};

}  // namespace

TEST_F(LockupFolder, TheLockupMatchesHeightScalingAndVariant) {
    BrandImages images;
    EXPECT_TRUE(images.HasLockup());
    // 32 * 1.5 = 48, and there is no h48 file, so the next larger one, h64, is taken.
    EXPECT_TRUE(images.lockupSource(true, 32, 1.5).toLocalFile().endsWith("brand-lockup-dark-h64.png"));
    // 100 * 2 = 200 is more than any file offers, so the largest, h128, has to do.
    EXPECT_TRUE(images.lockupSource(false, 100, 2).toLocalFile().endsWith("brand-lockup-light-h128.png"));

    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
BrandLockup { logicalHeight: 32 }
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    EXPECT_TRUE(scene.Root()->isVisible());
    EXPECT_EQ(scene.Root()->property("currentFile").toString(), "brand-lockup-dark-h32.png");
}

TEST(BrandLogoRow, AGivenTextIsTrimmedAndUpperCasedAsTheFirstWord) {
    const QString before = BrandAssets::BaseDirectory();
    QTemporaryDir empty;
    BrandAssets::SetBaseDirectory(empty.path());
    BrandLogo::ResetLockupCheck();
    test::QuickScene scene(R"(
import QtQuick
import Ondel.Ui
BrandLogoRow { text: "  acme fx "; textFallback: true }
)");
    ASSERT_TRUE(scene.Root()) << scene.Errors().toStdString();
    EXPECT_EQ(scene.Root()->property("shownText").toString(), "ACME FX");
    EXPECT_TRUE(scene.Root()->isVisible());
    EXPECT_EQ(scene.Root()->property("spacing").toDouble(), 0);
    EXPECT_TRUE(scene.Find("Word")->isVisible());
    // The given text takes the colour of the wordmark's first word.
    EXPECT_EQ(scene.Find("First")->property("color").value<QColor>(),
              scene.Root()->property("wordmarkColor").value<QColor>());
    BrandAssets::SetBaseDirectory(before);
    BrandLogo::ResetLockupCheck();
}
