#pragma once

#include <QString>

namespace ondel::api {

// A failed server call as the client reports it through its RequestFailed event.
struct ApiFailure {
    QString Method;
    QString Path;    // query included, without the host
    int Status = 0;
    QString Error;
    QString Body;

    bool operator==(const ApiFailure&) const = default;
};

}  // namespace ondel::api
