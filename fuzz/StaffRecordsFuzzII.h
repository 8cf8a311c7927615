#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// Every reader of the back-office client, money, staff and dashboard records, with their computed members.
void ReadStaffRecordsII(const io::JsonElement& row);

}  // namespace ondel::fuzz
