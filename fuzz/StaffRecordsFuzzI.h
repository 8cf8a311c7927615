#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// Reads the value with every reader of the back office's trading records.
void ReadStaffRecordsI(const io::JsonElement& value);

}  // namespace ondel::fuzz
