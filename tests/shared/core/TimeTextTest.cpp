/*
 * Feeds a table of texts to TimeText::ParseUtc and expects for each either an exact UTC instant or
 * no value.
 */
#include "shared/core/TimeText.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace ondel::trading;

TEST(TimeText, ReadsServerTimesAsUtcInstants) {
    const auto utc = [](int h, int m, int s = 0, int ms = 0) {
        return QDateTime(QDate(2026, 3, 1), QTime(h, m, s, ms), QTimeZone::utc());
    };
    struct Case { QString text; std::optional<QDateTime> expected; };
    // Text without an offset is read as UTC; with one it is shifted, so 10:00 at -0230 becomes
    // 12:30. Digits past the milliseconds are accepted: .1234567 gives 123 ms. Impossible dates
    // and trailing letters give no value.
    const Case cases[] = {
        {"2026-03-01T12:30:15Z", utc(12, 30, 15)},
        {"2026-03-01T12:30:15", utc(12, 30, 15)},
        {" 2026-03-01 12:30 ", utc(12, 30)},
        {"2026-03-01", utc(0, 0)},
        {"2026-03-01T12:30:15.1234567Z", utc(12, 30, 15, 123)},
        {"2026-03-01T14:30:00+02:00", utc(12, 30)},
        {"2026-03-01T10:00:00-0230", utc(12, 30)},
        {"2026-03-01T12:30:15 Z", utc(12, 30, 15)},
        {"2026-02-30T00:00:00Z", std::nullopt},
        {"2026-03-01T25:00:00Z", std::nullopt},
        {"2026-03-01T12:30:15X", std::nullopt},
        {"01/03/2026", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(TimeText::ParseUtc(c.text), c.expected);
    }
}
