#pragma once

#include "shared/charting/ActiveIndicator.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::io {
class JsonElement;
class JsonWriter;
}  // namespace ondel::io

namespace ondel::charting {

class ChartAccountScope;

// The shared list of indicators ("studies.json"), the stored form of one indicator, and the account scope of the
// chart store files. With a scope each chart keeps its own list (ChartIndicatorStore) and this list is only the
// legacy one a chart's first list comes from. UI thread only.
class StudiesStore {
public:
    // The stored form of one indicator; each member is named as its key in the file.
    struct Entry {
        std::optional<QString> kind;
        std::optional<IndicatorParams> params;
        std::optional<QString> source;
        quint32 color = 0;
        double width = 0;
        std::optional<QString> id;
        bool visible = true;
        qint32 lineStyle = 0;
        bool operator==(const Entry&) const = default;
    };

    static inline QString FileName = QStringLiteral("studies.json");
    // Set at start by the window's service; none in a program without accounts.
    static inline ChartAccountScope* Scope = nullptr;

    // Null while the scope has no account (and without a scope and a data folder).
    static QString PathFor();
    static Entry ToEntry(const ActiveIndicator& indicator);
    // None when the entry names no kind ("ema" is none).
    static std::optional<ActiveIndicator> FromEntry(const Entry& entry);
    static QList<ActiveIndicator> Load();
    static void Save(const QList<ActiveIndicator>& indicators);

    // The chart stores' JSON: indented, every member written, numbers as numbers; read strictly.
    static void WriteEntry(io::JsonWriter& out, const Entry& entry);
    // None for an element that is not an entry object (a member of the wrong type).
    static std::optional<Entry> ReadEntry(const io::JsonElement& element);
    // None when the array holds anything but entries; a null element is skipped only when told.
    static std::optional<QList<Entry>> ReadEntries(const io::JsonElement& array, bool skipNull);
    static QByteArray SerializeList(const QList<Entry>& entries);
    // None for text that is not a list of entries; the value null is the empty list.
    static std::optional<QList<Entry>> ParseList(const QByteArray& text);
    static std::optional<IndicatorKind> KindOf(const QString& name);
};

}  // namespace ondel::charting
