#pragma once

#include <QtGlobal>

#include <span>

namespace ondel::theme {

// One theme colour by name, per variant.
struct ThemeColour {
    const char* Key;
    quint32 Dark;
    quint32 Light;
};

// The terminal's theme colours in document order: the one table both the palettes for painting code and
// the view tokens are built from.
class ThemeColours {
public:
    static std::span<const ThemeColour> All();
    // nullptr for a key the table does not hold.
    static const ThemeColour* Find(const char* key);
    // The colour of a key the table must hold (throws std::out_of_range otherwise).
    static quint32 Of(const char* key, bool dark);
};

}  // namespace ondel::theme
