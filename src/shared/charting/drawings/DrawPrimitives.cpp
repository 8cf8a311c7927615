/*
 * Gives four drawing primitives a hash that agrees with their operator== and a readable text form.
 * Exact members go through qHashMulti, while the float members of segments, labels and markers go
 * one at a time through HashFloat, because their comparison counts NaN as equal to NaN. For text,
 * ToString turns the fields into strings, Record joins them and PrintTo writes the result to a
 * stream. A field added to a primitive has to be added to its operator==, qHash and ToString
 * together.
 */
#include "shared/charting/drawings/DrawFill.h"
#include "shared/charting/drawings/DrawLabel.h"
#include "shared/charting/drawings/DrawMarker.h"
#include "shared/charting/drawings/DrawSeg.h"

#include <QHashFunctions>

#include <charconv>
#include <cmath>
#include <ostream>

namespace ondel::charting {

namespace {

// Equal floats hash alike: every NaN is one value and −0 is 0.
size_t HashFloat(float v, size_t seed) {
    // NaN has many bit patterns, so all are hashed from one constant. The global qHash is named
    // explicitly because the overloads in this namespace hide it.
    if (std::isnan(v))
        return ::qHash(0x7FC00000u, seed);
    return ::qHash(v == 0 ? 0.0f : v, seed);
}

// The shortest text that reads back as the same float.
QString Num(float v) {
    if (std::isnan(v))
        return QStringLiteral("NaN");
    char buffer[32];
    // The shortest form of a float fits well within 32 characters, so the error code is not read.
    // to_chars writes no terminating zero, hence the explicit length. 0.1f gives 0.1.
    const auto end = std::to_chars(buffer, buffer + sizeof buffer, v).ptr;
    return QString::fromLatin1(buffer, int(end - buffer));
}

QString Flag(bool v) { return v ? QStringLiteral("True") : QStringLiteral("False"); }

// The separator goes before each field but the first: X1 = 1 and Y1 = 2 give "DrawSeg { X1 = 1, Y1
// = 2 }".
QString Record(const char* type, std::initializer_list<std::pair<const char*, QString>> fields) {
    QString s = QString::fromLatin1(type) + QStringLiteral(" { ");
    bool first = true;
    for (const auto& [name, value] : fields) {
        if (!first)
            s += QStringLiteral(", ");
        first = false;
        s += QString::fromLatin1(name) + QStringLiteral(" = ") + value;
    }
    return s + QStringLiteral(" }");
}

QString KindName(DrawMarkerKind k) {
    switch (k) {
    case DrawMarkerKind::ArrowUp: return QStringLiteral("ArrowUp");
    case DrawMarkerKind::ArrowDown: return QStringLiteral("ArrowDown");
    case DrawMarkerKind::Flag: return QStringLiteral("Flag");
    case DrawMarkerKind::Pin: return QStringLiteral("Pin");
    case DrawMarkerKind::Dot: return QStringLiteral("Dot");
    }
    // Reached only by a value outside the enumeration. With no default case above, a compiler can
    // warn when a new kind has no name.
    return QString::number(int(k));
}

}  // namespace

size_t qHash(const DrawSeg& v, size_t seed) {
    // Each hash seeds the next, so order counts: a segment with its ends swapped is a different
    // value here, as it is in operator==.
    for (float f : {v.X1, v.Y1, v.X2, v.Y2})
        seed = HashFloat(f, seed);
    return seed;
}

QString ToString(const DrawSeg& v) {
    return Record("DrawSeg", {{"X1", Num(v.X1)}, {"Y1", Num(v.Y1)}, {"X2", Num(v.X2)}, {"Y2", Num(v.Y2)}});
}

// The vertex list is hashed by identity, as it is compared.
size_t qHash(const DrawFill& v, size_t seed) {
    // Copies of a QList share their data until one is written to, so a copied fill hashes alike
    // and one built apart from equal numbers does not. Writing to a shared Xy moves it to a new
    // address, so a fill used as a hash key must not be changed.
    return qHashMulti(seed, quintptr(v.Xy.constData()), v.Xy.size(), v.Role);
}

QString ToString(const DrawFill& v) {
    QString xy = QStringLiteral("[");
    for (qsizetype i = 0; i < v.Xy.size(); ++i)
        xy += (i ? QStringLiteral(", ") : QString()) + Num(v.Xy[i]);
    return Record("DrawFill", {{"Xy", xy + u']'}, {"Role", QString::number(v.Role)}});
}

size_t qHash(const DrawLabel& v, size_t seed) {
    seed = qHashMulti(seed, v.Text, v.Align, v.Plate, v.Role, v.Bold, v.Italic, v.Tag);
    for (float f : {v.X, v.Y, v.Size})
        seed = HashFloat(f, seed);
    return seed;
}

QString ToString(const DrawLabel& v) {
    return Record("DrawLabel", {{"Text", v.Text},
                                {"X", Num(v.X)},
                                {"Y", Num(v.Y)},
                                {"Align", QString::number(v.Align)},
                                {"Plate", Flag(v.Plate)},
                                {"Role", QString::number(v.Role)},
                                {"Size", Num(v.Size)},
                                {"Bold", Flag(v.Bold)},
                                {"Italic", Flag(v.Italic)},
                                {"Tag", Flag(v.Tag)}});
}

size_t qHash(const DrawMarker& v, size_t seed) {
    seed = qHashMulti(seed, int(v.Kind), v.Role);
    for (float f : {v.X, v.Y})
        seed = HashFloat(f, seed);
    return seed;
}

QString ToString(const DrawMarker& v) {
    return Record("DrawMarker", {{"Kind", KindName(v.Kind)}, {"X", Num(v.X)}, {"Y", Num(v.Y)}, {"Role", QString::number(v.Role)}});
}

// GoogleTest finds these overloads by name in the type's own namespace when it prints a value.
void PrintTo(const DrawSeg& v, std::ostream* os) { *os << ToString(v).toStdString(); }
void PrintTo(const DrawFill& v, std::ostream* os) { *os << ToString(v).toStdString(); }
void PrintTo(const DrawLabel& v, std::ostream* os) { *os << ToString(v).toStdString(); }
void PrintTo(const DrawMarker& v, std::ostream* os) { *os << ToString(v).toStdString(); }

}  // namespace ondel::charting
