/*
 * Reads the navigation counters from a server reply one by one, so an unusable counter leaves the
 * others intact. The numbers all pass through BadgeCount, and only the unread count turns an
 * unusable value into 0.
 */
#include "shared/backoffice/framework/NavBadgeCounts.h"

#include <limits>

namespace ondel::backoffice {

namespace {

std::optional<int> BadgeCount(const io::JsonElement& o, QLatin1StringView key) {
    const io::JsonElement v = o.Get(key);
    if (!v.IsNumber())
        return std::nullopt;
    const QString raw = v.RawNumber();
    // The sign is set aside for the digit check only: "-3" gives -3, while "3.0" and "3e2" fail in
    // the loop below.
    const QStringView digits = raw.startsWith(u'-') ? QStringView(raw).mid(1) : QStringView(raw);
    if (digits.isEmpty())
        return std::nullopt;
    for (const QChar c : digits)
        if (c < u'0' || c > u'9')
            return std::nullopt;
    bool ok = false;
    // Parsed as 64 bits first, so 2147483648 is read correctly and then refused by the range test
    // instead of wrapping.
    const qlonglong n = raw.toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(n);
}

}  // namespace

NavBadgeCounts NavBadgeCounts::FromJson(const io::JsonElement& o) {
    NavBadgeCounts c;
    if (!o.IsObject())
        return c;
    c.Deal = BadgeCount(o, QLatin1StringView("deal"));
    c.Apr = BadgeCount(o, QLatin1StringView("apr"));
    c.Rdr = BadgeCount(o, QLatin1StringView("rdr"));
    c.Kyc = BadgeCount(o, QLatin1StringView("kyc"));
    c.Lar = BadgeCount(o, QLatin1StringView("lar"));
    c.Dep = BadgeCount(o, QLatin1StringView("dep"));
    c.Unread = BadgeCount(o, QLatin1StringView("unread")).value_or(0);
    const io::JsonElement at = o.Get(QLatin1StringView("computedAt"));
    c.ComputedAt = at.IsString() ? at.String() : QString();
    c.Lev = BadgeCount(o, QLatin1StringView("lev"));
    c.Ipr = BadgeCount(o, QLatin1StringView("ipr"));
    return c;
}

}  // namespace ondel::backoffice
