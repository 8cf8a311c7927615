/*
 * Cleans, writes and reads the canvas options, driven by one table that pairs a JSON key with a
 * pointer to the member it fills. ToJson, FromJson and WrongKind walk that table, so their keys
 * and types stay in step, while Normalized names the members by hand. Reading checks only the kind
 * of a value, so a caller that needs known choices and bounded numbers runs Normalized on the
 * result.
 */
#include "shared/charting/ChartCanvasOptions.h"

#include "shared/charting/ChartColor.h"

#include "shared/io/JsonWriter.h"
#include "shared/io/TypedJson.h"

#include <QStringList>

#include <algorithm>
#include <cmath>
#include <type_traits>
#include <variant>

namespace ondel::charting {

namespace {
// Gives back the list's own spelling, so "Gradient" becomes "gradient" and later exact
// comparisons, such as the one in ChartInk::DarkBackground, hold. The text is not trimmed first.
QString Choice(const QString& text, const QStringList& allowed, const QString& fallback) {
    for (const QString& a : allowed)
        if (text.compare(a, Qt::CaseInsensitive) == 0)
            return a;
    return fallback;
}

// Normalize answers null for a text that is no colour; here that becomes an empty, non-null text.
QString Colour(const QString& text) {
    const QString c = ChartColor::Normalize(text);
    return c.isNull() ? QStringLiteral("") : c;
}

using C = ChartCanvasOptions;
using CanvasMember = std::variant<bool C::*, QString C::*, int C::*, double C::*>;
struct CanvasField {
    const char* Key;
    CanvasMember M;
};
// A new option needs a row here to be written, read and checked, and a line in Normalized, which
// otherwise hands back its default. The rows also set the order of the written keys.
const CanvasField CanvasFields[] = {
    {"BgFollowTheme", &C::BgFollowTheme}, {"BgMode", &C::BgMode},         {"BgColor", &C::BgColor},
    {"BgColor2", &C::BgColor2},           {"GridV", &C::GridV},           {"GridH", &C::GridH},
    {"GridVColor", &C::GridVColor},       {"GridHColor", &C::GridHColor}, {"PaneSepColor", &C::PaneSepColor},
    {"CrossStyle", &C::CrossStyle},       {"CrossColor", &C::CrossColor}, {"Watermark", &C::Watermark},
    {"WatermarkText", &C::WatermarkText}, {"WatermarkColor", &C::WatermarkColor}, {"NavButtons", &C::NavButtons},
    {"PaneButtons", &C::PaneButtons},     {"ScaleTextSize", &C::ScaleTextSize}, {"ScaleTextColor", &C::ScaleTextColor},
    {"ScaleLines", &C::ScaleLines},       {"ScaleLineColor", &C::ScaleLineColor}, {"MarginTopPct", &C::MarginTopPct},
    {"MarginBottomPct", &C::MarginBottomPct}, {"RightBars", &C::RightBars},
};

// A clamp cannot bring a NaN into range, so non-finite values take the fallback first. Otherwise
// 55 becomes 40 and -3 becomes 0.
double Margin(double v, double fallback) { return std::isfinite(v) ? std::clamp(v, 0.0, 40.0) : fallback; }
}  // namespace

ChartCanvasOptions ChartCanvasOptions::Normalized() const {
    ChartCanvasOptions n;
    n.BgFollowTheme = BgFollowTheme;
    // The fallback is read from n while it still holds the member's default, so an unknown choice
    // ends at that default.
    n.BgMode = Choice(BgMode, {"solid", "gradient"}, n.BgMode);
    n.BgColor = Colour(BgColor);
    n.BgColor2 = Colour(BgColor2);
    n.GridV = GridV;
    n.GridH = GridH;
    n.GridVColor = Colour(GridVColor);
    n.GridHColor = Colour(GridHColor);
    n.PaneSepColor = Colour(PaneSepColor);
    n.CrossStyle = Choice(CrossStyle, {"dashed", "dotted", "solid"}, n.CrossStyle);
    n.CrossColor = Colour(CrossColor);
    n.Watermark = Watermark;
    n.WatermarkText = Choice(WatermarkText, {"symbol", "symbol-tf"}, n.WatermarkText);
    n.WatermarkColor = Colour(WatermarkColor);
    n.NavButtons = Choice(NavButtons, {"always", "hover", "never"}, n.NavButtons);
    n.PaneButtons = Choice(PaneButtons, {"hover", "always", "never"}, n.PaneButtons);
    n.ScaleTextSize = std::clamp(ScaleTextSize, 9, 16);
    n.ScaleTextColor = Colour(ScaleTextColor);
    n.ScaleLines = ScaleLines;
    n.ScaleLineColor = Colour(ScaleLineColor);
    n.MarginTopPct = Margin(MarginTopPct, DefaultMarginTopPct);
    n.MarginBottomPct = Margin(MarginBottomPct, DefaultMarginBottomPct);
    // Both infinities and NaN give 0 here; only a finite number above 500 is cut to 500.
    n.RightBars = (!std::isfinite(RightBars) || RightBars < 0) ? 0 : std::min(RightBars, 500.0);
    return n;
}

QByteArray ChartCanvasOptions::ToJson() const {
    io::JsonWriter w;
    w.BeginObject();
    for (const CanvasField& f : CanvasFields) {
        w.Key(QLatin1String(f.Key));
        // The final branch takes the member as a double, so another type in CanvasMember needs its
        // own branch before it, or std::get throws.
        if (auto b = std::get_if<bool C::*>(&f.M))
            w.Bool(this->*(*b));
        else if (auto t = std::get_if<QString C::*>(&f.M))
            w.String(this->*(*t));
        else if (auto i = std::get_if<int C::*>(&f.M))
            w.Int(this->*(*i));
        else
            w.Double(this->*std::get<double C::*>(f.M));
    }
    w.EndObject();
    return w.Take();
}

QByteArray ChartCanvasOptions::ToJsonKeeping(const io::JsonElement& read) const {
    const io::JsonElement own = io::ParseJson(ToJson());
    io::JsonWriter w;
    w.BeginObject();
    for (const auto& [key, value] : own.Members())
        w.Key(key).Element(value);
    if (read.IsObject())
        for (const auto& [key, value] : read.Members()) {
            // Known keys of the read object were already written from this record; passing them on
            // too would put the same key in twice. The comparison is case-sensitive.
            const bool known = std::any_of(std::begin(CanvasFields), std::end(CanvasFields),
                                           [&](const CanvasField& f) { return key == QLatin1String(f.Key); });
            if (!known)
                w.Key(key).Element(value);
        }
    w.EndObject();
    return w.Take();
}

QString ChartCanvasOptions::WrongKind(const io::JsonElement& json) {
    if (!json.IsObject())
        return {};
    for (const CanvasField& f : CanvasFields) {
        const io::JsonElement v = json.Get(QLatin1String(f.Key));
        // A missing member is no misfit: FromJson leaves it at its default.
        if (v.IsUndefined())
            continue;
        // The settings file's own typed reading, member by member.
        const QString why = std::visit(
            [&v](auto member) {
                using T = std::remove_cvref_t<decltype(std::declval<C>().*member)>;
                // T comes from the member pointer, so the check applied to a value follows the
                // type declared in the struct.
                return io::TypedMisfit<T>(v);
            },
            f.M);
        if (!why.isEmpty())
            return QLatin1String(f.Key) + QLatin1String(": ") + why;
    }
    return {};
}

ChartCanvasOptions ChartCanvasOptions::FromJson(const io::JsonElement& json) {
    ChartCanvasOptions c;
    if (!json.IsObject())
        return c;
    for (const CanvasField& f : CanvasFields) {
        const io::JsonElement v = json.Get(QLatin1String(f.Key));
        if (auto b = std::get_if<bool C::*>(&f.M)) {
            if (v.IsBool())
                c.*(*b) = *v.Bool();
        } else if (auto t = std::get_if<QString C::*>(&f.M)) {
            if (v.IsString())
                c.*(*t) = v.String();
        } else if (auto i = std::get_if<int C::*>(&f.M)) {
            // The bounds are tested before the cast, because converting a double outside the range
            // of int is undefined. A fraction is dropped, so 12.7 is read as 12, although
            // WrongKind reports it.
            if (const auto d = v.Double(); d && *d >= -1e6 && *d <= 1e6)
                c.*(*i) = int(*d);
        } else if (const auto d = v.Double()) {
            c.*std::get<double C::*>(f.M) = *d;
        }
    }
    return c;
}

}  // namespace ondel::charting
