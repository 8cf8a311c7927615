#pragma once

#include "shared/charting/drawings/ChartDrawing.h"
#include "shared/charting/drawings/DrawingDefaultsMap.h"
#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/io/Json.h"

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace ondel::charting {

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
    // The last stamp of the key the server holds our copy at (0 when it never did). A key stamped later than
    // this has local edits the server never got, also after a restart. A file written before these were kept
    // reads every stamp as confirmed; a stamp the file holds in another kind, or confirmed stamps that are no
    // object, read as unconfirmed.
    qint64 ConfirmedTime(const QString& key) const { return _confirmed.value(key.toUpper(), 0); }
    void SetConfirmedTime(const QString& key, qint64 ms) { _confirmed.insert(key.toUpper(), ms); }
    // The key's stamp, as the server now holds it: stamp and confirmed stamp both.
    void Confirm(const QString& key, qint64 ms) {
        SetSyncTime(key, ms);
        SetConfirmedTime(key, ms);
    }
    bool Unconfirmed(const QString& key) const { return SyncTime(key) > ConfirmedTime(key); }
    // A chart key's drawings as the server last held them, a fingerprint by id: a drawing here that differs from
    // its fingerprint, or has none, was drawn or edited here since; an id missing here was deleted here. Empty for
    // a file from before these were kept: every drawing then counts as drawn here.
    using Fingerprints = QHash<QString, QByteArray>;
    const Fingerprints& Held(const QString& key) const;
    void SetHeld(const QString& key, const DrawingList& held);
    static QByteArray Fingerprint(const ChartDrawing& d);

    QByteArray ToJson() const;
    // None when the text is not a JSON object (empty, truncated, garbage): the file is damaged and its backup
    // should be read instead. Unreadable entries of a readable document are dropped.
    static std::optional<DrawingSet> FromJson(const QByteArray& json);
    // One drawing as stored, or none when it is unreadable or of a kind never stored. A drawing without an id
    // gets a fresh one.
    static std::optional<ChartDrawing> ParseDrawing(const io::JsonElement& e);

private:
    QStringList _order;
    QHash<QString, DrawingListPtr> _bySeries;
    DrawingDefaultsPtr _defaults = std::make_shared<DrawingDefaultsMap>();
    QStringList _syncOrder;                 // keys as first stored
    QHash<QString, qint64> _syncTimes;      // by upper-case key
    QHash<QString, qint64> _confirmed;      // by upper-case key
    QHash<QString, Fingerprints> _held;     // by upper-case key
};

}  // namespace ondel::charting
