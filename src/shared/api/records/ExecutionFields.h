#pragma once

#include "shared/io/Json.h"

#include <QMap>
#include <QString>

#include <optional>

namespace ondel::api {

// The execution details that trade rows carry as a nested object of plain fields.
class ExecutionFields {
public:
    // Each field of the nested object as text (numbers as written, "true"/"false"); empty texts are left out.
    // None when the row is not an object or the member is not an object.
    static std::optional<QMap<QString, QString>> Of(const io::JsonElement& row, QStringView name);
    // The same for the nested value itself, for readers that walk the row's members once.
    static std::optional<QMap<QString, QString>> OfValue(const io::JsonElement& nested);
    static std::optional<QMap<QString, QString>> OfValue(const io::JsonValue& nested);
};

}  // namespace ondel::api
