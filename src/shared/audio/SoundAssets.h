#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::audio {

// The clips compiled into the program and their manifest.
class SoundAssets {
public:
    static inline const QString Prefix = QStringLiteral("Ondel.Shared.Audio.Assets.");

    struct ManifestRow {
        QString File;
        QString Event;
        qint32 DurationMs = 0;
        qint32 Bytes = 0;
        QString Sha256;
        QString Key;
        QString App;
        QString Default;

        bool operator==(const ManifestRow&) const = default;
    };

    static std::optional<QByteArray> Load(const QString& name);
    // Empty when the manifest is missing or malformed.
    static QList<ManifestRow> Manifest();
    // The rows of a manifest text; none with the error when a number is malformed.
    static std::optional<QList<ManifestRow>> ParseManifest(const QByteArray& text, QString* error = nullptr);
    static QString Sha256(const QByteArray& bytes);
    static QStringList Mismatches();
    // Scaling for the named clips, which are 16-bit PCM: no format check and no clamping of samples.
    static QByteArray Scale(const QByteArray& wav, double gain);
};

}  // namespace ondel::audio
