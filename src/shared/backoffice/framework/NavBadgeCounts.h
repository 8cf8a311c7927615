#pragma once

#include "shared/io/Json.h"

#include <QString>

#include <optional>

namespace ondel::backoffice {

// The counters beside the back-office navigation entries. An absent count means the server gave no usable
// one, which is not 0.
struct NavBadgeCounts {
    std::optional<int> Deal;
    std::optional<int> Apr;
    std::optional<int> Rdr;
    std::optional<int> Kyc;
    std::optional<int> Lar;
    std::optional<int> Dep;
    int Unread = 0;
    QString ComputedAt;
    std::optional<int> Lev;
    std::optional<int> Ipr;

    bool operator==(const NavBadgeCounts&) const = default;
    // A count only for a JSON number written as a whole 32-bit literal (no fraction, no exponent); a number
    // sent as text does not count.
    static NavBadgeCounts FromJson(const io::JsonElement& o);
};

}  // namespace ondel::backoffice
