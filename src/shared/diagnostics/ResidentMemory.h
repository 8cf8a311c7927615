#pragma once

namespace ondel::diagnostics {

// The memory the process holds in RAM now, as the start-up check and its benchmark report it.
class ResidentMemory {
public:
    // In KiB; 0 where the system does not say (only Linux does here).
    static long long KiB();
};

}  // namespace ondel::diagnostics
