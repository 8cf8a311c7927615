#pragma once

#include "shared/backoffice/dealing/ExecutionCard.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace ondel::backoffice {

// The inspector beside a closed deal or an open position: compact figures, times and execution rows.
class ClosedTradeInspector {
public:
    struct ExecRow {
        QString Label;
        QString Value;
        QString Tone;
        bool operator==(const ExecRow&) const = default;
    };
    struct Exec {
        QString Platform;
        QList<ExecRow> Rows;
        bool operator==(const Exec&) const = default;
    };

    static QList<Figure> Compact(const ManageDeal& d);
    static QString Span(const ManageDeal& d);
    // The requested price less the filled one, signed so that a fill better for the client is positive.
    static QString Diff(const QString& requested, const QString& filled, bool buy);
    static QString Routing(const std::optional<QString>& routing) { return ExecutionCard::Book(routing); }
    static QList<Figure> OpenCompact(const ManagePosition& p, const QDateTime& nowUtc);
    static Exec Execution(const ManageDeal& d);
    static Exec ExecutionOpen(const ManagePosition& p, const std::optional<api::ExecutionMap>& openExecution);
};

}  // namespace ondel::backoffice
