#pragma once

#include <QString>

#include <algorithm>
#include <cstdint>

namespace ondel::trading {

// A text's order for sorting many rows by a time text: the first 24 UTF-16 units packed one byte each
// into three words, so that most comparisons are three integer compares instead of a string compare.
// Orders exactly as QString's comparison does.
struct TextOrderKey {
    const QString* Text = nullptr;
    std::uint64_t Words[3] = {};
    bool Packed = true;  // false when one of the first 24 units is above one byte

    explicit TextOrderKey(const QString& text) : Text(&text) {
        const qsizetype n = std::min<qsizetype>(text.size(), 24);
        const char16_t* units = reinterpret_cast<const char16_t*>(text.constData());
        for (qsizetype i = 0; i < n; ++i) {
            if (units[i] > 0xFF) {
                Packed = false;
                return;
            }
            Words[i / 8] |= std::uint64_t(units[i]) << (56 - 8 * (i % 8));
        }
    }

    // Units past the packed ones, or a unit 0 against the padding, leave the words equal: the texts decide.
    friend bool operator>(const TextOrderKey& a, const TextOrderKey& b) {
        if (a.Packed && b.Packed) {
            for (int i = 0; i < 3; ++i) {
                if (a.Words[i] != b.Words[i])
                    return a.Words[i] > b.Words[i];
            }
        }
        return *a.Text > *b.Text;
    }
};

}  // namespace ondel::trading
