#pragma once

#include <cstdint>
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
        for (uint32_t i = Slot(name);; i = (i + 1) & _mask) {
            const int16_t at = _slots[i];
            if (at < 0 || _names[size_t(at)] == name)
                return at;
        }
    }

private:
    uint32_t Slot(std::string_view name) const;
    std::vector<std::string_view> _names;
    std::vector<int16_t> _slots;
    uint32_t _mask = 0;
    int _shift = 0;
};

}  // namespace ondel::api::fields
