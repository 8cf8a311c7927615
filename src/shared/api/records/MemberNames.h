#pragma once

#include "shared/api/records/TextWords.h"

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
    using Words = TextWords;
    struct Entry {
        uint64_t head = 0;
        uint64_t tail = 0;
        uint32_t length = 0;
        int32_t at = -1;
    };
    static Words WordsOf(std::string_view name) { return TextWords::Of(name); }
    uint32_t Slot(const Words& w) const {
        // The words and the length tell the names of one record apart; a clash only costs a step of the probe.
        return uint32_t(w.Mixed() >> _shift) & _mask;
    }

    std::vector<std::string_view> _names;
    std::vector<Entry> _slots;
    uint32_t _mask = 0;
    int _shift = 0;
};

}  // namespace ondel::api::fields
