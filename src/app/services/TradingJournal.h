#pragma once

#include "app/services/ServiceConcern.h"

#include <QString>

namespace ondel::app {

// The trading journal: local and server lines shown in the dock's log.
class TradingJournal : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;
    // Records one line; source is "local", "order", "event", "rule" or "rule!".
    void Journal(const QString& message, const QString& source) { (void)message; (void)source; }
    // The journal line of an own close, noted so that its trading event adds no second line.
    void JournalOwnClose(const QString& positionId, const QString& text) { (void)positionId; (void)text; }
};

}  // namespace ondel::app
