/*
 * Reads and writes the drawings document, an object whose plain keys are symbols with arrays of
 * drawings and whose "$" keys hold defaults per drawing kind and sync times. Drawings stay JSON
 * elements after their check, so members that are not in the table here go back out with the rest.
 * Reading drops a bad drawing or defaults entry alone and keeps its neighbours. Writing follows
 * the order in which symbols and sync keys were first added. The list handed out for a symbol is
 * shared with the set, so drawings appended to it are part of the next written document.
 */
#include "shared/charting/DrawingSet.h"

#include "shared/io/JsonWriter.h"

#include <QUuid>

#include <array>

namespace ondel::charting {

namespace {

using io::JsonElement;

// The position of a name is the numeric value of its DrawingKind, because the code casts between
// the two in both directions. "Ray" at index 3 must therefore be the member with value 3, and a
// reordering would change the meaning of numbers stored as text.
constexpr std::array<const char*, 27> KindNames = {
    "Unknown",      "TrendLine",  "HorizontalLine", "Ray",          "Rectangle",   "Fibonacci",   "VerticalLine",
    "HorizontalRay", "ExtendedLine", "TrendAngle",  "CrossLine",    "ParallelChannel", "FibExtension", "Pitchfork",
    "LongPosition", "ShortPosition", "DateRange",   "PriceRange",   "Measure",     "Brush",       "Path",
    "Text",         "Note",       "PriceLabel",     "Flag",         "ArrowUp",     "ArrowDown",
};
// Indexes are cast to and from DrawingLineStyle in the same way.
constexpr std::array<const char*, 3> StyleNames = {"Solid", "Dashed", "Dotted"};

// A name or decimal number of a member of an enumeration with `count` members from 0; -1 when it is neither.
template <size_t N>
int ParseMember(const QString& text, const std::array<const char*, N>& names) {
    // Blanks around the text and letter case do not matter: with the kind names, " ray " and "3"
    // both give 3.
    const QString t = text.trimmed();
    for (size_t i = 0; i < N; ++i)
        if (t.compare(QLatin1StringView(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    bool ok = false;
    const int n = t.toInt(&ok);
    // With 27 names the last number accepted is 26; "27" and "-1" both give -1.
    return ok && n >= 0 && n < int(N) ? n : -1;
}

// The JSON types the drawing record's members must have.
enum class Type { Str, Enum, Int, Num, NumOpt, Color, Bool, NumList, PointList, StrList, ColorList, BoolList };

// One row of the table against which ParseDrawing checks a drawing's members.
struct Member {
    const char* Name;
    Type T;
};

// The names are matched in any letter case. A member that is not listed is accepted with whatever
// value it has, so a new member needs a row here before its type is checked.
constexpr std::array<Member, 38> Members = {{
    {"Id", Type::Str},          {"Kind", Type::Enum},        {"T1", Type::Int},          {"Y1", Type::Num},
    {"T2", Type::Int},          {"Y2", Type::Num},           {"Color", Type::Color},     {"Width", Type::Num},
    {"Levels", Type::NumList},  {"Points", Type::PointList}, {"Style", Type::Enum},      {"Opacity", Type::Num},
    {"Fill", Type::Color},      {"ExtendLeft", Type::Bool},  {"CenterColor", Type::Color}, {"LabelColor", Type::Color},
    {"StopColor", Type::Color}, {"TargetColor", Type::Color}, {"ExtendRight", Type::Bool}, {"Locked", Type::Bool},
    {"Hidden", Type::Bool},     {"Text", Type::Str},         {"FontSize", Type::Num},    {"Lots", Type::NumOpt},
    {"MiddlePoint", Type::Bool}, {"PriceLabels", Type::Bool}, {"Stats", Type::Str},      {"StatsPos", Type::Str},
    {"Bold", Type::Bool},       {"Italic", Type::Bool},      {"TextAlign", Type::Str},   {"Tfs", Type::StrList},
    {"LevelColors", Type::ColorList}, {"LevelsOff", Type::BoolList}, {"FibTrendLine", Type::Bool},
    {"FibReverse", Type::Bool}, {"FibHidePrice", Type::Bool}, {"FibBackground", Type::Bool},
}};

// The upper limit is the largest 32-bit unsigned value, so a colour that passes can be cast to
// quint32 without losing bits.
bool IsColor(const JsonElement& v) {
    const auto n = v.Int64();
    return n && *n >= 0 && *n <= 4294967295LL;
}

// Only members that are present can fail: a point without T or Y passes, and members with other
// names are ignored.
bool IsPoint(const JsonElement& v) {
    if (!v.IsObject())
        return false;
    for (const auto& [name, value] : v.Members()) {
        if (name.compare(u"T", Qt::CaseInsensitive) == 0 && !value.Int64())
            return false;
        if (name.compare(u"Y", Qt::CaseInsensitive) == 0 && !value.Double())
            return false;
    }
    return true;
}

bool Fits(Type t, const JsonElement& v) {
    // Null and an empty array both pass as a list, while a single bad item fails the whole list.
    const auto all = [&v](bool (*ok)(const JsonElement&)) {
        if (v.IsNull())
            return true;
        if (!v.IsArray())
            return false;
        for (const JsonElement& item : v.Items())
            if (!ok(item))
                return false;
        return true;
    };
    switch (t) {
    case Type::Str: return v.IsString() || v.IsNull();
    // Any value fits, because the enumeration readers replace what they cannot read. An unreadable
    // style is drawn from as Solid, but an unreadable kind becomes Unknown, which ParseDrawing
    // then refuses.
    case Type::Enum: return true;
    case Type::Int: return v.Int64().has_value();
    case Type::Num: return v.Double().has_value();
    case Type::NumOpt: return v.IsNull() || v.Double().has_value();
    case Type::Color: return IsColor(v);
    case Type::Bool: return v.IsBool();
    case Type::NumList: return all([](const JsonElement& i) { return i.Double().has_value(); });
    case Type::PointList: return all(IsPoint);
    case Type::StrList: return all([](const JsonElement& i) { return i.IsString() || i.IsNull(); });
    case Type::ColorList: return all(IsColor);
    case Type::BoolList: return all([](const JsonElement& i) { return i.IsBool(); });
    }
    return false;
}

// A member by name in any letter case; the last of repeated names wins, as on a typed read.
JsonElement Find(const JsonElement& object, QLatin1StringView name) {
    // The element stays as constructed when nothing matches; DrawingDefaults::From relies on this
    // to tell an absent member from one of the wrong type.
    JsonElement found;
    for (const auto& [n, value] : object.Members())
        if (n.compare(name, Qt::CaseInsensitive) == 0)
            found = value;
    return found;
}

// The drawing with its "Id" member set to `id` (added first when it has none).
JsonElement WithId(const JsonElement& drawing, const QString& id) {
    io::JsonWriter w;
    w.BeginObject();
    bool written = false;
    for (const auto& [name, value] : drawing.Members()) {
        // The old id is dropped wherever it stands, and repeated ones with it, so exactly one
        // remains.
        if (name.compare(u"Id", Qt::CaseInsensitive) == 0) {
            if (!written)
                w.Key(name).String(id);
            written = true;
            continue;
        }
        // The id goes in before the first other member: {"Kind":"Ray","Id":""} becomes an object
        // with the new Id first and Kind after it.
        if (!written) {
            w.Key("Id").String(id);
            written = true;
        }
        w.Key(name).Element(value);
    }
    // Reached with nothing written only when the object has no members at all.
    if (!written)
        w.Key("Id").String(id);
    w.EndObject();
    return io::ParseJson(w.Take());
}

}  // namespace

// ---- enumerations ----

QString DrawingEnums::KindName(DrawingKind kind) {
    const int i = int(kind);
    // A value outside the table is written as its number. ParseKindKey reads such a number back,
    // so defaults stored for kind 40 survive a round trip.
    return i >= 0 && i < int(KindNames.size()) ? QString::fromLatin1(KindNames[size_t(i)]) : QString::number(i);
}

QString DrawingEnums::StyleName(DrawingLineStyle style) {
    const int i = int(style);
    return i >= 0 && i < int(StyleNames.size()) ? QString::fromLatin1(StyleNames[size_t(i)]) : QString::number(i);
}

DrawingKind DrawingEnums::ReadKind(const JsonElement& value) {
    // Only strings are read: "3" is a Ray, but a bare JSON number 3 is Unknown.
    if (!value.IsString())
        return DrawingKind::Unknown;
    const int n = ParseMember(value.String(), KindNames);
    return n < 0 ? DrawingKind::Unknown : DrawingKind(n);
}

DrawingLineStyle DrawingEnums::ReadStyle(const JsonElement& value) {
    if (!value.IsString())
        return DrawingLineStyle::Solid;
    const int n = ParseMember(value.String(), StyleNames);
    return n < 0 ? DrawingLineStyle::Solid : DrawingLineStyle(n);
}

// Unlike ReadKind this keeps whole numbers beyond the table, and only text that is neither a name
// nor a number gives nothing.
std::optional<int> DrawingEnums::ParseKindKey(const QString& name) {
    const int n = ParseMember(name, KindNames);
    if (n >= 0)
        return n;
    bool ok = false;
    const int any = name.trimmed().toInt(&ok);
    return ok ? std::optional<int>(any) : std::nullopt;
}

// ---- defaults ----

std::optional<DrawingDefaults> DrawingDefaults::From(const JsonElement& drawing) {
    if (!drawing.IsObject())
        return std::nullopt;
    DrawingDefaults d;
    const JsonElement color = Find(drawing, QLatin1StringView("Color"));
    const JsonElement width = Find(drawing, QLatin1StringView("Width"));
    const JsonElement opacity = Find(drawing, QLatin1StringView("Opacity"));
    const JsonElement fill = Find(drawing, QLatin1StringView("Fill"));
    const JsonElement left = Find(drawing, QLatin1StringView("ExtendLeft"));
    const JsonElement right = Find(drawing, QLatin1StringView("ExtendRight"));
    const JsonElement font = Find(drawing, QLatin1StringView("FontSize"));
    // A member that is present with the wrong type rejects the whole defaults object, whereas an
    // absent one takes its fallback below.
    for (const auto& [value, type] : {std::pair{color, Type::Color}, std::pair{width, Type::Num},
                                      std::pair{opacity, Type::Num}, std::pair{fill, Type::Color},
                                      std::pair{left, Type::Bool}, std::pair{right, Type::Bool},
                                      std::pair{font, Type::Num}})
        if (!value.IsUndefined() && !Fits(type, value))
            return std::nullopt;
    // The casts rely on the check above, which has already limited both colours to 32 bits. Absent
    // values become colour 0, width 0, opacity 1 and font size 12.
    d.Color = quint32(color.Int64().value_or(0));
    d.Width = width.Double().value_or(0);
    d.Style = DrawingEnums::ReadStyle(Find(drawing, QLatin1StringView("Style")));
    d.Opacity = opacity.Double().value_or(1);
    d.Fill = quint32(fill.Int64().value_or(0));
    d.ExtendLeft = left.Bool().value_or(false);
    d.ExtendRight = right.Bool().value_or(false);
    d.FontSize = font.Double().value_or(12);
    return d;
}

QByteArray DrawingDefaults::ToJson() const {
    io::JsonWriter w;
    w.BeginObject();
    // These member names must match the ones looked up in From, which treats a name it cannot find
    // as absent and silently uses the fallback.
    w.Key("Color").Int(Color).Key("Width").Double(Width).Key("Style").String(DrawingEnums::StyleName(Style));
    w.Key("Opacity").Double(Opacity).Key("Fill").Int(Fill).Key("ExtendLeft").Bool(ExtendLeft);
    w.Key("ExtendRight").Bool(ExtendRight).Key("FontSize").Double(FontSize);
    w.EndObject();
    return w.Take();
}

// An existing kind is overwritten in place, so it keeps its position in the written document; a
// new kind goes to the end.
void DrawingDefaultsMap::Set(int kind, const DrawingDefaults& d) {
    for (auto& entry : _entries) {
        if (entry.first == kind) {
            entry.second = d;
            return;
        }
    }
    _entries.append({kind, d});
}

std::optional<DrawingDefaults> DrawingDefaultsMap::Find(int kind) const {
    for (const auto& entry : _entries)
        if (entry.first == kind)
            return entry.second;
    return std::nullopt;
}

// ---- the document ----

QString DrawingSet::Key(const QString& symbol, const QString&) { return symbol.toUpper(); }

DrawingListPtr DrawingSet::For(const QString& symbol, const QString& tf) {
    // Key ignores the timeframe, so all timeframes of a symbol share one list, and "eurusd" and
    // "EURUSD" are the same symbol.
    const QString key = Key(symbol, tf);
    DrawingListPtr& list = _bySeries[key];
    // The map lookup has just inserted a null pointer for a new key. Filling it and recording the
    // key in the same step keeps both containers matched, which ToJson needs because it
    // dereferences the list of every key in the order.
    if (!list) {
        list = std::make_shared<DrawingList>();
        _order.append(key);
    }
    return list;
}

qint64 DrawingSet::SyncTime(const QString& key) const { return _syncTimes.value(key.toUpper(), 0); }

// Times are stored under the upper-case key, while the order list keeps the spelling first given,
// which is the one written out. A later call changes the time but not the position.
void DrawingSet::SetSyncTime(const QString& key, qint64 ms) {
    const QString upper = key.toUpper();
    if (!_syncTimes.contains(upper))
        _syncOrder.append(key);
    _syncTimes.insert(upper, ms);
}

// The Id128 form has 32 hex digits without dashes. The first 12 come before the UUID's version
// digit, so the cut keeps only random ones.
QString DrawingSet::NewId() { return QUuid::createUuid().toString(QUuid::Id128).left(12); }

DrawingKind DrawingSet::KindOf(const JsonElement& drawing) {
    return DrawingEnums::ReadKind(Find(drawing, QLatin1StringView("Kind")));
}

QString DrawingSet::IdOf(const JsonElement& drawing) { return Find(drawing, QLatin1StringView("Id")).String(); }

std::optional<JsonElement> DrawingSet::ParseDrawing(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    for (const auto& [name, value] : e.Members()) {
        for (const Member& m : Members) {
            if (name.compare(QLatin1StringView(m.Name), Qt::CaseInsensitive) == 0) {
                if (!Fits(m.T, value))
                    return std::nullopt;
                // Table names are unique, so the first match settles this member.
                break;
            }
        }
    }
    const DrawingKind kind = KindOf(e);
    // Measure drawings are never kept in the document. ToJson filters the same two kinds again,
    // since a list obtained through For can be changed without passing here.
    if (kind == DrawingKind::Unknown || kind == DrawingKind::Measure)
        return std::nullopt;
    // Each drawing needs its own id, because FromJson drops repeats by id and would otherwise keep
    // only one of several drawings without any.
    if (IdOf(e).isEmpty())
        return WithId(e, NewId());
    return e;
}

// Indented by two blanks with CR LF breaks; each drawing and each defaults object compact on the key's line.
QByteArray DrawingSet::ToJson() const {
    QList<QByteArray> members;
    for (const QString& key : _order) {
        QByteArray array;
        for (const JsonElement& d : *_bySeries.value(key)) {
            const DrawingKind kind = KindOf(d);
            if (kind != DrawingKind::Unknown && kind != DrawingKind::Measure)
                array += (array.isEmpty() ? "" : ",") + d.ToJson();
        }
        // A symbol whose list is empty or fully filtered is still written, as "EURUSD": [].
        members << io::JsonWriter::Quote(key) + ": [" + (array.isEmpty() ? QByteArray("]") : array + "\r\n  ]");
    }
    if (!_defaults->IsEmpty()) {
        QByteArray object = io::JsonWriter::Quote(DefaultsKey) + ": {";
        for (qsizetype i = 0; i < _defaults->Entries().size(); ++i) {
            const auto& [kind, d] = _defaults->Entries()[i];
            // The kind is written as a name where the table has one, and as a number otherwise.
            object += (i ? ",\r\n    " : "\r\n    ") + io::JsonWriter::Quote(DrawingEnums::KindName(DrawingKind(kind))) +
                      ": " + d.ToJson();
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
    // Without this an empty set would come out as braces with a line break between them.
    if (members.isEmpty())
        return "{}";
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i)
        out += (i ? ",\r\n  " : "\r\n  ") + members[i];
    return out + "\r\n}";
}

DrawingSet DrawingSet::FromJson(const QByteArray& json) {
    DrawingSet set;
    io::JsonParseOptions options;
    options.AllowComments = true;
    options.AllowTrailingCommas = true;
    options.MaxDepth = 64;
    const JsonElement root = io::ParseJson(json, options);
    // Any other root, such as an array, gives an empty set rather than an error.
    if (!root.IsObject())
        return set;
    for (const auto& [name, value] : root.Members()) {
        // The "$" prefix keeps these entries apart from symbols, so they never create a drawing
        // list. A "$" key that matches neither name below is ignored.
        if (name.startsWith(u'$')) {
            if (!value.IsObject())
                continue;
            if (name.compare(DefaultsKey, Qt::CaseInsensitive) == 0) {
                for (const auto& [kindName, entry] : value.Members()) {
                    const auto kind = DrawingEnums::ParseKindKey(kindName);
                    // An entry with an unreadable or Unknown kind is passed over, and the
                    // remaining defaults are still read.
                    if (!kind || *kind == int(DrawingKind::Unknown) || !entry.IsObject())
                        continue;
                    if (const auto d = DrawingDefaults::From(entry))
                        set._defaults->Set(*kind, *d);
                }
            } else if (name.compare(u"$sync", Qt::CaseInsensitive) == 0) {
                // A stamp that is not a whole number is skipped, after which SyncTime answers 0
                // for that key.
                for (const auto& [key, stamp] : value.Members())
                    if (const auto ms = stamp.Int64())
                        set.SetSyncTime(key.toUpper(), *ms);
            }
            continue;
        }
        if (!value.IsArray())
            continue;
        // Anything after a bar is cut off, so "EURUSD|H1" and "EURUSD|M5" both add to the EURUSD
        // list.
        const qsizetype bar = name.indexOf(u'|');
        const DrawingListPtr list = set.For(bar < 0 ? name : name.left(bar));
        for (const JsonElement& item : value.Items()) {
            const auto drawing = ParseDrawing(item);
            if (!drawing)
                continue;
            const QString id = IdOf(*drawing);
            // Merged keys can carry the same drawing twice; the first one met stays. Ids are
            // compared exactly, including letter case, and only within one symbol's list.
            const bool seen = std::any_of(list->cbegin(), list->cend(),
                                          [&id](const JsonElement& d) { return IdOf(d) == id; });
            if (!seen)
                list->append(*drawing);
        }
    }
    return set;
}

}  // namespace ondel::charting
