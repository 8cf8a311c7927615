#pragma once

#include "app/viewmodels/DockActions.h"
#include "app/viewmodels/DockViewModel.h"

#include <QHash>
#include <QObject>
#include <QPointer>

#include <functional>
#include <optional>

namespace ondel::app {

// Carries the dock's requests to the terminal service and their outcomes back: tab and period changes land
// in the dock view model, trading actions go to the service. One stop-loss or take-profit change per position
// leg is in flight at a time; a newer value waits and goes out when the current one has ended, and the
// dock's duplicate guard for the leg is freed once nothing is left to send, however the requests ended.
class DockActionRouter : public QObject {
    Q_OBJECT
public:
    DockActionRouter(DockViewModel& dock, DockActions& actions, QObject* parent = nullptr);

    // Called with (position id, is stop loss) when a leg has nothing more in flight.
    void SetLegDone(std::function<void(const QString&, bool)> done) { _legDone = std::move(done); }
    // Called after the user resized columns, to store the layouts.
    void SetColumnsResized(std::function<void()> resized) { _columnsResized = std::move(resized); }

    bool LegInFlight(const QString& positionId, bool isSl) const { return _legs.contains({positionId, isSl}); }

    // One per dock event this router answers.
    void Tab(const QString& key);
    void HistoryRange(const QString& key);
    void HistorySort(const QString& sort);
    void ExportStatement();
    void ClosePosition(const QString& positionId);
    void CloseBy(const QString& positionId, const QString& oppositeId);
    void CloseFilter(const QString& filter);
    void CloseScoped(const QString& filter, const QString& direction, const QString& symbol);
    void RowAction(const QString& positionId, const QString& action, const QString& extra);
    void GroupAction(const QString& symbol, const QString& action, const QString& extra);
    void GroupCloseAll(const QString& symbol) { GroupAction(symbol, QStringLiteral("CLOSE"), {}); }
    void GroupBreakEvenAll(const QString& symbol) { GroupAction(symbol, QStringLiteral("BE"), {}); }
    void LegEdit(const QString& positionId, bool isSl, const QString& text) { LegUnitEdit(positionId, isSl, trading::SlTpUnit::Price, text); }
    void LegUnitEdit(const QString& positionId, bool isSl, trading::SlTpUnit unit, const QString& text);
    void GroupLegEdit(const QString& symbol, bool isSl, const QString& text);
    // A level dropped on the chart joins the same queue as the dock's edits of that leg. `ended` runs once the
    // change has ended (true only when it went through), unless a newer drop on the leg took its place.
    void ChartLeg(const QString& positionId, bool isSl, double price, const QString& title, std::function<void(bool)> ended);
    void Comment(const QString& positionId, const QString& comment);
    void CancelOrder(const QString& orderId);
    void Requote(const QString& orderId, bool accept);
    void Refused(const QString& line) { emit Reported(line, false); }
    void ColumnsResized();

signals:
    // One outcome line for the journal and the status strip.
    void Reported(const QString& line, bool ok);

private:
    struct LegValue {
        trading::SlTpUnit Unit = trading::SlTpUnit::Price;
        QString Text;
        std::optional<double> ChartPrice;   // set for a drop on the chart
        QString Title;
        std::function<void(bool)> Ended;
    };
    struct LegFlight {
        std::optional<LegValue> Next;
    };
    using LegKey = std::pair<QString, bool>;

    QCoro::Task<> Run(QCoro::Task<DockActionResult> task);
    void QueueLeg(const QString& positionId, bool isSl, LegValue value);
    QCoro::Task<> SendLeg(QString positionId, bool isSl, LegValue value);
    QCoro::Task<> SendGroupLeg(QString symbol, bool isSl, QString text);
    void Report(const DockActionResult& result);

    DockViewModel& _dock;
    DockActions& _actions;
    QHash<LegKey, LegFlight> _legs;
    std::function<void(const QString&, bool)> _legDone;
    std::function<void()> _columnsResized;
};

}  // namespace ondel::app
