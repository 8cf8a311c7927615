#pragma once
#include "shared/api/records/TradingWindow.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>
#include <utility>

namespace ondel::trading {

// A symbol's weekly trading windows (UTC; a window covers OpenTime inclusive to CloseTime exclusive
// and never runs past midnight); none when the server sent no window list.
using TradingWindow = api::TradingWindow;
using TradingWindows = std::optional<QList<TradingWindow>>;

// Whether a symbol's market is open at an instant: from the symbol's own windows, else the default
// week (Sunday 17:00 to Friday 17:00 New York, with the metals' daily 17:00 hour off). All in UTC.
class MarketSchedule {
public:
    static bool IsContinuouslyTraded(const QString& category);
    static bool HasDailyBreak(const QString& category);
    static bool UsEasternIsDst(const QDateTime& t);
    static QDateTime NthSundayOfMonthUtc(int year, int month, int n);
    static int NyCloseHourUtc(const QDateTime& t);
    static bool IsDefaultFxSessionClosed(const QDateTime& t);
    static bool IsInDailyBreak(const QDateTime& t, const QString& category);
    static std::pair<QDateTime, QDateTime> WeeklyClosure(const QDate& friday);
    static QDateTime NextWeeklyReopen(const QDateTime& t);
    static int ToMinutes(const QString& text);
    static bool IsClosed(const TradingWindows& windows, const QString& category, const QDateTime& t);
    static std::pair<bool, QDateTime> NextOpen(const TradingWindows& windows, const QString& category,
                                               const QDateTime& t);
    static QString Describe(const QDateTime& t);
};

// The lines of a symbol's trading hours in the symbol specification.
class TradingHoursText {
public:
    static const QStringList& Days();
    static QStringList Lines(const QString& category, const TradingWindows& windows);
};

// The four world trading sessions by UTC hour, for the clock strip.
class SessionClock {
public:
    struct Session {
        QString Name;
        QString Short;
        int OpenUtc = 0;
        int CloseUtc = 0;

        bool operator==(const Session&) const = default;
    };

    static const QList<Session>& Sessions();
    static bool IsOpen(const Session& s, const QDateTime& now);
    static QString Describe(const Session& s, const QDateTime& now);
    static QStringList OpenShortNames(const QDateTime& now);
};

}  // namespace ondel::trading
