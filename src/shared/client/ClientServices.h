#pragma once

namespace ondel::client {

// Connects the client services to the data-folder start-up: the one-time migration of a legacy folder and the
// carry-over of earlier saved sign-ins. The process entry calls it once, before the data folder is first used.
class ClientServices {
public:
    static void Install();
};

}  // namespace ondel::client
