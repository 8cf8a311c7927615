#pragma once

#include <QString>

#include <cstddef>
#include <iosfwd>

namespace ondel::charting {

// One text label: X is its left edge (Align 0), centre (1) or right edge (2), Y its baseline. A tag is a
// position tool's fixed-height plate (PositionTag). Size 0 means the painter's default.
struct DrawLabel {
    QString Text;
    float X = 0;
    float Y = 0;
    int Align = 0;
    bool Plate = false;
    int Role = 0;
    float Size = 0;
    bool Bold = false;
    bool Italic = false;
    bool Tag = false;

    bool operator==(const DrawLabel& o) const {
        const auto same = [](float a, float b) { return a == b || (a != a && b != b); };
        return Text == o.Text && same(X, o.X) && same(Y, o.Y) && Align == o.Align && Plate == o.Plate &&
               Role == o.Role && same(Size, o.Size) && Bold == o.Bold && Italic == o.Italic && Tag == o.Tag;
    }
};

// Hashed as compared; the text form, "Type { Field = value, … }", is for test output.
size_t qHash(const DrawLabel& v, size_t seed = 0);
QString ToString(const DrawLabel& v);
void PrintTo(const DrawLabel& v, std::ostream* os);

}  // namespace ondel::charting
