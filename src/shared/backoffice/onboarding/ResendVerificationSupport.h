#pragma once

namespace ondel::backoffice {

// Process-wide note that the server has no resend-verification route; set from whatever thread completes a
// resend, kept until Reset.
class ResendVerificationSupport {
public:
    static bool Missing();
    static void RouteMissing();
    static void Reset();
};

}  // namespace ondel::backoffice
