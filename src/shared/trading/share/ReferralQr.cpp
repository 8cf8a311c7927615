/*
 * Encodes a text as a QR image with libqrencode, and Png wraps that image as PNG bytes. A step
 * that yields nothing ends in an empty result.
 */
#include "shared/trading/share/ReferralQr.h"

#include <QBuffer>

#include <qrencode.h>

#include <memory>

namespace ondel::trading {

QImage ReferralQr::Image(const QString& text) {
    if (text.isEmpty())
        return {};
    // The encoder gets a bare pointer, so the bytes need a named owner. Version 0 lets the library
    // choose the size.
    const QByteArray utf8 = text.toUtf8();
    // Level M: a card printed small or photographed off a screen still scans.
    std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeString8bit(utf8.constData(), 0, QR_ECLEVEL_M), &QRcode_free);
    if (!code)
        return {};
    constexpr int Margin = 2;
    const int n = code->width;
    QImage image(n + 2 * Margin, n + 2 * Margin, QImage::Format_Grayscale8);
    image.fill(255);
    for (int y = 0; y < n; ++y) {
        // Bit 0 of a module byte is 1 for dark. Rows go through scanLine because Qt pads them to
        // four bytes.
        uchar* line = image.scanLine(y + Margin) + Margin;
        for (int x = 0; x < n; ++x)
            if (code->data[y * n + x] & 1)
                line[x] = 0;
    }
    return image;
}

QByteArray ReferralQr::Png(const QString& text) {
    const QImage image = Image(text);
    if (image.isNull())
        return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

}  // namespace ondel::trading
