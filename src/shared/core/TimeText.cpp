/*
 * Turns a date or date-time text into an instant by moving a position through a trimmed view of
 * it. ParseUtcMs reads the date, then an optional time, fraction and offset in that order, and
 * refuses anything left over; ParseUtc only wraps its result, so both accept the same texts.
 */
#include "shared/core/TimeText.h"

#include <QTimeZone>

namespace ondel::core {

namespace {

// Reads `count` digits at `pos`; -1 when any is not a digit.
int Digits(QStringView s, qsizetype pos, int count) {
    if (pos + count > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < count; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

}  // namespace

// Sorting and range checks read thousands of these, so the shape is read by hand rather than by a regex.
std::optional<qint64> TimeText::ParseUtcMs(const QString& text) {
    const QStringView s = QStringView(text).trimmed();
    const int year = Digits(s, 0, 4), month = Digits(s, 5, 2), day = Digits(s, 8, 2);
    // A day that was read proves at least ten characters, so s[4] and s[7] exist; these tests have
    // to come after the digit tests.
    if (year < 0 || month < 0 || day < 0 || s[4] != u'-' || s[7] != u'-')
        return std::nullopt;
    qsizetype pos = 10;
    int hour = 0, minute = 0, second = 0, ms = 0;
    if (pos < s.size() && (s[pos] == u'T' || s[pos] == u' ')) {
        hour = Digits(s, pos + 1, 2);
        minute = Digits(s, pos + 4, 2);
        if (hour < 0 || minute < 0 || s[pos + 3] != u':')
            return std::nullopt;
        pos += 6;
        if (pos < s.size() && s[pos] == u':') {
            second = Digits(s, pos + 1, 2);
            if (second < 0)
                return std::nullopt;
            pos += 3;
            if (pos < s.size() && s[pos] == u'.') {
                ++pos;
                int n = 0;
                while (pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9') {
                    // Digits past the third are counted but cut off, not rounded: ".1239" gives
                    // 123 ms.
                    if (n < 3)
                        ms = ms * 10 + (s[pos].unicode() - u'0');
                    ++n;
                    ++pos;
                }
                if (n == 0 || n > 9)
                    return std::nullopt;
                // A short fraction is scaled up: ".5" reads as 5 and becomes 500.
                for (int i = n; i < 3; ++i)
                    ms *= 10;
            }
        }
    }
    while (pos < s.size() && s[pos].isSpace())
        ++pos;
    int offsetSeconds = 0;
    if (pos < s.size()) {
        const QChar sign = s[pos];
        if ((sign == u'Z' || sign == u'z') && pos + 1 == s.size()) {
            // UTC
        } else if (sign == u'+' || sign == u'-') {
            const int oh = Digits(s, pos + 1, 2);
            qsizetype mpos = pos + 3;
            if (mpos < s.size() && s[mpos] == u':')
                ++mpos;
            const int om = Digits(s, mpos, 2);
            // The offset's minutes are required and must end the text: "+0530" and "+05:30" pass,
            // "+05" does not.
            if (oh < 0 || om < 0 || mpos + 2 != s.size() || oh > 23 || om > 59)
                return std::nullopt;
            offsetSeconds = (oh * 3600 + om * 60) * (sign == u'-' ? -1 : 1);
        } else {
            return std::nullopt;
        }
    }
    const QDate date(year, month, day);
    // Two digits can hold up to 99, so the time is bounded here; a leap second (60) is refused.
    if (!date.isValid() || hour > 23 || minute > 59 || second > 59)
        return std::nullopt;
    constexpr qint64 UnixEpochJulianDay = 2440588;
    // Local time ahead of UTC has a positive offset, hence the subtraction:
    // "1970-01-02T01:00+01:00" is 86400 + 3600 - 3600 = 86400 s, returned as 86400000 ms.
    const qint64 seconds = (date.toJulianDay() - UnixEpochJulianDay) * 86400 + hour * 3600 + minute * 60 + second - offsetSeconds;
    return seconds * 1000 + ms;
}

std::optional<QDateTime> TimeText::ParseUtc(const QString& text) {
    const auto ms = ParseUtcMs(text);
    if (!ms)
        return std::nullopt;
    return QDateTime::fromMSecsSinceEpoch(*ms, QTimeZone::utc());
}

}  // namespace ondel::core
