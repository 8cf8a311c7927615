#include "app/viewmodels/DockActionRouter.h"

#include "app/viewmodels/CommentText.h"

namespace ondel::app {

namespace {

const QString NoAnswer = QStringLiteral("No answer from the terminal service");

// The result of a task, also when it ended by throwing.
QCoro::Task<DockActionResult> Settle(QCoro::Task<DockActionResult> task) {
    try {
        co_return co_await std::move(task);
    } catch (...) {
        co_return DockActionResult{false, NoAnswer};
    }
}

}  // namespace

DockActionRouter::DockActionRouter(DockViewModel& dock, DockActions& actions, QObject* parent)
    : QObject(parent), _dock(dock), _actions(actions) {}

void DockActionRouter::Report(const DockActionResult& result) {
    if (!result.Message.isEmpty())
        emit Reported(result.Message, result.Ok);
}

QCoro::Task<> DockActionRouter::Run(QCoro::Task<DockActionResult> task) {
    QPointer<DockActionRouter> self(this);
    const DockActionResult result = co_await Settle(std::move(task));
    if (self)
        self->Report(result);
}

void DockActionRouter::Tab(const QString& key) { _dock.SetActiveTab(key); }

void DockActionRouter::HistoryRange(const QString& key) {
    _dock.SetHistoryRange(key);
    Run(_actions.LoadHistory(key, _dock.HistoryFrom(), _dock.HistoryTo()));
}

void DockActionRouter::HistorySort(const QString& sort) { _dock.SetHistorySort(sort); }

void DockActionRouter::ExportStatement() { Run(_actions.ExportStatement()); }

void DockActionRouter::ClosePosition(const QString& positionId) { Run(_actions.ClosePosition(positionId)); }

void DockActionRouter::CloseBy(const QString& positionId, const QString& oppositeId) { Run(_actions.CloseBy(positionId, oppositeId)); }

void DockActionRouter::CloseFilter(const QString& filter) { Run(_actions.CloseFilter(filter, QStringLiteral("ALL"), {})); }

void DockActionRouter::CloseScoped(const QString& filter, const QString& direction, const QString& symbol) {
    Run(_actions.CloseFilter(filter, direction, symbol));
}

void DockActionRouter::RowAction(const QString& positionId, const QString& action, const QString& extra) {
    Run(_actions.RowAction(positionId, action, extra));
}

void DockActionRouter::GroupAction(const QString& symbol, const QString& action, const QString& extra) {
    Run(_actions.GroupAction(symbol, action, extra));
}

void DockActionRouter::LegUnitEdit(const QString& positionId, bool isSl, trading::SlTpUnit unit, const QString& text) {
    QueueLeg(positionId, isSl, LegValue{unit, text, std::nullopt, {}, {}});
}

void DockActionRouter::ChartLeg(const QString& positionId, bool isSl, double price, const QString& title,
                                std::function<void(bool)> ended) {
    QueueLeg(positionId, isSl, LegValue{trading::SlTpUnit::Price, {}, price, title, std::move(ended)});
}

void DockActionRouter::QueueLeg(const QString& positionId, bool isSl, LegValue value) {
    const LegKey key{positionId, isSl};
    if (auto it = _legs.find(key); it != _legs.end()) {
        // The newest value replaces one that has not gone out yet; a replaced drop is over unless the newer one
        // is a drop too, which keeps the chart's hold of the leg.
        if (it->Next && it->Next->Ended && !value.ChartPrice)
            it->Next->Ended(false);
        it->Next = std::move(value);
        return;
    }
    _legs.insert(key, {});
    SendLeg(positionId, isSl, std::move(value));
}

QCoro::Task<> DockActionRouter::SendLeg(QString positionId, bool isSl, LegValue value) {
    QPointer<DockActionRouter> self(this);
    // One named task per branch: GCC 12 runs both arms of a conditional inside a co_await expression.
    DockActionResult result;
    if (value.ChartPrice) {
        auto task = _actions.SetLegAtPrice(positionId, isSl, *value.ChartPrice, value.Title);
        result = co_await Settle(std::move(task));
    } else {
        auto task = _actions.SetLeg(positionId, isSl, value.Unit, value.Text);
        result = co_await Settle(std::move(task));
    }
    if (!self)
        co_return;
    Report(result);
    const LegKey key{positionId, isSl};
    auto it = _legs.find(key);
    if (it != _legs.end() && it->Next) {
        LegValue next = std::move(*it->Next);
        it->Next.reset();
        if (value.Ended && !next.ChartPrice)
            value.Ended(result.Ok);
        SendLeg(positionId, isSl, std::move(next));
        co_return;
    }
    _legs.remove(key);
    if (value.Ended)
        value.Ended(result.Ok);
    if (_legDone)
        _legDone(positionId, isSl);
}

void DockActionRouter::GroupLegEdit(const QString& symbol, bool isSl, const QString& text) { SendGroupLeg(symbol, isSl, text); }

QCoro::Task<> DockActionRouter::SendGroupLeg(QString symbol, bool isSl, QString text) {
    QPointer<DockActionRouter> self(this);
    const DockActionResult result = co_await Settle(_actions.SetGroupLeg(symbol, isSl, text));
    if (!self)
        co_return;
    Report(result);
    for (int i = 0; i < _dock.Groups().Count(); ++i) {
        PositionGroupViewModel* group = _dock.Groups().Raw(i);
        if (group->Symbol() != symbol)
            continue;
        group->SetEditNote(result.Ok ? QString() : result.Message);
        group->SetEditNoteBad(!result.Ok);
    }
}

void DockActionRouter::Comment(const QString& positionId, const QString& comment) {
    Run(_actions.SetComment(positionId, CommentText::Clean(comment)));
}

void DockActionRouter::CancelOrder(const QString& orderId) { Run(_actions.CancelOrder(orderId)); }

void DockActionRouter::Requote(const QString& orderId, bool accept) { Run(_actions.AnswerRequote(orderId, accept)); }

void DockActionRouter::ColumnsResized() {
    if (_columnsResized)
        _columnsResized();
}

}  // namespace ondel::app
