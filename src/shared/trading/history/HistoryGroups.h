/*
 * Groups a position's closes under its row and supplies the volumes, average price, result and
 * texts shown for them. All methods are static and keep no state, so each answer depends only on
 * its arguments.
 */
#pragma once

#include "shared/api/records/HistoryRow.h"
#include "shared/trading/history/HistoryEntry.h"
#include "shared/trading/history/HistoryRows.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>

namespace ondel::trading {

// A position closed in several steps shown as one parent row with a child row per close.
class HistoryGroups {
public:
    // The texts of one child row, in column order.
    struct ChildCells {
        // Static, so it is no column of its own: brace initialisation and the comparison below
        // skip it.
        static inline const QString Indent = QStringLiteral("\u21B3");
        QString Ticket;
        QString By;
        QString Lots;
        QString Close;
        QString Closed;
        QString Pnl;
        bool operator==(const ChildCells&) const = default;
    };

    static bool IsGroup(const api::HistoryRow& row);
    static double OriginalVolume(const api::HistoryRow& row);
    // The closed part only, whereas OriginalVolume adds the remainder of an open row.
    static double ClosedSoFar(const api::HistoryRow& row);
    static double ClosedVolume(const api::HistoryRow& row) { return OriginalVolume(row); }
    static std::optional<double> AverageClosePrice(const api::HistoryRow& row);
    static double NetPnl(const api::HistoryRow& row);
    static QString OfText(double part, double whole);
    static QString ClosesText(int count);
    static QString ClosedByText(qint64 ticket);
    static QList<HistoryEntry> Build(const HistoryRows& rows, bool flat);
    // Pass the element inside row.Closes rather than a copy: the last close is recognised by its
    // address unless its Final flag is set, and a copy would read as a partial close.
    static QString ChildLabel(const api::HistoryRow& row, const api::HistoryClose& close);
    static ChildCells ChildOf(const api::HistoryRow& row, const api::HistoryClose& close,
                              const std::function<QString(const QString&)>& timeText,
                              const std::function<QString(double)>& moneyText);
};

}  // namespace ondel::trading
