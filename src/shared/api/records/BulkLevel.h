#pragma once

#include "shared/api/records/JsonBody.h"

#include <QString>

namespace ondel::api {

// One requested level of a bulk stop-loss/take-profit change.
struct BulkLevel {
    QString Kind;    // "price", "points", "amount", "breakEven" or "clear"
    QString Text;    // as the server expects it; empty for "breakEven" and "clear"

    static BulkLevel Price(const QString& text) { return {QStringLiteral("price"), text}; }
    static BulkLevel Points(const QString& text) { return {QStringLiteral("points"), text}; }
    static BulkLevel Amount(const QString& text) { return {QStringLiteral("amount"), text}; }
    static const BulkLevel BreakEven;
    static const BulkLevel Clear;

    // The level's wire object; an unknown kind (compared exactly) clears the level.
    JsonBody::Object ToWire() const;

    bool operator==(const BulkLevel&) const = default;
};

inline const BulkLevel BulkLevel::BreakEven{QStringLiteral("breakEven"), QString()};
inline const BulkLevel BulkLevel::Clear{QStringLiteral("clear"), QString()};

}  // namespace ondel::api
