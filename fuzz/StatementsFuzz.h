#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// The statements' readers and pure table logic: the funds history, the summary bar over a period summary, and
// report totals and client columns over a table built from the input (arrays of texts).
void ReadStatements(const io::JsonElement& root);

}  // namespace ondel::fuzz
