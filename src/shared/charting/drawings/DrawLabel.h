#pragma once

#include <QString>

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

}  // namespace ondel::charting
