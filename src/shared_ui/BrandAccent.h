#pragma once

#include "shared/client/ClientIdentity.h"
#include "shared_ui/ThemeTokens.h"

#include <QColor>

#include <optional>

namespace ondel::ui {

// Puts the brand's accent colours into the theme brushes of both variants, once at start.
class BrandAccent {
public:
    // The brand of this build.
    static void Apply(bool surfaces);
    static void Apply(ThemeTokens& tokens, const std::optional<client::ClientIdentity::Brand>& brand, bool surfaces);
    // Overwrites one brush of one variant; false when the key is not a brush of the theme.
    static bool Set(ThemeTokens& tokens, ThemeVariant variant, const QString& key, const QColor& colour,
                    const std::optional<QColor>& end = std::nullopt);
    // Red, green and blue from a to b, halves to even; opaque.
    static QColor Mix(const QColor& a, const QColor& b, double t);
    static QColor NavBadgeText(const QColor& colour);
};

}  // namespace ondel::ui
