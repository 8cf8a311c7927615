#include "shared_ui/BrandLogo.h"

#include "shared/client/BrandAssets.h"
#include "shared/client/ClientIdentity.h"

#include <QDir>
#include <QFileInfo>
#include <QLocale>

#include <mutex>

namespace ondel::ui {
namespace {

std::mutex g_lockupLock;
std::optional<bool> g_hasLockup;

}  // namespace

const std::optional<QImage>& BrandLogo::Bitmap() {
    static const std::optional<QImage> bitmap = []() -> std::optional<QImage> {
        const auto& brand = client::ClientIdentity::Current();
        const QString icon = brand && !brand->Icon.isEmpty() ? brand->Icon : QStringLiteral("brand.ico");
        const QString folder = client::BrandAssets::BaseDirectory();
        for (const QString& name : {QStringLiteral("brand-256.png"), icon}) {
            // Only plain file names beside the executable; the brand file names the icon.
            if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')) || name == QLatin1String(".."))
                continue;
            if (auto path = client::BrandAssets::Resolve(folder, name)) {
                QImage image(*path);
                if (!image.isNull())
                    return image;
            }
        }
        return std::nullopt;
    }();
    return bitmap;
}

bool BrandLogo::HasLockup() {
    std::lock_guard lock(g_lockupLock);
    if (!g_hasLockup)
        g_hasLockup = client::BrandAssets::HasLockups(client::BrandAssets::BaseDirectory());
    return *g_hasLockup;
}

void BrandLogo::ResetLockupCheck() {
    std::lock_guard lock(g_lockupLock);
    g_hasLockup.reset();
}

bool BrandImages::MarkMode() const { return client::BrandAssets::MarkMode(); }

QUrl BrandImages::lockupSource(bool dark, double logicalHeight, double scaling) const {
    if (!BrandLogo::HasLockup())
        return {};
    const int height = client::BrandAssets::PickHeight(logicalHeight, scaling);
    const auto path = client::BrandAssets::Resolve(client::BrandAssets::BaseDirectory(),
                                                   client::BrandAssets::LockupFile(dark, height));
    return path ? QUrl::fromLocalFile(*path) : QUrl();
}

QVariantMap BrandImages::wordmarkRuns(const QString& text) const {
    if (!text.isNull()) {
        return {{"first", QLocale::c().toUpper(text.trimmed())}, {"second", QString()}, {"accentFirst", false}};
    }
    const auto runs = client::ClientIdentity::WordmarkRuns();
    return {{"first", runs.Part1}, {"second", runs.Part2}, {"accentFirst", runs.AccentFirst}};
}

QColor BrandImages::wordmarkColor(bool dark) const {
    const auto& brand = client::ClientIdentity::Current();
    const auto rgb = client::BrandWordmark::SecondWordRgb(brand ? brand->Theme : std::nullopt, dark);
    return rgb ? QColor::fromRgb(0xFF000000u | *rgb) : QColor();
}

}  // namespace ondel::ui
