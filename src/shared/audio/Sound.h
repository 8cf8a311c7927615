/*
 * Gives each sound event a fixed 32-bit number, which the audio classes pass around and use as a
 * cache key and table index.
 */
#pragma once

#include <QtGlobal>

namespace ondel::audio {

// The sound events; values are stored in settings.
enum class Sound : qint32 {
    Notification = 0,
    RequoteSent = 1,
    OrderAccepted = 2,
    OrderRejected = 3,
    PendingAlert = 4,
    TradeOpened = 5,
    TradeClosed = 6,
    MarginReject = 7,
    InvalidVolume = 8,
    Connected = 9,
    SlHit = 10,
    TpHit = 11,
    StopOut = 12,
    MarginCall = 13,
    AlertTriggered = 14,
    OrderCancelled = 15,
    RequoteReceived = 16,
    PendingTriggered = 17,
    DealerQueue = 18,
    QueueReminder = 19,
    RequoteAccepted = 20,
    RequoteRejected = 21,
    CoverageStopOut = 22,
    Disconnected = 23,
    PartialFill = 24,
    PendingPlaced = 25,
    Modified = 26,
    Error = 27,
    Reminder = 28,
    HedgeEscalation = 29,
    // A value added after this one needs its entry at the same index in SoundService::Name, or its
    // name is just the number.
    FeedStale = 30,
};

}  // namespace ondel::audio
