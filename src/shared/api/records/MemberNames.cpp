#include "shared/api/records/MemberNames.h"

#include <bit>
#include <cstring>

namespace ondel::api::fields {

MemberNames::MemberNames(std::initializer_list<std::string_view> names) : _names(names) {
    uint32_t size = 16;
    while (size < 4 * _names.size())
        size *= 2;
    _mask = size - 1;
    _shift = 64 - std::countr_zero(size);
    _slots.assign(size, int16_t(-1));
    for (size_t n = 0; n < _names.size(); ++n) {
        uint32_t i = Slot(_names[n]);
        while (_slots[i] >= 0)
            i = (i + 1) & _mask;
        _slots[i] = int16_t(n);
    }
}

uint32_t MemberNames::Slot(std::string_view name) const {
    // The first and last eight bytes and the length tell the names of one record apart; a clash only
    // costs a step of the probe.
    uint64_t head = 0;
    uint64_t tail = 0;
    const size_t length = name.size();
    const char* const p = name.data();
    // Fixed-size loads only: a copy of a variable length is a call.
    if (length >= 8) {
        std::memcpy(&head, p, 8);
        std::memcpy(&tail, p + length - 8, 8);
    } else if (length >= 4) {
        uint32_t first = 0;
        uint32_t last = 0;
        std::memcpy(&first, p, 4);
        std::memcpy(&last, p + length - 4, 4);
        head = first | (uint64_t(last) << 32);
    } else if (length > 0) {
        head = uint64_t(uint8_t(p[0])) | (uint64_t(uint8_t(p[length / 2])) << 8) | (uint64_t(uint8_t(p[length - 1])) << 16);
    }
    const uint64_t mixed = (head ^ (tail * 0x9E3779B97F4A7C15ull) ^ length) * 0xFF51AFD7ED558CCDull;
    return uint32_t(mixed >> _shift) & _mask;
}

}  // namespace ondel::api::fields
