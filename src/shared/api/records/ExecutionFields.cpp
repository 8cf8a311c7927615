#include "shared/api/records/ExecutionFields.h"

#include "shared/api/records/RecordFields.h"

#include <QVarLengthArray>

#include <algorithm>
#include <map>

namespace ondel::api {

namespace {

// A field's value as text: numbers as written, "true"/"false"; empty for anything else.
QString ExecutionText(const io::JsonValue& value) {
    switch (value.Kind()) {
    case io::JsonKind::String: return fields::SharedText(value);
    // Number texts are ASCII as written; short ones (prices, slippage) repeat from row to row.
    case io::JsonKind::Number: return fields::SharedUtf8(value.NumberText());
    case io::JsonKind::True: return QStringLiteral("true");
    case io::JsonKind::False: return QStringLiteral("false");
    default: return {};
    }
}

bool NameBefore(const ExecutionMap::Entry& entry, QStringView name) { return QStringView(entry.first) < name; }

}  // namespace

template <typename Pairs>
ExecutionMap ExecutionMap::FromUnsorted(Pairs& pairs) {
    // Stable, so that of equal names the last one read stays last.
    std::stable_sort(pairs.begin(), pairs.end(),
                     [](const Entry& a, const Entry& b) { return a.first < b.first; });
    ExecutionMap out;
    out._entries.reserve(pairs.size());
    for (qsizetype i = 0; i < qsizetype(pairs.size()); ++i) {
        const bool repeated = i + 1 < qsizetype(pairs.size()) && pairs[i].first == pairs[i + 1].first;
        if (!repeated)
            out._entries.append(std::move(pairs[i]));
    }
    return out;
}

ExecutionMap::ExecutionMap(std::initializer_list<Entry> entries) {
    QList<Entry> pairs(entries);
    *this = FromUnsorted(pairs);
}

const ExecutionMap::Entry* ExecutionMap::Find(QStringView name) const {
    const auto it = std::lower_bound(_entries.cbegin(), _entries.cend(), name, NameBefore);
    return it != _entries.cend() && QStringView(it->first) == name ? &*it : nullptr;
}

QString ExecutionMap::value(QStringView name) const {
    const Entry* entry = Find(name);
    return entry ? entry->second : QString();
}

bool ExecutionMap::contains(QStringView name) const { return Find(name) != nullptr; }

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
        QString text = ExecutionText(value);
        // A repeated name: the last one wins.
        if (!text.isEmpty())
            out.insert_or_assign(fields::SharedName(value), std::move(text));
    });
    return QMap<QString, QString>(std::move(out));
}

std::optional<ExecutionMap> ExecutionFields::ListOfValue(const io::JsonValue& nested) {
    if (!nested.IsObject())
        return std::nullopt;
    // Gathered on the stack, then sorted and copied once into a block of the exact size.
    QVarLengthArray<ExecutionMap::Entry, 16> pairs;
    nested.ForEachMember([&](std::string_view, const io::JsonValue& value) {
        QString text = ExecutionText(value);
        if (!text.isEmpty())
            pairs.emplace_back(fields::SharedName(value), std::move(text));
    });
    return ExecutionMap::FromUnsorted(pairs);
}

}  // namespace ondel::api
