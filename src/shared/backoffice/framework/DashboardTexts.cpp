/*
 * Turns dashboard figures and server time stamps into short texts and picks the tone of money
 * values. The Online and Feed texts fall back to the word in Unavailable when a reading is absent
 * or not usable. DayTime, and DateOf when no written date leads the text, go through ParseUtc,
 * which tries a fast hand-written reader, then Qt's ISO reader, then a list of written formats.
 * MoneyTone::Of works from the number, and Neutral then corrects a tone by the text actually
 * shown.
 */
#include "shared/backoffice/framework/DashboardTexts.h"

#include "shared/core/Decimal.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <QTimeZone>

#include <cmath>

namespace ondel::backoffice {

QString DashInsightText::Label(const QString& range) { return range.isEmpty() ? QStringLiteral("7D") : range.toUpper(); }

QString DashInsightText::Online(const std::optional<DashOnline>& online) {
    if (!online || !online->Ok())
        return Unavailable;
    return core::Decimal::Format(double(online->Count), u"#,##0");
}

QString DashInsightText::Feed(const std::optional<DashFeedStatus>& feed) {
    if (!feed)
        return Unavailable;
    const QString counts = QStringLiteral(" \u00B7 %1 of %2 symbols ticking").arg(feed->SymbolsTicking).arg(feed->SymbolsTotal);
    // An exact, case-sensitive match: another status gives Unavailable even when the counts are
    // present. FeedTip tests the same two words, so a new status belongs in both.
    if (feed->Status == u"LIVE")
        return QStringLiteral("Live") + counts;
    if (feed->Status == u"QUIET")
        return QStringLiteral("Quiet") + counts;
    return Unavailable;
}

QString DashInsightText::FeedTip(const std::optional<DashFeedStatus>& feed) {
    if (feed && (feed->Status == u"LIVE" || feed->Status == u"QUIET")) {
        // Widened before subtracting so the difference can't overflow. With 47 of 50 ticking it is
        // 3; a negative result reads as nothing missing.
        const qint64 missing = qint64(feed->SymbolsTotal) - feed->SymbolsTicking;
        if (missing <= 0)
            return QStringLiteral("Every symbol is ticking. Click to open Price feed health");
        return QStringLiteral("%1 of %2 symbols are not ticking. Click to open Price feed health, which lists each one.")
            .arg(missing)
            .arg(feed->SymbolsTotal);
    }
    return QStringLiteral("Click to open Price feed health");
}

QString DashInsightText::Signed(double x) {
    return (x < 0 ? QString(QChar(core::Decimal::TrueMinus)) : QString()) + core::Decimal::Format(std::fabs(x), u"#,##0.00");
}

QString DashInsightText::Amounts(const QList<DashAmt>& amounts) {
    if (amounts.isEmpty())
        return QStringLiteral("0.00");
    // A lone USD amount goes without its code, while a lone 5 EUR gives "5.00 EUR". List order is
    // kept and repeated currencies are not merged.
    if (amounts.size() == 1 && amounts.front().Currency == u"USD")
        return Signed(amounts.front().Amount);
    QStringList parts;
    for (const DashAmt& a : amounts)
        parts << Signed(a.Amount) + u' ' + a.Currency;
    return parts.join(QStringLiteral(" \u00B7 "));
}

namespace {

// The server's usual stamp, "yyyy-MM-ddTHH:mm:ss" with optional fractions and "Z" or "±hh:mm", read without
// Qt's general parser (lists of thousands of rows read one per row); anything else goes the general way.
QDateTime DayFastIso(QStringView t) {
    const auto digits = [&t](qsizetype from, qsizetype count, int& out) {
        out = 0;
        for (qsizetype i = from; i < from + count; ++i) {
            // The length test comes first, so t[i] is not read past the end. Comparing with '0' to
            // '9' admits ASCII digits only, where isDigit would take other scripts too.
            if (i >= t.size() || t[i] < u'0' || t[i] > u'9')
                return false;
            out = out * 10 + (t[i].unicode() - u'0');
        }
        return true;
    };
    int y, mo, d, h, mi, sec;
    if (t.size() < 19 || t[4] != u'-' || t[7] != u'-' || t[10] != u'T' || t[13] != u':' || t[16] != u':' || !digits(0, 4, y) ||
        !digits(5, 2, mo) || !digits(8, 2, d) || !digits(11, 2, h) || !digits(14, 2, mi) || !digits(17, 2, sec))
        return {};
    qsizetype i = 19;
    int ms = 0;
    if (i < t.size() && t[i] == u'.') {
        int scale = 100;
        ++i;
        const qsizetype start = i;
        for (; i < t.size() && t[i] >= u'0' && t[i] <= u'9'; ++i) {
            // ".5" gives 500 ms and ".123456" gives 123: after three digits scale is 0, so the
            // rest are consumed but add nothing.
            ms += (t[i].unicode() - u'0') * scale;
            scale /= 10;
        }
        if (i == start)
            return {};
    }
    int offsetSecs = 0;
    if (i == t.size() || (t[i] == u'Z' && i + 1 == t.size())) {
        offsetSecs = 0;  // no offset: UTC
    } else if (i + 6 == t.size() && (t[i] == u'+' || t[i] == u'-') && t[i + 3] == u':') {
        int oh, om;
        if (!digits(i + 1, 2, oh) || !digits(i + 4, 2, om))
            return {};
        offsetSecs = (oh * 3600 + om * 60) * (t[i] == u'-' ? -1 : 1);
    } else {
        return {};
    }
    // Month 13 or hour 25 passes the digit checks above and is refused here, which sends ParseUtc
    // on to its next reader.
    const QDate date(y, mo, d);
    const QTime time(h, mi, sec, ms);
    if (!date.isValid() || !time.isValid())
        return {};
    // The offset is taken off to reach UTC: 23:30 on 5 January at -05:00 has -18000 seconds, so
    // the result is 04:30 on 6 January.
    return QDateTime(date, time, Qt::UTC).addSecs(-offsetSecs);
}

}  // namespace

QDateTime DayLabels::ParseUtc(const QString& text) {
    const QString t = text.trimmed();
    if (const QDateTime fast = DayFastIso(t); fast.isValid())
        return fast;
    QDateTime at = QDateTime::fromString(t, Qt::ISODateWithMs);
    if (!at.isValid())
        at = QDateTime::fromString(t, Qt::ISODate);
    if (!at.isValid()) {
        // "05 Jan 2024 23:30 -05:00" and its kin: a date, a clock time and an optional offset.
        static const QStringList formats{"dd MMM yyyy HH:mm", "d MMM yyyy HH:mm", "dd MMM yyyy HH:mm:ss", "d MMM yyyy HH:mm:ss",
                                         "yyyy-MM-dd HH:mm", "yyyy-MM-dd HH:mm:ss", "yyyy/MM/dd HH:mm:ss", "MM/dd/yyyy HH:mm:ss"};
        const QLocale c = QLocale::c();
        QString body = t;
        int offsetSecs = 0;
        static const QRegularExpression offset(QStringLiteral("\\s*(?:([+-])(\\d{2}):?(\\d{2})|Z|UTC|GMT)$"));
        const auto m = offset.match(body);
        if (m.hasMatch()) {
            if (!m.captured(1).isEmpty())
                offsetSecs = (m.captured(2).toInt() * 3600 + m.captured(3).toInt() * 60) * (m.captured(1) == u"-" ? -1 : 1);
            body = body.left(m.capturedStart());
        }
        for (const QString& f : formats) {
            // The first format that reads the whole body wins. With the year last, slashes mean
            // month first: 03/04/2024 is 4 March.
            const QDateTime local = c.toDateTime(body, f);
            if (local.isValid()) {
                at = QDateTime(local.date(), local.time(), QTimeZone(offsetSecs));
                break;
            }
        }
    } else if (at.timeSpec() == Qt::LocalTime) {
        // Qt reads a stamp without an offset as local time. The clock digits are kept and only
        // relabelled as UTC; converting them would shift the time by the machine's zone.
        at = QDateTime(at.date(), at.time(), Qt::UTC);
    }
    return at.isValid() ? at.toUTC() : QDateTime();
}

std::optional<QDate> DayLabels::DateOf(const QString& text) {
    const QString t = text.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    if (t.size() >= 10) {
        // The date as written wins over the UTC date: "2024-01-05T23:30:00-05:00" is 5 January
        // here, while DayTime shows "6 Jan 04:30" for it.
        const QDate written = QDate::fromString(t.left(10), QStringLiteral("yyyy-MM-dd"));
        if (written.isValid())
            return written;
    }
    const QDateTime at = ParseUtc(t);
    return at.isValid() ? std::optional<QDate>(at.date()) : std::nullopt;
}

QString DayLabels::Label(const QDate& day, const QDate& today) {
    if (day == today)
        return QStringLiteral("Today");
    if (day.addDays(1) == today)
        return QStringLiteral("Yesterday");
    return QLocale::c().toString(day, QStringLiteral("d MMM"));
}

QString DayLabels::DayTime(const QString& text) {
    if (text.isNull())
        return {};
    const QDateTime at = ParseUtc(text);
    return at.isValid() ? QLocale::c().toString(at, QStringLiteral("d MMM HH:mm")) : text;
}

QString MoneyTone::Of(double x) { return x > 0 ? QStringLiteral("up") : x < 0 ? QStringLiteral("dn") : QString(); }

bool MoneyTone::IsZero(const QString& text) {
    bool zero = false;
    for (const QChar c : text) {
        // A non-zero digit settles it, so "0.05" is not zero. Letters before the first digit are
        // passed over, a letter after a zero ends the first amount, and a text with no digit is
        // not zero.
        if (c.isDigit()) {
            if (c.digitValue() != 0)
                return false;
            zero = true;
        } else if (c.isLetter() && zero) {
            break;
        }
    }
    return zero;
}

QString MoneyTone::Neutral(const QString& text, const QString& tone, const QString& neutral) {
    // Only these three tones are replaced. Of calls 0.001 "up", but shown as "0.00" it takes the
    // neutral tone.
    if ((tone == u"up" || tone == u"dn" || tone == u"bl") && IsZero(text))
        return neutral;
    return tone;
}

}  // namespace ondel::backoffice
