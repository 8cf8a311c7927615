/*
 * Reads a product brand from "brand.json" and resolves the icon and logo files that lie in the
 * same folder. Load passes the executable's folder to LoadFrom, which bounds the file's size and
 * hands the bytes to FromText; a failure on this path ends in a default Brand. Current, WindowIcon
 * and LogoBitmap each keep their first result for the life of the process, the latter two built on
 * Current, so a changed file shows only after a restart.
 */
#include "app/app/Brand.h"

#include "shared/client/ClientIdentity.h"
#include "shared/io/Json.h"
#include "shared/io/Paths.h"

#include <QFile>
#include <QFileInfo>

namespace ondel::app {

namespace {

constexpr qint64 kMaxBrandBytes = 1024 * 1024;

}  // namespace

QString Brand::CommandPrefix() const { return client::BrandPrompt::For(Prompt, Name) + QStringLiteral("> "); }

QString Brand::ProductTitle() const { return client::BrandNames::Terminal(Name, TerminalName); }

Brand Brand::FromText(const QByteArray& text) {
    const auto doc = io::JsonDocument::Parse(text);
    if (!doc.IsValid() || !doc.Root().IsObject())
        return Brand{};
    const auto root = doc.Root();
    Brand brand;
    struct Key { const char* name; QString Brand::*field; };
    static const Key keys[] = {
        {"name", &Brand::Name}, {"slug", &Brand::Slug}, {"defaultHost", &Brand::DefaultHost},
        {"updateUrl", &Brand::UpdateUrl}, {"version", &Brand::Version}, {"icon", &Brand::Icon},
        {"prompt", &Brand::Prompt}, {"terminalName", &Brand::TerminalName},
    };
    // An absent key keeps its default, null clears the field and a string replaces it: {"name":
    // null, "slug": "x"} gives an empty Name, Slug "x" and the default for the rest.
    for (const auto& key : keys) {
        const auto value = root[key.name];
        if (value.IsUndefined())
            continue;
        if (value.IsNull())
            brand.*key.field = QString();
        else if (value.IsString())
            brand.*key.field = value.String();
        else
            return Brand{};   // one key of another kind voids the file
    }
    return brand;
}

Brand Brand::LoadFrom(const QString& folder) {
    QFile file(io::JoinPath(folder, QStringLiteral("brand.json")));
    if (!file.exists() || !file.open(QIODevice::ReadOnly) || file.size() > kMaxBrandBytes)
        return Brand{};
    // The read is capped as well, so a file that grows after the size check still cannot bring in
    // more than 1048576 bytes.
    return FromText(file.read(kMaxBrandBytes));
}

Brand Brand::Load() { return LoadFrom(io::ExecutableDir()); }

const Brand& Brand::Current() {
    static const Brand brand = Load();
    return brand;
}

QString Brand::IconFileIn(const QString& folder, const Brand& brand) {
    return io::JoinPath(folder, brand.Icon.isEmpty() ? QStringLiteral("brand.ico") : brand.Icon);
}

QIcon Brand::WindowIconIn(const QString& folder, const Brand& brand) {
    const QString file = IconFileIn(folder, brand);
    if (QFileInfo(file).isFile()) {
        QIcon icon(file);
        // QIcon can be non-null for a file it cannot decode; an empty size list exposes that, and
        // the built-in icon is used.
        if (!icon.isNull() && !icon.availableSizes().isEmpty())
            return icon;
    }
    return QIcon(BuiltInIcon);
}

std::optional<QImage> Brand::LogoIn(const QString& folder, const Brand& brand) {
    // The first file that exists decides: an undecodable "brand-256.png" gives no logo, and the
    // icon file is not tried after it.
    for (const QString& file : {io::JoinPath(folder, QStringLiteral("brand-256.png")), IconFileIn(folder, brand)}) {
        if (!QFileInfo(file).isFile())
            continue;
        QImage image(file);
        return image.isNull() ? std::nullopt : std::optional<QImage>(image);
    }
    return std::nullopt;
}

const QIcon& Brand::WindowIcon() {
    static const QIcon icon = WindowIconIn(io::ExecutableDir(), Current());
    return icon;
}

const std::optional<QImage>& Brand::LogoBitmap() {
    static const std::optional<QImage> logo = LogoIn(io::ExecutableDir(), Current());
    return logo;
}

}  // namespace ondel::app
