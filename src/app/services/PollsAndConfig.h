#pragma once

#include "app/services/ServiceConcern.h"

namespace ondel::app {

// The clock, time displays and command bar; the named polls, refetch scheduling and server configuration re-reads.
class PollsAndConfig : public ServiceConcern {
public:
    using ServiceConcern::ServiceConcern;

    // Once a second, signed in or not (the facade's clock timer).
    void TickClock();
    // Starts the named polls of a live session.
    void StartPolls();
    // Marks tabs (Refetch flags) for a refetch when next shown.
    void MarkStale(int tabs) { (void)tabs; }
    // Asks for a refetch of the tabs; requests within 150 ms share one run.
    void RequestRefetch(int tabs) { (void)tabs; }
};

}  // namespace ondel::app
