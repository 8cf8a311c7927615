#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/onboarding/ResendVerificationResult.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// Whether the resend of a verification e-mail is offered, and why it is off. known: the caller's data carries
// portal-client information at all.
class ResendVerificationGate {
public:
    static bool Offer(bool known, const QString& clientId, std::optional<bool> verified);
    // Empty when the action is enabled.
    static QString Reason(bool readOnly, bool known, const QString& clientId);
    // The resend item of a portal client's row menu, or none when it is not offered.
    static std::optional<EntityMenuItem> Item(bool readOnly, const QString& clientId, std::optional<bool> verified);
};

class ResendVerificationText {
public:
    static inline const QString Menu = QStringLiteral("Resend verification e-mail");
    static inline const QString ServerUpdateReason = QStringLiteral("server update needed");
    static inline const QString Title = QStringLiteral("RESEND VERIFICATION E-MAIL");
    static inline const QString Button = QStringLiteral("RESEND");

    static QString Confirm(const QString& address);
    static QString Sent(const QString& to);
    static QString Refusal(const ResendVerificationResult& result);
    // The error without a leading "the e-mail could not be sent:" (any case), trimmed.
    static QString StripPrefix(const QString& error);
};

}  // namespace ondel::backoffice
