#pragma once

#include "shared/io/Json.h"

namespace ondel::fuzz {

// The client-money, onboarding and CRM answer readers: the funds view and its parts, funds history, the staff
// funds form, result and error, the resend outcome, the live-account answer, the lead-list check and assignees.
void ReadClientAnswers(const io::JsonElement& root);

}  // namespace ondel::fuzz
