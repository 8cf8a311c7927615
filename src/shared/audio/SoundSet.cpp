/*
 * Ties sound events to the names of their WAV clips and fetches a clip's bytes by name. A caller
 * turns an event into a name with File and passes that name to Load, which leaves the reading to
 * SoundAssets. Files lists each name that File can return, so code that walks the list covers the
 * whole set. The switch and the list are kept in step by hand: a renamed or added clip has to be
 * changed in both.
 */
#include "shared/audio/SoundSet.h"

#include "shared/audio/SoundAssets.h"

namespace ondel::audio {

QString SoundSet::File(Sound sound) {
    switch (sound) {
    case Sound::Connected: return QStringLiteral("01-connect.wav");
    case Sound::Disconnected: return QStringLiteral("02-disconnect.wav");
    case Sound::OrderAccepted: return QStringLiteral("03-order-placed.wav");
    case Sound::TradeOpened: return QStringLiteral("04-fill.wav");
    case Sound::TradeClosed: return QStringLiteral("05-position-closed.wav");
    case Sound::PartialFill: return QStringLiteral("06-partial-fill.wav");
    // Stacked case labels share one clip: a margin reject sounds the same as any other rejected
    // order.
    case Sound::OrderRejected:
    case Sound::MarginReject: return QStringLiteral("07-rejected.wav");
    case Sound::InvalidVolume:
    case Sound::Error: return QStringLiteral("08-error.wav");
    case Sound::TpHit: return QStringLiteral("09-tp.wav");
    case Sound::SlHit: return QStringLiteral("10-sl.wav");
    case Sound::StopOut:
    case Sound::CoverageStopOut: return QStringLiteral("11-stop-out.wav");
    case Sound::MarginCall: return QStringLiteral("12-margin-call.wav");
    case Sound::PendingPlaced: return QStringLiteral("13-pending-placed.wav");
    case Sound::PendingTriggered: return QStringLiteral("14-pending-triggered.wav");
    case Sound::OrderCancelled:
    case Sound::Modified: return QStringLiteral("15-modified.wav");
    case Sound::AlertTriggered: return QStringLiteral("16-price-alert.wav");
    case Sound::DealerQueue: return QStringLiteral("18-dealer-queue.wav");
    case Sound::PendingAlert:
    case Sound::Reminder: return QStringLiteral("19-reminder.wav");
    case Sound::HedgeEscalation: return QStringLiteral("20-hedge-escalation.wav");
    case Sound::FeedStale: return QStringLiteral("21-feed-stale.wav");
    // An event without a case of its own gets the notification clip, so the result is never an
    // empty name.
    default: return QStringLiteral("17-notification.wav");
    }
}

// The list is built on the first call and lives until the program ends, so callers may keep the
// reference.
const QStringList& SoundSet::Files() {
    static const QStringList files{
        "01-connect.wav",        "02-disconnect.wav",     "03-order-placed.wav",      "04-fill.wav",
        "05-position-closed.wav", "06-partial-fill.wav",  "07-rejected.wav",          "08-error.wav",
        "09-tp.wav",             "10-sl.wav",             "11-stop-out.wav",          "12-margin-call.wav",
        "13-pending-placed.wav", "14-pending-triggered.wav", "15-modified.wav",       "16-price-alert.wav",
        "17-notification.wav",   "18-dealer-queue.wav",   "19-reminder.wav",          "20-hedge-escalation.wav",
        "21-feed-stale.wav"};
    return files;
}

std::optional<QByteArray> SoundSet::Load(const QString& file) { return SoundAssets::Load(file); }

}  // namespace ondel::audio
