/*
 * Runs the order and position cards from button press to worded outcome. A press has the view
 * model check and prepare the input; the prepared action is parked, confirmed where needed, then
 * taken by an accept coroutine that awaits the trade call. Parked work is removed before sending,
 * so a repeated confirmation finds nothing to send. Since a card can be destroyed during the
 * await, each coroutine holds a QPointer to its card and touches no member afterwards until that
 * has been checked.
 */
#include "app/viewmodels/OrderCards.h"

#include "shared/core/Decimal.h"

#include <QPointer>

#include <cmath>

namespace ondel::app {

namespace {

QString Outcome(const ActionOutcome& o) {
    return (o.Ok ? QStringLiteral("OK \u00B7 ") : QStringLiteral("FAILED \u00B7 ")) + o.Text;
}

QString Lots2(double lots) {
    return core::Decimal::Format(lots, u"0.00");
}

const QString SendingText = QStringLiteral("sending\u2026");

}  // namespace

// New order.

NewOrderCard::NewOrderCard(TicketActions& actions, std::unique_ptr<NewOrderViewModel> vm, const QString& side, QObject* parent)
    : QObject(parent), _actions(actions), _vm(std::move(vm)) {
    // The match is exact: "buy" in lower case is treated as no side.
    _vm->SetPrefillSide(side == QStringLiteral("BUY") || side == QStringLiteral("SELL") ? side : QString());
}

QString NewOrderCard::Title() const {
    return _vm->HasPrefillSide() ? QStringLiteral("New Order \u00B7 ") + _vm->PrefillSide() : QStringLiteral("New order");
}

// The call that ends a send must name the same side as the one that began it, or the wrong face of
// the ticket is reset.
void NewOrderCard::SetSending(bool value, const QString& side) {
    if (_sending == value)
        return;
    _sending = value;
    // The ticket's own face of that side shows "SENDING…" and takes no press meanwhile.
    if (side == QStringLiteral("BUY"))
        _vm->Ticket()->SetSendingBuy(value);
    else
        _vm->Ticket()->SetSendingSell(value);
    emit SendingChanged();
}

// Returns true once the order is on its way or its confirmation shows, false when a send is
// running or the ticket yields no order.
bool NewOrderCard::Submit(const QString& side) {
    if (_sending)
        return false;
    _vm->SetResult(QString());
    auto order = _vm->Ticket()->PrepareOrder(side, false, false);
    if (!order)
        return false;
    // Has to precede AcceptAsync, which takes the order from the model rather than as an argument.
    _vm->SetPending(order);
    if (!_actions.ConfirmTicketOrders()) {
        AcceptAsync();
        return true;
    }
    // A market BUY of EURUSD reads "BUY EURUSD AT MARKET"; a SELL of type LIMIT reads "SELL LIMIT
    // EURUSD".
    _vm->SetConfirmTitle(order->Type == QStringLiteral("MARKET") ? side + u' ' + order->Symbol + QStringLiteral(" AT MARKET")
                                                                  : side + u' ' + order->Type + u' ' + order->Symbol);
    _vm->SetConfirmDetail(order->Summary + u'?');
    _vm->SetConfirmVisible(true);
    return true;
}

bool NewOrderCard::enterPressed() {
    if (!_vm->HasPrefillSide() || _vm->ConfirmVisible())
        return false;
    return Submit(_vm->PrefillSide());
}

void NewOrderCard::pickSymbol(const QString& symbol) {
    // A bound callback replaces the plain symbol change entirely, so it must update the ticket
    // itself.
    if (SymbolPicked)
        SymbolPicked(symbol);
    else
        _vm->Ticket()->SetSymbol(symbol);
}

void NewOrderCard::confirmCancel() {
    // With the pending order gone, a late confirmOk does nothing.
    _vm->SetPending(std::nullopt);
    _vm->SetConfirmVisible(false);
}

QCoro::Task<> NewOrderCard::AcceptAsync() {
    // A copy local to the coroutine, so the order outlives both the clearing below and the card
    // itself.
    auto order = _vm->Pending();
    _vm->SetPending(std::nullopt);
    _vm->SetConfirmVisible(false);
    if (!order || _sending)
        co_return;
    const QPointer<NewOrderCard> self(this);
    const QString side = order->Side;
    SetSending(true, side);
    _vm->SetResult(SendingText);
    _vm->SetResultOk(true);
    const ActionOutcome outcome = co_await _actions.PlaceTicketOrderAsync(*order);
    // The card may have been closed during the await; its members and view model are then gone.
    if (!self)
        co_return;
    SetSending(false, side);
    _vm->SetResultOk(outcome.Ok);
    _vm->SetResult(Outcome(outcome));
}

// Modify / close position.

ModifyPositionCard::ModifyPositionCard(TicketActions& actions, std::unique_ptr<ModifyPositionViewModel> vm, QObject* parent)
    : QObject(parent), _actions(actions), _vm(std::move(vm)) {}

void ModifyPositionCard::SetSending(bool value) {
    if (_sending == value)
        return;
    _sending = value;
    emit SendingChanged();
}

// Rounds the share to whole steps, then applies the minimum, then the cap. 25 percent of 0.10 at
// step 0.01 is 2.5 steps, which rounds to 2 and gives 0.02. 10 percent of 0.03 rounds to 0 steps
// and is raised to a minimum of 0.01.
double ModifyPositionCard::PctLots(int percent, double volume, double minLot, double lotStep) {
    // A zero or negative step would break the division below.
    const double step = lotStep > 0 ? lotStep : 0.01;
    const double raw = percent * volume / 100 / step;
    double lots = step * std::nearbyint(raw);  // halves to the even neighbour
    if (lots < minLot)
        lots = minLot;
    // The cap comes last, so a position smaller than the minimum lot yields its whole volume.
    return std::min(lots, volume);
}

void ModifyPositionCard::pct(int percent) {
    const auto& symbol = _vm->Symbol();
    // Without symbol terms, both the step and the minimum fall back to 0.01.
    const double step = symbol ? symbol->SymbolLotStep() : 0.01;
    const double min = symbol ? symbol->SymbolMinLot() : 0.01;
    _vm->SetCloseLots(Lots2(PctLots(percent, _vm->Position().Volume, min, step)));
}

void ModifyPositionCard::clearLeg(const QString& tag) {
    // Any tag other than "sl" clears the take-profit.
    if (tag == QStringLiteral("sl"))
        _vm->SetSl(QString());
    else
        _vm->SetTp(QString());
}

bool ModifyPositionCard::modify() {
    if (_sending)
        return false;
    _vm->SetResult(QString());
    const auto change = _vm->PrepareLegs();
    if (!change)
        return false;
    const QString id = _vm->Position().Id;
    TicketActions* actions = &_actions;
    const auto legs = *change;
    // Changing the legs does not ask first. The lambda captures copies and the actions pointer
    // instead of the card, so running it needs nothing from this object.
    Queue(false, {}, {}, {}, [actions, id, legs]() { return actions->ModifyPositionAsync(id, legs.Sl, legs.Tp); });
    return true;
}

bool ModifyPositionCard::closePosition() {
    if (_sending)
        return false;
    _vm->SetResult(QString());
    const auto lots = _vm->PrepareClose();
    if (!lots)
        return false;
    const auto& p = _vm->Position();
    // The tolerance keeps floating-point noise from turning a full close into a partial one.
    // Closing 0.20 of 0.50 is partial, and the detail ends in "0.30 stays open".
    const bool partial = *lots < p.Volume - 1e-9;
    QString detail = QStringLiteral("Close ") + p.Symbol + u' ' + Lots2(*lots) + u'?';
    if (partial)
        detail += QStringLiteral(" \u00B7 ") + Lots2(p.Volume - *lots) + QStringLiteral(" stays open");
    const QString id = p.Id;
    // A full close passes no volume at all rather than the position's size.
    const std::optional<double> volume = partial ? std::optional<double>(*lots) : std::nullopt;
    TicketActions* actions = &_actions;
    Queue(_actions.ConfirmTicketOrders(), partial ? QStringLiteral("PARTIAL CLOSE") : QStringLiteral("CLOSE POSITION"), detail,
          partial ? QStringLiteral("CLOSE PART") : QStringLiteral("CLOSE"),
          [actions, id, volume]() { return actions->ClosePositionAsync(id, volume); });
    return true;
}

void ModifyPositionCard::Queue(bool ask, const QString& title, const QString& detail, const QString& button, PendingSend action) {
    // Stored before the branch because AcceptAsync takes its work from this field; an action
    // parked earlier is replaced.
    _pending = std::move(action);
    if (!ask) {
        AcceptAsync();
        return;
    }
    static const QString Adjusted = QStringLiteral("  (adjusted to tick size)");
    _vm->SetConfirmNote(detail.contains(QStringLiteral("(adjusted to tick size)")) ? QStringLiteral("adjusted to tick size") : QString());
    _vm->SetConfirmDetail(QString(detail).remove(Adjusted));
    _vm->SetConfirmTitle(title);
    _vm->SetConfirmButton(button);
    _vm->SetConfirmVisible(true);
}

void ModifyPositionCard::confirmCancel() {
    _pending = nullptr;
    _vm->SetConfirmVisible(false);
}

QCoro::Task<> ModifyPositionCard::AcceptAsync() {
    PendingSend action = std::move(_pending);
    // A moved-from std::function has an unspecified state, so it is emptied explicitly; the next
    // accept relies on that.
    _pending = nullptr;
    _vm->SetConfirmVisible(false);
    if (!action || _sending)
        co_return;
    const QPointer<ModifyPositionCard> self(this);
    SetSending(true);
    _vm->SetResult(SendingText);
    _vm->SetResultOk(true);
    // The action lives in the coroutine's frame, so its captures last until the send finishes.
    const ActionOutcome outcome = co_await action();
    if (!self)
        co_return;
    SetSending(false);
    _vm->SetResultOk(outcome.Ok);
    _vm->SetResult(Outcome(outcome));
    // Emitted only on success; after a failure the card keeps its input as unsaved.
    if (outcome.Ok)
        emit sent();
}

// Modify pending order.

ModifyOrderCard::ModifyOrderCard(TicketActions& actions, std::unique_ptr<ModifyOrderViewModel> vm, QObject* parent)
    : QObject(parent), _actions(actions), _vm(std::move(vm)) {}

void ModifyOrderCard::clearLeg(const QString& tag) {
    if (tag == QStringLiteral("sl"))
        _vm->SetSl(QString());
    else
        _vm->SetTp(QString());
}

bool ModifyOrderCard::modify() {
    if (_sending)
        return false;
    _vm->SetResult(QString());
    _pending = _vm->Prepare();
    if (!_pending)
        return false;
    // Pending order edits are sent without a confirmation step.
    AcceptAsync();
    return true;
}

QCoro::Task<> ModifyOrderCard::AcceptAsync() {
    // Copied out and reset before the checks, so one prepared edit can be sent only once.
    const auto edit = _pending;
    _pending.reset();
    if (!edit || _sending)
        co_return;
    const QPointer<ModifyOrderCard> self(this);
    _sending = true;
    emit SendingChanged();
    const ActionOutcome outcome = co_await _actions.ModifyPendingOrderAsync(_vm->Order().Id, edit->NewEntry, edit->Sl, edit->Tp);
    if (!self)
        co_return;
    _sending = false;
    emit SendingChanged();
    _vm->SetResultOk(outcome.Ok);
    _vm->SetResult(Outcome(outcome));
    if (outcome.Ok)
        emit sent();
}

// Modify all positions of a symbol.

ModifyAllCard::ModifyAllCard(TicketActions& actions, std::unique_ptr<ModifyAllViewModel> vm, QObject* parent)
    : QObject(parent), _actions(actions), _vm(std::move(vm)) {}

// Ends early while a send runs, while a removal question is open, or when the form does not
// validate.
QCoro::Task<> ModifyAllCard::ApplyAsync() {
    if (_vm->Busy() || !_question.isEmpty())
        co_return;
    auto plan = _vm->Prepare();
    if (!plan.Ok)
        co_return;
    if (const auto question = _vm->RemoveQuestion()) {
        // The plan is kept as prepared, so accepting sends what the question was about even if the
        // form has been edited since.
        _plan = plan;
        _question = *question;
        emit RemoveQuestionChanged();
        co_return;
    }
    co_await SendAsync(plan);
}

void ModifyAllCard::acceptRemove() {
    // Copied out first, because the question and its plan are cleared before sending; while the
    // question is set, ApplyAsync refuses to start.
    auto plan = _plan;
    _plan.reset();
    _question.clear();
    emit RemoveQuestionChanged();
    if (plan)
        SendAsync(*plan);
}

void ModifyAllCard::cancelRemove() {
    _plan.reset();
    _question.clear();
    emit RemoveQuestionChanged();
}

QCoro::Task<> ModifyAllCard::SendAsync(ModifyAllViewModel::Prepared plan) {
    // Checked here as well, since acceptRemove arrives without a busy check of its own.
    if (_vm->Busy())
        co_return;
    _vm->SetBusy(true);
    // The ids are collected when the send starts, so positions added during the await are not part
    // of the request.
    QStringList ids;
    for (const auto& p : _vm->Positions())
        ids << p.Id;
    const QPointer<ModifyAllCard> self(this);
    const BulkOutcome outcome = co_await _actions.ModifyBulkAsync(ids, plan.Sl, plan.Tp);
    if (!self)
        co_return;
    // A request that failed but returned rows still counts as answered: the results replace the
    // form and show what happened to each position.
    if (outcome.Ok || !outcome.Rows.isEmpty()) {
        _vm->ShowResults(outcome.Ok, outcome.Text, outcome.Rows);
        _vm->SetBusy(false);
        emit applied();
        co_return;
    }
    // The request failed as a whole: the form keeps its values for another try.
    _vm->SetError(outcome.Text);
    _vm->SetBusy(false);
}

}  // namespace ondel::app
