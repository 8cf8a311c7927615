#pragma once

#include "shared/io/Json.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>

namespace ondel::charting {

// The kinds of chart drawings; the names are the JSON names.
enum class DrawingKind {
    Unknown = 0, TrendLine, HorizontalLine, Ray, Rectangle, Fibonacci, VerticalLine, HorizontalRay, ExtendedLine,
    TrendAngle, CrossLine, ParallelChannel, FibExtension, Pitchfork, LongPosition, ShortPosition, DateRange,
    PriceRange, Measure, Brush, Path, Text, Note, PriceLabel, Flag, ArrowUp, ArrowDown,
};

enum class DrawingLineStyle { Solid = 0, Dashed = 1, Dotted = 2 };

// Enumeration names read the forgiving way: a name in any letter case or the decimal number of a defined
// member, given as a JSON string; anything else gives the fallback.
struct DrawingEnums {
    static QString KindName(DrawingKind kind);   // the decimal number for a value without a name
    static QString StyleName(DrawingLineStyle style);
    static DrawingKind ReadKind(const io::JsonElement& value);   // fallback Unknown
    static DrawingLineStyle ReadStyle(const io::JsonElement& value);   // fallback Solid
    // A "$defaults" member name: a kind name in any case or any decimal number; none when it reads as neither.
    static std::optional<int> ParseKindKey(const QString& name);
};

// The saved style of one drawing tool.
struct DrawingDefaults {
    quint32 Color = 0;
    double Width = 0;
    DrawingLineStyle Style = DrawingLineStyle::Solid;
    double Opacity = 1;
    quint32 Fill = 0;
    bool ExtendLeft = false;
    bool ExtendRight = false;
    double FontSize = 12;

    // The style members of a drawing (or of a defaults object); none when one of them has the wrong JSON type.
    static std::optional<DrawingDefaults> From(const io::JsonElement& drawing);
    QByteArray ToJson() const;
    bool operator==(const DrawingDefaults&) const = default;
};

// The tool defaults by kind, in the order the kinds were first stored.
class DrawingDefaultsMap {
public:
    void Set(int kind, const DrawingDefaults& d);
    std::optional<DrawingDefaults> Find(int kind) const;
    void Clear() { _entries.clear(); }
    bool IsEmpty() const { return _entries.isEmpty(); }
    qsizetype Size() const { return _entries.size(); }
    const QList<std::pair<int, DrawingDefaults>>& Entries() const { return _entries; }

private:
    QList<std::pair<int, DrawingDefaults>> _entries;
};

// One chart's drawings, each kept as the JSON object it was read from, so that members this program does not
// know survive a round trip through the file and the server.
using DrawingList = QList<io::JsonElement>;
using DrawingListPtr = std::shared_ptr<DrawingList>;
using DrawingDefaultsPtr = std::shared_ptr<DrawingDefaultsMap>;

// The drawings document of one account: a list per chart key (the symbol upper-cased; every timeframe of a
// symbol shares it), the tool defaults and the sync times. Lists and the defaults map are handed out by
// reference: the charts edit them in place, so every such edit is an edit of the document. UI thread only.
class DrawingSet {
public:
    static inline const QString DefaultsKey = QStringLiteral("$defaults");

    static QString Key(const QString& symbol, const QString& tf = {});
    // The symbol's list, made (empty) on first use; always the same object for one key.
    DrawingListPtr For(const QString& symbol, const QString& tf = {});
    const QStringList& SeriesKeys() const { return _order; }
    const DrawingDefaultsPtr& Defaults() const { return _defaults; }

    qint64 SyncTime(const QString& key) const;
    void SetSyncTime(const QString& key, qint64 ms);
    const QStringList& SyncKeys() const { return _syncOrder; }

    QByteArray ToJson() const;
    // Never fails: text that does not parse gives an empty set; unreadable entries are dropped.
    static DrawingSet FromJson(const QByteArray& json);
    // One drawing as stored, or none when it is unreadable or of a kind never stored. A drawing without an id
    // gets a fresh one.
    static std::optional<io::JsonElement> ParseDrawing(const io::JsonElement& e);
    static DrawingKind KindOf(const io::JsonElement& drawing);
    static QString IdOf(const io::JsonElement& drawing);
    static QString NewId();

private:
    QStringList _order;
    QHash<QString, DrawingListPtr> _bySeries;
    DrawingDefaultsPtr _defaults = std::make_shared<DrawingDefaultsMap>();
    QStringList _syncOrder;                 // keys as first stored
    QHash<QString, qint64> _syncTimes;      // by upper-case key
};

}  // namespace ondel::charting
