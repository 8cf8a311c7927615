/*
 * Holds one process-wide flag that ResendVerificationGate reads to disable the resend.
 */
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

#include <atomic>

namespace ondel::backoffice {

namespace {
// Starts false: the route is presumed present until RouteMissing is called.
std::atomic<bool> resendRouteMissing{false};
}  // namespace

bool ResendVerificationSupport::Missing() { return resendRouteMissing.load(); }

void ResendVerificationSupport::RouteMissing() { resendRouteMissing = true; }

void ResendVerificationSupport::Reset() { resendRouteMissing = false; }

}  // namespace ondel::backoffice
