#pragma once

#include <QList>
#include <QString>

#include <cstddef>
#include <iosfwd>

namespace ondel::charting {

// A filled closed polygon: vertices as x, y pairs, and a colour role (0 own colour, 1 stop or loss side,
// 2 target or profit side, 3 live profit shade, 4 live loss shade).
struct DrawFill {
    QList<float> Xy;
    int Role = 0;

    // The vertex list by identity: two fills are equal only when they share it.
    bool operator==(const DrawFill& o) const {
        return Xy.constData() == o.Xy.constData() && Xy.size() == o.Xy.size() && Role == o.Role;
    }
};

// Hashed as compared; the text form, "Type { Field = value, … }", is for test output.
size_t qHash(const DrawFill& v, size_t seed = 0);
QString ToString(const DrawFill& v);
void PrintTo(const DrawFill& v, std::ostream* os);

}  // namespace ondel::charting
