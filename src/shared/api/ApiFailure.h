#pragma once

#include <QString>

namespace ondel::api {

// What a failed call did on the server. Known: the server's answer (or a refusal before sending) says
// so. NotSent: the request never left this machine (no connection, no name, never written), so nothing
// happened. OutcomeUnknown: the request went out and no usable answer came back (time-out or dropped
// connection after sending, empty reply, a repeated key answered as a duplicate): only a look-up of the
// key can tell, and sending it again under a new key could act twice.
enum class Delivery { Known, NotSent, OutcomeUnknown };

// A failed server call as the client reports it through its RequestFailed event.
struct ApiFailure {
    QString Method;
    QString Path;    // query included, without the host
    int Status = 0;
    QString Error;
    QString Body;
    bool OutcomeUnknown = false;   // a change that may have happened: never word it as one to retry
    // Sent under a session cookie the client no longer holds (signed out or in again since): its refusal is
    // about that session, not the one held now.
    bool FormerSession = false;

    bool operator==(const ApiFailure&) const = default;
};

}  // namespace ondel::api
