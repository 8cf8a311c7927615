#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

#include <concepts>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

namespace ondel::io {

enum class JsonKind { Undefined, Null, False, True, Number, String, Array, Object };

struct JsonTree;
class JsonElement;

// One value in 16 bytes. Texts are not copied: plain strings, names and numbers are spans of the
// document's own UTF-8 text; only a string with escapes is decoded, once, into the document's UTF-16 pool.
// In the header so that the kind of a value is read without a call.
struct JsonNode {
    static constexpr uint32_t LengthMask = (1u << 28) - 1;
    static constexpr uint32_t WideBit = 1u << 31;

    uint32_t nameOffset = 0;   // member name, for the members of an object
    uint32_t nameInfo = 0;     // name length, and WideBit when it is in the pool
    uint32_t first = 0;        // text offset, or the index of the first child in JsonTree::nodes
    uint32_t info = 0;         // text length or number of children, the kind above it, and WideBit

    JsonKind kind() const { return JsonKind((info >> 28) & 7u); }
    uint32_t count() const { return info & LengthMask; }
    bool textWide() const { return info & WideBit; }
    uint32_t nameLength() const { return nameInfo & LengthMask; }
    bool nameWide() const { return nameInfo & WideBit; }
    void set(JsonKind kind, uint32_t count, bool wide = false) {
        info = (count & LengthMask) | (uint32_t(kind) << 28) | (wide ? WideBit : 0u);
    }
};

// A borrowed view of one value for readers that walk a document once: it counts no reference, so it is
// valid only while an element of the same document lives. Reads answer exactly as JsonElement's do.
class JsonValue {
public:
    JsonValue() = default;

    JsonKind Kind() const { return _node ? _node->kind() : JsonKind::Undefined; }
    bool IsUndefined() const { return Kind() == JsonKind::Undefined; }
    bool IsNull() const { return Kind() == JsonKind::Null; }
    bool IsNumber() const { return Kind() == JsonKind::Number; }
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsArray() const { return Kind() == JsonKind::Array; }
    bool IsObject() const { return Kind() == JsonKind::Object; }

    int Size() const;
    QString String() const;
    QString RawNumber() const;
    std::optional<double> Double() const;
    // Double() written into out; false, out unchanged, where Double() gives nothing.
    bool DoubleTo(double& out) const;
    // A number as Double() reads it, or a string holding an invariant number as ParseInvariantDouble reads
    // it, into out; false, out unchanged, for anything else.
    bool NumberOrTextTo(double& out) const;
    std::optional<qint64> Int64() const;
    std::optional<bool> Bool() const;
    // A string's UTF-8 bytes, without a copy, when it was written without escapes; nothing otherwise.
    std::optional<std::string_view> PlainString() const;
    // A number's text exactly as written; empty for any other kind.
    std::string_view NumberText() const;
    // The value's UTF-8 text exactly as the document has it (an object or array with its blanks, a number's
    // digits, a string with its quotes), a view of the document's bytes; nothing for a string written with
    // escapes, whose decoded text alone is kept.
    std::optional<std::string_view> WrittenText() const;
    // The member name of a value met in a member walk, exactly as Members() gives it.
    QString Name() const;
    // That name's UTF-8 bytes, without a copy, when it was written without escapes; nothing otherwise.
    std::optional<std::string_view> PlainName() const;
    // The same value as an element that keeps the document alive.
    JsonElement Element() const;

    // Object members in document order, repeats included: visit(std::string_view utf8Name, const JsonValue&).
    // Names are views of the document's bytes (one with escapes is decoded once, for the call).
    template <typename Visit>
    void ForEachMember(Visit&& visit) const {
        WalkMembers(
            [](void* context, std::string_view name, const JsonValue& value) {
                (*static_cast<std::remove_reference_t<Visit>*>(context))(name, value);
            },
            &visit);
    }
    // Array items in order: visit(const JsonValue&).
    template <typename Visit>
    void ForEachItem(Visit&& visit) const {
        WalkItems([](void* context, const JsonValue& value) { (*static_cast<std::remove_reference_t<Visit>*>(context))(value); },
                  &visit);
    }

private:
    friend class JsonElement;
    using MemberVisit = void (*)(void*, std::string_view, const JsonValue&);
    using ItemVisit = void (*)(void*, const JsonValue&);
    JsonValue(const std::shared_ptr<const JsonTree>* owner, const JsonNode* node) : _owner(owner), _node(node) {}
    void WalkMembers(MemberVisit visit, void* context) const;
    void WalkItems(ItemVisit visit, void* context) const;
    const std::shared_ptr<const JsonTree>* _owner = nullptr;
    const JsonNode* _node = nullptr;
};

// A read-only view of one value of a parsed document. Keeps the document alive.
// A missing member or index gives an Undefined element, so lookups chain without checks.
class JsonElement {
public:
    JsonElement() = default;

    JsonKind Kind() const { return _node ? _node->kind() : JsonKind::Undefined; }
    bool IsUndefined() const { return Kind() == JsonKind::Undefined; }
    bool IsNull() const { return Kind() == JsonKind::Null; }
    bool IsBool() const { return Kind() == JsonKind::True || Kind() == JsonKind::False; }
    bool IsNumber() const { return Kind() == JsonKind::Number; }
    bool IsString() const { return Kind() == JsonKind::String; }
    bool IsArray() const { return Kind() == JsonKind::Array; }
    bool IsObject() const { return Kind() == JsonKind::Object; }

    // Object members. A repeated name: the last one wins.
    JsonElement Get(QStringView name) const;
    JsonElement Get(QLatin1StringView name) const;
    JsonElement operator[](QStringView name) const { return Get(name); }
    JsonElement operator[](const char* name) const { return Get(QLatin1StringView(name)); }
    bool Has(QStringView name) const { return !Get(name).IsUndefined(); }
    // Members in document order, repeats included.
    QList<std::pair<QString, JsonElement>> Members() const;
    QStringList Names() const;

    // Array items (also the member count of an object).
    int Size() const;
    JsonElement At(int index) const;
    QList<JsonElement> Items() const;
    // Array items in order: visit(const JsonElement&), without a list or a count of the document per item. The
    // element handed over is valid for the call; a copy of it stays valid.
    template <typename Visit>
    void ForEachItem(Visit&& visit) const {
        WalkItems([](void* context, const JsonElement& item) { (*static_cast<std::remove_reference_t<Visit>*>(context))(item); },
                  &visit);
    }

    // Scalar values. Each answers only for its own kind.
    QString String() const;                 // text of a string, else empty
    QString RawNumber() const;              // a number exactly as written, else empty
    std::optional<double> Double() const;   // a number that fits a finite double
    std::optional<qint64> Int64() const;    // a number written as a whole number within 64 bits
    std::optional<bool> Bool() const;

    // The value as compact JSON (numbers keep their text, members their order).
    QByteArray ToJson() const;
    // The value's text exactly as written, as JsonValue::WrittenText; valid while this element lives.
    std::optional<std::string_view> WrittenText() const;

    // A borrowed view for one-pass reading, valid while this element lives.
    JsonValue View() const { return JsonValue(_node ? &_doc : nullptr, _node); }

    bool operator==(const JsonElement& other) const;

private:
    friend class JsonDocument;
    friend class JsonValue;
    JsonElement(std::shared_ptr<const JsonTree> doc, const JsonNode* node) : _doc(std::move(doc)), _node(node) {}
    void WalkItems(void (*visit)(void*, const JsonElement&), void* context) const;
    std::shared_ptr<const JsonTree> _doc;
    const JsonNode* _node = nullptr;
};

struct JsonParseOptions {
    bool AllowComments = false;
    bool AllowTrailingCommas = false;
    int MaxDepth = 64;
    qsizetype MaxBytes = 0;   // 0: no limit
};

// A parsed JSON text. Malformed input gives an invalid document with an error text, never a throw.
class JsonDocument {
public:
    JsonDocument() = default;

    static JsonDocument Parse(QByteArrayView text, const JsonParseOptions& options = {});
    // Shares the bytes of a text that owns them instead of copying them.
    static JsonDocument Parse(const QByteArray& text, const JsonParseOptions& options = {});
    static JsonDocument Parse(const QString& text, const JsonParseOptions& options = {});

    bool IsValid() const { return _root != nullptr; }
    const QString& Error() const { return _error; }
    JsonElement Root() const;

private:
    std::shared_ptr<const JsonTree> _root;
    QString _error;
};

// Parses text and gives the root, or an Undefined element for malformed text.
JsonElement ParseJson(QByteArrayView text, const JsonParseOptions& options = {});
// The same for a byte array, whose bytes the document shares instead of copying them.
template <typename T>
    requires std::same_as<T, QByteArray>
JsonElement ParseJson(const T& text, const JsonParseOptions& options = {}) {
    return JsonDocument::Parse(text, options).Root();
}

// Parses a JSON number text in the invariant culture; out of range, NaN or garbage gives nothing.
std::optional<double> ParseInvariantDouble(QStringView text);

// UTF-8 bytes as text, a leading U+FEFF kept: QString::fromUtf8 drops it, but inside a JSON string it is content.
QString Utf8Text(const char* data, qsizetype size);

// A number's text as the reader keeps it (UTF-8 bytes), read the way Double() and Int64() read it.
std::optional<double> ReadJsonDouble(std::string_view text);
std::optional<qint64> ReadJsonInt64(std::string_view text);

}  // namespace ondel::io
