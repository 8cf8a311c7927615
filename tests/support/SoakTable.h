#pragma once

// A soak's closing table: a line per fault case with its counts, then their total.
#include <cstddef>
#include <cstdio>
#include <vector>

namespace ondel::test {

// One column of the table: its heading, and the count of a case it shows.
template <typename Case>
struct SoakColumn {
    const char* Heading;
    int Case::*Count;
};

// Prints the table (the case names nameWidth wide) and returns the total case, named "total".
template <typename Case, std::size_t N>
Case PrintSoakTable(const std::vector<Case>& cases, int nameWidth, const SoakColumn<Case> (&columns)[N]) {
    std::printf("\n%-*s", nameWidth, "fault case");
    for (const SoakColumn<Case>& c : columns)
        std::printf(" %7s", c.Heading);
    std::printf("\n");
    const auto line = [&](const Case& k) {
        std::printf("%-*s", nameWidth, k.Name);
        for (const SoakColumn<Case>& c : columns)
            std::printf(" %7d", k.*c.Count);
        std::printf("\n");
    };
    Case total{};
    total.Name = "total";
    for (const Case& k : cases) {
        line(k);
        for (const SoakColumn<Case>& c : columns)
            total.*c.Count += k.*c.Count;
    }
    line(total);
    return total;
}

}  // namespace ondel::test
