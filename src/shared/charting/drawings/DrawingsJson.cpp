#include "shared/charting/drawings/DrawingsJson.h"

#include "shared/charting/drawings/DrawingEnums.h"
#include "shared/io/JsonWriter.h"

#include <array>

namespace ondel::charting {

namespace {

using io::JsonElement;

// Where a JSON member goes: one slot per member of the record, in declaration order.
enum class Slot {
    Id, Kind, T1, Y1, T2, Y2, Color, Width, Levels, Points, Style, Opacity, Fill, ExtendLeft, CenterColor,
    LabelColor, StopColor, TargetColor, ExtendRight, Locked, Hidden, Text, FontSize, Lots, MiddlePoint, PriceLabels,
    Stats, StatsPos, Bold, Italic, TextAlign, Tfs, LevelColors, LevelsOff, FibTrendLine, FibReverse, FibHidePrice,
    FibBackground, Count
};

constexpr std::array<const char*, size_t(Slot::Count)> SlotNames = {
    "Id", "Kind", "T1", "Y1", "T2", "Y2", "Color", "Width", "Levels", "Points", "Style", "Opacity", "Fill",
    "ExtendLeft", "CenterColor", "LabelColor", "StopColor", "TargetColor", "ExtendRight", "Locked", "Hidden",
    "Text", "FontSize", "Lots", "MiddlePoint", "PriceLabels", "Stats", "StatsPos", "Bold", "Italic", "TextAlign",
    "Tfs", "LevelColors", "LevelsOff", "FibTrendLine", "FibReverse", "FibHidePrice", "FibBackground",
};

int SlotOf(const QString& name) {
    for (size_t i = 0; i < SlotNames.size(); ++i)
        if (name.compare(QLatin1StringView(SlotNames[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    return -1;
}

std::optional<quint32> ColorOf(const JsonElement& v) {
    const auto n = v.Int64();
    if (!n || *n < 0 || *n > 4294967295LL)
        return std::nullopt;
    return quint32(*n);
}

// A list member: null reads as absent; anything but an array of fitting items is unreadable.
template <class T, class F>
bool ReadList(const JsonElement& v, std::optional<QList<T>>& out, F item) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (!v.IsArray())
        return false;
    QList<T> list;
    list.reserve(v.Size());
    for (const JsonElement& e : v.Items()) {
        const std::optional<T> value = item(e);
        if (!value)
            return false;
        list.append(*value);
    }
    out = std::move(list);
    return true;
}

std::optional<DrawingPoint> PointOf(const JsonElement& v) {
    if (!v.IsObject())
        return std::nullopt;
    DrawingPoint p;
    for (const auto& [name, value] : v.Members()) {
        if (name.compare(u"T", Qt::CaseInsensitive) == 0) {
            const auto t = value.Int64();
            if (!t)
                return std::nullopt;
            p.T = *t;
        } else if (name.compare(u"Y", Qt::CaseInsensitive) == 0) {
            const auto y = value.Double();
            if (!y)
                return std::nullopt;
            p.Y = *y;
        }
    }
    return p;
}

bool ReadString(const JsonElement& v, std::optional<QString>& out) {
    if (v.IsNull()) {
        out.reset();
        return true;
    }
    if (!v.IsString())
        return false;
    out = v.String();
    return true;
}

template <class T>
void WriteOptionalList(io::JsonWriter& w, const char* name, const ChartDrawing::List<T>& list) {
    if (!list)
        return;
    w.Key(name).BeginArray();
    for (const T& v : *list) {
        if constexpr (std::is_same_v<T, double>)
            w.Double(v);
        else if constexpr (std::is_same_v<T, quint32>)
            w.Int(v);
        else if constexpr (std::is_same_v<T, bool>)
            w.Bool(v);
        else if constexpr (std::is_same_v<T, QString>)
            v.isNull() ? w.Null() : w.String(v);
        else
            w.BeginObject().Key("T").Int(v.T).Key("Y").Double(v.Y).EndObject();
    }
    w.EndArray();
}

void WriteOptionalString(io::JsonWriter& w, const char* name, const std::optional<QString>& v) {
    if (v)
        w.Key(name).String(*v);
}

// A member of the right kind sets its field; one of another kind leaves it and says so.
bool DrawingNumber(const JsonElement& v, double& out) {
    const auto n = v.Double();
    if (n)
        out = *n;
    return n.has_value();
}
bool DrawingWhole(const JsonElement& v, qint64& out) {
    const auto n = v.Int64();
    if (n)
        out = *n;
    return n.has_value();
}
bool DrawingColor(const JsonElement& v, quint32& out) {
    const auto c = ColorOf(v);
    if (c)
        out = *c;
    return c.has_value();
}
bool DrawingFlag(const JsonElement& v, bool& out) {
    const auto b = v.Bool();
    if (b)
        out = *b;
    return b.has_value();
}

}  // namespace

QByteArray DrawingsJson::Write(const ChartDrawing& d) {
    io::JsonWriter w;
    w.BeginObject();
    w.Key("Id");
    d.Id().isNull() ? w.Null() : w.String(d.Id());
    w.Key("Kind").String(DrawingEnums::KindName(d.Kind()));
    w.Key("T1").Int(d.T1()).Key("Y1").Double(d.Y1()).Key("T2").Int(d.T2()).Key("Y2").Double(d.Y2());
    w.Key("Color").Int(d.Color()).Key("Width").Double(d.Width());
    WriteOptionalList(w, "Levels", d.Levels());
    WriteOptionalList(w, "Points", d.Points());
    w.Key("Style").String(DrawingEnums::StyleName(d.Style()));
    w.Key("Opacity").Double(d.Opacity()).Key("Fill").Int(d.Fill()).Key("ExtendLeft").Bool(d.ExtendLeft());
    w.Key("CenterColor").Int(d.CenterColor()).Key("LabelColor").Int(d.LabelColor());
    w.Key("StopColor").Int(d.StopColor()).Key("TargetColor").Int(d.TargetColor());
    w.Key("ExtendRight").Bool(d.ExtendRight()).Key("Locked").Bool(d.Locked()).Key("Hidden").Bool(d.Hidden());
    WriteOptionalString(w, "Text", d.Text());
    w.Key("FontSize").Double(d.FontSize());
    if (d.Lots())
        w.Key("Lots").Double(*d.Lots());
    w.Key("MiddlePoint").Bool(d.MiddlePoint()).Key("PriceLabels").Bool(d.PriceLabels());
    WriteOptionalString(w, "Stats", d.Stats());
    WriteOptionalString(w, "StatsPos", d.StatsPos());
    w.Key("Bold").Bool(d.Bold()).Key("Italic").Bool(d.Italic());
    WriteOptionalString(w, "TextAlign", d.TextAlign());
    WriteOptionalList(w, "Tfs", d.Tfs());
    WriteOptionalList(w, "LevelColors", d.LevelColors());
    WriteOptionalList(w, "LevelsOff", d.LevelsOff());
    w.Key("FibTrendLine").Bool(d.FibTrendLine()).Key("FibReverse").Bool(d.FibReverse());
    w.Key("FibHidePrice").Bool(d.FibHidePrice()).Key("FibBackground").Bool(d.FibBackground());
    if (d.Unknown())
        for (const auto& [name, value] : *d.Unknown())
            w.Key(name).Element(value);
    w.EndObject();
    return w.Take();
}

std::optional<ChartDrawing> DrawingsJson::Read(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    ChartDrawing d;
    std::optional<QString> id;
    std::optional<QList<double>> levels;
    std::optional<QList<DrawingPoint>> points;
    std::optional<QList<QString>> tfs;
    std::optional<QList<quint32>> levelColors;
    std::optional<QList<bool>> levelsOff;
    ChartDrawing::Members unknown;
    // The last of repeated names wins, as on any member read.
    for (const auto& [name, v] : e.Members()) {
        bool ok = true;
        switch (Slot(SlotOf(name))) {
        case Slot::Id: ok = ReadString(v, id); break;
        case Slot::Kind: d._kind = DrawingEnums::ReadKind(v); break;
        case Slot::T1: ok = DrawingWhole(v, d._t1); break;
        case Slot::Y1: ok = DrawingNumber(v, d._y1); break;
        case Slot::T2: ok = DrawingWhole(v, d._t2); break;
        case Slot::Y2: ok = DrawingNumber(v, d._y2); break;
        case Slot::Color: ok = DrawingColor(v, d._color); break;
        case Slot::Width: ok = DrawingNumber(v, d._width); break;
        case Slot::Levels: ok = ReadList(v, levels, [](const JsonElement& i) { return i.Double(); }); break;
        case Slot::Points: ok = ReadList(v, points, PointOf); break;
        case Slot::Style: d._style = DrawingEnums::ReadStyle(v); break;
        case Slot::Opacity: ok = DrawingNumber(v, d._opacity); break;
        case Slot::Fill: ok = DrawingColor(v, d._fill); break;
        case Slot::ExtendLeft: ok = DrawingFlag(v, d._extendLeft); break;
        case Slot::CenterColor: ok = DrawingColor(v, d._centerColor); break;
        case Slot::LabelColor: ok = DrawingColor(v, d._labelColor); break;
        case Slot::StopColor: ok = DrawingColor(v, d._stopColor); break;
        case Slot::TargetColor: ok = DrawingColor(v, d._targetColor); break;
        case Slot::ExtendRight: ok = DrawingFlag(v, d._extendRight); break;
        case Slot::Locked: ok = DrawingFlag(v, d._locked); break;
        case Slot::Hidden: ok = DrawingFlag(v, d._hidden); break;
        case Slot::Text: ok = ReadString(v, d._text); break;
        case Slot::FontSize: ok = DrawingNumber(v, d._fontSize); break;
        case Slot::Lots:
            if (v.IsNull()) {
                d._lots.reset();
            } else {
                d._lots = v.Double();
                ok = d._lots.has_value();
            }
            break;
        case Slot::MiddlePoint: ok = DrawingFlag(v, d._middlePoint); break;
        case Slot::PriceLabels: ok = DrawingFlag(v, d._priceLabels); break;
        case Slot::Stats: ok = ReadString(v, d._stats); break;
        case Slot::StatsPos: ok = ReadString(v, d._statsPos); break;
        case Slot::Bold: ok = DrawingFlag(v, d._bold); break;
        case Slot::Italic: ok = DrawingFlag(v, d._italic); break;
        case Slot::TextAlign: ok = ReadString(v, d._textAlign); break;
        case Slot::Tfs:
            ok = ReadList(v, tfs, [](const JsonElement& i) -> std::optional<QString> {
                if (i.IsNull())
                    return QString();
                return i.IsString() ? std::optional<QString>(i.String()) : std::nullopt;
            });
            break;
        case Slot::LevelColors: ok = ReadList(v, levelColors, ColorOf); break;
        case Slot::LevelsOff: ok = ReadList(v, levelsOff, [](const JsonElement& i) { return i.Bool(); }); break;
        case Slot::FibTrendLine: ok = DrawingFlag(v, d._fibTrendLine); break;
        case Slot::FibReverse: ok = DrawingFlag(v, d._fibReverse); break;
        case Slot::FibHidePrice: ok = DrawingFlag(v, d._fibHidePrice); break;
        case Slot::FibBackground: ok = DrawingFlag(v, d._fibBackground); break;
        case Slot::Count:
        default: unknown.append({name, v}); break;
        }
        if (!ok)
            return std::nullopt;
    }
    d._id = id.value_or(QString());
    if (levels)
        d._levels = std::make_shared<const QList<double>>(std::move(*levels));
    if (points)
        d._points = std::make_shared<const QList<DrawingPoint>>(std::move(*points));
    if (tfs)
        d._tfs = std::make_shared<const QList<QString>>(std::move(*tfs));
    if (levelColors)
        d._levelColors = std::make_shared<const QList<quint32>>(std::move(*levelColors));
    if (levelsOff)
        d._levelsOff = std::make_shared<const QList<bool>>(std::move(*levelsOff));
    if (!unknown.isEmpty())
        d._unknown = std::make_shared<const ChartDrawing::Members>(std::move(unknown));
    return d;
}

QByteArray DrawingsJson::WriteList(const DrawingList& list) {
    QByteArray out = "[";
    bool first = true;
    for (const ChartDrawing& d : list) {
        if (!IsStored(d.Kind()))
            continue;
        if (!first)
            out += ',';
        out += Write(d);
        first = false;
    }
    return out + ']';
}

QByteArray DrawingsJson::WriteDefaults(const DrawingDefaults& d) {
    io::JsonWriter w;
    w.BeginObject();
    w.Key("Color").Int(d.Color).Key("Width").Double(d.Width).Key("Style").String(DrawingEnums::StyleName(d.Style));
    w.Key("Opacity").Double(d.Opacity).Key("Fill").Int(d.Fill).Key("ExtendLeft").Bool(d.ExtendLeft);
    w.Key("ExtendRight").Bool(d.ExtendRight).Key("FontSize").Double(d.FontSize);
    w.EndObject();
    return w.Take();
}

std::optional<DrawingDefaults> DrawingsJson::ReadDefaults(const JsonElement& e) {
    if (!e.IsObject())
        return std::nullopt;
    // Only the eight members of a tool's style are read; a drawing's other members mean nothing here.
    DrawingDefaults d;
    for (const auto& [name, v] : e.Members()) {
        bool ok = true;
        switch (Slot(SlotOf(name))) {
        case Slot::Color: ok = DrawingColor(v, d.Color); break;
        case Slot::Width: ok = DrawingNumber(v, d.Width); break;
        case Slot::Style: d.Style = DrawingEnums::ReadStyle(v); break;
        case Slot::Opacity: ok = DrawingNumber(v, d.Opacity); break;
        case Slot::Fill: ok = DrawingColor(v, d.Fill); break;
        case Slot::ExtendLeft: ok = DrawingFlag(v, d.ExtendLeft); break;
        case Slot::ExtendRight: ok = DrawingFlag(v, d.ExtendRight); break;
        case Slot::FontSize: ok = DrawingNumber(v, d.FontSize); break;
        default: break;
        }
        if (!ok)
            return std::nullopt;
    }
    return d;
}

}  // namespace ondel::charting
