#pragma once

#include "shared/client/ClientIdentity.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::client {

// Brand colour texts and image files.
class BrandAssets {
public:
    static inline const QList<int> LockupHeights{32, 64, 128};

    // "#rrggbb" only; gives 0xFFrrggbb, or false and 0 for any other text.
    static bool TryParseHex(const QString& text, quint32& argb);

    // Where brand images are looked for: the executable's folder unless set. Set once at start.
    static QString BaseDirectory();
    static void SetBaseDirectory(const QString& folder);
    // While on, every lockup request is served with the mark of the same variant and height. Set once at start.
    static bool MarkMode();
    static void SetMarkMode(bool on);

    static QString MarkFile(bool dark, int height);
    static QString LockupFile(bool dark, int height);
    static int PickHeight(double logicalHeight, double scaling);
    static std::optional<QString> Resolve(const QString& folder, const QString& fileName);
    static std::optional<QString> ResolveLockup(const QString& folder, bool dark, int height);
    static bool HasLockups(const QString& folder);
};

// Where the wordmark is shown.
enum class WordmarkSize { Header = 0, SignIn = 1, Status = 2 };

// Sizes of the wordmark in its placements and the colour of its second word.
class BrandWordmark {
public:
    struct Size {
        double MarkHeight = 0;
        double FontSize = 0;
        bool operator==(const Size&) const = default;
    };

    static Size Spec(WordmarkSize placement);
    // 0xrrggbb of the theme's wordmark colour for the variant, or none.
    static std::optional<quint32> SecondWordRgb(const std::optional<BrandTheme>& theme, bool dark);
};

}  // namespace ondel::client
