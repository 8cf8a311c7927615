#include "shared/charting/drawings/DrawingSet.h"

#include "shared/charting/drawings/DrawingsJson.h"
#include "shared/io/JsonWriter.h"

#include <algorithm>

namespace ondel::charting {

QString DrawingSet::Key(const QString& symbol, const QString&) { return symbol.toUpper(); }

DrawingListPtr DrawingSet::For(const QString& symbol, const QString& tf) {
    const QString key = Key(symbol, tf);
    DrawingListPtr& list = _bySeries[key];
    if (!list) {
        list = std::make_shared<DrawingList>();
        _order.append(key);
    }
    return list;
}

qint64 DrawingSet::SyncTime(const QString& key) const { return _syncTimes.value(key.toUpper(), 0); }

void DrawingSet::SetSyncTime(const QString& key, qint64 ms) {
    const QString upper = key.toUpper();
    if (!_syncTimes.contains(upper))
        _syncOrder.append(key);
    _syncTimes.insert(upper, ms);
}

std::optional<ChartDrawing> DrawingSet::ParseDrawing(const io::JsonElement& e) {
    const auto d = DrawingsJson::Read(e);
    if (!d || !DrawingsJson::IsStored(d->Kind()))
        return std::nullopt;
    if (d->Id().isEmpty())
        return d->WithId(ChartDrawing::NewId());
    return d;
}

// Indented by two blanks with CR LF breaks; each drawing and each defaults object compact on the key's line.
QByteArray DrawingSet::ToJson() const {
    QList<QByteArray> members;
    for (const QString& key : _order) {
        const QByteArray array = DrawingsJson::WriteList(*_bySeries.value(key));
        members << io::JsonWriter::Quote(key) + ": " + (array.size() <= 2 ? array : array.chopped(1) + "\r\n  ]");
    }
    if (!_defaults->IsEmpty()) {
        QByteArray object = io::JsonWriter::Quote(DefaultsKey) + ": {";
        for (qsizetype i = 0; i < _defaults->Entries().size(); ++i) {
            const auto& [kind, d] = _defaults->Entries()[i];
            object += (i ? ",\r\n    " : "\r\n    ") + io::JsonWriter::Quote(DrawingEnums::KindName(DrawingKind(kind))) +
                      ": " + DrawingsJson::WriteDefaults(d);
        }
        members << object + "\r\n  }";
    }
    if (!_syncOrder.isEmpty()) {
        QByteArray object = "\"$sync\": {";
        for (qsizetype i = 0; i < _syncOrder.size(); ++i)
            object += (i ? ",\r\n    " : "\r\n    ") + io::JsonWriter::Quote(_syncOrder[i]) + ": " +
                      QByteArray::number(_syncTimes.value(_syncOrder[i].toUpper()));
        members << object + "\r\n  }";
    }
    if (members.isEmpty())
        return "{}";
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i)
        out += (i ? ",\r\n  " : "\r\n  ") + members[i];
    return out + "\r\n}";
}

std::optional<DrawingSet> DrawingSet::FromJson(const QByteArray& json) {
    io::JsonParseOptions options;
    options.AllowComments = true;
    options.AllowTrailingCommas = true;
    options.MaxDepth = 64;
    const io::JsonElement root = io::ParseJson(json, options);
    if (!root.IsObject())
        return std::nullopt;
    DrawingSet set;
    for (const auto& [name, value] : root.Members()) {
        if (name.startsWith(u'$')) {
            if (!value.IsObject())
                continue;
            if (name.compare(DefaultsKey, Qt::CaseInsensitive) == 0) {
                for (const auto& [kindName, entry] : value.Members()) {
                    const auto kind = DrawingEnums::ParseKindKey(kindName);
                    if (!kind || *kind == int(DrawingKind::Unknown) || !entry.IsObject())
                        continue;
                    if (const auto d = DrawingsJson::ReadDefaults(entry))
                        set._defaults->Set(*kind, *d);
                }
            } else if (name.compare(u"$sync", Qt::CaseInsensitive) == 0) {
                for (const auto& [key, stamp] : value.Members())
                    if (const auto ms = stamp.Int64())
                        set.SetSyncTime(key.toUpper(), *ms);
            }
            continue;
        }
        if (!value.IsArray())
            continue;
        const qsizetype bar = name.indexOf(u'|');
        const DrawingListPtr list = set.For(bar < 0 ? name : name.left(bar));
        for (const io::JsonElement& item : value.Items()) {
            const auto drawing = ParseDrawing(item);
            if (!drawing)
                continue;
            // The first drawing of an id wins, so that edits address one drawing.
            const QString& id = drawing->Id();
            if (std::none_of(list->cbegin(), list->cend(), [&id](const ChartDrawing& d) { return d.Id() == id; }))
                list->append(*drawing);
        }
    }
    return set;
}

}  // namespace ondel::charting
