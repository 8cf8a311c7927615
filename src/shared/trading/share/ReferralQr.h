#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ondel::trading {

// A QR code of a referral link, as a PNG the share card draws: one pixel per module, black on white,
// with a two-module margin. Empty when the text is empty or too long for a QR code.
class ReferralQr {
public:
    static QImage Image(const QString& text);
    static QByteArray Png(const QString& text);
};

}  // namespace ondel::trading
