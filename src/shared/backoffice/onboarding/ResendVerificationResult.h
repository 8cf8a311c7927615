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

    bool operator==(const ResendVerificationResult&) const = default;
};

}  // namespace ondel::backoffice
