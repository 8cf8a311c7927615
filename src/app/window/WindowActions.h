#pragma once

#include "app/viewmodels/ActionOutcome.h"
#include "app/viewmodels/DockActions.h"
#include "app/viewmodels/TicketActions.h"
#include "app/window/ChartHost.h"

#include "shared/api/records/BulkModifyResult.h"
#include "shared/api/records/PositionInfo.h"
#include "shared/api/records/SlTpChange.h"
#include "shared/trading/smartrules/SmartRules.h"
#include "shared/trading/ticket/PreparedOrder.h"

#include <QElapsedTimer>
#include <QHash>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

class QQuickWindow;

namespace ondel::settings {
class TerminalSettings;
}

namespace ondel::charting {
class ChartControl;
struct ChartCloseRequest;
}

namespace ondel::app {

class MainViewModel;
class MarketDataService;
using trading::PreparedOrder;
class WindowCards;

// What the main window does with a trader's trade requests: order sends from the ticket, the one-click strip
// and the chart; actions on one position or order; group and bulk actions of the dock. Each request is
// checked here, refused on the action line, or confirmed and run through the chart host, whose origin keys
// keep a second press from sending while the first is in flight. It is also the trade side the ticket's
// cards and the positions dock talk to.
class WindowActions : public QObject, public TicketActions, public DockActions {
    Q_OBJECT
public:
    WindowActions(MarketDataService& service, MainViewModel& vm, ChartHost& host, QObject* parent = nullptr);
    ~WindowActions() override;

    // Opens the dialog cards the actions lead to (modify, new order, share); may be unset in tests.
    void SetCards(WindowCards* cards);
    // The chart's one-click trading mode: when on, one-click orders go without a card.
    void SetOneClick(bool on) { _oneClick = on; }
    bool OneClick() const { return _oneClick; }

    static QString OriginTicket(const QString& side) { return QStringLiteral("ticket:") + side; }
    static QString OriginRow(const QString& id) { return QStringLiteral("row:") + id; }

    // -- order sends --
    // True when a card was opened or the send started.
    bool SubmitTicket(const QString& side);
    bool SubmitOneClick(const QString& side);
    void TypeRequested(const QString& type);
    // The ticket's lot size for chart orders: "0.1" for "0.10"; an unreadable text trimmed.
    QString ChartOrderVolume();
    // A pending order at a chart price ("LIMIT" or "STOP"), at the ticket's lot size; refused on the action
    // line and in the journal when it cannot go, else confirmed and sent once.
    void OrderAtPriceRequested(const QString& side, const QString& type, double price);
    // The new-order card for the chart's symbol, prefilled with the side, type and price of the chart's menu.
    void NewOrderAtPriceRequested(const std::optional<QString>& side, const std::optional<QString>& type, double price);
    // A price alert on the chart's symbol ("ABOVE" or "BELOW" the price), asked first when alerts are confirmed.
    void AlertRequested(const QString& condition, double price);
    void NewOrderRequested(const QString& symbol);
    // A long or short position drawing's side, entry, stop, target and lots written into the ticket; the message
    // it gives ("Ticket filled · …" or why not). A failure is always shown, a success only when announced.
    QString SendPositionToTicket(const charting::ChartDrawing& drawing, bool announce);
    // The drawing's order through the ticket's own send (its busy check, refusals and card).
    QString PlacePositionTool(const charting::ChartDrawing& drawing);
    // The ticket's busy faces and the dock rows follow the host's origin keys.
    void SyncBusy();
    // The chart's money readouts: the point value of one lot of its symbol (the symbol list's terms, else the
    // ticket's when it is on that symbol; none otherwise) and the ticket's lot size as its default lots.
    void FeedChartMoney(charting::ChartControl& chart);

    // -- one position or order --
    void ReportRowRefusal(const QString& text);
    QString RowName(const QString& positionId);
    void ClosePositionRequested(const QString& id);
    void CloseByRequested(const QString& id, const QString& oppositeId);
    // The close mark of a position's tag on the chart: one position as a row's close, a group always asked.
    void ChartCloseRequested(const charting::ChartCloseRequest& request);
    void RowActionRequested(const QString& id, const QString& action, const QString& argument);
    void CancelOrderRequested(const QString& orderId);
    void RequoteRequested(const QString& orderId, bool accept);
    void ModifyRequested(const QString& id);
    void ModifyOrderRequested(const QString& orderId);
    // Inline edits from the dock; `finish` runs once the edit has ended, however it ended.
    void LegEditRequested(const QString& id, bool isSl, const QString& text, std::function<void()> finish = {});
    void LegUnitEditRequested(const QString& id, bool isSl, trading::SlTpUnit unit, const QString& text,
                              std::function<void()> finish = {});
    void RequestLegChange(const QString& id, bool isSl, std::optional<double> price, const QString& title,
                          std::function<void()> finish = {});
    // The same; `ended` gets whether the change went through (false for a refusal, a cancel or a failure).
    void RequestLegChangeEnded(const QString& id, bool isSl, std::optional<double> price, const QString& title,
                               std::function<void(bool)> ended);
    // "MOVE SL" for a leg the position has, "SET SL" for one it has not.
    QString LegDropTitle(const QString& id, bool isSl);
    // Chart gestures on a position's leg.
    void PositionLegDragCommitted(const QString& id, bool isSl, double price);
    void SetLegAtPriceRequested(const QString& id, bool isSl, double price);
    // A leg taken off a position (`pendingOrder` false) or a pending order from the chart.
    void LegRemoveRequested(const QString& id, bool isSl, bool pendingOrder);
    // A position's leg previewed on the chart and let go: sent at once; only a failure is shown.
    void PositionLegPreviewCommitted(const QString& id, bool isSl, double price);
    // A pending order's entry or leg dragged on the chart; `legIsNew` when the order had no such leg. `ended` runs
    // once however the change ends: with true when it went through, false for a refusal, a cancel or a failure.
    void PendingPriceDragCommitted(const QString& orderId, double price, std::function<void(bool)> ended = {});
    void PendingLegDragCommitted(const QString& orderId, bool isSl, double price, bool legIsNew,
                                 std::function<void(bool)> ended = {});
    void SelectPositionRow(const QString& id);

    // -- groups and bulk --
    void GroupCloseAllRequested(const QString& symbol);
    void GroupBreakEvenAllRequested(const QString& symbol);
    // `done` gets (ok, note) when the edit has ended: the group's note and whether it is bad.
    void GroupLegEditRequested(const QString& symbol, bool isSl, const QString& text,
                               std::function<void(bool, const QString&)> done = {});
    void GroupActionRequested(const QString& symbol, const QString& action, const QString& argument);
    void CloseFilterRequested(const QString& filter);
    void CloseScopedRequested(const QString& filter, const QString& side, const QString& symbol);
    // The smart-trade manager's actions ("BE", "25", "50", "75", "PARTIAL", "PROFIT", "LOSS", "ALL") on the
    // positions of a side ("ALL", "BUY", "SELL"), only while hotkey trading is on.
    void SmartTradeAction(const QString& action, const QString& side);
    // A partial close of the positions by a percentage, planned per symbol on its lot grid.
    void StmPartialTotal(const QList<api::PositionInfo>& positions, double percent, const QString& target);
    // The result text followed by the grouped failure reasons of the rows, one per line.
    static QString BulkReply(const QString& text, const QList<api::BulkModifyRow>& rows);
    // The percentage as the cards show it and the service executes it: at most two decimals.
    static double ExecutedPercent(double percent);
    static QString PercentText(double percent);

    // -- TicketActions --
    bool ConfirmTicketOrders() const override;
    QCoro::Task<ActionOutcome> PlaceTicketOrderAsync(trading::PreparedOrder order) override;
    QCoro::Task<ActionOutcome> ModifyPositionAsync(QString positionId, api::SlTpChange sl, api::SlTpChange tp) override;
    QCoro::Task<ActionOutcome> ClosePositionAsync(QString positionId, std::optional<double> lots) override;
    QCoro::Task<ActionOutcome> ModifyPendingOrderAsync(QString orderId, std::optional<double> price, api::SlTpChange sl,
                                                       api::SlTpChange tp) override;
    QCoro::Task<BulkOutcome> ModifyBulkAsync(QStringList positionIds, std::optional<api::BulkLevel> sl,
                                             std::optional<api::BulkLevel> tp) override;

    // -- DockActions: each request is handled as above; the outcome shows on the action line --
    QCoro::Task<DockActionResult> ClosePosition(QString positionId) override;
    QCoro::Task<DockActionResult> CloseBy(QString positionId, QString oppositeId) override;
    QCoro::Task<DockActionResult> CloseFilter(QString filter, QString direction, QString symbol) override;
    QCoro::Task<DockActionResult> RowAction(QString positionId, QString action, QString extra) override;
    QCoro::Task<DockActionResult> GroupAction(QString symbol, QString action, QString extra) override;
    QCoro::Task<DockActionResult> SetLeg(QString positionId, bool isSl, trading::SlTpUnit unit, QString text) override;
    QCoro::Task<DockActionResult> SetGroupLeg(QString symbol, bool isSl, QString text) override;
    QCoro::Task<DockActionResult> SetLegAtPrice(QString positionId, bool isSl, double price, QString title) override;
    QCoro::Task<DockActionResult> SetComment(QString positionId, QString comment) override;
    QCoro::Task<DockActionResult> CancelOrder(QString orderId) override;
    QCoro::Task<DockActionResult> AnswerRequote(QString orderId, bool accept) override;
    QCoro::Task<DockActionResult> LoadHistory(QString range, QString from, QString to) override;
    QCoro::Task<DockActionResult> ExportStatement() override;
    // The statement export the dock's button runs; until set the dock is told it is not available.
    void SetExportStatement(std::function<QCoro::Task<DockActionResult>()> run) { _export = std::move(run); }

    // A ticket-prepared order as the service sends it: at market when the ticket named no type, tagged
    // "ticket" when it named no source.
    static trading::PreparedOrder TicketSend(trading::PreparedOrder order);

signals:
    // Raised when an inline or group edit has ended (internal hand-over to the dock's awaiting calls).
    void EditEnded(quint64 ticket, bool ok, const QString& note);

private:
    settings::TerminalSettings& Settings();
    void Fail(const QString& text);
    void RefusePreparation();
    QList<api::PositionInfo> OfSymbol(const QString& symbol);
    QString ShortOf(const QString& id);
    ChartHost::Action Outcome(std::function<QCoro::Task<std::pair<QString, bool>>()> call);

    QCoro::Task<ActionOutcome> PlaceAsync(PreparedOrder order, QString originLabel);
    QCoro::Task<ActionOutcome> PartialCloseAsync(QStringList ids, double percent);
    QCoro::Task<ActionOutcome> CloseLegsAsync(QList<trading::SmartRules::PartialLeg> legs);
    trading::SmartRules::LotTerms LotTermsFn();
    QCoro::Task<ActionOutcome> ReverseAsync(QString id, QString label);
    QCoro::Task<ActionOutcome> ReverseManyAsync(QStringList ids);
    // The change's outcome, with `ended` told whether it went through (false on a throw, which goes on).
    static QCoro::Task<ActionOutcome> EndedAfterAsync(QCoro::Task<std::pair<QString, bool>> change,
                                                      std::function<void(bool)> ended);
    QCoro::Task<ActionOutcome> ModifyLegAsync(QString id, bool isSl, std::optional<double> price, std::function<void(bool)> ended);
    QCoro::Task<ActionOutcome> ModifyPendingThenAsync(QString orderId, std::optional<double> price, api::SlTpChange sl,
                                                      api::SlTpChange tp, std::function<void(bool)> ended);
    QCoro::Task<ActionOutcome> ModifyPositionThenAsync(QString id, api::SlTpChange sl, api::SlTpChange tp,
                                                       std::function<void()> finish);
    QCoro::Task<ActionOutcome> GroupLevelAsync(QStringList ids, bool isSl, api::BulkLevel level,
                                               std::function<void(bool, const QString&)> done);
    QCoro::Task<DockActionResult> AwaitEdit(quint64 ticket);
    QCoro::Task<void> PreviewAsync(QString id, bool isSl, double price);
    void RefetchOrders();

    MarketDataService& _service;
    MainViewModel& _vm;
    ChartHost& _host;
    QPointer<WindowCards> _cards;
    bool _oneClick = false;
    QHash<QString, QElapsedTimer> _oneClickSent;   // by side: when a one-click press last started an order (or its card)
    quint64 _nextEdit = 0;
    std::function<QCoro::Task<DockActionResult>()> _export;
};

}  // namespace ondel::app
