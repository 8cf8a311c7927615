#pragma once

#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QUuid>

#include <concepts>
#include <memory>
#include <optional>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace ondel::api {

// Writes request bodies as compact JSON from maps (keys in insertion order), lists, primitives, dates,
// enumerations and already parsed JSON.
class JsonBody {
public:
    class Value;
    using Object = std::vector<std::pair<QString, Value>>;
    using Array = std::vector<Value>;

    class Value {
    public:
        Value() = default;                                  // null
        Value(std::nullptr_t) {}
        Value(const QString& text) : _v(text) {}
        Value(const char* text) : _v(QString::fromUtf8(text)) {}
        Value(bool b) : _v(b) {}
        template <std::signed_integral I>
            requires(!std::same_as<I, bool>)
        Value(I n) : _v(qint64(n)) {}
        template <std::unsigned_integral U>
            requires(!std::same_as<U, bool>)
        Value(U n) : _v(quint64(n)) {}
        Value(double d) : _v(d) {}
        Value(float f) : _v(f) {}
        // Enumerations travel as their underlying integer, never their name.
        template <typename E>
            requires std::is_enum_v<E>
        Value(E e) : Value(static_cast<std::underlying_type_t<E>>(e)) {}
        Value(const QDateTime& at) : _v(at) {}
        Value(const QUuid& id) : _v(id) {}
        Value(const io::JsonElement& json) : _v(json) {}
        Value(Object members) : _v(std::make_shared<const Object>(std::move(members))) {}
        Value(Array items) : _v(std::make_shared<const Array>(std::move(items))) {}
        template <typename T>
        Value(const std::optional<T>& maybe) : Value(maybe ? Value(*maybe) : Value()) {}
        template <typename T>
        Value(const QList<T>& items) {
            Array out;
            out.reserve(size_t(items.size()));
            for (const T& item : items)
                out.emplace_back(item);
            _v = std::make_shared<const Array>(std::move(out));
        }

    private:
        friend class JsonBody;
        std::variant<std::monostate, bool, qint64, quint64, double, float, QString, QDateTime, QUuid, io::JsonElement,
                     std::shared_ptr<const Object>, std::shared_ptr<const Array>>
            _v;
    };

    // The body as compact JSON; nothing when it holds a number that is not finite (nothing may be sent then).
    static std::optional<QString> Serialize(const Value& body);
    // Writes one value, recursively; false for a number that is not finite.
    static bool Write(io::JsonWriter& writer, const Value& value);
};

}  // namespace ondel::api
