#pragma once

#include <QMetaType>
#include <QString>

namespace ondel::api {

// The state of a stream connection.
enum class StreamState : qint32 { Stopped = 0, Connecting = 1, Connected = 2, Reconnecting = 3 };

QString StreamStateName(StreamState state);

}  // namespace ondel::api

Q_DECLARE_METATYPE(ondel::api::StreamState)
