/*
 * Interprets the staff login answer, the two-factor setup image and the list of signed-in
 * sessions. A login ends in one of two shapes: a pending token awaiting the second factor, or the
 * identity of the signed-in user. The debug and test printers share one masking helper, so tokens
 * and setup secrets don't reach their output.
 */
#include "shared/backoffice/records/StaffSession.h"

#include "shared/api/records/RecordFields.h"

#include <QDebug>

#include <ostream>

namespace ondel::backoffice {

namespace f = api::fields;

namespace {

// Tells only whether a value is set, which is often enough to diagnose a login.
const char* Shown(const QString& secret) { return secret.isEmpty() ? "(empty)" : "(hidden)"; }

}  // namespace

ManageLoginOutcome ManageLoginOutcome::Outcome(const io::JsonElement& answer, const QString& email) {
    ManageLoginOutcome o;
    // A missing flag counts as false, so such an answer is read as a completed login.
    if (api::JsonExt::GetBoolOr(answer, u"requiresTwoFactor", false)) {
        o.RequiresTwoFactor = true;
        o.PendingToken = f::Text(answer, u"pendingToken");
        // Here the email comes from the caller. Id, Role and BrokerId keep their initial values,
        // so check RequiresTwoFactor before using them.
        o.Email = email;
        return o;
    }
    o.Id = f::Text(answer, u"id");
    // The server's spelling of the email wins; the caller's is the fallback.
    o.Email = api::JsonExt::GetStringOr(answer, u"email", email);
    o.Role = f::Text(answer, u"role");
    o.BrokerId = f::Text(answer, u"brokerId");
    o.TwoFactorSetupRequired = api::JsonExt::GetBoolOr(answer, u"twoFactorSetupRequired", false);
    return o;
}

std::optional<QByteArray> TwoFactorSetup::PngFromDataUri(const QString& text) {
    static const QLatin1StringView prefix("data:image/png;base64,");
    if (!text.startsWith(prefix, Qt::CaseInsensitive))
        return std::nullopt;
    // The flag makes one invalid character reject the whole text instead of being skipped. Nothing
    // after the prefix decodes to empty bytes, which is still a result, and the bytes are not
    // checked to be a PNG.
    auto decoded = QByteArray::fromBase64Encoding(text.mid(prefix.size()).toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    return *decoded;
}

QDebug operator<<(QDebug out, const ManageLoginOutcome& o) {
    // Restores the caller's stream settings on return, since nospace() would otherwise affect what
    // is printed next.
    QDebugStateSaver saver(out);
    out.nospace() << "ManageLoginOutcome(RequiresTwoFactor=" << o.RequiresTwoFactor << ", PendingToken=" << Shown(o.PendingToken)
                  << ", Id=" << o.Id << ", Email=" << o.Email << ", Role=" << o.Role << ", BrokerId=" << o.BrokerId
                  << ", TwoFactorSetupRequired=" << o.TwoFactorSetupRequired << ')';
    return out;
}

QDebug operator<<(QDebug out, const TwoFactorSetup& s) {
    QDebugStateSaver saver(out);
    out.nospace() << "TwoFactorSetup(Secret=" << Shown(s.Secret) << ", Uri=" << Shown(s.Uri)
                  << ", QrPng=" << (s.QrPng ? "(hidden)" : "(none)") << ')';
    return out;
}

// GoogleTest finds PrintTo through the argument's namespace and uses it in failure messages.
// Booleans appear as 1 or 0 here, but as true or false in the QDebug form.
void PrintTo(const ManageLoginOutcome& o, std::ostream* os) {
    *os << "ManageLoginOutcome(RequiresTwoFactor=" << o.RequiresTwoFactor << ", PendingToken=" << Shown(o.PendingToken)
        << ", Id=" << o.Id.toStdString() << ", Email=" << o.Email.toStdString() << ", Role=" << o.Role.toStdString()
        << ", BrokerId=" << o.BrokerId.toStdString() << ", TwoFactorSetupRequired=" << o.TwoFactorSetupRequired << ')';
}

void PrintTo(const TwoFactorSetup& s, std::ostream* os) {
    *os << "TwoFactorSetup(Secret=" << Shown(s.Secret) << ", Uri=" << Shown(s.Uri)
        << ", QrPng=" << (s.QrPng ? "(hidden)" : "(none)") << ')';
}

AdminSessionRow AdminSessionRow::FromJson(const io::JsonElement& v) {
    // The values are matched by position, so this order must follow AdminSessionRow's own. A
    // session without "current" is read as not the current one.
    return {f::Text(v, u"sessionId"), f::Text(v, u"userAgent"), f::Text(v, u"ip"), f::Text(v, u"createdAt"),
            api::JsonExt::GetBoolOr(v, u"current", false)};
}

}  // namespace ondel::backoffice
