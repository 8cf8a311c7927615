/*
 * Settles the colours and the logo of a share card, each on its own, so a packaged colour can go
 * with a server logo. Both prefer what is packaged, then what the server gave; after that come the
 * neutral colours, or no logo. ParseServer takes the colour and logo address out of the server's
 * answer, while Resolve expects the logo bytes already loaded and always returns a plan.
 */
#include "shared/client/ShareBrandPlan.h"

#include "shared/client/BrandAssets.h"
#include "shared/io/Json.h"

#include <QFile>

#include <cmath>

namespace ondel::client {

namespace {

// Blank text counts as absent, which lets ParseServer go on to its second colour key.
std::optional<QString> NonBlank(const io::JsonElement& value) {
    if (!value.IsString() || value.String().trimmed().isEmpty())
        return std::nullopt;
    return value.String().trimmed();
}

// A file that exists but cannot be read counts as missing.
std::optional<QByteArray> ReadImage(const QString& folder, const QString& name) {
    const auto path = BrandAssets::Resolve(folder, name);
    if (!path)
        return std::nullopt;
    QFile f(*path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

}  // namespace

std::pair<std::optional<QString>, std::optional<QString>> ShareBrandPlan::ParseServer(const io::JsonElement& answer) {
    if (!answer.IsObject())
        return {};
    auto primary = NonBlank(answer["primaryColor"]);
    if (!primary)
        primary = NonBlank(answer["brokerPrimaryColor"]);
    return {primary, NonBlank(answer["brokerLogoUrl"])};
}

// Moves each channel 45% of the way to white and makes the result opaque: 0x00 becomes 0x73
// (114.75 rounded to 115), 0x80 becomes 0xB9, 0xFF stays. So 0xFF0080FF gives 0xFF73B9FF.
quint32 ShareBrandPlan::Lighten(quint32 argb) {
    auto channel = [argb](int shift) {
        const double c = double((argb >> shift) & 0xFFu);
        return quint32(std::nearbyint((255 - c) * 0.45 + c)) << shift;
    };
    return 0xFF000000u | channel(16) | channel(8) | channel(0);
}

ShareBrandPlan ShareBrandPlan::Resolve(const QString& name, const std::optional<ClientIdentity::Brand>& brand,
                                       const QString& folder, const std::optional<ServerBrand>& server,
                                       quint32 neutralAccent, quint32 neutralAccent2) {
    ShareBrandPlan plan;
    plan.Name = name;
    quint32 accent = 0, accent2 = 0;
    // If the packaged accent does not parse, the packaged second accent is ignored as well, so the
    // pair comes from one source.
    if (brand && BrandAssets::TryParseHex(brand->Accent, accent)) {
        plan.Accent = accent;
        plan.Accent2 = BrandAssets::TryParseHex(brand->Accent2, accent2) ? accent2 : Lighten(accent);
        plan.AccentFrom = Packaged;
    } else if (server && server->PrimaryColor && BrandAssets::TryParseHex(*server->PrimaryColor, accent)) {
        plan.Accent = accent;
        plan.Accent2 = Lighten(accent);
        plan.AccentFrom = Server;
    } else {
        plan.Accent = neutralAccent;
        plan.Accent2 = neutralAccent2;
        plan.AccentFrom = Neutral;
    }

    // The first image that can be read ends the search. LogoIsLockup is set only here; the square
    // images and the server logo leave it false.
    if (auto lockup = ReadImage(folder, BrandAssets::LockupFile(true, 128))) {
        plan.Logo = std::move(lockup);
        plan.LogoFrom = Packaged;
        plan.LogoIsLockup = !BrandAssets::MarkMode();
        return plan;
    }
    // An icon named by the brand replaces brand.ico, but brand-256.png is still tried before
    // either.
    const QString icon = brand && !brand->Icon.isEmpty() ? brand->Icon : QStringLiteral("brand.ico");
    for (const QString& file : {QStringLiteral("brand-256.png"), icon}) {
        if (auto bytes = ReadImage(folder, file)) {
            plan.Logo = std::move(bytes);
            plan.LogoFrom = Packaged;
            return plan;
        }
    }
    // Empty bytes are treated as no logo, so LogoFrom does not name the server for them.
    if (server && server->LogoBytes && !server->LogoBytes->isEmpty()) {
        plan.Logo = server->LogoBytes;
        plan.LogoFrom = Server;
        return plan;
    }
    plan.LogoFrom = None;
    return plan;
}

}  // namespace ondel::client
