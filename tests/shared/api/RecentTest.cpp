#include "shared/api/Recent.h"

#include <gtest/gtest.h>

using ondel::api::Recent;

namespace {

TEST(Recent, GivesAKeptValueForAnEqualKeyAndMakesAgainWhatTheNewestPushedOut) {
    Recent<int, int, 3> recent;
    int made = 0;
    const auto make = [&](int key) {
        ++made;
        return key * 10;
    };
    const struct {
        int key;
        int made;  // values made so far
    } steps[] = {
        {1, 1}, {2, 2}, {1, 2}, {3, 3},
        {4, 4},  // takes the place of 1, the oldest
        {2, 4}, {1, 5},
        {2, 6},  // 1 took the place of 2
        {0, 7},
    };
    for (const auto& s : steps) {
        SCOPED_TRACE(s.key);
        EXPECT_EQ(recent.Get(s.key, make), s.key * 10);
        EXPECT_EQ(made, s.made);
    }
}

}  // namespace
