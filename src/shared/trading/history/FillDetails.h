#pragma once

#include "shared/api/records/HistoryRow.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace ondel::trading {

// The execution details of a closed trade as label and value rows.
class FillDetails {
public:
    struct Row {
        QString Label;
        QString Value;
        bool operator==(const Row&) const = default;
    };

    // Order sources that mean the broker's staff placed the trade.
    static const QStringList& StaffSources();

    static QList<Row> Rows(const api::HistoryRow& row, const std::function<QString(const QString&)>& format);
};

struct ExecCell {
    QString Label;
    QString Value;
    QString Tone;
    bool operator==(const ExecCell&) const = default;
};

struct ExecLeg {
    QString Title;
    QList<ExecCell> Cells;
    bool operator==(const ExecLeg&) const = default;
};

// The execution details of a closed trade as one block of cells per leg.
class ExecutionStrip {
public:
    static QList<ExecLeg> Legs(const api::HistoryRow& row);
    // The instant in UTC, "yyyy-MM-dd HH:mm:ss.fff UTC"; a text that is not a time comes back unchanged.
    static QString Utc(const QString& text);
};

}  // namespace ondel::trading
