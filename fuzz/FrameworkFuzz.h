#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// The screen framework's readers and rules over answers: the dashboard's extra blocks with their texts, the
// coverage book, and notification rows through the grouping's patterns.
void ReadFrameworkAnswers(const io::JsonElement& root);

}  // namespace ondel::fuzz
