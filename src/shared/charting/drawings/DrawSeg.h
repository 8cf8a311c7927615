#pragma once

#include <QString>

#include <cstddef>
#include <iosfwd>

namespace ondel::charting {

// A straight segment in pixels, or a rectangle given by two opposite corners.
struct DrawSeg {
    float X1 = 0, Y1 = 0, X2 = 0, Y2 = 0;

    bool operator==(const DrawSeg& o) const {
        const auto same = [](float a, float b) { return a == b || (a != a && b != b); };
        return same(X1, o.X1) && same(Y1, o.Y1) && same(X2, o.X2) && same(Y2, o.Y2);
    }
};

// Hashed as compared; the text form, "Type { Field = value, … }", is for test output.
size_t qHash(const DrawSeg& v, size_t seed = 0);
QString ToString(const DrawSeg& v);
void PrintTo(const DrawSeg& v, std::ostream* os);

}  // namespace ondel::charting
