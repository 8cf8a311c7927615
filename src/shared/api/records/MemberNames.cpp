/*
 * Builds the open-addressing table that Find probes, each slot holding a name's words and list
 * place.
 */
#include "shared/api/records/MemberNames.h"

#include <bit>

namespace ondel::api::fields {

MemberNames::MemberNames(std::initializer_list<std::string_view> names) : _names(names) {
    // At least four slots per name, so probes always meet an empty one. 16 names give 64 slots,
    // shift 58.
    uint32_t size = 16;
    while (size < 4 * _names.size())
        size *= 2;
    _mask = size - 1;
    _shift = 64 - std::countr_zero(size);
    _slots.assign(size, Entry());
    for (size_t n = 0; n < _names.size(); ++n) {
        const Words words = WordsOf(_names[n]);
        uint32_t i = Slot(words);
        while (_slots[i].at >= 0)
            i = (i + 1) & _mask;
        _slots[i] = Entry{words.head, words.tail, words.length, int32_t(n)};
    }
}

}  // namespace ondel::api::fields
