#include "shared/api/records/ExecutionFields.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

std::optional<QMap<QString, QString>> ExecutionFields::Of(const io::JsonElement& row, QStringView name) {
    const io::JsonElement nested = row.Get(name);
    return OfValue(nested.View());
}

std::optional<QMap<QString, QString>> ExecutionFields::OfValue(const io::JsonElement& nested) {
    return OfValue(nested.View());
}

std::optional<QMap<QString, QString>> ExecutionFields::OfValue(const io::JsonValue& nested) {
    if (!nested.IsObject())
        return std::nullopt;
    QMap<QString, QString> out;
    nested.ForEachMember([&](std::string_view, const io::JsonValue& value) {
        QString text;
        switch (value.Kind()) {
        case io::JsonKind::String: text = fields::SharedText(value); break;
        case io::JsonKind::Number: text = value.RawNumber(); break;
        case io::JsonKind::True: text = QStringLiteral("true"); break;
        case io::JsonKind::False: text = QStringLiteral("false"); break;
        default: break;
        }
        if (!text.isEmpty())
            out.insert(fields::SharedName(value), text);
    });
    return out;
}

}  // namespace ondel::api
