/*
 * Reads an account's equity samples from a JSON answer, replacing missing or wrongly typed fields
 * with empty text or zero, and words the label for the day recording began.
 */
#include "shared/backoffice/statements/EquityLine.h"


#include <cmath>

namespace ondel::backoffice {

namespace {

QString LineText(const io::JsonElement& object, const char* key) {
    const io::JsonElement v = object.IsObject() ? object[key] : io::JsonElement();
    return v.IsString() ? v.String() : QString();
}

// A number, or a number written as a string; 0 otherwise.
double LineNumber(const io::JsonElement& object, const char* key) {
    const io::JsonElement v = object.IsObject() ? object[key] : io::JsonElement();
    // The text " 12.5 " gives 12.5, while text that is no number and values that are not finite
    // give 0.
    const auto d = v.IsNumber() ? v.Double() : v.IsString() ? io::ParseInvariantDouble(v.String().trimmed()) : std::nullopt;
    return d && std::isfinite(*d) ? *d : 0;
}

}  // namespace

QString EquityLine::SinceLabel() const {
    // At least ten characters are required, so the label does not show a cut-off yyyy-MM-dd date.
    return RecordedSince && RecordedSince->size() > 9 ? QStringLiteral("Equity recorded since ") + RecordedSince->left(10) : QString();
}

EquityLine EquityLine::FromJson(const io::JsonElement& answer) {
    EquityLine line;
    if (!answer.IsObject())
        return line;
    line.Kind = LineText(answer, "kind");
    const double days = LineNumber(answer, "days");
    // The bound keeps the rounded value inside int, whose maximum is 2147483647: 29.6 gives 30,
    // and 3e9 gives 0.
    line.Days = std::abs(days) < 2e9 ? int(std::nearbyint(days)) : 0;
    if (const io::JsonElement since = answer[u"recordedSince"]; since.IsString())
        line.RecordedSince = since.String();
    // An item that is no object still adds a point, with empty texts and zero equity.
    if (const io::JsonElement points = answer[u"points"]; points.IsArray())
        for (const io::JsonElement& e : points.Items())
            line.Points.append({LineText(e, "t"), LineNumber(e, "equity"), LineText(e, "source")});
    return line;
}

}  // namespace ondel::backoffice
