/*
 * Turns theme colour texts into numbers and finds the brand image for a placement. PickHeight
 * chooses a pixel height, and ResolveLockup turns it into the path of an existing file or none.
 * The base folder and the mark switch are process-wide state, one behind a mutex and one atomic.
 * Contrast and SecondWordRgb read colours through TryParseHex, so they accept the same texts.
 */
#include "shared/client/BrandAssets.h"

#include "shared/io/Json.h"
#include "shared/io/Paths.h"

#include <QFileInfo>

#include <atomic>
#include <cmath>
#include <mutex>

namespace ondel::client {

bool BrandAssets::TryParseHex(const QString& text, quint32& argb) {
    argb = 0;
    if (text.size() != 7 || text[0] != QLatin1Char('#'))
        return false;
    // Digits gather in a local, so a bad character halfway leaves argb at 0. "#1A2b3C" ends as
    // 0x1A2B3C; six hex digits fill 24 bits, so value can't overflow.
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


namespace {

std::mutex baseLock;
QString baseDirectory;
std::atomic<bool> markMode = false;

}  // namespace

QString BrandAssets::BaseDirectory() {
    std::lock_guard guard(baseLock);
    return baseDirectory.isEmpty() ? io::ExecutableDir() : baseDirectory;
}

void BrandAssets::SetBaseDirectory(const QString& folder) {
    std::lock_guard guard(baseLock);
    baseDirectory = folder;
}

bool BrandAssets::MarkMode() { return markMode; }
void BrandAssets::SetMarkMode(bool on) { markMode = on; }

QString BrandAssets::MarkFile(bool dark, int height) {
    return QStringLiteral("brand-mark-%1-h%2.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(height);
}

QString BrandAssets::LockupFile(bool dark, int height) {
    // As the switch acts on the name, ResolveLockup and HasLockups also look for mark files while
    // it is on.
    if (MarkMode())
        return MarkFile(dark, height);
    return QStringLiteral("brand-lockup-%1-h%2.png").arg(dark ? QStringLiteral("dark") : QStringLiteral("light")).arg(height);
}

// Gives the first height that covers the target, so LockupHeights must stay ascending: 20 at
// scaling 1.5 is 30 and gives 32, 40 at 2 is 80 and gives 128. Above 128 the largest is used. The
// 0.01 slack keeps a rounding error such as 32.000001 from jumping to 64.
int BrandAssets::PickHeight(double logicalHeight, double scaling) {
    const double target = logicalHeight * (scaling <= 0 ? 1 : scaling);
    for (int height : LockupHeights)
        if (height >= target - 0.01)
            return height;
    return LockupHeights.last();
}

std::optional<QString> BrandAssets::Resolve(const QString& folder, const QString& fileName) {
    if (folder.isEmpty() || fileName.isEmpty())
        return std::nullopt;
    const QString path = io::JoinPath(folder, fileName);
    if (!QFileInfo(path).isFile())
        return std::nullopt;
    return path;
}

std::optional<QString> BrandAssets::ResolveLockup(const QString& folder, bool dark, int height) {
    return Resolve(folder, LockupFile(dark, height));
}

bool BrandAssets::HasLockups(const QString& folder) {
    // Only height 32 is checked; another height may still be missing, so its own lookup can give
    // none.
    return ResolveLockup(folder, true, 32).has_value() && ResolveLockup(folder, false, 32).has_value();
}

BrandWordmark::Size BrandWordmark::Spec(WordmarkSize placement) {
    switch (placement) {
    case WordmarkSize::SignIn: return {40, 20};
    case WordmarkSize::Status: return {14, 11};
    default: return {20, 14};
    }
}

std::optional<quint32> BrandWordmark::SecondWordRgb(const std::optional<BrandTheme>& theme, bool dark) {
    if (!theme)
        return std::nullopt;
    const auto set = theme->Pick(dark);
    quint32 argb = 0;
    if (!set || !BrandAssets::TryParseHex(set->Wordmark, argb))
        return std::nullopt;
    return argb & 0xFFFFFFu;
}

double BrandTheme::Luminance(quint32 rgb) {
    auto linear = [](quint32 value) {
        // The mask drops the alpha byte too, so TryParseHex's 0xFFrrggbb can be passed in
        // unchanged.
        const double c = double(value & 0xFFu) / 255.0;
        return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
    };
    return 0.2126 * linear(rgb >> 16) + 0.7152 * linear(rgb >> 8) + 0.0722 * linear(rgb);
}

double BrandTheme::Contrast(const QString& a, const QString& b) {
    quint32 x = 0, y = 0;
    // An unreadable colour gives 1, the lowest ratio, as two equal colours do; black on white
    // gives 1.05 / 0.05 = 21.
    if (!BrandAssets::TryParseHex(a, x) || !BrandAssets::TryParseHex(b, y))
        return 1;
    const double lx = Luminance(x), ly = Luminance(y);
    return (std::max(lx, ly) + 0.05) / (std::min(lx, ly) + 0.05);
}

std::optional<BrandTheme> BrandTheme::FromJson(const QString& text, QString* error) {
    const io::JsonDocument doc = io::JsonDocument::Parse(text);
    if (!doc.IsValid()) {
        // Set only for text that is not valid JSON; when Parse turns the content down, error keeps
        // the caller's value.
        if (error)
            *error = doc.Error();
        return std::nullopt;
    }
    return Parse(doc.Root());
}

}  // namespace ondel::client
