#pragma once

#include "shared/backoffice/framework/EntityMenu.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// The book or group scope of a list: "ALL", "A" (A-book groups), "B" (every other group), "G:" + a group name.
class ScopeFilter {
public:
    static inline const QString All = QStringLiteral("ALL");
    static inline const QString ABook = QStringLiteral("A");
    static inline const QString BBook = QStringLiteral("B");
    static inline const QString GroupPrefix = QStringLiteral("G:");

    static QString GroupKey(const QString& name) { return GroupPrefix + name; }
    static QString Label(const QString& key);
    // "All", the groups by name (case aside, first spelling kept), then the two books.
    static QList<PickerItem> Items(const QStringList& groupNames);
    // An unknown key keeps everything.
    static bool Matches(const QString& key, const QString& groupName, const std::optional<QString>& groupCategory);
};

// The date range of a list.
class RangeFilter {
public:
    // A time that does not read, or a custom range without a window, passes; otherwise both ends are inclusive.
    static bool In(const std::optional<QString>& at, const QString& range, const QDateTime& now, const QString& customFrom,
                   const QString& customTo);
    // The range part of an export's name.
    static QString Suffix(const QString& range) { return range; }
};

}  // namespace ondel::backoffice
