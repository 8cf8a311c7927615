/*
 * Keeps a list of indicators in a JSON file and converts between live indicators and their stored
 * entries. Saving runs ToEntry, then WriteEntry through SerializeList; loading runs ParseList,
 * ReadEntries and ReadEntry, then FromEntry. Both directions first ask PathFor for the file and do
 * nothing when it has none. Reading has two levels of tolerance: a malformed entry rejects the
 * whole text, while a well-formed entry of an unknown kind is dropped alone.
 */
#include "shared/charting/StudiesStore.h"

#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartStoreFile.h"
#include "shared/charting/Indicators.h"
#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

#include <QDir>

#include <limits>

namespace ondel::charting {

namespace {

// Two levels of optional keep two cases apart: the outer one is empty for a value of the wrong
// type, the inner one for a missing or null value. So null gives a filled outer optional with
// nothing inside, and the number 5 gives an empty outer one.
std::optional<std::optional<QString>> NullableText(const io::JsonElement& e) {
    if (e.IsUndefined() || e.IsNull())
        return std::optional<QString>();
    if (!e.IsString())
        return std::nullopt;
    return std::optional<QString>(e.String());
}

}  // namespace

QString StudiesStore::PathFor() {
    // A scope decides alone: even when it yields no path, the default folder is not tried.
    if (Scope)
        return Scope->ResolveAdopting(FileName);
    // No file without a data folder: the chart files never land in the working directory.
    const QString dir = ChartAccountScope::DefaultDirectory();
    if (dir.isEmpty())
        return {};
    QDir().mkpath(dir);
    return QDir(dir).filePath(FileName);
}

std::optional<IndicatorKind> StudiesStore::KindOf(const QString& name) {
    // The loop relies on the kinds being numbered from 0 without gaps and on VOL being the last; a
    // kind added after VOL would not be found and its saved entries would be dropped on load.
    for (int i = 0; i <= int(IndicatorKind::VOL); ++i)
        if (Indicators::Name(IndicatorKind(i)) == name)
            return IndicatorKind(i);
    return std::nullopt;
}

StudiesStore::Entry StudiesStore::ToEntry(const ActiveIndicator& a) {
    Entry e;
    e.kind = Indicators::Name(a.Kind);
    // Without parameters the entry keeps none, which is written as null and makes FromEntry use
    // the defaults.
    if (a.Params)
        e.params = *a.Params;
    e.source = a.Style.Source;
    e.color = a.Style.Color;
    e.width = a.Style.Width;
    e.id = a.Id;
    e.visible = a.Visible;
    e.lineStyle = a.Style.LineStyle;
    return e;
}

std::optional<ActiveIndicator> StudiesStore::FromEntry(const Entry& e) {
    if (!e.kind)
        return std::nullopt;
    const auto kind = KindOf(*e.kind);
    if (!kind)
        return std::nullopt;
    // Starts from a fresh copy of the kind's defaults, so stored values can be laid over it
    // without changing the defaults themselves. A parameter the file does not mention keeps its
    // default value.
    auto params = std::make_shared<IndicatorParams>(*Indicators::DefaultParams(*kind));
    if (e.params)
        for (const auto& [key, value] : e.params->Items())
            params->Set(key, value);
    ActiveIndicator a(*kind, params);
    // Only a missing source becomes "close"; an empty string is kept as it is.
    a.Style = IndicatorStyle(e.source.value_or(QStringLiteral("close")), e.color, e.width, e.lineStyle);
    a.Visible = e.visible;
    // With a missing or empty id the indicator keeps the one it was constructed with.
    if (e.id && !e.id->isEmpty())
        a.Id = *e.id;
    return a;
}

void StudiesStore::WriteEntry(io::JsonWriter& w, const Entry& e) {
    w.BeginObject();
    w.Key("kind");
    e.kind ? w.String(*e.kind) : w.Null();
    w.Key("params");
    // An empty parameter map is written as {} and a missing one as null, so ReadEntry can restore
    // the difference.
    if (e.params) {
        w.BeginObject();
        for (const auto& [key, value] : e.params->Items())
            w.Key(key).Double(value);
        w.EndObject();
    } else {
        w.Null();
    }
    w.Key("source");
    e.source ? w.String(*e.source) : w.Null();
    w.Key("color").Int(e.color);
    w.Key("width").Double(e.width);
    w.Key("id");
    e.id ? w.String(*e.id) : w.Null();
    w.Key("visible").Bool(e.visible);
    w.Key("lineStyle").Int(e.lineStyle);
    w.EndObject();
}

std::optional<StudiesStore::Entry> StudiesStore::ReadEntry(const io::JsonElement& o) {
    if (!o.IsObject())
        return std::nullopt;
    Entry e;
    const auto kind = NullableText(o["kind"]);
    const auto source = NullableText(o["source"]);
    const auto id = NullableText(o["id"]);
    // Tests the outer optionals only, so a null or missing kind passes here and is turned away
    // later by FromEntry.
    if (!kind || !source || !id)
        return std::nullopt;
    e.kind = *kind;
    e.source = *source;
    e.id = *id;
    const io::JsonElement params = o["params"];
    if (params.IsObject()) {
        IndicatorParams map;
        for (const auto& [key, value] : params.Members()) {
            const auto v = value.Double();
            if (!v)
                return std::nullopt;
            map.Set(key, *v);
        }
        e.params = map;
    } else if (!params.IsUndefined() && !params.IsNull()) {
        // Parameters may be missing or null, but an array, string or number in their place rejects
        // the entry.
        return std::nullopt;
    }
    // For this and the following members a missing key keeps the default from Entry, while a value
    // that cannot be read rejects the entry.
    if (const io::JsonElement c = o["color"]; !c.IsUndefined()) {
        const auto v = c.Int64();
        // The range is checked before narrowing, because 4294967296 would otherwise wrap to 0 in
        // 32 bits and load as a different color.
        if (!v || *v < 0 || *v > std::numeric_limits<quint32>::max())
            return std::nullopt;
        e.color = quint32(*v);
    }
    if (const io::JsonElement wd = o["width"]; !wd.IsUndefined()) {
        const auto v = wd.Double();
        if (!v)
            return std::nullopt;
        e.width = *v;
    }
    if (const io::JsonElement vis = o["visible"]; !vis.IsUndefined()) {
        const auto v = vis.Bool();
        if (!v)
            return std::nullopt;
        e.visible = *v;
    }
    if (const io::JsonElement ls = o["lineStyle"]; !ls.IsUndefined()) {
        const auto v = ls.Int64();
        // Negative styles are allowed here, unlike colors: -1 passes, while 2147483648 is refused
        // as it does not fit in 32 signed bits.
        if (!v || *v < std::numeric_limits<qint32>::min() || *v > std::numeric_limits<qint32>::max())
            return std::nullopt;
        e.lineStyle = qint32(*v);
    }
    return e;
}

std::optional<QList<StudiesStore::Entry>> StudiesStore::ReadEntries(const io::JsonElement& array, bool skipNull) {
    if (!array.IsArray())
        return std::nullopt;
    QList<Entry> out;
    for (const io::JsonElement& item : array.Items()) {
        if (item.IsNull() && skipNull)
            continue;
        auto e = ReadEntry(item);
        // One bad element discards the entries gathered so far, so a caller gets either the full
        // list or none.
        if (!e)
            return std::nullopt;
        out.append(std::move(*e));
    }
    return out;
}

QByteArray StudiesStore::SerializeList(const QList<Entry>& entries) {
    io::JsonWriter w(io::JsonWriter::Layout::Indented);
    w.BeginArray();
    for (const Entry& e : entries)
        WriteEntry(w, e);
    w.EndArray();
    return w.Take();
}

std::optional<QList<StudiesStore::Entry>> StudiesStore::ParseList(const QByteArray& text) {
    // Blank text is an empty list and not an error, so an empty file still counts as readable in
    // Load and Save.
    if (text.trimmed().isEmpty())
        return QList<Entry>();
    const io::JsonElement root = io::ParseJson(text);
    if (root.IsNull())
        return QList<Entry>();
    // Null elements are not skipped here, so [null] is refused although a bare null is accepted.
    return ReadEntries(root, false);
}

QList<ActiveIndicator> StudiesStore::Load() {
    const QString path = PathFor();
    if (path.isEmpty())
        return {};
    QList<Entry> entries;
    ChartStoreFile::Load(path, [&entries](const QByteArray& text) {
        // The entries are replaced only after a full parse, and the returned flag tells
        // ChartStoreFile whether the text was usable.
        auto parsed = ParseList(text);
        if (parsed)
            entries = std::move(*parsed);
        return parsed.has_value();
    });
    QList<ActiveIndicator> out;
    for (const Entry& e : entries)
        if (auto a = FromEntry(e))
            out.append(std::move(*a));
    return out;
}

void StudiesStore::Save(const QList<ActiveIndicator>& indicators) {
    const QString path = PathFor();
    if (path.isEmpty())
        return;
    // A file that could not be read (nor set aside) is left alone rather than replaced by this list.
    if (ChartStoreFile::Load(path, [](const QByteArray& text) { return ParseList(text).has_value(); }) ==
        ChartStoreFile::Outcome::Failed)
        return;
    QList<Entry> entries;
    for (const ActiveIndicator& a : indicators)
        entries.append(ToEntry(a));
    ChartStoreFile::Save(path, SerializeList(entries));
}

}  // namespace ondel::charting
