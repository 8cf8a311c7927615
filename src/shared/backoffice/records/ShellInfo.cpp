/*
 * Builds the back-office window's view of broker and staff user from one JSON object, and answers
 * which screens to offer. The reader starts from the header's defaults and overwrites them member
 * by member. Screens and permissions share one string filter but treat its "no array" result
 * differently: no screen list opens every screen, no permission list grants none.
 */
#include "shared/backoffice/records/ShellInfo.h"

namespace ondel::backoffice {

using io::JsonElement;

namespace {

// Keeps "no array" apart from an array without usable strings: null gives none, while ["", 3]
// gives an empty list.
std::optional<QStringList> NonEmptyStrings(const JsonElement& array) {
    if (!array.IsArray())
        return std::nullopt;
    QStringList out;
    for (const JsonElement& item : array.Items())
        if (item.IsString() && !item.String().isEmpty())
            out.append(item.String());
    return out;
}

}  // namespace

bool ShellInfo::Allows(const QString& screen) const {
    // Only an absent list allows everything. A list that is present but empty falls through the
    // loop and allows no screen.
    if (!Screens)
        return true;
    for (const QString& code : *Screens)
        if (code.compare(screen, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

std::optional<QStringList> ShellInfo::Strings(const JsonElement& value, QStringView key) {
    return NonEmptyStrings(value.Get(key));
}

ReadResult<ShellInfo> ShellInfo::FromJson(const JsonElement& value) {
    if (!value.IsObject())
        return ReadResult<ShellInfo>::Refused(bo::NotAnObject(value));
    ShellInfo s;
    bo::ForEachMember(value, [&](std::string_view name, const io::JsonValue& v) {
        switch (bo::Key(name)) {
            // The fallback repeats the header's default: the initializer covers an absent member,
            // this argument one that is present without usable text. Keep the two equal, as for
            // theme.
            BO_CASE("brokerName") s.BrokerName = bo::Str(v, QStringLiteral("Backoffice")); break;
            BO_CASE("brokerLogoUrl") s.BrokerLogoUrl = bo::Str(v); break;
            BO_CASE("brokerPrimaryColor") s.BrokerPrimaryColor = bo::Str(v); break;
            BO_CASE("adminEmail") s.AdminEmail = bo::Str(v); break;
            BO_CASE("role") s.Role = bo::Str(v); break;
            BO_CASE("unreadNotifications") s.UnreadNotifications = bo::Int(v); break;
            BO_CASE("canManageFinance") s.CanManageFinance = bo::Flag(v); break;
            BO_CASE("theme") s.Theme = bo::Str(v, QStringLiteral("dark")); break;
            BO_CASE("screens") s.Screens = NonEmptyStrings(v.Element()); break;
            // A value that is no array becomes an empty list, as Permissions has no "none" state.
            BO_CASE("permissions") s.Permissions = NonEmptyStrings(v.Element()).value_or(QStringList()); break;
            BO_CASE("readOnly") s.ReadOnly = bo::Flag(v); break;
            BO_CASE("twoFactorEnabled") s.TwoFactorEnabled = bo::Flag(v); break;
            BO_CASE("twoFactorSetupRequired") s.TwoFactorSetupRequired = bo::Flag(v); break;
            BO_CASE("crmEnabled") s.CrmEnabled = bo::OptFlag(v); break;
            // Falls back to true, unlike the other flags, matching the field's initializer.
            BO_CASE("twoFactorRequired") s.TwoFactorRequired = bo::Flag(v, true); break;
            BO_CASE("passwordChangeRequired") s.PasswordChangeRequired = bo::Flag(v); break;
            // An address of spaces only ends up empty.
            BO_CASE("brokerAddress") s.BrokerAddress = bo::Str(v).trimmed(); break;
        default: break;
        }
    });
    return s;
}

}  // namespace ondel::backoffice
