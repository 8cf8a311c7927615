#pragma once

#include "shared/backoffice/records/ManageAuditRow.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// One line of the notification list: a single notification, or a flood of them folded into one.
struct NtfEvent {
    QString Kind;
    ManageNotification Display;
    QList<ManageNotification> Rows;
    int Count = 0;
    QString FirstAt;
    QString LastAt;
    QStringList Lines;

    bool Unread() const;
    bool operator==(const NtfEvent&) const = default;
};

// Folds margin-call runs, stop-out bursts and price-source outages into one event each; every other
// notification stays its own event. Newest first.
class NtfGrouping {
public:
    static inline const QString KindSingle = QStringLiteral("single");
    static inline const QString KindMarginCall = QStringLiteral("margin-call");
    static inline const QString KindStopOut = QStringLiteral("stop-out");
    static inline const QString KindPriceDown = QStringLiteral("price-down");
    static constexpr qint64 StopOutBurstMs = 30 * 60 * 1000;

    static QList<NtfEvent> Build(const QList<ManageNotification>& rows);
    static int UnreadEvents(const QList<ManageNotification>& rows);
    static int UnreadShown(int total, std::optional<int> grouped, int raw);
    // The row's time in UTC; the earliest time when its text does not read.
    static QDateTime At(const ManageNotification& n);
    static QString AccountOf(const ManageNotification& n);
    static QString LevelOf(const ManageNotification& n);
    static QString Hm(const QString& text);
    static QString Hm(const QDateTime& at);

    static NtfEvent One(const ManageNotification& n);
    static ManageNotification Newest(const QList<ManageNotification>& rows);
    static NtfEvent MarginCall(const QList<ManageNotification>& rows);
    static NtfEvent StopOut(const QList<ManageNotification>& rows);
    static NtfEvent PriceDown(const QList<ManageNotification>& rows);
};

// The server's internal words in the broker's.
class NtfWording {
public:
    static QString Broker(const QString& text);
};

}  // namespace ondel::backoffice
