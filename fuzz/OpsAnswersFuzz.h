#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// The account, position and dealing-desk answer readers: the slice, the positions reader with its rate book,
// the queue, desk, desk-toggle, bulk-close and deal-action readers.
void ReadOpsAnswers(const io::JsonElement& root);

}  // namespace ondel::fuzz
