/*
 * Keeps one constant table of named colours, each with a dark and a light value, and looks entries
 * up by key. The value lookup goes through the pointer lookup, so both use the same exact,
 * case-sensitive match.
 */
#include "shared/theme/ThemeColours.h"

#include <array>
#include <cstring>
#include <stdexcept>
#include <string>

namespace ondel::theme {
namespace {

// The length is part of the type: a row too many does not compile, while a row too few leaves a
// last entry with a null Key that Find would hand to strcmp.
constexpr std::array<ThemeColour, 26> kThemeColours{{
    {"ColBg", 0xFF0A0C10, 0xFFF7F9FC},
    {"ColP0", 0xFF0D1015, 0xFFFFFFFF},
    {"ColP1", 0xFF12151B, 0xFFF2F5F9},
    {"ColP2", 0xFF171B22, 0xFFE9EDF3},
    {"ColLine", 0xFF1E232C, 0xFFD6DCE5},
    {"ColLine2", 0xFF171B22, 0xFFE3E8EF},
    {"ColRowLine", 0xFF2F3643, 0xFFC3CBD6},
    {"ColColLine", 0xFF2A303B, 0xFFCDD4DE},
    {"ColTxt", 0xFFD7DCE3, 0xFF1B2230},
    {"ColMut", 0xFF7C8593, 0xFF5A6474},
    {"ColDim", 0xFF737F92, 0xFF69707E},
    {"ColStale", 0xFF8B93A1, 0xFF6B7587},
    {"ColAccent", 0xFFF26A1B, 0xFFE8560F},
    {"ColAccent2", 0xFFFF9A4D, 0xFFF08A3E},
    {"ColAmber", 0xFFF5A623, 0xFF0F1420},
    {"ColAccentFill", 0xFFF5A623, 0xFFE8560F},
    {"ColUp", 0xFF4A7DD6, 0xFF2F6BD8},
    {"ColOk", 0xFF3DCC7E, 0xFF0E8140},
    {"ColCandleUp", 0xFF3DCC7E, 0xFF12A150},
    {"ColDown", 0xFFC84A4A, 0xFFC84A4A},
    {"ColHdr", 0xFFE8863A, 0xFF1B2230},
    {"ColGrid", 0xFF141922, 0xFFEAEEF3},
    {"ColChartPlaceholder", 0xFF161B24, 0xFFF2F4F7},
    {"ColBlue", 0xFF5B9CFF, 0xFF2F6FE0},
    {"ColPdh", 0xFF16C784, 0xFF0E9F6E},
    {"ColPdl", 0xFFEA3943, 0xFFD9303C},
}};

}  // namespace

std::span<const ThemeColour> ThemeColours::All() { return kThemeColours; }

// The result points into the constant table, so it stays valid for the whole run and is never
// freed by the caller.
const ThemeColour* ThemeColours::Find(const char* key) {
    for (const auto& c : kThemeColours)
        if (std::strcmp(c.Key, key) == 0)
            return &c;
    return nullptr;
}

quint32 ThemeColours::Of(const char* key, bool dark) {
    const ThemeColour* c = Find(key);
    // A misspelt key fails loudly here instead of painting with some default colour.
    if (!c)
        throw std::out_of_range("no theme colour " + std::string(key));
    return dark ? c->Dark : c->Light;
}

}  // namespace ondel::theme
