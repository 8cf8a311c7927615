#pragma once

#include "shared/api/records/HistoryRow.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ondel::trading {

// The statement's rows as CSV (CR LF line ends), one line a row (a position closed in parts is one line). Every
// text cell is quoted, and one that a spreadsheet would run as a formula gets a leading "'"; numbers are written bare.
class HistoryCsv {
public:
    struct Context {
        QString Broker;
        QString Account;
        QString Range;
        QDateTime Now;
        QString Summary;  // the history tab's summary line
    };

    static QString Build(const Context& context, const QList<api::HistoryRow>& rows);
    static QString Text(const QString& cell);
};

}  // namespace ondel::trading
