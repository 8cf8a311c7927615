/*
 * Decides whether resending a verification e-mail is offered, explains why it is disabled, and
 * words the result. Offer controls visibility and Reason controls whether the item is enabled;
 * Item combines both for row menus. Reason also consults the process-wide flag in
 * ResendVerificationSupport, so one missing route disables the action everywhere the gate is used.
 */
#include "shared/backoffice/onboarding/ResendVerificationGate.h"

#include "shared/backoffice/onboarding/ClientsText.h"
#include "shared/backoffice/onboarding/ResendVerificationSupport.h"

namespace ondel::backoffice {

// Without portal data the action is still offered, and Reason then disables it with the
// server-update text. With data, an unset verified does not equal false, so an unknown state
// offers nothing.
bool ResendVerificationGate::Offer(bool known, const QString& clientId, std::optional<bool> verified) {
    if (!known)
        return true;
    return !clientId.isEmpty() && verified == false;
}

// The first matching reason wins: the role comes before server support, and that before a missing
// login.
QString ResendVerificationGate::Reason(bool readOnly, bool known, const QString& clientId) {
    if (readOnly)
        return QStringLiteral("read-only role");
    if (!known || ResendVerificationSupport::Missing())
        return ResendVerificationText::ServerUpdateReason;
    if (!clientId.isEmpty())
        return {};
    return QStringLiteral("no client-portal login");
}

std::optional<EntityMenuItem> ResendVerificationGate::Item(bool readOnly, const QString& clientId, std::optional<bool> verified) {
    if (!Offer(true, clientId, verified))
        return std::nullopt;
    return ClientsText::Item(QStringLiteral("resendVerify"), ResendVerificationText::Menu, MenuSection::Account,
                             Reason(readOnly, true, clientId));
}

QString ResendVerificationText::Confirm(const QString& address) {
    return QStringLiteral("Send a new verification link to ") + address + u'?';
}

QString ResendVerificationText::Sent(const QString& to) {
    return QStringLiteral("Verification e-mail sent to ") + (to.isEmpty() ? QStringLiteral("the client") : to);
}

// "The e-mail could not be sent: timeout" becomes "timeout", which keeps Refusal from printing the
// phrase twice. Text without the prefix is returned untouched.
QString ResendVerificationText::StripPrefix(const QString& error) {
    static const QString prefix = QStringLiteral("the e-mail could not be sent:");
    if (error.startsWith(prefix, Qt::CaseInsensitive))
        return error.mid(prefix.size()).trimmed();
    return error;
}

QString ResendVerificationText::Refusal(const ResendVerificationResult& r) {
    // A 404 counts as a missing route only without a code, so a 404 with CLIENT_NOT_FOUND reaches
    // its own message below.
    if (r.RouteMissing())
        return QStringLiteral("Server update needed");
    if (r.Code == u"ALREADY_VERIFIED")
        return QStringLiteral("Already verified");
    if (r.Code == u"CLIENT_NOT_ACTIVE")
        return QStringLiteral("This client is not active");
    if (r.Code == u"EMAIL_NOT_CONFIGURED")
        return QStringLiteral("E-mail is not set up");
    if (r.Code == u"RATE_LIMITED")
        return QStringLiteral("Too many resends for this client, try again in an hour");
    if (r.Code == u"SEND_FAILED")
        return QStringLiteral("The e-mail could not be sent: ") + StripPrefix(r.Error);
    if (r.Code == u"CLIENT_NOT_FOUND")
        return QStringLiteral("This client was not found");
    // The status is checked after the codes, so a 403 with a recognised code keeps the more
    // specific text.
    if (r.Status == 403)
        return QStringLiteral("Read-only role");
    return r.Error.isEmpty() ? QStringLiteral("Refused") : r.Error;
}

}  // namespace ondel::backoffice
