#pragma once

#include "shared/audio/Sound.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::audio {

// Which clip each sound event plays.
class SoundSet {
public:
    static QString File(Sound sound);
    static const QStringList& Files();
    static std::optional<QByteArray> Load(const QString& file);
};

}  // namespace ondel::audio
