#include "shared/backoffice/framework/ServerRefusal.h"

#include "shared/api/PlainError.h"
#include "shared/api/records/JsonExt.h"
#include "shared/io/Json.h"

#include <QStringList>

namespace ondel::backoffice {

using api::JsonExt;

ServerRefusal ServerRefusal::From(int status, const std::optional<QString>& error, const std::optional<QString>& body) {
    ServerRefusal r;
    r.Status = status;
    QString message = error.value_or(QString());
    if (body && !body->isEmpty()) {
        const io::JsonElement root = io::ParseJson(body->toUtf8());
        if (root.IsObject()) {
            r.PermissionLabel = JsonExt::GetStringOr(root, u"permissionLabel", QString());
            if (const QString e = JsonExt::GetStringOr(root, u"error", QString()); !e.isEmpty())
                message = e;
            if (const auto fields = root["fieldErrors"]; fields.IsArray())
                for (const io::JsonElement& f : fields.Items())
                    r.FieldErrors.append({JsonExt::GetStringOr(f, u"field", QString()), JsonExt::GetStringOr(f, u"reason", QString())});
            if (const auto rows = root["rowErrors"]; rows.IsArray())
                for (const io::JsonElement& row : rows.Items())
                    r.RowErrors.append({JsonExt::ToInt32(JsonExt::RoundHalfEven(JsonExt::GetDoubleOr(row, u"index", -1))),
                                        JsonExt::GetStringOr(row, u"reason", QString())});
        }
    }
    const QString dot = QStringLiteral(" \u00B7 ");
    if (status == 403) {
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
        for (const auto& [index, reason] : r.RowErrors)
            parts << (index >= 0 ? QStringLiteral("Row %1: ").arg(index + 1) + reason : reason);
        r.Message = parts.join(dot);
    } else {
        r.Message = api::PlainError::Map(message, false, std::nullopt);
    }
    return r;
}

}  // namespace ondel::backoffice
