#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QMap>
#include <QString>

#include <limits>
#include <optional>
#include <stdexcept>

namespace ondel::io {

// A stored value of another kind than its member's: the whole text is unreadable, and a file holding it counts as
// damaged (its backup copy is read instead).
struct JsonWrongKind : std::runtime_error {
    using std::runtime_error::runtime_error;
};

// The one strict reading of the members of the terminal's own files (the settings, the smart-rule markers): each
// value in its member's own JSON kind. A switch is true or false, a number a JSON number, a whole number one
// without fraction that fits; texts, lists and maps take null as empty, an optional value takes it as absent.
// Anything else throws JsonWrongKind. A record type gets its own ReadTyped overload beside it (found by its
// namespace), reading its members through TypedMembers.
[[noreturn]] inline void WrongKind(const char* what) { throw JsonWrongKind(what); }

// Declared first, so that each finds the others whichever way they nest.
template <class T>
void ReadTyped(const JsonElement& e, std::optional<T>& out);
template <class T>
void ReadTyped(const JsonElement& e, QList<T>& out);
template <class T>
void ReadTyped(const JsonElement& e, QMap<QString, T>& out);

inline void ReadTyped(const JsonElement& e, bool& out) {
    const auto b = e.Bool();
    if (!b)
        WrongKind("a switch must be true or false");
    out = *b;
}

inline void ReadTyped(const JsonElement& e, QString& out) {
    if (e.IsNull())
        out.clear();
    else if (e.IsString())
        out = e.String();
    else
        WrongKind("a text must be a JSON string");
}

inline void ReadTyped(const JsonElement& e, double& out) {
    const auto d = e.Double();
    if (!d)
        WrongKind("a number must be a JSON number");
    out = *d;
}

inline void ReadTyped(const JsonElement& e, qint64& out) {
    const auto i = e.Int64();
    if (!i)
        WrongKind("a whole number must be a JSON whole number");
    out = *i;
}

inline void ReadTyped(const JsonElement& e, int& out) {
    qint64 wide = 0;
    ReadTyped(e, wide);
    if (wide < std::numeric_limits<int>::min() || wide > std::numeric_limits<int>::max())
        WrongKind("a 32-bit number is out of range");
    out = int(wide);
}

template <class T>
void ReadTyped(const JsonElement& e, std::optional<T>& out) {
    if (e.IsNull()) {
        out.reset();
        return;
    }
    T value{};
    ReadTyped(e, value);
    out = std::move(value);
}

template <class T>
void ReadTyped(const JsonElement& e, QList<T>& out) {
    out.clear();
    if (e.IsNull())
        return;
    if (!e.IsArray())
        WrongKind("a list must be a JSON array");
    for (const auto& item : e.Items()) {
        T value{};
        ReadTyped(item, value);
        out.append(std::move(value));
    }
}

template <class T>
void ReadTyped(const JsonElement& e, QMap<QString, T>& out) {
    out.clear();
    if (e.IsNull())
        return;
    if (!e.IsObject())
        WrongKind("a map must be a JSON object");
    for (const auto& [name, value] : e.Members()) {
        T item{};
        ReadTyped(value, item);
        out.insert(name, std::move(item));
    }
}

// A record's members by their exact keys: a missing one keeps the field's value, an unknown one is not read.
struct TypedMembers {
    JsonElement Object;

    // The record's own JSON object; anything else is of the wrong kind.
    static TypedMembers Of(const JsonElement& e, const char* what) {
        if (!e.IsObject())
            WrongKind(what);
        return {e};
    }

    template <class T>
    void operator()(const char* key, T& field) const {
        const JsonElement e = Object.Get(QLatin1StringView(key));
        if (!e.IsUndefined())
            ReadTyped(e, field);
    }
};

// Whether a stored value reads as a T, with the reason when it does not.
template <class T>
QString TypedMisfit(const JsonElement& e) {
    try {
        T value{};
        ReadTyped(e, value);
        return {};
    } catch (const JsonWrongKind& wrong) {
        return QString::fromUtf8(wrong.what());
    }
}

}  // namespace ondel::io
