/*
 * Turns a refused server call into words for staff. From reads the status, error text and JSON
 * body into a ServerRefusal, keeping the code and the field and row errors beside one Message
 * chosen by a fixed priority. Describe is the shorter, separate route: it returns only a phrase,
 * naming the needed permission for a 403 when the body gives one and otherwise working from the
 * error text.
 */
#include "shared/backoffice/framework/ServerRefusal.h"

#include "shared/api/PlainError.h"
#include "shared/api/records/JsonExt.h"
#include "shared/backoffice/symbols/SymbolCsv.h"
#include "shared/io/Json.h"

#include <QStringList>

#include <algorithm>

namespace ondel::backoffice {

using api::JsonExt;

namespace {

// "OWN_REQUEST", not a sentence: capitals, digits and underscores only.
bool RefusalIsCode(const QString& text) {
    // all_of is true for an empty range, so the emptiness test is needed to keep a missing message
    // from counting as a code. "NOT_FOUND" passes; "Not found" does not.
    return !text.isEmpty() && std::all_of(text.cbegin(), text.cend(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'_';
    });
}

}  // namespace

ServerRefusal ServerRefusal::From(int status, const std::optional<QString>& error, const std::optional<QString>& body) {
    ServerRefusal r;
    r.Status = status;
    // The caller's error text is only the starting value; a non-empty "error" in the body replaces
    // it.
    QString message = error.value_or(QString());
    if (body && !body->isEmpty()) {
        const io::JsonElement root = io::ParseJson(body->toUtf8());
        if (root.IsObject()) {
            r.PermissionLabel = JsonExt::GetStringOr(root, u"permissionLabel", QString());
            if (const QString e = JsonExt::GetStringOr(root, u"error", QString()); !e.isEmpty())
                message = e;
            r.Code = JsonExt::GetStringOr(root, u"code", QString());
            if (const auto fields = root["fieldErrors"]; fields.IsArray())
                for (const io::JsonElement& f : fields.Items())
                    r.FieldErrors.append({JsonExt::GetStringOr(f, u"field", QString()), JsonExt::GetStringOr(f, u"reason", QString())});
            // A row without an index gets -1, which the message below takes as "no row number".
            if (const auto rows = root["rowErrors"]; rows.IsArray())
                for (const io::JsonElement& row : rows.Items())
                    r.RowErrors.append({JsonExt::ToInt32(JsonExt::RoundHalfEven(JsonExt::GetDoubleOr(row, u"index", -1))),
                                        JsonExt::GetStringOr(row, u"reason", QString())});
        }
    }
    // Some refusals carry their code only as the error text. Copying it here, before the branches,
    // lets "OWN_REQUEST" select its own wording either way.
    if (r.Code.isEmpty() && RefusalIsCode(message))
        r.Code = message;
    const QString dot = QStringLiteral(" \u00B7 ");
    // The first match wins, so the two special codes must precede the 403 test or they would read
    // as a missing permission. Field and row errors passed over here still stay in their lists.
    if (r.Code == OwnRequestCode) {
        r.Message = OwnRequestText;
    } else if (r.Code == OutOfScopeCode) {
        // Not a missing permission: the staff member may hold it and still not reach this account.
        r.Message = OutOfScopeText;
    } else if (status == 403) {
        r.Message = r.PermissionLabel.isEmpty()
                        ? QStringLiteral("You do not have permission to do this.")
                        : QStringLiteral("You need the \"") + r.PermissionLabel + QStringLiteral("\" permission to do this.");
    } else if (!r.FieldErrors.isEmpty()) {
        QStringList parts;
        for (const auto& [field, reason] : r.FieldErrors)
            parts << FieldLabel(field) + QLatin1Char(' ') + reason;
        r.Message = parts.join(dot);
    } else if (!r.RowErrors.isEmpty()) {
        QStringList parts;
        // Indexes count from zero and staff count from one: index 0 is shown as "Row 1: " and its
        // reason.
        for (const auto& [index, reason] : r.RowErrors)
            parts << (index >= 0 ? QStringLiteral("Row %1: ").arg(index + 1) + reason : reason);
        r.Message = parts.join(dot);
    } else {
        r.Message = api::PlainError::Map(message, false, std::nullopt);
    }
    return r;
}

QString ServerRefusal::FieldLabel(const QString& key) { return SymbolCsv::LabelOfKey(key); }

// The rows are searched as well because Message may come from a higher-priority branch, such as a
// 403, and then holds none of their reasons.
bool ServerRefusal::IsQuoteRefusal() const {
    static const QString phrase = QStringLiteral("Quote sessions arrive");
    if (Message.contains(phrase, Qt::CaseInsensitive))
        return true;
    for (const auto& row : RowErrors)
        if (row.second.contains(phrase, Qt::CaseInsensitive))
            return true;
    return false;
}

QString ApiRefusal::Describe(int status, const std::optional<QString>& error, const std::optional<QString>& body) {
    if (status == 403 && body && !body->isEmpty()) {
        const io::JsonElement root = io::ParseJson(body->toUtf8());
        if (root.IsObject()) {
            const QString label = JsonExt::GetStringOr(root, u"permissionLabel", QString());
            if (!label.isEmpty())
                return QStringLiteral("needs the ") + label + QStringLiteral(" permission (ask an admin)");
            // Used only when no ready label came: "MANAGE_GROUPS" goes through Titled and reads
            // "needs the Manage groups permission (ask an admin)".
            const QString code = JsonExt::GetStringOr(root, u"permission", QString());
            if (!code.isEmpty())
                return QStringLiteral("needs the ") + Titled(code) + QStringLiteral(" permission (ask an admin)");
        }
    }
    const QString e = error.value_or(QString()).trimmed();
    if (e.isEmpty())
        return QStringLiteral("request failed");
    if (e.compare(QLatin1String("forbidden"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("not allowed for this role");
    // A blank marks a sentence, which is passed on as it is. A single word is taken as a code and
    // softened: "NOT_FOUND" becomes "not found".
    if (e.contains(u' '))
        return e;
    return e.toLower().replace(u'_', u' ');
}

QString ApiRefusal::Titled(const QString& code) {
    if (code.isEmpty())
        return code;
    return code.left(1).toUpper() + code.mid(1).toLower().replace(u'_', u' ');
}

}  // namespace ondel::backoffice
