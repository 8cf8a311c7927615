#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <utility>

namespace ondel::api {

// The values made for the last N keys, for work that the same few keys ask for again and again (the polls'
// addresses). Not shared between threads: keep one per thread (thread_local).
template <typename Key, typename Value, std::size_t N = 8>
class Recent {
public:
    // The kept value of a key equal to this one, or make(key), kept in place of the oldest.
    template <typename Make>
    Value Get(const Key& key, Make&& make) {
        for (std::size_t i = 0; i < _filled; ++i)
            if (_entries[i].first == key)
                return _entries[i].second;
        Value value = make(key);
        _entries[_next] = {key, value};
        _next = (_next + 1) % N;
        _filled = std::min(_filled + 1, N);
        return value;
    }

private:
    std::array<std::pair<Key, Value>, N> _entries{};
    std::size_t _next = 0;
    std::size_t _filled = 0;
};

}  // namespace ondel::api
