#pragma once

#include <QString>

namespace ondel::client {

// Brand colour texts and image files.
class BrandAssets {
public:
    // "#rrggbb" only; gives 0xFFrrggbb, or false and 0 for any other text.
    static bool TryParseHex(const QString& text, quint32& argb);
};

}  // namespace ondel::client
