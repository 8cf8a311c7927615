/*
 * Reads the resident page count from /proc/self/statm; a file that cannot be opened or parsed
 * gives 0.
 */
#include "shared/diagnostics/ResidentMemory.h"

#include <cstdio>

#include <unistd.h>

namespace ondel::diagnostics {

long long ResidentMemory::KiB() {
    // The second field of statm: resident pages.
    long long pages = 0;
    long long resident = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%lld %lld", &pages, &resident) != 2)
            resident = 0;
        std::fclose(f);
    }
    // With 4096-byte pages, 2500 pages give 2500 * 4 = 10000 KiB.
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

}  // namespace ondel::diagnostics
