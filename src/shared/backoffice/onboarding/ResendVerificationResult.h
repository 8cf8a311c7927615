#pragma once

#include <QString>

namespace ondel::backoffice {

// The outcome of resending a client's e-mail verification: the address it went to, or the refusal.
struct ResendVerificationResult {
    bool Sent = false;
    QString To;
    QString Code;
    QString Error;
    int Status = 0;

    // The server does not know the resend route at all.
    bool RouteMissing() const { return Status == 404 && Code.isEmpty(); }

    bool operator==(const ResendVerificationResult&) const = default;
};

}  // namespace ondel::backoffice
