#pragma once

#include "shared/charting/PositionOverlay.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

namespace ondel::charting {

// A close of one position or a group made from the chart, with the texts of its confirmation card.
struct ChartCloseRequest {
    QStringList Ids;                  // at least one
    bool IsBuy = false;
    QString Symbol;
    QString Currency;
    std::optional<double> TotalPnl;   // none unless every position has a known P/L
    bool Group = false;

    QString Side() const { return IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL"); }
    QString Title() const;
    QString Detail() const;
    bool operator==(const ChartCloseRequest&) const = default;
};

// Turns a close request into the terminal's close of one position or of a list of positions.
class ChartCloseRouter {
public:
    using CloseOne = std::function<QCoro::Task<void>(QString)>;
    using CloseMany = std::function<QCoro::Task<void>(QStringList)>;
    using Action = std::function<QCoro::Task<void>()>;

    ChartCloseRouter(CloseOne closeOne, CloseMany closeMany) : _one(std::move(closeOne)), _many(std::move(closeMany)) {}

    // Deferred: nothing starts until the action runs. Only the number of ids decides the route.
    Action ActionFor(const ChartCloseRequest& r) const;

private:
    CloseOne _one;
    CloseMany _many;
};

// The one-line description of a position in the chart's choice of positions.
class ChartLegMenu {
public:
    static QString Describe(const PositionOverlay& p);
};

}  // namespace ondel::charting
