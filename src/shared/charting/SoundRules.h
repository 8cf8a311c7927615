#pragma once

#include "shared/audio/Sound.h"
#include "shared/charting/ChartVisualSettings.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::charting {

// Which sound switch of the chart visual settings governs a sound, and which sound a close makes.
class SoundRules {
public:
    static inline const QString KeyOrderFilled = QStringLiteral("soundOrderFilled");
    static inline const QString KeyPositionClosed = QStringLiteral("soundPositionClosed");
    static inline const QString KeySlHit = QStringLiteral("soundSlHit");
    static inline const QString KeyTpHit = QStringLiteral("soundTpHit");
    static inline const QString KeyPendingTriggered = QStringLiteral("soundPendingTriggered");
    static inline const QString KeyRequoteReceived = QStringLiteral("soundRequoteReceived");
    static inline const QString KeyAlertTriggered = QStringLiteral("soundAlertTriggered");
    static inline const QString KeyError = QStringLiteral("soundError");

    struct SwitchInfo {
        QString Key;
        QString Label;
        audio::Sound Sample;
    };
    // The switches for a settings screen, in display order.
    static const QList<SwitchInfo>& Switches();

    static std::optional<QString> ServerKey(audio::Sound sound);
    // A key outside the table (or none) reads as on.
    static bool Switch(const ChartVisualSettings& settings, const std::optional<QString>& key);
    static void SetSwitch(ChartVisualSettings& settings, const std::optional<QString>& key, bool on);
    static bool TerminalAllowed(const ChartVisualSettings& settings) { return settings.SoundsEnabled; }
    static bool Allowed(audio::Sound sound, const ChartVisualSettings& settings);
    // "stop_loss", "take_profit", "stop_out" (any case, blanks around) have their own sounds.
    static audio::Sound ForClose(const QString& reason);

private:
    static bool* Flag(ChartVisualSettings& settings, const QString& key);
};

}  // namespace ondel::charting
