#include "shared/charting/drawings/DrawingSet.h"

#include "shared/charting/drawings/DrawingsJson.h"
#include "shared/io/JsonWriter.h"

#include <QCryptographicHash>
#include <QSet>

#include <algorithm>
#include <cstring>
#include <limits>
#include <utility>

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

const DrawingSet::Fingerprints& DrawingSet::Held(const QString& key) const {
    static const Fingerprints none;
    const auto it = _held.constFind(key.toUpper());
    return it == _held.cend() ? none : *it;
}

void DrawingSet::SetHeld(const QString& key, const DrawingList& held) {
    Fingerprints prints;
    for (const ChartDrawing& d : held)
        if (DrawingsJson::IsStored(d.Kind()) && !prints.contains(d.Id()))
            prints.insert(d.Id(), Fingerprint(d));
    _held.insert(key.toUpper(), prints);
}

QByteArray DrawingSet::Fingerprint(const ChartDrawing& d) {
    // Both copies go through one writer, so equal drawings read the same; one that cannot be written reads as
    // changed.
    try {
        return QCryptographicHash::hash(DrawingsJson::Write(d), QCryptographicHash::Sha1).toHex().left(16);
    } catch (...) {
        return {};
    }
}

namespace {

// Where the items of the document's arrays lie in its text, so that each drawing is read on its own, strictly: the
// document may hold comments and trailing commas between drawings, never inside one. For each member of the root
// object, in order, the byte ranges of its array's items (none when the value is no array). The text is known to
// parse with comments and trailing commas allowed.
class DrawingSetScan {
public:
    using Span = std::pair<qsizetype, qsizetype>;   // start, length

    explicit DrawingSetScan(const QByteArray& text) : _begin(text.constData()), _p(_begin), _end(_begin + text.size()) {}

    QList<QList<Span>> RootArrays() {
        QList<QList<Span>> members;
        Blank();
        if (_p >= _end || *_p != '{')
            return members;
        ++_p;
        while (true) {
            Blank();
            if (_p >= _end || *_p == '}')
                break;
            if (*_p == ',') {
                ++_p;
                continue;
            }
            Text();
            Blank();
            if (_p < _end && *_p == ':')
                ++_p;
            Blank();
            QList<Span> items;
            if (_p < _end && *_p == '[') {
                ++_p;
                while (true) {
                    Blank();
                    if (_p >= _end)
                        break;
                    if (*_p == ']') {
                        ++_p;
                        break;
                    }
                    if (*_p == ',') {
                        ++_p;
                        continue;
                    }
                    const char* start = _p;
                    Value();
                    items.append({start - _begin, _p - start});
                }
            } else {
                Value();
            }
            members.append(items);
        }
        return members;
    }

private:
    void Blank() {
        while (_p < _end) {
            if (*_p == ' ' || *_p == '\t' || *_p == '\n' || *_p == '\r') {
                ++_p;
            } else if (*_p == '/' && _end - _p >= 2 && _p[1] == '/') {
                while (_p < _end && *_p != '\n')
                    ++_p;
            } else if (*_p == '/' && _end - _p >= 2 && _p[1] == '*') {
                _p += 2;
                while (_end - _p >= 2 && !(_p[0] == '*' && _p[1] == '/'))
                    ++_p;
                _p = std::min(_p + 2, _end);
            } else {
                return;
            }
        }
    }
    void Text() {
        ++_p;
        while (_p < _end && *_p != '"')
            _p += *_p == '\\' && _end - _p >= 2 ? 2 : 1;
        _p = std::min(_p + 1, _end);
    }
    void Container(char close, bool object) {
        ++_p;
        while (true) {
            Blank();
            if (_p >= _end)
                return;
            if (*_p == close) {
                ++_p;
                return;
            }
            if (*_p == ',') {
                ++_p;
                continue;
            }
            if (object) {
                Text();
                Blank();
                if (_p < _end && *_p == ':')
                    ++_p;
            }
            Value();
        }
    }
    void Value() {
        Blank();
        if (_p >= _end)
            return;
        if (*_p == '"')
            Text();
        else if (*_p == '{')
            Container('}', true);
        else if (*_p == '[')
            Container(']', false);
        else
            while (_p < _end && !std::strchr(",]}/ \t\r\n", *_p))
                ++_p;
    }

    const char* _begin;
    const char* _p;
    const char* _end;
};

// The stamp after `ms`, without overflow.
qint64 DrawingsAfter(qint64 ms) { return ms == std::numeric_limits<qint64>::max() ? ms : ms + 1; }

}  // namespace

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
        // Always beside the stamps, also empty: a file without it is read as one from before it was kept.
        QByteArray confirmed = "\"$confirmed\": {";
        bool any = false;
        for (const QString& key : _syncOrder) {
            const auto it = _confirmed.constFind(key.toUpper());
            if (it == _confirmed.cend())
                continue;
            confirmed += (any ? ",\r\n    " : "\r\n    ") + io::JsonWriter::Quote(key) + ": " + QByteArray::number(*it);
            any = true;
        }
        members << confirmed + (any ? "\r\n  }" : "}");
    }
    {
        QByteArray held = "\"$held\": {";
        bool any = false;
        for (const QString& key : _order) {
            const auto it = _held.constFind(key.toUpper());
            if (it == _held.cend())
                continue;
            // In id order, so that the same document always writes the same text.
            QStringList ids = it->keys();
            ids.sort();
            QByteArray prints = "{";
            for (qsizetype i = 0; i < ids.size(); ++i)
                prints += (i ? "," : "") + io::JsonWriter::Quote(ids[i]) + ":" +
                          io::JsonWriter::Quote(QString::fromLatin1(it->value(ids[i])));
            held += (any ? ",\r\n    " : "\r\n    ") + io::JsonWriter::Quote(key) + ": " + prints + "}";
            any = true;
        }
        if (any)
            members << held + "\r\n  }";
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
    const auto members = root.Members();
    const QList<QList<DrawingSetScan::Span>> spans = DrawingSetScan(json).RootArrays();
    const bool spansFit = spans.size() == members.size();
    bool confirmedKept = false;
    // Stamps that cannot be read: their keys count as edited since the server last confirmed them.
    bool syncUnread = false;
    QStringList unreadStamps;
    // The ids read so far per chart key (members such as "EURUSD|H1" and "EURUSD|M5" share one list).
    QHash<QString, QSet<QString>> seen;
    for (qsizetype m = 0; m < members.size(); ++m) {
        const auto& [name, value] = members[m];
        if (name.startsWith(u'$')) {
            const bool sync = name.compare(u"$sync", Qt::CaseInsensitive) == 0;
            // Whatever it holds, a file with confirmed stamps is not one from before they were kept.
            if (name.compare(u"$confirmed", Qt::CaseInsensitive) == 0)
                confirmedKept = true;
            if (!value.IsObject()) {
                syncUnread = syncUnread || sync;
                continue;
            }
            if (name.compare(DefaultsKey, Qt::CaseInsensitive) == 0) {
                for (const auto& [kindName, entry] : value.Members()) {
                    const auto kind = DrawingEnums::ParseKindKey(kindName);
                    if (!kind || *kind == int(DrawingKind::Unknown) || !entry.IsObject())
                        continue;
                    if (const auto d = DrawingsJson::ReadDefaults(entry))
                        set._defaults->Set(*kind, *d);
                }
            } else if (sync) {
                for (const auto& [key, stamp] : value.Members()) {
                    if (const auto ms = stamp.Int64())
                        set.SetSyncTime(key.toUpper(), *ms);
                    else
                        unreadStamps.append(key.toUpper());
                }
            } else if (name.compare(u"$held", Qt::CaseInsensitive) == 0) {
                for (const auto& [key, prints] : value.Members()) {
                    if (!prints.IsObject())
                        continue;
                    Fingerprints& into = set._held[key.toUpper()];
                    for (const auto& [id, print] : prints.Members())
                        if (print.IsString() && !into.contains(id))
                            into.insert(id, print.String().toLatin1());
                }
            } else if (name.compare(u"$confirmed", Qt::CaseInsensitive) == 0) {
                for (const auto& [key, stamp] : value.Members())
                    if (const auto ms = stamp.Int64())
                        set.SetConfirmedTime(key, *ms);
            }
            continue;
        }
        if (!value.IsArray())
            continue;
        const qsizetype bar = name.indexOf(u'|');
        const QString key = Key(bar < 0 ? name : name.left(bar));
        const DrawingListPtr list = set.For(key);
        QSet<QString>& ids = seen[key];
        const QList<io::JsonElement> items = value.Items();
        const bool strict = spansFit && spans[m].size() == items.size();
        for (qsizetype i = 0; i < items.size(); ++i) {
            // Each drawing read again from its own text, strictly: a comment or a trailing comma inside it makes it
            // unreadable, as a member of the wrong type does.
            const io::JsonElement item =
                strict ? io::ParseJson(QByteArrayView(json.constData() + spans[m][i].first, spans[m][i].second)) : items[i];
            const auto drawing = ParseDrawing(item);
            if (!drawing)
                continue;
            // The first drawing of an id wins, so that edits address one drawing.
            if (!ids.contains(drawing->Id())) {
                ids.insert(drawing->Id());
                list->append(*drawing);
            }
        }
    }
    // A file from before the confirmed stamps were kept: what it holds is taken as what the server has, as the
    // sync then took it.
    if (!confirmedKept)
        for (const QString& key : std::as_const(set._syncOrder))
            set.SetConfirmedTime(key, set.SyncTime(key));
    // A stamp that cannot be read is taken as an edit the server never got: the key goes up at the account's load,
    // and a newer copy met meanwhile is merged with it instead of replacing it. Without readable stamps at all, so
    // is every key the document holds.
    if (syncUnread) {
        unreadStamps += set._order;
        QStringList confirmed = set._confirmed.keys();
        confirmed.sort();
        unreadStamps += confirmed;
        if (!set._defaults->IsEmpty())
            unreadStamps.append(DefaultsKey.toUpper());
    }
    for (const QString& key : std::as_const(unreadStamps))
        set.SetSyncTime(key, std::max(set.SyncTime(key), DrawingsAfter(set.ConfirmedTime(key))));
    return set;
}

}  // namespace ondel::charting
