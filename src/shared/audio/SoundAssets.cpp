/*
 * Reads the compiled-in clips, checks them against their manifest and scales their volume. Load is
 * the way in to the resources and registers them first; Manifest loads and parses the list, and
 * Mismatches compares each listed clip with its row.
 */
#include "shared/audio/SoundAssets.h"

#include "shared/audio/SoundSet.h"
#include "shared/audio/WavVolume.h"

#include <QCryptographicHash>
#include <QFile>

#include <algorithm>
#include <mutex>

// Resources of a static library are registered by hand, once.
static void InitSoundResources() { Q_INIT_RESOURCE(sounds); }

namespace ondel::audio {

namespace {

void EnsureResources() {
    static std::once_flag once;
    // Threads that arrive together wait here until the registration is finished.
    std::call_once(once, [] { InitSoundResources(); });
}

std::optional<qint32> ParseInt(const QString& field) {
    bool ok = false;
    const qint32 value = field.trimmed().toInt(&ok);
    return ok ? std::optional(value) : std::nullopt;
}

}  // namespace

std::optional<QByteArray> SoundAssets::Load(const QString& name) {
    EnsureResources();
    QFile f(QStringLiteral(":/") + Prefix + name);
    if (name.isEmpty() || !f.open(QIODevice::ReadOnly))
        return std::nullopt;
    return f.readAll();
}

std::optional<QList<SoundAssets::ManifestRow>> SoundAssets::ParseManifest(const QByteArray& text, QString* error) {
    QStringList lines = QString::fromUtf8(text).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QList<ManifestRow> rows;
    // Row 0 is the header line, so a text with nothing else gives an empty list, not an error.
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QStringList f = lines[i].trimmed().split(QLatin1Char(','));
        // A short line is skipped, while a malformed number below rejects the whole manifest.
        if (f.size() < 5)
            continue;
        const auto duration = ParseInt(f[2]);
        const auto bytes = ParseInt(f[3]);
        if (!duration || !bytes) {
            if (error)
                *error = QStringLiteral("manifest line %1: malformed number").arg(i + 1);
            return std::nullopt;
        }
        // The hash is lowered to match the lowercase hex of Sha256; value() gives an empty string
        // where one of the last three columns is absent.
        rows.append({f[0], f[1], *duration, *bytes, f[4].toLower(), f.value(5).trimmed(), f.value(6).trimmed(),
                     f.value(7).trimmed()});
    }
    return rows;
}

QList<SoundAssets::ManifestRow> SoundAssets::Manifest() {
    const auto text = Load(QStringLiteral("manifest.csv"));
    if (!text)
        return {};
    return ParseManifest(*text).value_or(QList<ManifestRow>());
}

QString SoundAssets::Sha256(const QByteArray& bytes) {
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

QStringList SoundAssets::Mismatches() {
    QStringList out;
    for (const ManifestRow& row : Manifest()) {
        const auto clip = Load(row.File);
        // The size is compared before the hash, so a clip of the wrong length is not hashed.
        if (!clip || clip->size() != row.Bytes || Sha256(*clip) != row.Sha256)
            out.append(row.File);
    }
    return out;
}

QByteArray SoundAssets::Scale(const QByteArray& wav, double gain) {
    // Full gain, and anything above it, returns the bytes unscaled; a negative gain is raised to 0
    // below.
    if (gain >= 0.999)
        return wav;
    return WavVolume::ScaleSamples(wav, std::clamp(gain, 0.0, 1.0), false, false);
}

}  // namespace ondel::audio
