#pragma once

#include <QString>

#include <cstddef>
#include <iosfwd>

namespace ondel::charting {

enum class DrawMarkerKind { ArrowUp = 0, ArrowDown = 1, Flag = 2, Pin = 3, Dot = 4 };

// One glyph; (X, Y) is the arrow's tip, the flag pole's or pin's foot, or the dot's centre.
struct DrawMarker {
    DrawMarkerKind Kind = DrawMarkerKind::Dot;
    float X = 0;
    float Y = 0;
    int Role = 0;

    bool operator==(const DrawMarker& o) const {
        const auto same = [](float a, float b) { return a == b || (a != a && b != b); };
        return Kind == o.Kind && same(X, o.X) && same(Y, o.Y) && Role == o.Role;
    }
};

// Hashed as compared; the text form, "Type { Field = value, … }", is for test output.
size_t qHash(const DrawMarker& v, size_t seed = 0);
QString ToString(const DrawMarker& v);
void PrintTo(const DrawMarker& v, std::ostream* os);

}  // namespace ondel::charting
