#pragma once

namespace ondel::test {

// Runs what is posted and clears an exit request a closed last window left, so that event loops wait again.
// Every test program calls it before and after each test.
void SettleEventLoops();

}  // namespace ondel::test
