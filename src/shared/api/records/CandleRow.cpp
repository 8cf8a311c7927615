/*
 * Converts one candle row, with times turned into UTC milliseconds; only an unreadable bucket
 * start rejects the row.
 */
#include "shared/api/records/CandleRow.h"

#include "shared/api/records/RecordFields.h"

namespace ondel::api {

std::optional<CandleRow> CandleRow::FromJson(const io::JsonElement& row) {
    using namespace fields;
    const io::JsonElement bucket = row.Get(u"bucketStart");
    const auto start = bucket.IsString() ? ParseUtc(bucket.String()) : std::nullopt;
    if (!start)
        return std::nullopt;
    CandleRow c;
    c.BucketStartMs = start->toMSecsSinceEpoch();
    c.Open = Number(row, u"open");
    c.High = Number(row, u"high");
    c.Low = Number(row, u"low");
    c.Close = Number(row, u"close");
    // A missing or unreadable update time is tolerated and stays 0.
    if (const io::JsonElement updated = row.Get(u"updatedAt"); updated.IsString())
        if (const auto at = ParseUtc(updated.String()))
            c.UpdatedAtMs = at->toMSecsSinceEpoch();
    // A negative tick count is raised to 0, so -3 gives a volume of 0.
    c.Volume = std::max<qint64>(0, TruncateToInt64(Number(row, u"tickVolume")));
    return c;
}

}  // namespace ondel::api
