/*
 * Turns what the user asks of the ticket, the chart, the position rows and the groups into calls
 * on the trading service. A typical request checks its input, reports a refusal, and otherwise
 * gives the host a title, a question and an action; that action is a coroutine that calls the
 * service and turns the answer into an ActionOutcome. Origin keys name the row or ticket side an
 * action works on, and SyncBusy shows the busy ones. Actions carry ids, not position pointers,
 * because the lists can change before they run. Level edits from the dock wait for the numbered
 * EditEnded signal.
 */
#include "app/window/WindowActions.h"

#include "app/viewmodels/DockViewModel.h"
#include "app/viewmodels/ObjectListModel.h"
#include "app/window/WindowCards.h"

#include "app/services/Books.h"
#include "app/services/ChartFeed.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderChanges.h"
#include "app/services/OrderSend.h"
#include "app/services/PositionCloses.h"
#include "app/services/PriceAlerts.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/services/TradingJournal.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/ModifyPositionViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/charting/ChartControl.h"
#include "shared/charting/drawings/PositionTicketValues.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/ticket/LotStepper.h"
#include "shared/trading/positions/CloseBy.h"
#include "shared/trading/positions/GroupLevelEdit.h"
#include "shared/trading/positions/GroupedPositions.h"
#include "shared/trading/positions/ResultLine.h"
#include "shared/trading/positions/TerminalPositionMenu.h"
#include "shared/trading/smartrules/SmartRules.h"
#include "shared/trading/ticket/PreTradeGate.h"

#include <QCoroSignal>
#include <QGuiApplication>
#include <QStyleHints>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace ondel::app {

namespace {

// The service answers text first and success second; the outcome takes them the other way round.
ActionOutcome FromTrade(const std::pair<QString, bool>& r) { return {r.second, r.first}; }

// A number as the trader typed it: blanks, sign, decimal point and exponent; no thousands separators.
std::optional<double> ActionReadNumber(const QString& text) {
    bool ok = false;
    const double v = QLocale::c().toDouble(text.trimmed(), &ok);
    // The number parser also accepts words such as "inf" and "nan", so a successful parse is not
    // enough; only finite values may reach a price or a percentage.
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

QString ActionLots2(double v) { return QString::number(v, 'f', 2); }

QStringList IdsOf(const QList<api::PositionInfo>& positions) {
    QStringList ids;
    for (const auto& p : positions)
        ids.append(p.Id);
    return ids;
}

// Runs the callback at most once, however many of the ways a change can end reach it.
std::function<void(bool)> ActionsEndOnce(std::function<void(bool)> ended) {
    // Copies of the returned function share this one holder, so the first call, from whichever
    // copy, empties it for all of them. The holder is emptied before the callback runs, which also
    // stops a nested call. An empty callback is simply never called.
    auto held = std::make_shared<std::function<void(bool)>>(std::move(ended));
    return [held](bool ok) {
        if (auto call = std::exchange(*held, {}))
            call(ok);
    };
}

const QString NoPositions = QStringLiteral("FAILED · no open positions");
const QString NoLongerOpen = QStringLiteral("FAILED · position no longer open");

}  // namespace

WindowActions::WindowActions(MarketDataService& service, MainViewModel& vm, ChartHost& host, QObject* parent)
    : QObject(parent), _service(service), _vm(vm), _host(host) {
    connect(&_host, &ChartHost::BusyChanged, this, &WindowActions::SyncBusy);
    // A row made again while its action runs (a positions answer rebuilt the tab) keeps its busy mark.
    connect(_vm.Dock()->PositionsModel(), &QAbstractItemModel::rowsInserted, this, &WindowActions::SyncBusy);
}

WindowActions::~WindowActions() = default;

// The cards are handed over after construction. Until then _cards may be null, so each request
// that opens a card tests it and otherwise does nothing.
void WindowActions::SetCards(WindowCards* cards) { _cards = cards; }

settings::TerminalSettings& WindowActions::Settings() { return _service.State().Settings; }

void WindowActions::Fail(const QString& text) { _host.Report(false, text); }

// Wraps a service call as a host action. The call is made when the action runs, not when the card
// is built: captured values are those the card showed, while service state is read at the time of
// the run.
ChartHost::Action WindowActions::Outcome(std::function<QCoro::Task<std::pair<QString, bool>>()> call) {
    return [call = std::move(call)]() -> QCoro::Task<ActionOutcome> {
        // The call is copied into this frame: the host may drop its copy of the action while it runs.
        auto run = call;
        auto task = run();
        co_return FromTrade(co_await std::move(task));
    };
}

// Completes an order before it is sent: an empty type becomes MARKET, and a source that is already
// set stays.
trading::PreparedOrder WindowActions::TicketSend(trading::PreparedOrder order) {
    if (order.Type.isEmpty())
        order.Type = QStringLiteral("MARKET");
    // The ticket's own orders are tagged as such unless the caller named another origin.
    if (!order.Source)
        order.Source = QStringLiteral("ticket");
    return order;
}

// -- order sends ------------------------------------------------------------------------------------------

void WindowActions::RefusePreparation() {
    // PrepareOrder returned nothing, and its reason is in the ticket's error text. Call this
    // straight after the failed preparation, before anything else can change that text.
    const QString error = _vm.Ticket()->Error();
    // The ticket shows its own margin state.
    if (!trading::PreTradeGate::IsMarginRefusal(error))
        Fail(error);
}

// Sends a prepared order and, when it succeeds, labels the resulting position with its origin. An
// empty label, as SubmitTicket passes, sets none. The order and the label are taken by value
// because the coroutine outlives the caller's variables.
QCoro::Task<ActionOutcome> WindowActions::PlaceAsync(PreparedOrder order, QString originLabel) {
    QPointer<WindowActions> self(this);
    auto task = _service.Send().PlaceTicketOrderAsync(order);
    const auto r = co_await std::move(task);
    // This object may have been destroyed during the wait, so self is tested before _service is
    // touched. The label goes to the last filled position id, which is read only after a
    // successful answer.
    if (self && r.second && !originLabel.isEmpty())
        _service.Changes().SetOrigin(_service.State().LastFilledPositionId, originLabel);
    co_return FromTrade(r);
}

// Starts an order from the docked ticket for one side. True means the order was handed to the host
// for confirmation, not that it was sent or filled; false means a send of that side is still
// running or the ticket refused to prepare the order.
bool WindowActions::SubmitTicket(const QString& side) {
    const QString origin = OriginTicket(side);
    OrderTicketViewModel& ticket = *_vm.Ticket();
    // The busy test comes before the preparation, so a second press while the first order is in
    // flight neither prepares nor queues another one.
    if (_host.IsBusy(origin)) {
        _host.TellNotSent(side + u' ' + ticket.Symbol(), ChartHost::StillSendingText);
        return false;
    }
    const auto order = ticket.PrepareOrder(side, false, false);
    if (!order) {
        RefusePreparation();
        return false;
    }
    // A market order reads "BUY EURUSD AT MARKET"; a limit order reads "BUY LIMIT EURUSD".
    const QString title = order->Type == u"MARKET" ? side + u' ' + order->Symbol + QStringLiteral(" AT MARKET")
                                                   : side + u' ' + order->Type + u' ' + order->Symbol;
    // The prepared order is copied into the action, so edits made in the ticket while the card is
    // open do not change what is sent.
    const PreparedOrder send = TicketSend(*order);
    _host.Confirm({Settings().ConfirmTicketOrders, title, order->Summary + u'?', QStringLiteral("PLACE ORDER"),
                   [this, send] { return PlaceAsync(send, {}); }, {}, {}, origin, true});
    return true;
}

// The one-click variant of SubmitTicket. It passes three gates in order: the double-click
// interval, the busy origin and the ticket's own preparation. A card is asked for only while
// _oneClick is off, and a filled position is labelled "1-click".
bool WindowActions::SubmitOneClick(const QString& side) {
    // A press within the platform's double-click interval of the press that sent is that press, however fast its
    // order came back: a double click is one order. The line stays the order's; the journal notes the press.
    OrderTicketViewModel& ticket = *_vm.Ticket();
    const QString what = side + u' ' + ticket.Symbol() + QStringLiteral(" AT MARKET");
    const auto last = _oneClickSent.constFind(side);
    // Each side has its own timer, so a SELL right after a BUY is not held back here. With an
    // interval of 400 ms, a second BUY 250 ms after the first is only journalled, while one after
    // 600 ms goes on to the busy test.
    if (last != _oneClickSent.cend() && !last->hasExpired(QGuiApplication::styleHints()->mouseDoubleClickInterval())) {
        _service.Journal().Journal(what + QStringLiteral(" · second press of a double click · nothing more sent"),
                                   QStringLiteral("order"));
        return false;
    }
    // The ticket's own origin: a later press while an order of that side is in flight sends nothing, and says so.
    const QString origin = OriginTicket(side);
    if (_host.IsBusy(origin)) {
        _host.TellNotSent(what, ChartHost::StillSendingText);
        return false;
    }
    const auto order = ticket.PrepareOrder(side, true, false);
    if (!order) {
        RefusePreparation();
        return false;
    }
    const PreparedOrder send = TicketSend(*order);
    _host.Confirm({!_oneClick, side + u' ' + order->Symbol + QStringLiteral(" AT MARKET"), order->Summary + u'?',
                   QStringLiteral("PLACE ORDER"), [this, send] { return PlaceAsync(send, QStringLiteral("1-click")); }, {}, {},
                   origin, false});
    // The timer starts only after an order was handed over. A press refused above leaves it alone,
    // so the user can correct the ticket and press again at once.
    _oneClickSent[side].start();
    return true;
}

void WindowActions::TypeRequested(const QString& type) { _vm.Ticket()->SetOrderType(type); }

// Gives the volume for an order placed from the chart. FitVolume runs first, so the text read
// below is the fitted one and the ticket shows the same volume as the card.
QString WindowActions::ChartOrderVolume() {
    OrderTicketViewModel& ticket = *_vm.Ticket();
    ticket.FitVolume();
    const auto v = OrderTicketViewModel::Parse(ticket.Volume());
    // Eight decimals are written and the trailing zeros cut, with the point if nothing follows it:
    // 0.1 becomes "0.10000000" and then "0.1", and 2 becomes "2". A volume that does not parse or
    // is not positive is passed on as typed, for the check of the chart order to judge.
    if (v && *v > 0)
        return QString::number(*v, 'f', 8).remove(QRegularExpression(QStringLiteral("\\.?0+$")));
    return ticket.Volume().trimmed();
}

// Places a pending order at a price picked on the chart. Volume and symbol are read once at the
// start, and the same values go into the check, the card and the send.
void WindowActions::OrderAtPriceRequested(const QString& side, const QString& type, double price) {
    const QString volume = ChartOrderVolume();
    const QString symbol = _service.Charts().ChartSymbol();
    const QString line = side + u' ' + type + u' ' + volume + u' ' + symbol + QStringLiteral(" @ ") +
                         core::PriceRounding::Format(price, _vm.ChartDigits());
    // The check runs before the card, so the user is never asked to confirm an order already known
    // to be refused. A refusal is reported, journalled with the full order line, and settled with
    // the service like a refused ticket press.
    if (const auto problem = _service.Send().CheckChartOrder(side, type, price, volume)) {
        Fail(QStringLiteral("FAILED · ") + *problem);
        _service.Journal().Journal(line + QStringLiteral(" not sent: ") + *problem, QStringLiteral("order"));
        _service.Send().SettleAfterRefusedPress(side, symbol);
        return;
    }
    // The card sends exactly what it showed, whatever the ticket does meanwhile.
    _host.Confirm({Settings().ConfirmChartOrders, side + u' ' + type, line, QStringLiteral("PLACE ORDER"),
                   Outcome([this, side, type, price, volume] { return _service.Send().PlaceChartOrderAsync(side, type, price, volume); }),
                   {}, {}, {}, false});
}

namespace {

// Reads a position tool against the ticket's current prices. The ask includes the ticket's markup,
// so the result may differ between two calls if prices move. No value comes back when the stop or
// the target does not fit the side.
std::optional<charting::PositionTicketValues> ToolValues(const charting::ChartDrawing& drawing,
                                                         const OrderTicketViewModel& ticket) {
    return charting::PositionTicketValues::From(drawing, ticket.Bid(), ticket.Ask() + ticket.AskMarkup(),
                                                ticket.Digits(), ticket.StopLevel());
}

}  // namespace

// Fills the ticket from a position tool and returns the message for the user; it sends nothing.
// Announce governs only the success message, as both refusals are reported in any case.
// PlacePositionTool recognises success by the opening words "Ticket filled", so that text must
// change in both places.
QString WindowActions::SendPositionToTicket(const charting::ChartDrawing& drawing, bool announce) {
    OrderTicketViewModel& ticket = *_vm.Ticket();
    // The host's own chart decides the symbol when there is one; the service's chart symbol is the
    // fallback. The comparison below ignores case.
    const QString chartSymbol = _host.Chart() ? _host.Chart()->Model().Symbol : _service.Charts().ChartSymbol();
    if (ticket.Symbol().compare(chartSymbol, Qt::CaseInsensitive) != 0) {
        const QString message = QStringLiteral("The ticket is on ") + ticket.Symbol();
        _host.Report(false, message);
        return message;
    }
    const auto values = ToolValues(drawing, ticket);
    if (!values) {
        const QString message = QStringLiteral("Stop or target is on the wrong side");
        _host.Report(false, message);
        return message;
    }
    const int digits = ticket.Digits();
    ticket.SetOrderType(values->OrderType);
    // A market order takes no price, so the field is emptied; a price left from an earlier pending
    // order would otherwise stay visible.
    ticket.SetPrice(values->OrderType == u"MARKET" ? QString() : core::PriceRounding::Format(values->Entry, digits));
    ticket.SetSl(core::PriceRounding::Format(values->Sl, digits));
    ticket.SetTp(core::PriceRounding::Format(values->Tp, digits));
    // Without lots from the tool, the ticket keeps the volume it had.
    if (values->Lots)
        ticket.SetVolume(trading::LotStepper::Text(*values->Lots, ticket.LotStep()));
    const QString side = values->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    const QString message = QStringLiteral("Ticket filled · ") + side +
                            (values->OrderType == u"MARKET" ? QString() : u' ' + values->OrderType) +
                            QStringLiteral(" · check it, then press ") + side;
    if (announce)
        _host.Report(true, message);
    return message;
}

// Fills the ticket from the tool and submits it at once, so the ticket's usual checks and
// confirmation apply. The message returned says what became of it, and any message other than the
// filled one ends the attempt before an order is prepared.
QString WindowActions::PlacePositionTool(const charting::ChartDrawing& drawing) {
    const QString message = SendPositionToTicket(drawing, false);
    if (!message.startsWith(u"Ticket filled"))
        return message;
    OrderTicketViewModel& ticket = *_vm.Ticket();
    const auto values = ToolValues(drawing, ticket);
    const QString side = values && !values->IsBuy ? QStringLiteral("SELL") : QStringLiteral("BUY");
    // Read before the submit, because a successful submit may itself make this origin busy. When
    // SubmitTicket returns false, the value tells a running send from a refusal by the ticket,
    // whose reason is in its error text.
    const bool busy = _host.IsBusy(OriginTicket(side));
    if (SubmitTicket(side))
        return side + u' ' + ticket.OrderType() + QStringLiteral(" placed from the tool");
    return busy ? ChartHost::StillSendingText : ticket.Error();
}

void WindowActions::NewOrderAtPriceRequested(const std::optional<QString>& side, const std::optional<QString>& type,
                                             double price) {
    // A side or type that was not chosen reaches the card as an empty text.
    if (_cards)
        QCoro::connect(_cards->OpenNewOrderAsync(_service.Charts().ChartSymbol(), side.value_or(QString()),
                                                 type.value_or(QString()), price),
                       this, [] {});
}

void WindowActions::AlertRequested(const QString& condition, double price) {
    const QString symbol = _service.Charts().ChartSymbol();
    _host.Confirm({Settings().ConfirmAlerts, QStringLiteral("ADD PRICE ALERT"),
                   QStringLiteral("Alert when ") + symbol + u' ' + condition + u' ' +
                       core::PriceRounding::Format(price, _vm.ChartDigits()) + u'.',
                   QStringLiteral("ADD ALERT"),
                   Outcome([this, condition, price] { return _service.Alerts().CreateChartAlertAsync(condition, price); }), {}, {},
                   {}, false});
}

// Gives the chart the money value of one point per lot and the default lots for its position
// tools. Either may be unset: an unknown contract size leaves no point value, and a ticket volume
// that is not a positive number leaves no default.
void WindowActions::FeedChartMoney(charting::ChartControl& chart) {
    const QString symbol = chart.Model().Symbol;
    const OrderTicketViewModel& ticket = *_vm.Ticket();
    std::optional<double> pointValue;
    const auto& symbols = _service.State().Symbols;
    const auto info = symbols.constFind(symbol.toUpper());
    // The symbol table, keyed by upper-case name, comes first. The ticket's own terms serve only
    // when the table has no usable contract size and the ticket is on this very symbol; terms of
    // another symbol would give wrong money amounts.
    if (info != symbols.cend() && info->ContractSize > 0)
        pointValue = trading::FxMoney::PointValue(1, info->ContractSize, info->Digits, _service.Ticks().RateFor(info->Name));
    else if (!symbol.isEmpty() && ticket.Symbol().compare(symbol, Qt::CaseInsensitive) == 0 && ticket.ContractSize() > 0)
        pointValue = trading::FxMoney::PointValue(1, ticket.ContractSize(), ticket.Digits(), ticket.Rate());
    chart.SetPointValuePerLot(pointValue);
    const auto lots = OrderTicketViewModel::Parse(ticket.Volume());
    chart.SetDefaultLots(lots && *lots > 0 ? lots : std::nullopt);
}

void WindowActions::NewOrderRequested(const QString& symbol) {
    if (!_cards)
        return;
    OrderTicketViewModel& ticket = *_vm.Ticket();
    // A market ticket passes an empty type; a pending one passes its type, so the new card starts
    // from the same kind of order.
    const QString type = ticket.IsMarket() ? QString() : ticket.OrderType();
    _cards->OpenNewOrderAsync(symbol, {}, type, std::nullopt);
}

// Brings the busy marks of both ticket buttons and of every position row in line with the host's
// set of running origins. All rows are set, not only the busy ones, because that is also how a
// finished row loses its mark.
void WindowActions::SyncBusy() {
    const QSet<QString>& busy = _host.BusyKeys();
    OrderTicketViewModel& ticket = *_vm.Ticket();
    ticket.SetSendingSell(busy.contains(OriginTicket(QStringLiteral("SELL"))));
    ticket.SetSendingBuy(busy.contains(OriginTicket(QStringLiteral("BUY"))));
    auto& rows = _vm.Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i) {
        PositionRowViewModel* row = rows.Raw(i);
        row->SetBusy(busy.contains(OriginRow(row->Info().Id)));
    }
}

// -- one position or order --------------------------------------------------------------------------------

void WindowActions::ReportRowRefusal(const QString& text) {
    // The refusal is shown to the user and also written to the order journal, with a different
    // opening word in each.
    Fail(QStringLiteral("FAILED · ") + text);
    _service.Journal().Journal(QStringLiteral("REJECTED · ") + text, QStringLiteral("order"));
}

// Gives the opening of a row's message, such as "#12 EURUSD: " for a row whose ticket label is
// "#12". It searches the dock's rows and not the service's list, so a refusal can still name a
// position the service no longer finds, as long as its row is there. Without a row the text is
// empty.
QString WindowActions::RowName(const QString& positionId) {
    auto& rows = _vm.Dock()->Positions();
    for (int i = 0; i < rows.Count(); ++i) {
        const api::PositionInfo& p = rows.Raw(i)->Info();
        if (p.Id == positionId) {
            const QString label = api::Tickets::Label(p.Ticket);
            return (label.isEmpty() ? QString() : label + u' ') + p.Symbol + QStringLiteral(": ");
        }
    }
    return {};
}

QString WindowActions::ShortOf(const QString& id) {
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    return p ? PositionCloses::ShortPosition(*p) : QString();
}

void WindowActions::ClosePositionRequested(const QString& id) {
    // An absent lot count closes the whole position. The row's origin lets SyncBusy mark this row
    // while the close runs.
    _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("CLOSE POSITION"), _service.Closes().DescribeClose(id),
                   QStringLiteral("CLOSE"),
                   Outcome([this, id] { return _service.Closes().ClosePositionByIdAsync(id, std::nullopt); }), {},
                   QStringLiteral("close-position"), OriginRow(id), false});
}

void WindowActions::CloseByRequested(const QString& id, const QString& oppositeId) {
    // Both positions must still be held when the card is built, since its text is made from both.
    // This card is asked for whatever the confirmation setting says.
    const api::PositionInfo* a = _service.Changes().FindPosition(id);
    const api::PositionInfo* b = _service.Changes().FindPosition(oppositeId);
    if (!a || !b) {
        Fail(NoLongerOpen);
        return;
    }
    _host.Confirm({true, QStringLiteral("CLOSE BY"), trading::CloseBy::Describe(*a, *b), QStringLiteral("CLOSE BY"),
                   Outcome([this, id, oppositeId] { return _service.Closes().CloseByAsync(id, oppositeId); }), {}, {},
                   OriginRow(id), false});
}

// Handles a close pressed on a chart tag, which may stand for one position or several. One id is
// closed like a row, under the user's confirmation setting and the row's origin. Several ids are
// always confirmed and run under an origin made of symbol and side. An empty request does nothing.
void WindowActions::ChartCloseRequested(const charting::ChartCloseRequest& request) {
    if (request.Ids.isEmpty())
        return;
    if (request.Ids.size() == 1) {
        const QString id = request.Ids.front();
        // Tags of several positions may share a price: the card names the one this close goes to.
        const api::PositionInfo* p = _service.Changes().FindPosition(id);
        const QString ticket = p ? api::Tickets::Label(p->Ticket) : QString();
        // With no position or no ticket label, the service's general description is used; the
        // pointer is followed only when a label was found, and so only when it is set.
        const QString question = ticket.isEmpty()
            ? _service.Closes().DescribeClose(id)
            : QStringLiteral("Close ") + ticket + u' ' + PositionCloses::ShortPosition(*p) + u'?';
        _host.Confirm({Settings().ConfirmTicketOrders, request.Title(), question,
                       QStringLiteral("CLOSE"),
                       Outcome([this, id] { return _service.Closes().ClosePositionByIdAsync(id, std::nullopt); }), {},
                       QStringLiteral("close-position"), OriginRow(id), false});
        return;
    }
    const QStringList ids = request.Ids;
    _host.Confirm({true, request.Title(), request.Detail(), QStringLiteral("CLOSE"),
                   Outcome([this, ids] { return _service.Closes().CloseIdsAsync(ids); }), {}, {},
                   QStringLiteral("bulk:chart-group:") + request.Symbol + u':' + request.Side(), false});
}

// Rounds a percentage to two decimals, so that the number shown and the number executed are the
// same: 33.333 becomes 33.33.
double WindowActions::ExecutedPercent(double percent) { return std::round(percent * 100.0) / 100.0; }

QString WindowActions::PercentText(double percent) {
    QString text = QString::number(ExecutedPercent(percent), 'f', 2);
    // Zeros are cut only while a point is in the text, so 25 goes "25.00", "25.0", "25.", "25" and
    // stops there; a whole number such as 50 keeps its own zero.
    while (text.contains(u'.') && (text.endsWith(u'0') || text.endsWith(u'.')))
        text.chop(1);
    return text;
}

// Dispatches a row's menu action by its name; an unknown name does nothing. The position may no
// longer be held, so p can be null and each branch has its own answer: a more general text, no
// action, or a look into the dock's rows.
void WindowActions::RowActionRequested(const QString& id, const QString& action, const QString& argument) {
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    if (action == u"BE") {
        const QString detail = p ? PositionCloses::ShortPosition(*p) + QStringLiteral(" · SL → ") +
                                       core::PriceRounding::Format(p->OpenPrice, p->Digits)
                                 : QStringLiteral("SL → open price");
        _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("BREAK-EVEN"), detail, QStringLiteral("BREAK-EVEN"),
                       Outcome([this, id] { return _service.Changes().BreakEvenAsync({id}); }), {},
                       QStringLiteral("break-even"), OriginRow(id), false});
    } else if (action == u"PARTIAL") {
        const auto percent = ActionReadNumber(QString(argument).remove(u','));
        if (!percent || *percent <= 0 || *percent >= 100) {
            Fail(QStringLiteral("FAILED · enter a percentage from 1 to 99"));
            return;
        }
        // The card names the percentage that is executed, not a rounded one.
        const double pct = ExecutedPercent(*percent);
        const QString text = PercentText(pct);
        QString detail = p ? QStringLiteral("Close ") + text + QStringLiteral("% of ") + PositionCloses::ShortPosition(*p) + u'?'
                           : QStringLiteral("Close ") + text + QStringLiteral("%?");
        // The lots the press closes, on the symbol's lot step as the close plans them: half of 0.03 is 0.02.
        if (p) {
            // This plan serves the card's text only. PartialCloseAsync plans again when the close
            // runs, from the same rounded percentage but from the volume held at that time. One id
            // gives at most one leg, so the first leg is the whole plan.
            const auto legs = _service.Closes().PlanPartialClose({id}, pct).first;
            detail += u'\n';
            if (legs.isEmpty())
                detail += QStringLiteral("below min lot · nothing closes");
            else
                detail += ActionLots2(legs.first().Lots) + QStringLiteral(" of ") + ActionLots2(p->Volume) + QStringLiteral(" lots") +
                          (legs.first().Full ? QStringLiteral(" · the whole position") : QString());
        }
        _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("PARTIAL CLOSE ") + text + u'%', detail,
                       QStringLiteral("CLOSE PART"), [this, id, pct] { return PartialCloseAsync({id}, pct); }, {},
                       QStringLiteral("partial-close"), OriginRow(id), false});
    } else if (action == u"MODIFY") {
        ModifyRequested(id);
    } else if (action == u"CANCELCLOSE") {
        // Only a close request that is still waiting can be withdrawn; without its pending order
        // id there is nothing to ask about.
        if (!p || p->ClosePendingOrderId.isEmpty())
            return;
        _host.Confirm({true, QStringLiteral("WITHDRAW CLOSE REQUEST"),
                       QStringLiteral("Withdraw the close request on ") + PositionCloses::ShortPosition(*p) +
                           QStringLiteral("? The position stays open."),
                       QStringLiteral("WITHDRAW"), Outcome([this, id] { return _service.Changes().CancelPendingCloseAsync(id); }),
                       {}, {}, OriginRow(id), false});
    } else if (action == u"REVERSE") {
        // A copy is held, not the pointer. If the service does not find the position, the dock's
        // row supplies side, symbol and ticket, so the card can still say which way the reversal
        // goes.
        std::optional<api::PositionInfo> known;
        if (p)
            known = *p;
        else {
            auto& rows = _vm.Dock()->Positions();
            for (int i = 0; i < rows.Count(); ++i)
                if (rows.Raw(i)->Info().Id == id)
                    known = rows.Raw(i)->Info();
        }
        const QString from = known ? (known->IsBuy ? QStringLiteral("Buy") : QStringLiteral("Sell")) : QString();
        const QString to = known ? (known->IsBuy ? QStringLiteral("Sell") : QStringLiteral("Buy")) : QString();
        const QString description = known ? PositionCloses::ShortPosition(*known) : _service.Closes().DescribePosition(id);
        QString label = known ? api::Tickets::Label(known->Ticket) : QString();
        // The label becomes part of the new position's origin, "Reverse of ...", so a missing
        // ticket label is replaced by the id.
        if (label.isEmpty())
            label = id;
        _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("REVERSE POSITION?"),
                       QStringLiteral("Reverse ") + description + QStringLiteral(" · ") + from + QStringLiteral(" → ") + to + u'?',
                       from.toUpper() + QStringLiteral(" → ") + to.toUpper(),
                       [this, id, label] { return ReverseAsync(id, QStringLiteral("Reverse of ") + label); }, {}, {},
                       OriginRow(id), false});
    } else if (action == u"SHARE") {
        if (_cards)
            _cards->OpenShareRequested(id);
    }
}

// Reverses one position and, on success, labels the newly filled one with where it came from. As
// in PlaceAsync, self is tested after the wait, before the service is used again.
QCoro::Task<ActionOutcome> WindowActions::ReverseAsync(QString id, QString label) {
    QPointer<WindowActions> self(this);
    auto task = _service.Closes().ReversePositionAsync(id);
    const auto r = co_await std::move(task);
    if (self && r.second)
        _service.Changes().SetOrigin(_service.State().LastFilledPositionId, label);
    co_return FromTrade(r);
}

trading::SmartRules::LotTerms WindowActions::LotTermsFn() { return _service.Closes().PartialLotTerms(); }

QCoro::Task<ActionOutcome> WindowActions::PartialCloseAsync(QStringList ids, double percent) {
    // One id still held is enough to go on. An empty list fails here as well, so the code below
    // has at least one id.
    const bool anyHeld = std::any_of(ids.cbegin(), ids.cend(), [this](const QString& id) { return _service.Changes().FindPosition(id); });
    if (!anyHeld)
        co_return ActionOutcome{false, QStringLiteral("position no longer open")};
    // The two ways take different units: the service's close of several ids takes a fraction, the
    // plan for one id a percentage. For 25 percent the first gets 0.25 and the second 25.
    if (ids.size() > 1)
        co_return FromTrade(co_await _service.Closes().PartialCloseAsync(ids, percent / 100.0));
    const auto plan = _service.Closes().PlanPartialClose(ids, percent);
    // An empty plan means the part falls below the smallest lot. Answering here keeps an empty
    // list from CloseLegsAsync, which would report a close with nothing in it.
    if (plan.first.isEmpty())
        co_return ActionOutcome{false, QStringLiteral("below min lot · nothing closed")};
    auto task = CloseLegsAsync(plan.first);
    co_return co_await std::move(task);
}

// Closes planned legs. A full leg goes out without a lot count, which closes the whole position; a
// partial leg carries its lots. A single leg keeps the service's own answer text, while several
// are summed up in one line.
QCoro::Task<ActionOutcome> WindowActions::CloseLegsAsync(QList<trading::SmartRules::PartialLeg> legs) {
    if (legs.size() == 1) {
        auto task = _service.Closes().ClosePositionByIdAsync(legs[0].Id, legs[0].Full ? std::nullopt : std::optional(legs[0].Lots));
        co_return FromTrade(co_await std::move(task));
    }
    QList<PositionCloses::CloseLeg> close;
    for (const auto& leg : legs)
        close.append({leg.Id, leg.Full ? std::nullopt : std::optional(leg.Lots)});
    QStringList reasons;
    const QString what = QStringLiteral("Partial close");
    // The list of reasons is filled through a pointer during the wait. It lives in this
    // coroutine's frame, so it stays valid until the counts are back.
    auto many = _service.Closes().CloseManyAsync(close, what, {}, std::nullopt, &reasons);
    const auto counts = co_await std::move(many);
    const QString line = trading::ResultLine::Closed(what, counts.Closed, counts.Failed);
    // Success needs at least one close and none failed or skipped: 3 closed and 1 skipped is
    // reported as a failure, and so is 0 closed.
    co_return ActionOutcome{counts.Failed + counts.Skipped == 0 && counts.Closed > 0, trading::ResultLine::Pack(line, trading::ResultLine::Why(reasons))};
}

void WindowActions::CancelOrderRequested(const QString& orderId) {
    _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("CANCEL ORDER"), _service.Changes().DescribeCancel(orderId),
                   QStringLiteral("CANCEL ORDER"),
                   Outcome([this, orderId] { return _service.Changes().CancelOrderAsync(orderId); }), {}, {},
                   OriginRow(orderId), false});
}

void WindowActions::RequoteRequested(const QString& orderId, bool accept) {
    // An answer to a requote runs at once, with no card in between. The outcome is not used here,
    // hence the empty continuation.
    auto task = _host.RunAction(Outcome([this, orderId, accept] {
        return accept ? _service.Changes().AcceptRequoteAsync(orderId) : _service.Changes().RejectRequoteAsync(orderId);
    }));
    QCoro::connect(std::move(task), this, [](auto&&) {});
}

void WindowActions::ModifyRequested(const QString& id) {
    if (_cards)
        _cards->OpenModifyPositionAsync(id);
}

void WindowActions::ModifyOrderRequested(const QString& orderId) {
    if (_cards)
        _cards->OpenModifyOrderAsync(orderId);
}

// Edits a stop-loss or take-profit typed as a price. Blank text means no price, which removes the
// level. Finish has to run on every way out, refusals included, because SetLeg may be waiting for
// it; the last line passes that duty on to RequestLegChange.
void WindowActions::LegEditRequested(const QString& id, bool isSl, const QString& text, std::function<void()> finish) {
    const auto done = [finish] {
        if (finish)
            finish();
    };
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    // While a close request waits for the dealer, the levels are not to be changed. A position
    // that is not found passes this test and is judged by CheckLegChange later.
    if (p && !p->ClosePendingOrderId.isEmpty()) {
        ReportRowRefusal(RowName(id) + QStringLiteral("close awaiting dealer"));
        done();
        return;
    }
    std::optional<double> price;
    if (!text.trimmed().isEmpty()) {
        price = ActionReadNumber(text);
        if (!price) {
            Fail(QStringLiteral("FAILED · '") + text + QStringLiteral("' is not a price"));
            done();
            return;
        }
    }
    RequestLegChange(id, isSl, price, QStringLiteral("MODIFY ") + (isSl ? QStringLiteral("SL") : QStringLiteral("TP")), finish);
}

// Edits a level typed in another unit than price. A short-lived ModifyPositionViewModel does the
// conversion and the checks, so this edit follows the same rules as the model. Price edits go to
// LegEditRequested. As there, finish runs on each way out.
void WindowActions::LegUnitEditRequested(const QString& id, bool isSl, trading::SlTpUnit unit, const QString& text,
                                         std::function<void()> finish) {
    if (unit == trading::SlTpUnit::Price) {
        LegEditRequested(id, isSl, text, std::move(finish));
        return;
    }
    // The lambda captures by reference, which is sound only because it is called within this
    // function; do not pass it on to the card or to a coroutine.
    const auto refuse = [&](const QString& why) {
        ReportRowRefusal(RowName(id) + why);
        if (finish)
            finish();
    };
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    if (!p)
        return refuse(QStringLiteral("no longer open"));
    if (!p->ClosePendingOrderId.isEmpty())
        return refuse(QStringLiteral("close awaiting dealer"));
    ModifyPositionViewModel model(*p, _service.Ticks().SymbolInfoFor(p->Symbol));
    const QString symbol = p->Symbol;
    // Rate, currency and current prices go into the model before a unit is picked and a value set,
    // so that they are there when the model converts the amount. Prices are fed only when the sell
    // price is above zero, which leaves out a symbol without a quote.
    model.SetRateFor([this, symbol] { return _service.Ticks().RateFor(symbol); });
    if (_service.State().Account)
        model.SetCurrency(_service.State().Account->Currency);
    const auto tick = _service.Ticks().LatestCloseTick(symbol);
    if (tick.Sell > 0)
        model.Tick(tick.Sell, tick.Buy);
    LegUnitState* state = isSl ? model.SlUnit() : model.TpUnit();
    // The model may refuse a unit for this position; its reason goes to the user and the typed
    // text is never read.
    if (!state->Pick(unit))
        return refuse(state->Reason());
    if (isSl)
        model.SetSl(text);
    else
        model.SetTp(text);
    const auto change = model.PrepareLegs();
    if (!change)
        return refuse(model.Error());
    const QString leg = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    // The prepared change is copied into the action, since the model it came from is gone when
    // this function returns. The second callback ends the edit and fetches the positions again, so
    // the row shows the level that is really set.
    _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("MODIFY ") + leg,
                   PositionCloses::ShortPosition(*p) + QStringLiteral(" · ") + change->Summary, QStringLiteral("MODIFY"),
                   [this, id, change = *change, finish] { return ModifyPositionThenAsync(id, change.Sl, change.Tp, finish); },
                   [this, finish] {
                       if (finish)
                           finish();
                       QCoro::connect(_service.Book().RefreshPositionsAsync(), this, [] {});
                   },
                   {}, {}, false});
}

// Changes both levels and then runs finish, whether the service answers or throws. The exception
// is passed on after finish, so the host still learns of the failure.
QCoro::Task<ActionOutcome> WindowActions::ModifyPositionThenAsync(QString id, api::SlTpChange sl, api::SlTpChange tp,
                                                                  std::function<void()> finish) {
    std::pair<QString, bool> r;
    try {
        auto task = _service.Changes().ModifyPositionAsync(id, sl, tp);
        r = co_await std::move(task);
    } catch (...) {
        if (finish)
            finish();
        throw;
    }
    if (finish)
        finish();
    co_return FromTrade(r);
}

QCoro::Task<ActionOutcome> WindowActions::EndedAfterAsync(QCoro::Task<std::pair<QString, bool>> change,
                                                          std::function<void(bool)> ended) {
    // The caller's hold on the dropped level ends however the change ends, a throw included.
    std::pair<QString, bool> r;
    try {
        r = co_await std::move(change);
    } catch (...) {
        if (ended)
            ended(false);
        throw;
    }
    // The caller is told the service's own verdict, so a refused change ends with false, as a
    // throw does above.
    if (ended)
        ended(r.second);
    co_return FromTrade(r);
}

QCoro::Task<ActionOutcome> WindowActions::ModifyLegAsync(QString id, bool isSl, std::optional<double> price,
                                                         std::function<void(bool)> ended) {
    co_return co_await EndedAfterAsync(_service.Changes().ModifyPositionLegAsync(id, isSl, price), std::move(ended));
}

// For callers that only need to know that the change is over: the result is dropped and finish
// runs either way.
void WindowActions::RequestLegChange(const QString& id, bool isSl, std::optional<double> price, const QString& title,
                                     std::function<void()> finish) {
    RequestLegChangeEnded(id, isSl, price, title, [finish](bool) {
        if (finish)
            finish();
    });
}

// The common way for changing one level of a position, with no price meaning removal. Ended is
// called with false when the check refuses or the second callback runs, and with the service's
// result when the change was sent. A dragged level or a waiting dock edit relies on that call.
void WindowActions::RequestLegChangeEnded(const QString& id, bool isSl, std::optional<double> price, const QString& title,
                                          std::function<void(bool)> ended) {
    if (const auto problem = _service.Changes().CheckLegChange(id, isSl, price)) {
        ReportRowRefusal(RowName(id) + *problem);
        // A dragged line snaps back.
        QCoro::connect(_service.Book().RefreshPositionsAsync(), this, [] {});
        if (ended)
            ended(false);
        return;
    }
    _host.Confirm({Settings().ConfirmSlTpDrag, title, _service.Changes().DescribeLegChange(id, isSl, price),
                   QStringLiteral("MODIFY"), [this, id, isSl, price, ended] { return ModifyLegAsync(id, isSl, price, ended); },
                   [this, ended] {
                       if (ended)
                           ended(false);
                       QCoro::connect(_service.Book().RefreshPositionsAsync(), this, [] {});
                   },
                   {}, {}, false});
}

QString WindowActions::LegDropTitle(const QString& id, bool isSl) {
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    // A level that has a price is moved; one without a price, or a position no longer found, is
    // set.
    const bool has = p && (isSl ? p->SlPrice.has_value() : p->TpPrice.has_value());
    return (has ? QStringLiteral("MOVE ") : QStringLiteral("SET ")) + (isSl ? QStringLiteral("SL") : QStringLiteral("TP"));
}

QCoro::Task<DockActionResult> WindowActions::SetLegAtPrice(QString positionId, bool isSl, double price, QString title) {
    // Each edit has its own number, because all edits end through the one EditEnded signal. With
    // edits 7 and 8 open, the end of 8 wakes both waits, and only the wait for 8 returns.
    const quint64 ticket = ++_nextEdit;
    auto ended = std::make_shared<std::optional<DockActionResult>>();
    QPointer<WindowActions> self(this);
    RequestLegChangeEnded(positionId, isSl, price, title, [self, ticket, ended](bool ok) {
        *ended = DockActionResult{ok, {}};
        if (self)
            emit self->EditEnded(ticket, ok, QString());
    });
    // A refusal ends the edit inside the call above, when nobody listens to the signal yet;
    // waiting now would never end. Nothing suspends between this test and the wait, so an end
    // cannot slip through between them.
    if (*ended)
        co_return **ended;
    auto wait = AwaitEdit(ticket);
    co_return co_await std::move(wait);
}

void WindowActions::PositionLegDragCommitted(const QString& id, bool isSl, double price) {
    RequestLegChange(id, isSl, price, LegDropTitle(id, isSl));
}

void WindowActions::SetLegAtPriceRequested(const QString& id, bool isSl, double price) {
    RequestLegChange(id, isSl, price, QStringLiteral("SET ") + (isSl ? QStringLiteral("SL") : QStringLiteral("TP")));
}

void WindowActions::RefetchOrders() { QCoro::connect(_service.Book().RefreshOrdersAsync(), this, [] {}); }

// Removes one level in one of three ways: on a pending order, as an amount on a position, or as a
// price on a position. In each the other level is sent as Keep, so removing a stop-loss leaves the
// take-profit alone.
void WindowActions::LegRemoveRequested(const QString& id, bool isSl, bool pendingOrder) {
    const QString leg = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const api::SlTpChange sl = isSl ? api::SlTpChange::Clear : api::SlTpChange::Keep;
    const api::SlTpChange tp = isSl ? api::SlTpChange::Keep : api::SlTpChange::Clear;
    if (pendingOrder) {
        _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("REMOVE ") + leg,
                       QStringLiteral("Remove the ") + leg + QStringLiteral(" of the pending order?"), QStringLiteral("REMOVE"),
                       Outcome([this, id, sl, tp] { return _service.Changes().ModifyPendingOrderAsync(id, std::nullopt, sl, tp); }),
                       {}, {}, {}, false});
        return;
    }
    const api::PositionInfo* p = _service.Changes().FindPosition(id);
    if (!p)
        return ReportRowRefusal(RowName(id) + QStringLiteral("no longer open"));
    // A level held as an amount needs RemoveAmount in place of Clear. This branch comes before the
    // price way, which would send the removal as an empty price.
    if (isSl ? p->SlAmount.has_value() : p->TpAmount.has_value()) {
        const api::SlTpChange slAmount = isSl ? api::SlTpChange::RemoveAmount : api::SlTpChange::Keep;
        const api::SlTpChange tpAmount = isSl ? api::SlTpChange::Keep : api::SlTpChange::RemoveAmount;
        _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("REMOVE ") + leg,
                       PositionCloses::ShortPosition(*p) + QStringLiteral(" · remove the ") + leg + u'?', QStringLiteral("REMOVE"),
                       Outcome([this, id, slAmount, tpAmount] { return _service.Changes().ModifyPositionAsync(id, slAmount, tpAmount); }),
                       {}, {}, {}, false});
        return;
    }
    RequestLegChange(id, isSl, std::nullopt, QStringLiteral("REMOVE ") + leg);
}

// Sends the level to the service at once, without a card or a check here. Only a failure is
// reported; a success stays silent.
QCoro::Task<void> WindowActions::PreviewAsync(QString id, bool isSl, double price) {
    QPointer<WindowActions> self(this);
    const api::SlTpChange set = api::SlTpChange::Set(price);
    auto task = _service.Changes().ModifyPositionAsync(id, isSl ? set : api::SlTpChange::Keep, isSl ? api::SlTpChange::Keep : set);
    const auto r = co_await std::move(task);
    if (self && !r.second)
        Fail(r.first);
}

void WindowActions::PositionLegPreviewCommitted(const QString& id, bool isSl, double price) {
    QCoro::connect(PreviewAsync(id, isSl, price), this, [] {});
}

QCoro::Task<ActionOutcome> WindowActions::ModifyPendingThenAsync(QString orderId, std::optional<double> price,
                                                                 api::SlTpChange sl, api::SlTpChange tp,
                                                                 std::function<void(bool)> ended) {
    co_return co_await EndedAfterAsync(_service.Changes().ModifyPendingOrderAsync(orderId, price, sl, tp), std::move(ended));
}

// Moves a pending order to the price its line was dropped at. The caller's hold on the line must
// end exactly once, so both the action and the second callback share the one-time wrapper.
void WindowActions::PendingPriceDragCommitted(const QString& orderId, double price, std::function<void(bool)> ended) {
    const auto end = ActionsEndOnce(std::move(ended));
    const api::OrderInfo* o = _service.Changes().FindOrder(orderId);
    // The digits serve the card's text only; the dropped price is sent as it is. For an order no
    // longer found the text falls back to two decimals.
    const int digits = o ? o->Digits : 2;
    _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("MOVE ORDER"),
                   QStringLiteral("Move the order to ") + core::PriceRounding::Format(price, digits) + u'?', QStringLiteral("MODIFY"),
                   [this, orderId, price, end] {
                       // Both levels are sent as Keep, so a move of the entry does not change
                       // them.
                       return ModifyPendingThenAsync(orderId, price, api::SlTpChange::Keep, api::SlTpChange::Keep, end);
                   },
                   [this, end] {
                       end(false);
                       RefetchOrders();
                   },
                   {}, OriginRow(orderId), false});
}

// Sets or moves a level of a pending order by dragging. Each refusal ends the caller's hold with
// false and fetches the orders again, so the line returns to the real level. Unlike the move of
// the entry, this needs the order itself, as the level is checked against its price.
void WindowActions::PendingLegDragCommitted(const QString& orderId, bool isSl, double price, bool legIsNew,
                                            std::function<void(bool)> ended) {
    const auto end = ActionsEndOnce(std::move(ended));
    const api::OrderInfo* o = _service.Changes().FindOrder(orderId);
    if (!o) {
        end(false);
        return RefetchOrders();
    }
    const QString leg = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const QString side = o->IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    const QString type = o->Type.contains(QStringLiteral("LIMIT"), Qt::CaseInsensitive) ? QStringLiteral("LIMIT") : QStringLiteral("STOP");
    const QString entry = core::PriceRounding::Format(o->Price, o->Digits);
    // A buy's stop-loss and a sell's take-profit lie below the entry; the other two above; never on it.
    const bool below = o->IsBuy == isSl;
    // For a buy at 1.1000 the stop-loss must be lower: 1.0950 passes, while 1.1000 and 1.1050 are
    // refused. The comparisons are negated so that a price that is not a number is refused too.
    if (below ? !(price < o->Price) : !(price > o->Price)) {
        ReportRowRefusal(side + u' ' + type + u' ' + leg + QStringLiteral(" must be ") +
                         (below ? QStringLiteral("below") : QStringLiteral("above")) + QStringLiteral(" the entry ") + entry);
        end(false);
        return RefetchOrders();
    }
    // Only the dragged level is set; the other is sent as Keep, and the entry price is left out of
    // the change.
    const api::SlTpChange set = api::SlTpChange::Set(price);
    const api::SlTpChange sl = isSl ? set : api::SlTpChange::Keep;
    const api::SlTpChange tp = isSl ? api::SlTpChange::Keep : set;
    _host.Confirm({Settings().ConfirmSlTpDrag, (legIsNew ? QStringLiteral("SET ") : QStringLiteral("MOVE ")) + leg,
                   side + u' ' + type + u' ' + ActionLots2(o->Volume) + QStringLiteral(" · ") + leg + u' ' +
                       core::PriceRounding::Format(price, o->Digits),
                   QStringLiteral("MODIFY"),
                   [this, orderId, sl, tp, end] { return ModifyPendingThenAsync(orderId, std::nullopt, sl, tp, end); },
                   [this, end] {
                       end(false);
                       RefetchOrders();
                   },
                   {}, OriginRow(orderId), false});
}

// Selects the row of a position and brings it into view. All rows are walked, so the previous
// selection is cleared; for an unknown id nothing stays selected and neither tab nor groups
// change.
void WindowActions::SelectPositionRow(const QString& id) {
    DockViewModel& dock = *_vm.Dock();
    auto& rows = dock.Positions();
    PositionRowViewModel* selected = nullptr;
    int rowIndex = -1;
    for (int i = 0; i < rows.Count(); ++i) {
        PositionRowViewModel* row = rows.Raw(i);
        const bool match = row->Info().Id == id;
        row->SetIsSelected(match);
        if (match) {
            selected = row;
            rowIndex = i;
        }
    }
    if (!selected)
        return;
    if (dock.ActiveTab() != u"POS")
        dock.SetActiveTab(QStringLiteral("POS"));
    auto& groups = dock.Groups();
    int groupIndex = -1;
    for (int i = 0; i < groups.Count(); ++i) {
        PositionGroupViewModel* group = groups.Raw(i);
        if (group->Symbol().compare(selected->Info().Symbol, Qt::CaseInsensitive) != 0)
            continue;
        groupIndex = i;
        // A group of several rows is opened so that its selected row can be seen; a group of one
        // has nothing to unfold.
        if (group->Count() > 1 && !group->IsExpanded())
            group->SetIsExpanded(true);
    }
    // Sent last, when the tab and the group are already open. The group index is -1 when no group
    // has the symbol.
    emit dock.positionRevealRequested(rowIndex, groupIndex);
}

// -- groups and bulk --------------------------------------------------------------------------------------

QList<api::PositionInfo> WindowActions::OfSymbol(const QString& symbol) { return _service.Changes().PositionsOfSymbol(symbol); }


void WindowActions::GroupCloseAllRequested(const QString& symbol) {
    const auto positions = OfSymbol(symbol);
    if (positions.isEmpty())
        return Fail(NoPositions);
    const QString count = trading::GroupedPositions::CountText(positions.size());
    _host.Confirm({true, QStringLiteral("CLOSE ALL ") + symbol,
                   QStringLiteral("Close ") + count + QStringLiteral(" in ") + symbol + u'?', QStringLiteral("CLOSE"),
                   Outcome([this, symbol] {
                       // The close is given the symbol, not the ids counted above, so the number
                       // on the card is that of the moment it was built. Compare
                       // GroupBreakEvenAllRequested, which holds on to its ids.
                       return _service.Closes().CloseFilteredAsync(QStringLiteral("all"), {}, QStringLiteral("ALL"), symbol);
                   }),
                   {}, {}, QStringLiteral("bulk:group-close:") + symbol, false});
}

void WindowActions::GroupBreakEvenAllRequested(const QString& symbol) {
    const QStringList ids = IdsOf(OfSymbol(symbol));
    if (ids.isEmpty())
        return Fail(NoPositions);
    _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("BREAK-EVEN ") + symbol,
                   QStringLiteral("Move the stop loss of ") + trading::GroupedPositions::CountText(ids.size()) +
                       QStringLiteral(" to its open price?"),
                   QStringLiteral("BREAK-EVEN"),
                   [this, ids]() -> QCoro::Task<ActionOutcome> {
                       // The coroutine takes its values as parameters, which are copied into its
                       // frame. Captures would belong to the lambda object, which may be gone when
                       // the answer arrives.
                       return [](WindowActions* self, QStringList ids) -> QCoro::Task<ActionOutcome> {
                           auto task = self->_service.Changes().ModifyBulkAsync(ids, api::BulkLevel::BreakEven, std::nullopt);
                           const auto r = co_await std::move(task);
                           co_return ActionOutcome{r.Ok, BulkReply(r.Text, r.Rows)};
                       }(this, ids);
                   },
                   {}, {}, QStringLiteral("bulk:group-be:") + symbol, false});
}

// Applies one level to several positions. The level goes to the stop-loss or the take-profit and
// the other stays absent, which means no change. Done hears the result before the outcome goes to
// the host.
QCoro::Task<ActionOutcome> WindowActions::GroupLevelAsync(QStringList ids, bool isSl, api::BulkLevel level,
                                                          std::function<void(bool, const QString&)> done) {
    OrderChanges::BulkOutcome r;
    try {
        auto task = _service.Changes().ModifyBulkAsync(ids, isSl ? std::optional(level) : std::nullopt,
                                                       isSl ? std::nullopt : std::optional(level));
        r = co_await std::move(task);
    } catch (...) {
        // The waiting edit gets a text it can show, and the exception still goes on to the host.
        if (done)
            done(false, QStringLiteral("No answer from the terminal service"));
        throw;
    }
    if (done)
        done(r.Ok, r.Ok ? QString() : r.Text);
    co_return ActionOutcome{r.Ok, BulkReply(r.Text, r.Rows)};
}

void WindowActions::GroupLegEditRequested(const QString& symbol, bool isSl, const QString& text,
                                          std::function<void(bool, const QString&)> done) {
    const auto positions = OfSymbol(symbol);
    if (positions.isEmpty()) {
        Fail(NoPositions);
        if (done)
            done(false, QStringLiteral("no open positions"));
        return;
    }
    // The level is read with the digits of the first position, which stand for the group, as all
    // its positions share the symbol. The text may also ask for removal, which comes back as the
    // Clear kind and not as an error.
    const auto [level, error] = trading::GroupLevelEdit::LevelOf(text, positions.first().Digits);
    if (!level) {
        const QString why = error.value_or(QStringLiteral("not a price"));
        Fail(QStringLiteral("FAILED · ") + why);
        if (done)
            done(false, why);
        return;
    }
    const QStringList ids = IdsOf(positions);
    const bool clear = level->Kind == api::BulkLevel::Clear.Kind;
    const QString leg = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
    const QString count = trading::GroupedPositions::CountText(ids.size());
    const QString detail = clear ? QStringLiteral("Remove the ") + leg + QStringLiteral(" of ") + count + QStringLiteral(" in ") +
                                       symbol + u'?'
                                 : QStringLiteral("Set the ") + leg + QStringLiteral(" of ") + count + QStringLiteral(" in ") +
                                       symbol + QStringLiteral(" to ") + level->Text + u'?';
    const api::BulkLevel lv = *level;
    // Removing a level from a whole group is confirmed even when the setting for level changes is
    // off.
    _host.Confirm({Settings().ConfirmSlTpDrag || clear, QStringLiteral("MODIFY ALL ") + leg + u' ' + symbol, detail,
                   QStringLiteral("MODIFY"), [this, ids, isSl, lv, done] { return GroupLevelAsync(ids, isSl, lv, done); },
                   [done] {
                       // This end without a change counts as fine and carries no note, so the edit
                       // field shows no error.
                       if (done)
                           done(true, QString());
                   },
                   {}, {}, false});
}

// Reverses positions one after another, waiting for each answer before the next is sent. A failure
// does not stop the rest; the first reason given is kept for the summary. With one of three
// refused the text starts "2 of 3 reversed".
QCoro::Task<ActionOutcome> WindowActions::ReverseManyAsync(QStringList ids) {
    int ok = 0;
    QString firstFailure;
    QPointer<WindowActions> self(this);
    for (const QString& id : ids) {
        auto task = _service.Closes().ReversePositionAsync(id);
        const auto r = co_await std::move(task);
        // If this object is gone, the loop must stop before it uses _service again; the ids not
        // yet reached stay as they are.
        if (!self)
            co_return ActionOutcome{false, QString()};
        if (r.second)
            ++ok;
        else if (firstFailure.isEmpty() && !r.first.isEmpty())
            firstFailure = r.first;
    }
    // An empty list would count as full success here; the caller rules it out beforehand.
    if (ok == ids.size())
        co_return ActionOutcome{true, QString::number(ok) + QStringLiteral(" reversed")};
    co_return ActionOutcome{false, QString::number(ok) + QStringLiteral(" of ") + QString::number(ids.size()) +
                                       QStringLiteral(" reversed · ") + firstFailure};
}

// Dispatches a group's menu action by name. The positions are looked up once here, and an empty
// group is refused for every action before its name is read. Partial closes and reversals keep the
// ids of this moment.
void WindowActions::GroupActionRequested(const QString& symbol, const QString& action, const QString& argument) {
    const auto positions = OfSymbol(symbol);
    if (positions.isEmpty())
        return Fail(NoPositions);
    const QStringList ids = IdsOf(positions);
    const QString count = trading::GroupedPositions::CountText(ids.size());
    if (action == u"PARTIAL") {
        const auto percent = ActionReadNumber(argument);
        if (!percent || *percent <= 0 || *percent >= 100)
            return Fail(QStringLiteral("FAILED · enter a percentage from 1 to 99"));
        const double pct = ExecutedPercent(*percent);
        const QString text = PercentText(pct);
        _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("PARTIAL CLOSE ") + text + u'%',
                       QStringLiteral("Close ") + text + QStringLiteral("% of ") + count + QStringLiteral(" in ") + symbol + u'?',
                       QStringLiteral("CLOSE PART"), [this, ids, pct] { return PartialCloseAsync(ids, pct); }, {},
                       QStringLiteral("partial-close"), {}, false});
    } else if (action == u"REVERSE") {
        _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("REVERSE POSITIONS?"),
                       QStringLiteral("Reverse ") + count + QStringLiteral(" in ") + symbol + u'?', QStringLiteral("REVERSE ALL"),
                       [this, ids] { return ReverseManyAsync(ids); }, {}, {}, {}, false});
    } else if (action == u"SHARE") {
        // One merged card can show only one side, so a mix of buys and sells is refused.
        const bool side = positions.first().IsBuy;
        for (const auto& p : positions)
            if (p.IsBuy != side)
                return Fail(QStringLiteral("Share: the positions are on both sides"));
        api::PositionInfo merged = positions.first();
        double lots = 0, weighted = 0;
        for (const auto& p : positions) {
            lots += p.Volume;
            // The open price is weighted by volume: 1 lot at 1.1000 and 3 lots at 1.2000 make 4
            // lots at 4.7 / 4 = 1.1750.
            weighted += p.OpenPrice * p.Volume;
        }
        merged.Volume = std::round(lots * 100.0) / 100.0;
        // The test avoids a division by zero when no volume adds up; the first position's open
        // price then stands.
        merged.OpenPrice = lots > 0 ? core::PriceRounding::RoundToTick(weighted / lots, merged.Digits) : merged.OpenPrice;
        // The merged record is a copy of the first position, so its ticket is cleared; the card
        // must not pass the whole group off as that one ticket.
        merged.Ticket = 0;
        if (_cards)
            _cards->OpenShareMerged(merged);
    } else if (action == u"CLOSE") {
        GroupCloseAllRequested(symbol);
    } else if (action == u"BE") {
        GroupBreakEvenAllRequested(symbol);
    } else if (action == u"MODIFY") {
        if (_cards)
            _cards->OpenModifyAllAsync(symbol);
    }
}

void WindowActions::CloseFilterRequested(const QString& filter) {
    // This card is asked for whatever the settings say, and the close is given the filter, not a
    // list of ids.
    const QString detail = filter == u"all" ? QStringLiteral("Close all positions?")
                                            : QStringLiteral("Close ") + filter + QStringLiteral(" positions?");
    _host.Confirm({true, trading::BulkCloseMenu::ConfirmTitle(filter), detail, QStringLiteral("CLOSE"),
                   Outcome([this, filter] { return _service.Closes().CloseFilteredAsync(filter, {}, QStringLiteral("ALL")); }),
                   {}, {}, QStringLiteral("bulk:") + filter, false});
}

// Closes by filter, side and optional symbol. The loop only counts matches, for the text of the
// card and to refuse an empty close; the service gets the same three terms and picks the positions
// itself.
void WindowActions::CloseScopedRequested(const QString& filter, const QString& side, const QString& symbol) {
    int n = 0;
    auto& rows = _vm.Dock()->Positions();
    for (const api::PositionInfo& p : _service.Book().Positions()) {
        // BUY drops the sells and ALL keeps both sides; any other value is read as SELL and drops
        // the buys.
        if (side == u"BUY" ? !p.IsBuy : (side != u"ALL" && p.IsBuy))
            continue;
        if (!symbol.isEmpty() && p.Symbol.compare(symbol, Qt::CaseInsensitive) != 0)
            continue;
        if (filter != u"all") {
            const PositionRowViewModel* row = nullptr;
            // Profit and loss are taken from the dock's row, so a position without a row is not
            // counted. Any filter other than "all" and "profitable" is read as losing.
            for (int i = 0; i < rows.Count() && !row; ++i)
                if (rows.Raw(i)->Info().Id == p.Id)
                    row = rows.Raw(i);
            // P/L of exactly 0 is neither profitable nor losing.
            if (!row || (filter == u"profitable" ? !(row->Pnl() > 0) : !(row->Pnl() < 0)))
                continue;
        }
        ++n;
    }
    if (n == 0)
        return Fail(QStringLiteral("no matching open positions"));
    const std::optional<QString> scoped = symbol.isEmpty() ? std::nullopt : std::optional(symbol);
    _host.Confirm({true, trading::BulkCloseMenu::ConfirmTitle(filter), trading::BulkCloseMenu::Describe(filter, side, scoped, n),
                   QStringLiteral("CLOSE"),
                   Outcome([this, filter, side, scoped] { return _service.Closes().CloseFilteredAsync(filter, {}, side, scoped); }),
                   {}, {}, QStringLiteral("bulk:") + filter + u':' + side + u':' + symbol, false});
}

// Runs an action of the trade assistant on the open positions of one side or both, on all symbols
// or on the chart's alone. The positions are gathered first, and an empty result is refused before
// the action's name is read. Nothing runs while the assistant is switched off.
void WindowActions::SmartTradeAction(const QString& action, const QString& side) {
    if (!_vm.StmEnabled())
        return Fail(QStringLiteral("Hotkeys are off"));
    const bool thisSymbol = _vm.StmScopeIndex() == 1;
    const QString chartSymbol = _vm.ChartSymbol();
    QList<api::PositionInfo> matching;
    for (const api::PositionInfo& p : _service.Book().Positions()) {
        if (side == u"BUY" ? !p.IsBuy : (side != u"ALL" && p.IsBuy))
            continue;
        if (thisSymbol && p.Symbol.compare(chartSymbol, Qt::CaseInsensitive) != 0)
            continue;
        matching.append(p);
    }
    QString target = side == u"ALL" ? QStringLiteral("every open position") : QStringLiteral("every ") + side + QStringLiteral(" position");
    if (thisSymbol)
        target += QStringLiteral(" on ") + chartSymbol;
    if (matching.isEmpty())
        return Fail(QStringLiteral("no open ") + (side == u"ALL" ? QString() : side + u' ') + QStringLiteral("positions"));
    const QString n = QString::number(matching.size());
    if (action == u"BE") {
        const QStringList ids = IdsOf(matching);
        _host.Confirm({Settings().ConfirmSlTpDrag, QStringLiteral("BREAK-EVEN"),
                       QStringLiteral("SL → open on ") + target + QStringLiteral(" in profit (") + n + QStringLiteral(")?"),
                       QStringLiteral("BREAK-EVEN"), Outcome([this, ids] { return _service.Changes().BreakEvenAsync(ids); }), {}, {},
                       QStringLiteral("assistant:BE:") + side, false});
    } else if (action == u"25" || action == u"50" || action == u"75") {
        // The three fixed buttons carry their percentage as the action name, so "25" becomes 25.
        StmPartialTotal(matching, action.toInt(), target);
    } else if (action == u"PARTIAL") {
        // The message of an earlier try is cleared first, so it does not stay beside a number that
        // is now accepted.
        _vm.SetStmPartialError(QString());
        const auto pct = ActionReadNumber(_vm.StmPartialPct());
        if (pct && *pct > 0 && *pct < 100)
            StmPartialTotal(matching, *pct, target);
        else
            _vm.SetStmPartialError(QStringLiteral("enter a percentage from 1 to 99"));
    } else if (action == u"PROFIT" || action == u"LOSS" || action == u"ALL") {
        const QString filter = action == u"PROFIT" ? QStringLiteral("profitable") : action == u"LOSS" ? QStringLiteral("losing") : QStringLiteral("all");
        const QString title = trading::BulkCloseMenu::ButtonText(filter);
        const QString detail = action == u"PROFIT" ? QStringLiteral("Close ") + target + QStringLiteral(" in profit?")
                             : action == u"LOSS"   ? QStringLiteral("Close ") + target + QStringLiteral(" in loss?")
                                                   : QStringLiteral("Close ") + target + QStringLiteral(" (") + n + QStringLiteral(")?");
        _host.Confirm({Settings().ConfirmTicketOrders, title, detail, action == u"ALL" ? QStringLiteral("CLOSE ALL") : QStringLiteral("CLOSE"),
                       Outcome([this, filter, side] {
                           // The scope is read when the close runs, after the card.
                           const std::optional<QString> symbol = _vm.StmScopeIndex() == 1 ? std::optional(_vm.ChartSymbol()) : std::nullopt;
                           return _service.Closes().CloseFilteredAsync(filter, {}, side, symbol, QStringLiteral("stm_bulk"));
                       }),
                       {}, {}, QStringLiteral("assistant:") + action + u':' + side, false});
    }
}

// Closes a percentage of the given positions, planned on the total volume per symbol and not
// position by position. So a position too small to be split can still be closed whole as part of
// its symbol's share.
void WindowActions::StmPartialTotal(const QList<api::PositionInfo>& positions, double percent, const QString& target) {
    QList<trading::SmartRules::PartialCandidate> candidates;
    for (const auto& p : positions)
        candidates.append({p.Id, p.Symbol, p.Volume, p.OpenedAt});
    const double pct = ExecutedPercent(percent);
    const QString pctText = PercentText(pct);
    const auto [legs, plans] = trading::SmartRules::PlanPartialClose(candidates, pct, LotTermsFn());
    if (legs.isEmpty()) {
        // The error goes both to the assistant's field and, with each symbol's total, to the
        // host's report. No card appears, because there is nothing to confirm.
        _vm.SetStmPartialError(QStringLiteral("below min lot"));
        QStringList symbols;
        for (const auto& plan : plans)
            symbols << plan.Symbol + u' ' + ActionLots2(plan.Total) + QStringLiteral(" lots: below min lot");
        return Fail(QStringLiteral("partial ") + pctText + QStringLiteral("% · ") + symbols.join(QStringLiteral(", ")) +
                    QStringLiteral(" · nothing closed"));
    }
    QStringList lines;
    for (const auto& plan : plans) {
        // A symbol whose share is too small is listed as skipped while the others go ahead, so the
        // card tells the user in advance which ones stay untouched.
        if (plan.Skipped()) {
            lines << plan.Symbol + QStringLiteral(" · skipped (below min lot)");
            continue;
        }
        // A line reads, for example, "EURUSD · 0.50 of 1.00 lots · 1 full + 1 partial"; the last
        // part is left out when no position is split.
        QString line = plan.Symbol + QStringLiteral(" · ") + ActionLots2(plan.Closing) + QStringLiteral(" of ") + ActionLots2(plan.Total) +
                       QStringLiteral(" lots · ") + QString::number(plan.FullCloses) + QStringLiteral(" full");
        if (plan.PartialCloses > 0)
            line += QStringLiteral(" + ") + QString::number(plan.PartialCloses) + QStringLiteral(" partial");
        lines << line;
    }
    // The plan is held by value and executed as the card showed it, unlike a row's partial close,
    // which is planned anew when it runs.
    const QList<trading::SmartRules::PartialLeg> planned = legs;
    _host.Confirm({Settings().ConfirmTicketOrders, QStringLiteral("PARTIAL CLOSE ") + pctText + u'%',
                   QStringLiteral("Close ") + pctText + QStringLiteral("% of ") + target + QStringLiteral("?\n") + lines.join(u'\n'),
                   QStringLiteral("CLOSE PART"),
                   Outcome([this, planned, pct] { return _service.Closes().ExecutePartialPlanAsync(planned, pct); }), {},
                   QStringLiteral("partial-close"), QStringLiteral("assistant:PARTIAL"), false});
}

// Adds the reasons of the failed rows to the answer's text. Rows that went through add nothing.
QString WindowActions::BulkReply(const QString& text, const QList<api::BulkModifyRow>& rows) {
    QStringList reasons;
    for (const auto& row : rows)
        if (!row.Ok)
            reasons.append(row.Error);
    return trading::ResultLine::Pack(text, trading::ResultLine::Why(reasons));
}

// -- TicketActions ----------------------------------------------------------------------------------------

bool WindowActions::ConfirmTicketOrders() const { return _service.State().Settings.ConfirmTicketOrders; }

// Sends at once, without asking through the host: this call and the four after it go straight to
// the service. TicketSend still fills in type and source, so the order is tagged like those of the
// docked ticket.
QCoro::Task<ActionOutcome> WindowActions::PlaceTicketOrderAsync(trading::PreparedOrder order) {
    auto task = _service.Send().PlaceTicketOrderAsync(TicketSend(std::move(order)));
    co_return FromTrade(co_await std::move(task));
}

QCoro::Task<ActionOutcome> WindowActions::ModifyPositionAsync(QString positionId, api::SlTpChange sl, api::SlTpChange tp) {
    auto task = _service.Changes().ModifyPositionAsync(positionId, sl, tp);
    co_return FromTrade(co_await std::move(task));
}

// No lot count means the whole position.
QCoro::Task<ActionOutcome> WindowActions::ClosePositionAsync(QString positionId, std::optional<double> lots) {
    auto task = _service.Closes().ClosePositionByIdAsync(positionId, lots);
    co_return FromTrade(co_await std::move(task));
}

QCoro::Task<ActionOutcome> WindowActions::ModifyPendingOrderAsync(QString orderId, std::optional<double> price, api::SlTpChange sl,
                                                                  api::SlTpChange tp) {
    auto task = _service.Changes().ModifyPendingOrderAsync(orderId, price, sl, tp);
    co_return FromTrade(co_await std::move(task));
}

QCoro::Task<BulkOutcome> WindowActions::ModifyBulkAsync(QStringList positionIds, std::optional<api::BulkLevel> sl,
                                                        std::optional<api::BulkLevel> tp) {
    auto task = _service.Changes().ModifyBulkAsync(positionIds, sl, tp);
    const auto r = co_await std::move(task);
    // The service's answer is copied field by field into the type the ticket's side works with;
    // the rows keep each position's own result.
    co_return BulkOutcome{r.Ok, r.Text, r.Rows};
}

// -- DockActions ------------------------------------------------------------------------------------------

QCoro::Task<DockActionResult> WindowActions::AwaitEdit(quint64 ticket) {
    QPointer<WindowActions> self(this);
    for (;;) {
        // The signal is shared by all edits, so an end with another number is ignored and the wait
        // starts again. The edit must therefore always send its own number once, or this never
        // returns.
        const auto [which, ok, note] = co_await qCoro(this, &WindowActions::EditEnded);
        if (which == ticket)
            co_return DockActionResult{ok, note};
    }
}

QCoro::Task<DockActionResult> WindowActions::ClosePosition(QString positionId) {
    ClosePositionRequested(positionId);
    // True says only that the request was passed on. The result of the close, or its refusal,
    // reaches the user through the host; the other dock requests that return true at once work in
    // the same way.
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::CloseBy(QString positionId, QString oppositeId) {
    CloseByRequested(positionId, oppositeId);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::CloseFilter(QString filter, QString direction, QString symbol) {
    // Without a side or a symbol the plain filter is enough; any narrower choice goes through the
    // scoped request, which counts the matches first.
    if (direction == u"ALL" && symbol.isEmpty())
        CloseFilterRequested(filter);
    else
        CloseScopedRequested(filter, direction, symbol);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::RowAction(QString positionId, QString action, QString extra) {
    RowActionRequested(positionId, action, extra);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::GroupAction(QString symbol, QString action, QString extra) {
    GroupActionRequested(symbol, action, extra);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::SetLeg(QString positionId, bool isSl, trading::SlTpUnit unit, QString text) {
    const quint64 ticket = ++_nextEdit;
    // The edit may end before this call awaits (a refusal); the result is kept until it is taken.
    auto ended = std::make_shared<std::optional<DockActionResult>>();
    QPointer<WindowActions> self(this);
    LegUnitEditRequested(positionId, isSl, unit, text, [self, ticket, ended] {
        *ended = DockActionResult{true, {}};
        if (self)
            emit self->EditEnded(ticket, true, QString());
    });
    if (*ended)
        co_return **ended;
    auto wait = AwaitEdit(ticket);
    co_return co_await std::move(wait);
}

QCoro::Task<DockActionResult> WindowActions::SetGroupLeg(QString symbol, bool isSl, QString text) {
    const quint64 ticket = ++_nextEdit;
    auto ended = std::make_shared<std::optional<DockActionResult>>();
    QPointer<WindowActions> self(this);
    GroupLegEditRequested(symbol, isSl, text, [self, ticket, ended](bool ok, const QString& note) {
        *ended = DockActionResult{ok, note};
        if (self)
            emit self->EditEnded(ticket, ok, note);
    });
    if (*ended)
        co_return **ended;
    auto wait = AwaitEdit(ticket);
    co_return co_await std::move(wait);
}

QCoro::Task<DockActionResult> WindowActions::SetComment(QString positionId, QString comment) {
    _service.Changes().SetComment(positionId, comment);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::CancelOrder(QString orderId) {
    CancelOrderRequested(orderId);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::AnswerRequote(QString orderId, bool accept) {
    RequoteRequested(orderId, accept);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::LoadHistory(QString range, QString from, QString to) {
    (void)from;
    (void)to;
    _service.Book().ApplyHistoryRange(range);
    co_return DockActionResult{true, {}};
}

QCoro::Task<DockActionResult> WindowActions::ExportStatement() {
    // The export is a hook that may be empty; the dock then gets a refusal with a text to show.
    if (_export) {
        auto task = _export();
        co_return co_await std::move(task);
    }
    co_return DockActionResult{false, QStringLiteral("Statement export is not available here")};
}

}  // namespace ondel::app
