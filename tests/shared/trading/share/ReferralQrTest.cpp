/*
 * Verifies the drawn QR image by its geometry rather than by decoding it. One pixel stands for one
 * module, so the tests can find the three corner patterns by coordinates, derive the symbol size
 * from the image width and check the light border. Input that cannot be drawn must give a null
 * image.
 */
#include "shared/trading/share/ReferralQr.h"

#include <gtest/gtest.h>

using ondel::trading::ReferralQr;

namespace {

bool Dark(const QImage& image, int x, int y) { return qGray(image.pixel(x, y)) < 128; }

// The 7 × 7 finder pattern whose top-left module is at (x, y): a dark ring, a light ring, a dark 3 × 3 core.
bool FinderAt(const QImage& image, int x, int y) {
    for (int dy = 0; dy < 7; ++dy)
        for (int dx = 0; dx < 7; ++dx) {
            // The distance to the nearest edge numbers the rings: (0, 3) gives 0, (1, 3) gives 1
            // and (3, 3) gives 3. Only ring 1 is light.
            const int ring = std::min(std::min(dx, dy), std::min(6 - dx, 6 - dy));
            if (Dark(image, x + dx, y + dy) != (ring != 1))
                return false;
        }
    return true;
}

}  // namespace

TEST(ReferralQr, DrawsAQrSymbolOfTheLinkWithAQuietMargin) {
    for (const char* link : {"https://ondel.localhost/r/DEV1A2B3C4D", "https://broker.example/join?ref=ÄÖÜ-2026&utm=card"}) {
        SCOPED_TRACE(link);
        const QImage image = ReferralQr::Image(QString::fromUtf8(link));
        ASSERT_FALSE(image.isNull());
        // Two light modules on each side make 4, so an image 29 pixels wide holds a symbol of 25.
        const int modules = image.width() - 4;
        EXPECT_EQ(image.height(), image.width());
        EXPECT_EQ((modules - 21) % 4, 0) << modules;  // sizes of QR versions: 21, 25, 29 …
        EXPECT_TRUE(FinderAt(image, 2, 2));
        EXPECT_TRUE(FinderAt(image, 2 + modules - 7, 2));
        EXPECT_TRUE(FinderAt(image, 2, 2 + modules - 7));
        // A QR symbol has no finder in its bottom-right corner; this catches a rotated or mirrored
        // drawing.
        EXPECT_FALSE(FinderAt(image, 2 + modules - 7, 2 + modules - 7));
        for (int i = 0; i < image.width(); ++i)
            EXPECT_FALSE(Dark(image, i, 0) || Dark(image, 0, i) || Dark(image, i, 1) || Dark(image, image.width() - 1, i));
    }
    EXPECT_TRUE(ReferralQr::Image(QString()).isNull());
    EXPECT_TRUE(ReferralQr::Png(QString()).isEmpty());
    EXPECT_TRUE(ReferralQr::Image(QString(8000, u'x')).isNull());  // beyond the largest symbol
}
