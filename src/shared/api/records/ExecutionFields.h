#pragma once

#include "shared/io/Json.h"

#include <QMap>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <utility>

namespace ondel::api {

namespace fields {
class TextPack;
}

// Execution details as one block of text: each name and value in turn, sorted by name, so a trade's handful of
// fields costs one allocation instead of a tree node and two shared strings per field. Names are unique and in
// QMap's order; a repeated name keeps its last value. The two maps of one trade may share one string.
class ExecutionMap {
public:
    struct Entry {
        QStringView Name;
        QStringView Value;
    };
    class Iterator {
    public:
        explicit Iterator(const char16_t* at) : _at(at) {}
        Entry operator*() const;
        Iterator& operator++();
        bool operator==(const Iterator&) const = default;

    private:
        const char16_t* _at;
    };

    ExecutionMap() = default;
    ExecutionMap(std::initializer_list<std::pair<QString, QString>> entries);

    // The field's text, else empty.
    QString value(QStringView name) const;
    bool isEmpty() const { return _size == 0; }
    // Entries in name order; the views live as long as the map is unchanged.
    Iterator begin() const { return Iterator(Units()); }
    Iterator end() const { return Iterator(Units() + _size); }

    bool operator==(const ExecutionMap& other) const {
        return std::u16string_view(Units(), size_t(_size)) == std::u16string_view(other.Units(), size_t(other._size));
    }

    class Builder;

private:
    std::optional<QStringView> Find(QStringView name) const;
    const char16_t* Units() const { return reinterpret_cast<const char16_t*>(_text.constData()) + _from; }

    // Per entry: the name's length as two 16-bit halves, the name, the value's length likewise, the value.
    // This map's entries are the _size units from _from; the rest of the string belongs to another map.
    QString _text;
    qsizetype _from = 0;
    qsizetype _size = 0;
};

// The execution details that trade rows carry as a nested object of plain fields.
class ExecutionFields {
public:
    // Each field of the nested object as text (numbers as written, "true"/"false"); empty texts are left out.
    // None when the row is not an object or the member is not an object.
    static std::optional<QMap<QString, QString>> Of(const io::JsonElement& row, QStringView name);
    // The same for the nested value itself, for readers that walk the row's members once.
    static std::optional<QMap<QString, QString>> OfValue(const io::JsonValue& nested);
    // The same fields as a flat list.
    static std::optional<ExecutionMap> ListOfValue(const io::JsonValue& nested);
    // ListOfValue of a trade's two nested values at once, finishing the record's texts: maps of plain fields
    // are written into the texts' one string.
    static void PairOfValues(const io::JsonValue& openNested, const io::JsonValue& closeNested,
                             std::optional<ExecutionMap>& open, std::optional<ExecutionMap>& close, fields::TextPack& texts);
};

}  // namespace ondel::api
