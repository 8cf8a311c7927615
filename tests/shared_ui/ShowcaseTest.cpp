/*
 * Draws the showcase QML in the dark and light themes and compares each picture with a stored
 * reference image. Render builds the scene with its menu open and grabs the window, and
 * ChangedShare reduces two pictures to one fraction that must not exceed kTolerance. Environment
 * variables can also save the pictures or write them as new references, in which case nothing is
 * compared.
 */
#include "QuickScene.h"

#include "shared_ui/ThemeService.h"

#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QTest>

#include <gtest/gtest.h>

using namespace ondel::ui;
using ondel::ui::test::QuickScene;

namespace {

// The showcase in one variant, with its menu open. With ONDEL_SCREENSHOT_DIR set it is also saved as
// controls-<variant>.png (scripts/screenshot-ui.sh runs it under Xvfb).
QImage Render(const char* variant) {
    ThemeService::Apply(variant, false, nullptr);
    QFile file(QStringLiteral(ONDEL_SOURCE_DIR "/tests/shared_ui/Showcase.qml"));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly));
    QuickScene scene(file.readAll(), {1180, 900});
    EXPECT_TRUE(scene.Root()) << scene.Errors().toStdString();
    if (!scene.Root())
        return {};
    auto* anchor = scene.Root()->property("menuAnchor").value<QQuickItem*>();
    QObject* menu = scene.Root()->property("menu").value<QObject*>();
    menu->setProperty("parent", QVariant::fromValue(anchor));
    // The menu's parent is the anchor, so this y puts it 2 pixels below the anchor's lower edge.
    menu->setProperty("y", anchor->height() + 2);
    QMetaObject::invokeMethod(menu, "open");
    EXPECT_TRUE(QTest::qWaitFor([&] { return menu->property("opened").toBool(); }, 2000));
    QTest::qWait(200);
    // ChangedShare reads scan lines as QRgb, which needs 32 bits a pixel.
    QImage image = scene.Window().grabWindow().convertToFormat(QImage::Format_RGB32);
    QMetaObject::invokeMethod(menu, "close");
    return image;
}

// The share of pixels that differ by more than a small step in some channel: anti-aliasing and
// a text caret stay below the tolerance, a changed colour, size or position of a control does not.
double ChangedShare(const QImage& a, const QImage& b) {
    // Different sizes count as fully changed, which also keeps the loop below from reading past
    // the smaller image.
    if (a.size() != b.size())
        return 1;
    qint64 changed = 0;
    for (int y = 0; y < a.height(); ++y) {
        const auto* ra = reinterpret_cast<const QRgb*>(a.constScanLine(y));
        const auto* rb = reinterpret_cast<const QRgb*>(b.constScanLine(y));
        // One channel is enough to count a pixel, and the limit is strict: a difference of 40 is
        // ignored, 41 counts.
        for (int x = 0; x < a.width(); ++x)
            if (std::abs(qRed(ra[x]) - qRed(rb[x])) > 40 || std::abs(qGreen(ra[x]) - qGreen(rb[x])) > 40 ||
                std::abs(qBlue(ra[x]) - qBlue(rb[x])) > 40)
                ++changed;
    }
    return static_cast<double>(changed) / (static_cast<double>(a.width()) * a.height());
}

// For a picture of 1180 by 900 pixels this allows 4248 changed pixels out of 1,062,000.
constexpr double kTolerance = 0.004;

}  // namespace

TEST(Showcase, ChangedShareSeesAVisibleChangeButNotNoise) {
    QImage base(200, 100, QImage::Format_RGB32);
    base.fill(QColor(0x12, 0x15, 0x1B));
    QImage noisy = base;
    // The channels move by 30, 30 and 31, all under the limit of 40, so the share is exactly 0.
    for (int x = 0; x < 40; ++x)
        noisy.setPixelColor(x, 50, QColor(0x30, 0x33, 0x3A));
    EXPECT_EQ(ChangedShare(base, noisy), 0) << "a faint edge";
    QImage recoloured = base;
    // This recolours 10 rows of 50 pixels, 500 of 20,000, for a share of 0.025.
    for (int y = 10; y < 20; ++y)
        for (int x = 10; x < 60; ++x)
            recoloured.setPixelColor(x, y, QColor(0x4A, 0x7D, 0xD6));
    EXPECT_GT(ChangedShare(base, recoloured), kTolerance) << "a button face of another colour";
    EXPECT_EQ(ChangedShare(base, base.scaled(100, 50)), 1);
}

TEST(Showcase, EveryControlRendersAsReviewedInBothVariants) {
    const QString shots = qEnvironmentVariable("ONDEL_SCREENSHOT_DIR");
    const bool update = qEnvironmentVariable("ONDEL_UPDATE_REFERENCE") == QLatin1String("1");
    const QDir references(QStringLiteral(ONDEL_SOURCE_DIR "/tests/shared_ui/reference"));
    QStringList missing;
    for (const char* variant : {"dark", "light"}) {
        SCOPED_TRACE(variant);
        const QImage image = Render(variant);
        ASSERT_FALSE(image.isNull());
        if (!shots.isEmpty()) {
            QDir().mkpath(shots);
            EXPECT_TRUE(image.save(QDir(shots).filePath(QStringLiteral("controls-%1.png").arg(variant))));
        }
        // Each platform plugin renders text a little differently: one reference per plugin.
        const QString reference = references.filePath(
            QStringLiteral("controls-%1-%2.png").arg(variant, QGuiApplication::platformName()));
        if (update) {
            QDir().mkpath(references.path());
            EXPECT_TRUE(image.save(reference));
            continue;
        }
        if (!QFile::exists(reference)) {
            // A skip ends the test at once, so missing files are collected and the other variant
            // is still compared.
            missing << reference;
            continue;
        }
        const QImage expected = QImage(reference).convertToFormat(QImage::Format_RGB32);
        // Scaling to the reference's size means that a grab at another display scale is compared
        // by content and not rejected for its size.
        const double share = ChangedShare(image.scaled(expected.size()), expected);
        EXPECT_LE(share, kTolerance) << "the showcase differs from " << reference.toStdString()
                                     << "; look at it and, if the change is meant, run with ONDEL_UPDATE_REFERENCE=1";
    }
    // The theme outlives this test, so later ones get dark back.
    ThemeService::Apply("dark", false, nullptr);
    if (!missing.isEmpty())
        GTEST_SKIP() << "no reference for this platform: " << missing.join(", ").toStdString();
}
