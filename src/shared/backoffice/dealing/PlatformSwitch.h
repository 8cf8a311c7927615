#pragma once

#include "shared/backoffice/client/BackOfficeClient.h"

#include <QCoroTask>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The platform-wide halt and close-only switches of the emergency screen. A switch counts as made only when the
// server took it and a re-read of the risk settings shows the new state; otherwise the text reads "FAILED · "
// with the reason and the state shown stays what the server last said.
class PlatformSwitch {
public:
    struct Run {
        bool Done = false;
        QString Text;
        std::optional<bool> Now;  // the switch as the re-read shows it; none when it could not be read
        bool operator==(const Run&) const = default;
    };
    static inline const QString NotShown = QStringLiteral("the server did not show the change");

    static QCoro::Task<Run> HaltAsync(BackOfficeClient& client, bool halt);
    static QCoro::Task<Run> CloseOnlyAsync(BackOfficeClient& client, bool on);
};

}  // namespace ondel::backoffice
