#pragma once

#include "shared/io/Json.h"

#include <QByteArray>

namespace ondel::fuzz {

// The staff operations' answer builders: the list rule, the sign-in outcome, the search builder, the report
// CSV, the dashboard result and the other typed answers, over one answer as success and as refusal.
void ReadStaffAnswers(const io::JsonElement& root, const QByteArray& raw);

}  // namespace ondel::fuzz
