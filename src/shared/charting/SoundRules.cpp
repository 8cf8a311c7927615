/*
 * Links sounds to the switches in the chart settings that silence them. A sound goes through
 * ServerKey to a key, and Flag turns the key into the settings member that holds the switch, so
 * reading and writing share one lookup. Allowed puts the master switch in front of that path,
 * while ForClose works apart from it and picks the sound for a close reason.
 */
#include "shared/charting/SoundRules.h"

namespace ondel::charting {

using audio::Sound;

const QList<SoundRules::SwitchInfo>& SoundRules::Switches() {
    // Each sample must map back to its own row's key through ServerKey, as TradeOpened does to
    // KeyOrderFilled; otherwise the sound shown for a switch would be governed by another one.
    static const QList<SwitchInfo> list = {
        {KeyOrderFilled, QStringLiteral("Order filled / cancelled"), Sound::TradeOpened},
        {KeyPositionClosed, QStringLiteral("Position closed"), Sound::TradeClosed},
        {KeySlHit, QStringLiteral("Stop loss, stop-out, margin call"), Sound::SlHit},
        {KeyTpHit, QStringLiteral("Take profit"), Sound::TpHit},
        {KeyPendingTriggered, QStringLiteral("Pending order triggered"), Sound::PendingTriggered},
        {KeyRequoteReceived, QStringLiteral("Requote received"), Sound::RequoteReceived},
        {KeyAlertTriggered, QStringLiteral("Price alert"), Sound::AlertTriggered},
        {KeyError, QStringLiteral("Order refused"), Sound::OrderRejected},
    };
    return list;
}

std::optional<QString> SoundRules::ServerKey(Sound sound) {
    switch (sound) {
    case Sound::OrderAccepted:
    case Sound::TradeOpened:
    case Sound::OrderCancelled: return KeyOrderFilled;
    case Sound::TradeClosed: return KeyPositionClosed;
    case Sound::SlHit:
    case Sound::StopOut:
    case Sound::MarginCall: return KeySlHit;
    case Sound::TpHit: return KeyTpHit;
    case Sound::PendingTriggered: return KeyPendingTriggered;
    case Sound::RequoteSent:
    case Sound::RequoteReceived: return KeyRequoteReceived;
    case Sound::AlertTriggered: return KeyAlertTriggered;
    case Sound::OrderRejected:
    case Sound::MarginReject:
    case Sound::InvalidVolume: return KeyError;
    // A sound without a key has no switch of its own, so in Allowed only SoundsEnabled can mute
    // it.
    default: return std::nullopt;
    }
}

// Keys match exactly, including case. The pointer aims into the given settings, so it is valid
// only as long as they are.
bool* SoundRules::Flag(ChartVisualSettings& s, const QString& key) {
    if (key == KeyOrderFilled) return &s.SoundOrderFilled;
    if (key == KeyPositionClosed) return &s.SoundPositionClosed;
    if (key == KeySlHit) return &s.SoundSlHit;
    if (key == KeyTpHit) return &s.SoundTpHit;
    if (key == KeyPendingTriggered) return &s.SoundPendingTriggered;
    if (key == KeyRequoteReceived) return &s.SoundRequoteReceived;
    if (key == KeyAlertTriggered) return &s.SoundAlertTriggered;
    if (key == KeyError) return &s.SoundError;
    return nullptr;
}

bool SoundRules::Switch(const ChartVisualSettings& settings, const std::optional<QString>& key) {
    if (!key)
        return true;
    // The cast only lets Flag serve const settings too; the flag is read here and not written.
    const bool* flag = Flag(const_cast<ChartVisualSettings&>(settings), *key);
    return flag ? *flag : true;
}

void SoundRules::SetSwitch(ChartVisualSettings& settings, const std::optional<QString>& key, bool on) {
    if (!key)
        return;
    if (bool* flag = Flag(settings, *key))
        *flag = on;
}

bool SoundRules::Allowed(Sound sound, const ChartVisualSettings& settings) {
    if (!settings.SoundsEnabled)
        return false;
    return Switch(settings, ServerKey(sound));
}

Sound SoundRules::ForClose(const QString& reason) {
    const QString r = reason.trimmed().toLower();
    if (r == u"stop_loss")
        return Sound::SlHit;
    if (r == u"take_profit")
        return Sound::TpHit;
    if (r == u"stop_out")
        return Sound::StopOut;
    // Any other reason, an empty one included, counts as an ordinary close.
    return Sound::TradeClosed;
}

}  // namespace ondel::charting
