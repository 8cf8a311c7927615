#pragma once

#include "shared/backoffice/records/DashExtras.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// The dashboard's insight tiles in words.
class DashInsightText {
public:
    static inline const QString RangeTip = QStringLiteral("The period the money, new clients and book P/L tiles cover");
    static inline const QString Unavailable = QStringLiteral("unavailable");
    static inline const QString PanelUnavailable = QStringLiteral("Unavailable");

    static QString Label(const QString& range);
    static QString Online(const std::optional<DashOnline>& online);
    static QString Feed(const std::optional<DashFeedStatus>& feed);
    static QString FeedTip(const std::optional<DashFeedStatus>& feed);
    // The true minus for a value below zero, then "#,##0.00" of its size (the sign follows the value).
    static QString Signed(double x);
    static QString Amounts(const QList<DashAmt>& amounts);
};

// Day labels and short UTC date-and-time texts of server time stamps.
class DayLabels {
public:
    // The written date of "yyyy-MM-dd…", else the UTC date of a date and time (no offset: UTC).
    static std::optional<QDate> DateOf(const QString& text);
    static QString Label(const QDate& day, const QDate& today);
    // "d MMM HH:mm" in UTC; the text itself when it does not read.
    static QString DayTime(const QString& text);
    // A server time stamp with or without an offset (none: UTC), in UTC; invalid when it does not read.
    static QDateTime ParseUtc(const QString& text);
};

// The tone of a money value, neutral when the shown amount reads as zero.
class MoneyTone {
public:
    static QString Of(double x);
    // Whether the first amount of a shown money text is zero ("USD 0.00 · EUR 5.00" is).
    static bool IsZero(const QString& text);
    static QString Neutral(const QString& text, const QString& tone, const QString& neutral);
};

}  // namespace ondel::backoffice
