#include "shared/api/records/ExecutionFields.h"

namespace ondel::api {

std::optional<QMap<QString, QString>> ExecutionFields::Of(const io::JsonElement& row, QStringView name) {
    return OfValue(row.Get(name));
}

std::optional<QMap<QString, QString>> ExecutionFields::OfValue(const io::JsonElement& nested) {
    if (!nested.IsObject())
        return std::nullopt;
    QMap<QString, QString> out;
    for (const auto& [key, value] : nested.Members()) {
        QString text;
        switch (value.Kind()) {
        case io::JsonKind::String: text = value.String(); break;
        case io::JsonKind::Number: text = value.RawNumber(); break;
        case io::JsonKind::True: text = QStringLiteral("true"); break;
        case io::JsonKind::False: text = QStringLiteral("false"); break;
        default: break;
        }
        if (!text.isEmpty())
            out.insert(key, text);
    }
    return out;
}

}  // namespace ondel::api
