#include "shared/client/BrandAssets.h"

namespace ondel::client {

bool BrandAssets::TryParseHex(const QString& text, quint32& argb) {
    argb = 0;
    if (text.size() != 7 || text[0] != QLatin1Char('#'))
        return false;
    quint32 value = 0;
    for (int i = 1; i < 7; ++i) {
        const char16_t c = text[i].unicode();
        int digit;
        if (c >= u'0' && c <= u'9')
            digit = c - u'0';
        else if (c >= u'a' && c <= u'f')
            digit = c - u'a' + 10;
        else if (c >= u'A' && c <= u'F')
            digit = c - u'A' + 10;
        else
            return false;
        value = value * 16 + quint32(digit);
    }
    argb = 0xFF000000u | value;
    return true;
}

}  // namespace ondel::client
