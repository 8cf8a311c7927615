#pragma once

#include "app/services/ServiceConcern.h"

#include <QString>

namespace ondel::app {

// The trading journal: local and server lines shown in the dock's log.
class TradingJournal : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // One line at the current time; `source` is "local" for the terminal's own lines.
    void Add(const QString& source, const QString& message);
    // Switches to the journal of an account key (the dock's log starts empty for it).
    void LoadJournal(const QString& accountKey);
    // Records one line; source is "local", "order", "event", "rule" or "rule!".
    void Journal(const QString& message, const QString& source) { Add(source, message); }
    // The journal line of an own close, noted so that its trading event adds no second line.
    void JournalOwnClose(const QString& positionId, const QString& text);
};

}  // namespace ondel::app
