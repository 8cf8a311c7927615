#pragma once

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QString>

#include <functional>
#include <gtest/gtest.h>
#include <vector>

namespace ondel::api::fixture {

inline io::JsonElement Json(const char* text) {
    const io::JsonElement root = io::ParseJson(QByteArray(text));
    EXPECT_FALSE(root.IsUndefined()) << "fixture is not JSON: " << text;
    return root;
}

// The object with one member's value replaced by other JSON text (order kept).
inline io::JsonElement WithMember(const io::JsonElement& object, const QString& key, const char* valueJson) {
    io::JsonWriter w;
    w.BeginObject();
    for (const auto& [name, value] : object.Members()) {
        w.Key(name);
        w.Element(name == key ? Json(valueJson) : value);
    }
    w.EndObject();
    return io::ParseJson(w.Take());
}

// One member sent with a value of the wrong kind, and what that does to the full record.
template <typename R>
struct WrongKind {
    const char* key;
    const char* value;
    std::function<void(R&)> expect;
};

// Each member of the full answer, replaced by a value of the wrong kind, falls back on its own and
// leaves every other member as read.
template <typename R, typename Read>
void ExpectWrongKindsFallBack(const char* fullJson, Read read, const std::vector<WrongKind<R>>& cases) {
    const io::JsonElement full = Json(fullJson);
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " = " + c.value);
        ASSERT_TRUE(full.Has(QString::fromLatin1(c.key))) << "the full answer lacks the member";
        R expected = read(full);
        c.expect(expected);
        EXPECT_TRUE(read(WithMember(full, QString::fromLatin1(c.key), c.value)) == expected);
    }
}

}  // namespace ondel::api::fixture
