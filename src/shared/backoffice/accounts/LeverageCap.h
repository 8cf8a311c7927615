#pragma once

#include "shared/api/records/JsonBody.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The broker's maximum leverage setting and the caps a typed leverage must respect. Typed texts are cleaned
// alike everywhere: digit grouping removed, blanks trimmed, a leading "1:" dropped.
class LeverageCap {
public:
    static inline const QString Garbage = QStringLiteral("Leverage must be a whole number like 1:500");
    static inline const QString MaxRow = QStringLiteral("Max leverage");
    static inline const QString MaxComing = QStringLiteral("Coming with the next server update");

    static std::optional<int> BrokerMax(std::optional<int> max);
    static QString Hint(std::optional<int> max);
    // The body {"maxLeverage": n}, or the error; exactly one of them.
    struct Body {
        std::optional<api::JsonBody::Object> Value;
        QString Error;
    };
    static Body MaxBody(const QString& text);
    // The error, or none when the text passes (a blank text passes: nothing to check).
    static std::optional<QString> Check(const QString& text, std::optional<int> brokerMax, std::optional<int> groupMax);
    // The typed text cleaned; `again` normalizes the rest after "1:" once more.
    static QString Clean(const QString& text, bool again);
};

}  // namespace ondel::backoffice
