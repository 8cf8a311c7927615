/*
 * Keeps two per-account JSON documents, the indicator lists and the collapsed legends, each behind
 * its own static cache. Reads and saves both go through CachedDoc, which loads the file when the
 * resolved path is not the cached one. A save changes the cached document in place and then writes
 * the whole file from it. With no path, or a path whose read failed, callers get an empty scratch
 * document and the saves return without writing.
 */
#include "shared/charting/ChartIndicatorStore.h"

#include "shared/charting/ChartAccountScope.h"
#include "shared/charting/ChartStoreFile.h"
#include "shared/io/Json.h"
#include "shared/io/JsonWriter.h"

namespace ondel::charting {

namespace {

// Returns the document for the path as a reference into the cache, so a caller can edit it in
// place. A later call may replace what it refers to, for example when the account and with it the
// path changes, so it must not be held across calls.
template <class Document>
Document& CachedDoc(ChartDocCache<Document>& cache, const QString& path,
                    std::optional<Document> (*parse)(const QByteArray&)) {
    if (path.isEmpty()) {
        // Without an account nothing is kept: changes made to this document are lost.
        cache.Scratch = Document();
        return cache.Scratch;
    }
    if (cache.Cached && cache.CachedPath == path)
        return *cache.Cached;
    Document doc;
    // The parsed document leaves through doc, while the returned flag tells the loader whether the
    // text was accepted.
    const auto outcome = ChartStoreFile::Load(path, [&doc, parse](const QByteArray& text) {
        auto parsed = parse(text);
        if (parsed)
            doc = std::move(*parsed);
        return parsed.has_value();
    });
    // Dropping the cached document as well makes the next call read the file again. FailedPath is
    // what holds the saves back until a read of this path succeeds.
    if (outcome == ChartStoreFile::Outcome::Failed) {
        cache.Cached.reset();
        cache.CachedPath.clear();
        cache.FailedPath = path;
        cache.Scratch = Document();
        return cache.Scratch;
    }
    cache.FailedPath.clear();
    // Reached on every outcome but a failure; doc is still the empty document if the callback
    // never filled it.
    cache.Cached = std::move(doc);
    cache.CachedPath = path;
    return *cache.Cached;
}

// Tells about the latest read, so CachedDoc must have run for the path first. An empty path is not
// a failure, which is why the saves test for it separately.
template <class Document>
bool ChartStorePathFailed(const ChartDocCache<Document>& cache, const QString& path) {
    return !path.isEmpty() && cache.FailedPath == path;
}

// The root object of a per-chart document; an empty text and null are the empty document (an empty object), and
// anything but an object is no document.
std::optional<io::JsonElement> StoreObject(const QByteArray& text) {
    static const io::JsonElement empty = io::ParseJson(QByteArray("{}"));
    if (text.trimmed().isEmpty())
        return empty;
    const io::JsonElement root = io::ParseJson(text);
    if (root.IsNull())
        return empty;
    if (!root.IsObject())
        return std::nullopt;
    return root;
}

QString ScopedPath(const QString& fileName) {
    // No scope gives an empty path, which CachedDoc treats as having no account.
    auto* scope = StudiesStore::Scope;
    return scope ? scope->ResolveAdopting(fileName) : QString();
}

}  // namespace

// -- indicators -------------------------------------------------------------------------------------------

ChartDocCache<ChartIndicatorStore::Document>& ChartIndicatorStore::Cache() {
    static ChartDocCache<Document> cache;
    return cache;
}

// Only the symbol is normalized; slots that differ in case or spaces make different keys.
QString ChartIndicatorStore::Key(const QString& symbol, const QString& slot) {
    return symbol.trimmed().toUpper() + u'|' + slot;
}

QString ChartIndicatorStore::PathFor() { return ScopedPath(FileName); }

void ChartIndicatorStore::Reset() { Cache().Reset(); }

QByteArray ChartIndicatorStore::Serialize(const Document& document) {
    io::JsonWriter w(io::JsonWriter::Layout::Indented);
    w.BeginObject();
    for (auto it = document.cbegin(); it != document.cend(); ++it) {
        w.Key(it.key()).BeginArray();
        for (const StudiesStore::Entry& e : it.value())
            StudiesStore::WriteEntry(w, e);
        w.EndArray();
    }
    w.EndObject();
    return w.Take();
}

std::optional<ChartIndicatorStore::Document> ChartIndicatorStore::Parse(const QByteArray& text) {
    const auto root = StoreObject(text);
    if (!root)
        return std::nullopt;
    Document doc;
    for (const auto& [key, value] : root->Members()) {
        // A null list counts as no saved list; a null entry inside one is skipped.
        if (value.IsNull()) {
            // Matters only if the same key came earlier: the later null then undoes that list.
            doc.remove(key);
            continue;
        }
        // One unreadable list rejects the whole document, not just its own key.
        auto entries = StudiesStore::ReadEntries(value, true);
        if (!entries)
            return std::nullopt;
        doc.insert(key, std::move(*entries));
    }
    return doc;
}

QList<ActiveIndicator> ChartIndicatorStore::ToInstances(const QList<StudiesStore::Entry>& entries) {
    QList<ActiveIndicator> out;
    for (const StudiesStore::Entry& e : entries) {
        // Counts the indicators built, not the entries read: with two entries that FromEntry turns
        // down followed by ten good ones, all ten are kept.
        if (out.size() >= MaxPerChart)
            break;
        if (auto a = StudiesStore::FromEntry(e))
            out.append(std::move(*a));
    }
    return out;
}

const ChartIndicatorStore::Document& ChartIndicatorStore::Doc() { return CachedDoc(Cache(), PathFor(), &Parse); }

// Doc runs first because it brings FailedPath up to date for the check below.
std::optional<QList<ActiveIndicator>> ChartIndicatorStore::Load(const QString& key) {
    const Document& doc = Doc();
    if (ChartStorePathFailed(Cache(), PathFor()))
        return QList<ActiveIndicator>();
    const auto it = doc.constFind(key);
    if (it == doc.cend())
        return std::nullopt;
    return ToInstances(*it);
}

// The list is stored at its full length, as the limit applies only when it is read back: of 12
// saved indicators, all are written and ToInstances returns the first ten that can be built.
void ChartIndicatorStore::Save(const QString& key, const QList<ActiveIndicator>& indicators) {
    const QString path = PathFor();
    Document& doc = CachedDoc(Cache(), path, &Parse);
    if (path.isEmpty() || ChartStorePathFailed(Cache(), path))
        return;
    QList<StudiesStore::Entry> entries;
    for (const ActiveIndicator& a : indicators)
        entries.append(StudiesStore::ToEntry(a));
    doc.insert(key, entries);
    ChartStoreFile::Save(path, Serialize(doc));
}

// The legacy list is carried over only for a single slot, but the two averages go to any slot when
// they were on. They come last and take only the room left: after nine legacy indicators the 20
// period one fits and the 50 period one does not.
QList<ActiveIndicator> ChartIndicatorStore::Migrate(bool singleSlot, const QList<ActiveIndicator>& legacy, bool legacyEmaOn) {
    QList<ActiveIndicator> out;
    if (singleSlot)
        for (const ActiveIndicator& a : legacy) {
            if (out.size() >= MaxPerChart)
                break;
            out.append(a);
        }
    if (legacyEmaOn) {
        const auto ema = [](double period, quint32 color) {
            ActiveIndicator a(IndicatorKind::EMA, std::make_shared<IndicatorParams>(IndicatorParams{{QStringLiteral("period"), period}}));
            a.Style = IndicatorStyle(QStringLiteral("close"), color, 0, 0);
            return a;
        };
        if (out.size() < MaxPerChart)
            out.append(ema(20, 0xFFF5A623));
        if (out.size() < MaxPerChart)
            out.append(ema(50, 0xFF5B9CFF));
    }
    return out;
}

// -- legends ----------------------------------------------------------------------------------------------

ChartDocCache<ChartLegendStore::Document>& ChartLegendStore::Cache() {
    static ChartDocCache<Document> cache;
    return cache;
}

QString ChartLegendStore::PathFor() { return ScopedPath(FileName); }

void ChartLegendStore::Reset() { Cache().Reset(); }

QByteArray ChartLegendStore::Serialize(const Document& document) {
    io::JsonWriter w(io::JsonWriter::Layout::Indented);
    w.BeginObject();
    // Only collapsed views are written, so a missing key and a false one mean the same.
    for (auto it = document.cbegin(); it != document.cend(); ++it)
        if (it.value())
            w.Key(it.key()).Bool(true);
    w.EndObject();
    return w.Take();
}

std::optional<ChartLegendStore::Document> ChartLegendStore::Parse(const QByteArray& text) {
    const auto root = StoreObject(text);
    if (!root)
        return std::nullopt;
    Document doc;
    for (const auto& [key, value] : root->Members()) {
        // A value that gives no flag rejects the whole document, null included if it gives none.
        const auto flag = value.Bool();
        if (!flag)
            return std::nullopt;
        if (*flag)
            doc.insert(key, true);
        else
            doc.remove(key);
    }
    return doc;
}

const ChartLegendStore::Document& ChartLegendStore::Doc() { return CachedDoc(Cache(), PathFor(), &Parse); }

// A view without an entry counts as expanded, and so does every view while the file cannot be
// read.
bool ChartLegendStore::Collapsed(const QString& key) { return Doc().value(key, false); }

void ChartLegendStore::Save(const QString& key, bool collapsed) {
    const QString path = PathFor();
    Document& doc = CachedDoc(Cache(), path, &Parse);
    if (path.isEmpty() || ChartStorePathFailed(Cache(), path))
        return;
    // Expanding removes the key instead of storing false, so the document holds collapsed views
    // only, as Parse builds it.
    if (collapsed)
        doc.insert(key, true);
    else
        doc.remove(key);
    ChartStoreFile::Save(path, Serialize(doc));
}

}  // namespace ondel::charting
