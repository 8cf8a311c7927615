#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace ondel::api::fields {

// The member names a record reads, found in one probe, so that a reader walks a row's members once and
// switches on the name's place in the list. Made once per record (a function-local static).
class MemberNames {
public:
    MemberNames(std::initializer_list<std::string_view> names);
    // The name's place in the list, or -1.
    int Find(std::string_view name) const {
        const Words words = WordsOf(name);
        for (uint32_t i = Slot(words);; i = (i + 1) & _mask) {
            const Entry& entry = _slots[i];
            if (entry.at < 0)
                return -1;
            // A name of up to 16 bytes is wholly in its words; only a longer one compares its middle.
            if (entry.head == words.head && entry.tail == words.tail && entry.length == words.length &&
                (words.length <= 16 || std::memcmp(_names[size_t(entry.at)].data(), name.data(), name.size()) == 0))
                return entry.at;
        }
    }

private:
    // The first and last eight bytes of a name (of a shorter one, all of its bytes) and its length.
    struct Words {
        uint64_t head = 0;
        uint64_t tail = 0;
        uint32_t length = 0;
    };
    struct Entry {
        uint64_t head = 0;
        uint64_t tail = 0;
        uint32_t length = 0;
        int32_t at = -1;
    };
    // Fixed-size loads only: a copy of a variable length is a call.
    [[gnu::always_inline]] static Words WordsOf(std::string_view name) {
        Words w;
        const size_t length = name.size();
        const char* const p = name.data();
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
    uint32_t Slot(const Words& w) const {
        // The words and the length tell the names of one record apart; a clash only costs a step of the probe.
        const uint64_t mixed = (w.head ^ (w.tail * 0x9E3779B97F4A7C15ull) ^ w.length) * 0xFF51AFD7ED558CCDull;
        return uint32_t(mixed >> _shift) & _mask;
    }

    std::vector<std::string_view> _names;
    std::vector<Entry> _slots;
    uint32_t _mask = 0;
    int _shift = 0;
};

}  // namespace ondel::api::fields
