#pragma once

#include <cstdint>
#include <cstring>
#include <string_view>

namespace ondel::api::fields {

// A short text's first and last eight bytes (of a shorter one: its first and last four, or its first, middle and
// last byte) and its length: with the length they spell a text of up to 16 bytes whole, so a table keyed by them
// compares only a longer text's middle.
struct TextWords {
    uint64_t head = 0;
    uint64_t tail = 0;
    uint32_t length = 0;

    // Fixed-size loads only: a copy of a variable length is a call.
    [[gnu::always_inline]] static TextWords Of(std::string_view text) {
        TextWords w;
        const size_t length = text.size();
        const char* const p = text.data();
        w.length = uint32_t(length);
        if (length >= 8) {
            std::memcpy(&w.head, p, 8);
            std::memcpy(&w.tail, p + length - 8, 8);
        } else if (length >= 4) {
            uint32_t first = 0;
            uint32_t last = 0;
            std::memcpy(&first, p, 4);
            std::memcpy(&last, p + length - 4, 4);
            w.head = first | (uint64_t(last) << 32);
        } else if (length > 0) {
            w.head = uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[length / 2])) << 8) | (uint64_t(uint8_t(p[length - 1])) << 16);
        }
        return w;
    }

    // The words mixed for a table's slot (its top bits).
    uint64_t Mixed() const { return (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ length) * 0xFF51AFD7ED558CCDull; }
};

}  // namespace ondel::api::fields
