#pragma once

#include "shared/io/Json.h"

#include <optional>

namespace ondel::api {

// One candle of a candles answer; times in UTC milliseconds.
struct CandleRow {
    qint64 BucketStartMs = 0;
    double Open = 0;
    double High = 0;
    double Low = 0;
    double Close = 0;
    qint64 UpdatedAtMs = 0;
    qint64 Volume = 0;     // ticks in the candle

    bool operator==(const CandleRow&) const = default;

    // A candle has no meaning without its bucket: a row whose "bucketStart" is not a date-time text gives
    // nothing, and the caller then drops the whole answer.
    static std::optional<CandleRow> FromJson(const io::JsonElement& row);
};

}  // namespace ondel::api
