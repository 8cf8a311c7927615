#pragma once

#include "shared/charting/ActiveIndicator.h"
#include "shared/charting/StudiesStore.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace ondel::charting {

// The document of one per-account chart file, read once and kept while its path stays the same. A read that
// failed is not kept: its path is read again next time and is never written meanwhile.
template <class Document>
struct ChartDocCache {
    std::optional<Document> Cached;
    QString CachedPath;
    QString FailedPath;
    Document Scratch;

    void Reset() {
        Cached.reset();
        CachedPath.clear();
        FailedPath.clear();
    }
};

// The indicator list of every chart view ("indicators.json", one per account): keyed by symbol and view slot.
class ChartIndicatorStore {
public:
    using Document = QMap<QString, QList<StudiesStore::Entry>>;

    static constexpr int MaxPerChart = 10;
    static inline QString FileName = QStringLiteral("indicators.json");

    // " eurusd " on "single" → "EURUSD|single".
    static QString Key(const QString& symbol, const QString& slot);
    static QString PathFor();
    static void Reset();
    static QByteArray Serialize(const Document& document);
    // None for text that is not such a document; empty text and null are the empty document.
    static std::optional<Document> Parse(const QByteArray& text);
    static QList<ActiveIndicator> ToInstances(const QList<StudiesStore::Entry>& entries);
    static const Document& Doc();
    // None when the key has no saved list (an empty list is a saved one). A file that cannot be read gives an
    // empty list, so nothing is migrated over it.
    static std::optional<QList<ActiveIndicator>> Load(const QString& key);
    static void Save(const QString& key, const QList<ActiveIndicator>& indicators);
    static QList<ActiveIndicator> Migrate(bool singleSlot, const QList<ActiveIndicator>& legacy, bool legacyEmaOn);

private:
    static ChartDocCache<Document>& Cache();
};

// Which chart views have their indicator legend collapsed ("chart-legend.json", one per account).
class ChartLegendStore {
public:
    using Document = QMap<QString, bool>;

    static inline QString FileName = QStringLiteral("chart-legend.json");

    static QString PathFor();
    static void Reset();
    static QByteArray Serialize(const Document& document);
    static std::optional<Document> Parse(const QByteArray& text);
    static const Document& Doc();
    static bool Collapsed(const QString& key);
    static void Save(const QString& key, bool collapsed);

private:
    static ChartDocCache<Document>& Cache();
};

}  // namespace ondel::charting
