/*
 * Decides which rows a list keeps, by book or group and by date range, and builds the picker for
 * the former. Items hands out keys that Label and Matches take apart again, so the three must
 * agree on the key forms. Both filters let a row pass when there is nothing to judge it by.
 */
#include "shared/backoffice/framework/ListFilters.h"

#include "shared/backoffice/statements/ReportRange.h"
#include "shared/core/TimeText.h"

#include <algorithm>

namespace ondel::backoffice {

QString ScopeFilter::Label(const QString& key) {
    if (key == ABook)
        return QStringLiteral("A-book");
    if (key == BBook)
        return QStringLiteral("B-book");
    // The prefix keeps group names apart from the fixed keys: a group named "A" has the key "G:A"
    // and is not taken for the A-book.
    if (key.size() >= 2 && key.startsWith(GroupPrefix))
        return key.mid(GroupPrefix.size());
    return QStringLiteral("All");
}

QList<PickerItem> ScopeFilter::Items(const QStringList& groupNames) {
    QStringList names;
    for (const QString& n : groupNames)
        if (!n.isEmpty() && !names.contains(n, Qt::CaseInsensitive))
            names.append(n);
    std::stable_sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    QList<PickerItem> items{PickerItem{All, QStringLiteral("All")}};
    for (const QString& n : names)
        items.append(PickerItem{GroupKey(n), n});
    items.append(PickerItem{ABook, QStringLiteral("A-book")});
    items.append(PickerItem{BBook, QStringLiteral("B-book")});
    return items;
}

bool ScopeFilter::Matches(const QString& key, const QString& groupName, const std::optional<QString>& groupCategory) {
    if (key == ABook)
        return groupCategory == u"A_BOOK";
    // A missing category also differs from A_BOOK, so such a group counts as B-book.
    if (key == BBook)
        return groupCategory != u"A_BOOK";
    if (key.size() >= 2 && key.startsWith(GroupPrefix))
        return QStringView(key).mid(GroupPrefix.size()).compare(groupName, Qt::CaseInsensitive) == 0;
    return true;
}

bool RangeFilter::In(const std::optional<QString>& at, const QString& range, const QDateTime& now, const QString& customFrom,
                     const QString& customTo) {
    if (!at)
        return true;
    const auto ms = core::TimeText::ParseUtcMs(*at);
    if (!ms)
        return true;
    const HistoryRange::Window w = HistoryRange::Resolve(range, now, customFrom, customTo);
    // Compared as milliseconds since the epoch, so the time zones of the two ends do not matter.
    return !w.Ok || (w.From.toMSecsSinceEpoch() <= *ms && *ms <= w.To.toMSecsSinceEpoch());
}

}  // namespace ondel::backoffice
