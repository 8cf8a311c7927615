#pragma once

#include <QString>

namespace ondel::client {

// Labels whose values are live figures.
class LiveLabels {
public:
    static bool IsLive(const QString& label);
};

}  // namespace ondel::client
