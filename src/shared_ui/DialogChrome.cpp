#include "shared_ui/DialogChrome.h"

namespace ondel::ui {

QColor DialogChrome::OnAccent(const std::optional<QColor>& accentFill) {
    if (accentFill && accentFill->isValid()) {
        const double luminance =
            (0.299 * accentFill->red() + 0.587 * accentFill->green() + 0.114 * accentFill->blue()) / 255.0;
        if (luminance > 0.62)
            return QColor::fromRgba(0xFF141414);
    }
    return QColor::fromRgba(0xFFFFFFFF);
}

}  // namespace ondel::ui
