#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QMap>
#include <QString>
#include <QStringView>

#include <initializer_list>
#include <optional>
#include <utility>

namespace ondel::api {

// Execution details as one sorted list of name/value pairs: a handful of fields per trade, so one block instead
// of a tree node per field. Names are unique and in QMap's order; a repeated name keeps its last value.
class ExecutionMap {
public:
    using Entry = std::pair<QString, QString>;

    ExecutionMap() = default;
    ExecutionMap(std::initializer_list<Entry> entries);

    // The field's text, else empty.
    QString value(QStringView name) const;
    bool contains(QStringView name) const;
    qsizetype size() const { return _entries.size(); }
    bool isEmpty() const { return _entries.isEmpty(); }
    QList<Entry>::const_iterator begin() const { return _entries.cbegin(); }
    QList<Entry>::const_iterator end() const { return _entries.cend(); }

    bool operator==(const ExecutionMap&) const = default;

    // Sorts the pairs by name and keeps the last of each repeated name.
    template <typename Pairs>
    static ExecutionMap FromUnsorted(Pairs& pairs);

private:
    const Entry* Find(QStringView name) const;

    QList<Entry> _entries;
};

// The execution details that trade rows carry as a nested object of plain fields.
class ExecutionFields {
public:
    // Each field of the nested object as text (numbers as written, "true"/"false"); empty texts are left out.
    // None when the row is not an object or the member is not an object.
    static std::optional<QMap<QString, QString>> Of(const io::JsonElement& row, QStringView name);
    // The same for the nested value itself, for readers that walk the row's members once.
    static std::optional<QMap<QString, QString>> OfValue(const io::JsonElement& nested);
    static std::optional<QMap<QString, QString>> OfValue(const io::JsonValue& nested);
    // The same fields as a flat list.
    static std::optional<ExecutionMap> ListOfValue(const io::JsonValue& nested);
};

}  // namespace ondel::api
