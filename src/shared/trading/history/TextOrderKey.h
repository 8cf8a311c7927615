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
    qsizetype Size = 0;
    bool Packed = true;  // false when one of the first 24 units is above one byte

    explicit TextOrderKey(const QString& text) : Text(&text), Size(text.size()) {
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

    // Units past the packed ones leave the words equal: the texts decide. Two texts packed whole with equal
    // words differ at most by trailing units 0 against the padding, so the longer is the greater (many rows
    // share one time, and comparing their texts again would cost a string compare per step).
    friend bool operator>(const TextOrderKey& a, const TextOrderKey& b) {
        if (a.Packed && b.Packed) {
            for (int i = 0; i < 3; ++i) {
                if (a.Words[i] != b.Words[i])
                    return a.Words[i] > b.Words[i];
            }
            if (a.Size <= 24 && b.Size <= 24)
                return a.Size > b.Size;
        }
        return *a.Text > *b.Text;
    }
};

}  // namespace ondel::trading
