#pragma once

#include <cstdio>

namespace ondel::app {

// "--update-policy-probe": prints the update policy table and two simulated update runs (a dry run: nothing is
// fetched, downloaded or applied), so the offer rule can be checked on a given machine. Needs a Qt application.
int RunUpdatePolicyProbe(std::FILE* out);

}  // namespace ondel::app
