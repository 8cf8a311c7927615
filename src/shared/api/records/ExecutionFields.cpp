#include "shared/api/records/ExecutionFields.h"

#include "shared/api/records/RecordFields.h"

#include <map>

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
    // Built as a plain std::map and handed over whole: no sharing check per insert.
    std::map<QString, QString> out;
    nested.ForEachMember([&](std::string_view, const io::JsonValue& value) {
        QString text;
        switch (value.Kind()) {
        case io::JsonKind::String: text = fields::SharedText(value); break;
        // Number texts are ASCII as written; short ones (prices, slippage) repeat from row to row.
        case io::JsonKind::Number: text = fields::SharedUtf8(value.NumberText()); break;
        case io::JsonKind::True: text = QStringLiteral("true"); break;
        case io::JsonKind::False: text = QStringLiteral("false"); break;
        default: break;
        }
        // A repeated name: the last one wins.
        if (!text.isEmpty())
            out.insert_or_assign(fields::SharedName(value), std::move(text));
    });
    return QMap<QString, QString>(std::move(out));
}

}  // namespace ondel::api
