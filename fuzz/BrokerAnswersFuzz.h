#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// The broker-configuration answers: group leverage and move previews, and the typed answers built beside the
// group, symbol, risk, coverage and liquidity operations.
void ReadBrokerAnswers(const io::JsonElement& root, const QByteArray& text);

}  // namespace ondel::fuzz
