/*
 * Opens, replaces and closes the main window's dialog cards. Where a precondition exists, an Open
 * method checks it first, then passes a factory to ShowCardAsync, which clears away the key's old
 * card, runs the factory and waits for the new card to close. The factories build a model, let
 * Create tie its lifetime to a QML card, and record that card in a slot through Hold. The key map
 * and the slots hold weak pointers, and their Closed handlers compare cards before clearing, since
 * a newer card may already have taken the place. Objects passed in by reference are not owned and
 * must outlive this one.
 */
#include "app/window/WindowCards.h"

#include "app/services/Books.h"
#include "app/services/MarketDataService.h"
#include "app/services/MarketSide.h"
#include "app/services/OrderChanges.h"
#include "app/services/PollsAndConfig.h"
#include "app/services/PositionCloses.h"
#include "app/services/ServiceState.h"
#include "app/services/TickPipeline.h"
#include "app/viewmodels/AlertsViewModel.h"
#include "app/viewmodels/ChartPanelViewModel.h"
#include "app/viewmodels/DialogServices.h"
#include "app/viewmodels/MainViewModel.h"
#include "app/viewmodels/OrderCards.h"
#include "app/viewmodels/SettingsViewModel.h"
#include "app/viewmodels/SmartRulesViewModel.h"
#include "app/viewmodels/SymbolSpecViewModel.h"
#include "app/window/ChartHost.h"
#include "app/window/TicketBinding.h"
#include "app/window/WindowSlots.h"

#include "shared/client/CrashGuard.h"
#include "shared/client/UpdateService.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/market/SymbolSpecRows.h"
#include "shared_ui/overlays/ConfirmOverlay.h"
#include "shared_ui/overlays/DialogCard.h"

#include <QCoroSignal>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>

namespace ondel::app {

namespace {

const QString SignInFirst = QStringLiteral("FAILED · sign in first");

// One-shot flag a coroutine can wait on.
class Latch : public QObject {
    Q_OBJECT
public:
    // Later calls do nothing, so several signals can be wired to one latch and the waiter still
    // resumes once.
    void Open() {
        if (_open)
            return;
        // Set before the signal goes out: the waiting coroutine can resume inside the emit and
        // must already find the latch open.
        _open = true;
        emit Opened();
    }
    bool IsOpen() const { return _open; }
signals:
    void Opened();

private:
    bool _open = false;
};

}  // namespace

WindowCards::WindowCards(MarketDataService& service, MainViewModel& vm, ChartHost& host, TicketActions& actions,
                         QQuickWindow* window, QQmlEngine& engine, QObject* parent)
    : QObject(parent), _service(service), _vm(vm), _host(host), _actions(actions), _window(window), _engine(engine) {
    // A direct connection runs the slot in whichever thread emits the signal; the slot itself then
    // queues the report to this object's thread.
    connect(&settings::SettingsEvents::Instance(), &settings::SettingsEvents::SaveFailed, this,
            &WindowCards::OnSettingsSaveFailed, Qt::DirectConnection);
}

WindowCards::~WindowCards() {
    // A card left open watches the window's keys: close it before the window can go.
    const auto open = _cards.values();
    // Walks a copy of the map's values, so nothing that happens during closing can disturb the
    // loop.
    for (const auto& card : open) {
        if (!card)
            continue;
        // Cuts the Closed handlers that belong to this object before closing. Otherwise they would
        // edit the card map and the slots in the middle of destruction.
        disconnect(card, nullptr, this, nullptr);
        card->Close();
        // Deletes at once instead of waiting for the deferred delete that Closed requests, because
        // the event loop may not run again before the window goes. The model is a child of the
        // card and goes with it.
        delete card.data();
    }
}

// Loads a card from the app's QML module, so "AlertsCard" becomes
// qrc:/qt/qml/Ondel/App/AlertsCard.qml, and hands it the model through the named property. It
// takes over the model in both outcomes: on success the card owns it, on failure it is deleted
// here and null comes back. Callers must not touch the model after a null result.
ui::DialogCard* WindowCards::Create(const QString& qml, const char* property, QObject* model) {
    QQmlComponent component(&_engine, QUrl(QStringLiteral("qrc:/qt/qml/Ondel/App/") + qml + QStringLiteral(".qml")));
    // The model goes in as an initial property, so it is already set when the card's bindings are
    // first evaluated.
    QObject* made = component.isReady()
                        ? component.createWithInitialProperties({{QString::fromLatin1(property), QVariant::fromValue(model)}})
                        : nullptr;
    auto* card = qobject_cast<ui::DialogCard*>(made);
    // Covers both a component that failed to load and a root object that is not a DialogCard. In
    // the first case made is null and deleting it does nothing.
    if (!card) {
        qWarning("card %s: %s", qPrintable(qml), qPrintable(component.errorString()));
        delete made;
        delete model;
        return nullptr;
    }
    // Pins the card to C++ ownership so that the QML garbage collector cannot delete it while it
    // is open.
    QQmlEngine::setObjectOwnership(card, QQmlEngine::CppOwnership);
    // The card's model lives as long as the card; the card goes once it has closed.
    model->setParent(card);
    // The model is known only as a QObject here, so the signal is looked up by its text signature.
    // Models without CloseRequested are simply not connected.
    if (model->metaObject()->indexOfSignal("CloseRequested()") >= 0)
        connect(model, SIGNAL(CloseRequested()), card, SLOT(close()));
    // The delete is deferred so that the other Closed handlers still run with a valid card.
    connect(card, &ui::DialogCard::Closed, card, &QObject::deleteLater);
    return card;
}

// The handler keeps the slot's address, so the slot must be a member of this object. With this as
// the connection's context, the handler cannot run after the slot is gone.
void WindowCards::Hold(QPointer<ui::DialogCard>& slot, ui::DialogCard* card) {
    slot = card;
    QPointer<ui::DialogCard>* where = &slot;
    connect(card, &ui::DialogCard::Closed, this, [where, card] {
        // A newer card of the same kind is left alone.
        if (*where == card)
            *where = nullptr;
    });
}

// Returns its own condition, so a caller can report and leave in one if statement. Callers put it
// first in an || chain: a refused request is then reported, while an unset service on the
// right-hand side ends the opening silently.
bool WindowCards::Refuse(bool refused, const QString& text) {
    if (refused)
        _host.Report(false, text);
    return refused;
}

// Replaces the card under this key and completes when the new one closes. A clean old card is
// closed directly; a dirty one has to be given up by the user first. The key and the factory are
// taken by value because they must survive the wait for that answer.
QCoro::Task<> WindowCards::ShowCardAsync(QString key, Make make) {
    // The wait below can outlast this object, so the weak pointer is tested before any member is
    // used again.
    QPointer<WindowCards> self(this);
    QPointer<ui::DialogCard> old = _cards.value(key);
    if (old && old->IsOpen()) {
        if (old->IsDirty()) {
            // A request while the question already shows completes at once.
            if (old->DiscardQuestion() && old->DiscardQuestion()->IsOpen())
                co_return;
            // The question is read only after this call, since asking to close a dirty card is
            // what may bring it up.
            old->RequestClose();
            QPointer<ui::ConfirmOverlay> question = old->DiscardQuestion();
            if (question && question->IsOpen()) {
                // The answer resumes this inside the latch's own signal: it must not be deleted there.
                std::unique_ptr<Latch, void (*)(Latch*)> latch(new Latch, [](Latch* l) { l->deleteLater(); });
                Latch* l = latch.get();
                // Each way the question can end opens the latch. The destroyed signal covers a
                // question that vanishes unanswered, which would otherwise leave this coroutine
                // waiting for ever.
                connect(question, &ui::ConfirmOverlay::Accepted, l, &Latch::Open);
                connect(question, &ui::ConfirmOverlay::Cancelled, l, &Latch::Open);
                connect(question, &QObject::destroyed, l, &Latch::Open);
                // Awaiting a signal that has already fired would never resume, so a latch that is
                // open by now is not awaited.
                if (!l->IsOpen())
                    co_await qCoro(l, &Latch::Opened);
                if (!self)
                    co_return;
            }
            // Kept: the old card stays and nothing opens.
            if (old && old->IsOpen())
                co_return;
        } else {
            old->Close();
        }
    }
    // The factory runs only now, when the old card is out of the way. If the user keeps the old
    // card, no model is built and no connections are made.
    ui::DialogCard* card = make ? make() : nullptr;
    if (!card || !_window)
        co_return;
    _cards.insert(key, card);
    // Qt names a QML type's class like AlertsCard_QMLTYPE_12, and the part before the first
    // underscore gives the note "screen: alerts (AlertsCard)". The class matters for the "order"
    // key, which five kinds of card share.
    client::CrashGuard::Note(QStringLiteral("screen: ") + key + QStringLiteral(" (") +
                             QString::fromLatin1(card->metaObject()->className()).section(u'_', 0, 0) + u')');
    connect(card, &ui::DialogCard::Closed, this, [this, key, card] {
        client::CrashGuard::Note(QStringLiteral("closed: ") + key);
        // Removes the entry only if it still points to this card, so a late Closed from a replaced
        // card leaves its successor in the map.
        if (_cards.value(key) == card)
            _cards.remove(key);
    });
    // Nothing of this object is used after the wait, so it needs no further check of the weak
    // pointer.
    auto shown = card->ShowAsync(_window, key);
    co_await std::move(shown);
}

// Opens a new-order card with its own ticket, separate from the main window's. An empty symbol
// means the chart's symbol, an empty type keeps the ticket's own, and a missing price leaves the
// one that binding and type have set.
QCoro::Task<> WindowCards::OpenNewOrderAsync(QString symbol, QString side, QString type, std::optional<double> price) {
    if (Refuse(!_host.Panel().IsLive(), SignInFirst) || !_binding)
        co_return;
    auto task = ShowCardAsync(QStringLiteral("order"), [this, symbol, side, type, price]() -> ui::DialogCard* {
        auto owned = std::make_unique<OrderTicketViewModel>();
        // The ticket moves into the card's view model below. Only its ownership moves, so this raw
        // pointer stays valid as long as that model lives.
        OrderTicketViewModel* ticket = owned.get();
        const OrderTicketViewModel& main = *_vm.Ticket();
        // The card starts from the volume currently entered in the main ticket.
        ticket->SetVolume(main.Volume());
        // Hooks, terms, account, trading state, stale notice and prices first; the type then seeds its price from
        // the live quote, and a price handed in comes last so that nothing overwrites it.
        _binding->Bind(*ticket, symbol.isEmpty() ? _vm.ChartSymbol() : symbol);
        if (!type.isEmpty())
            ticket->SetOrderType(type);
        // The digits must be read after Bind, because they depend on the symbol the ticket was
        // bound to.
        if (price)
            ticket->SetPrice(core::PriceRounding::Format(*price, ticket->Digits()));
        auto vm = std::make_unique<NewOrderViewModel>(std::move(owned));
        for (const QString& s : _service.Market().GridCandidates())
            vm->Symbols().Append(s);
        auto* ctl = new NewOrderCard(_actions, std::move(vm), side);
        // The callbacks below can be called after the card and its ticket are gone, so they hold
        // the ticket weakly and do nothing then.
        QPointer<OrderTicketViewModel> guard(ticket);
        TicketBinding* binding = _binding;
        // Picking another symbol binds the same ticket again instead of building a new one.
        ctl->SymbolPicked = [binding, guard](const QString& picked) {
            if (guard)
                binding->Bind(*guard, picked);
        };
        ui::DialogCard* card = Create(QStringLiteral("NewOrderWindow"), "ctl", ctl);
        // Bind has already registered the ticket, and its deletion leaves a null entry in
        // BoundTickets, which is purged here.
        if (!card) {
            // The card's model went with it, and its ticket too.
            _service.State().BoundTickets.removeAll(nullptr);
            return nullptr;
        }
        // Closed comes before the card's deferred delete, so the ticket normally still exists and
        // can be unbound properly.
        connect(card, &ui::DialogCard::Closed, _binding, [binding, guard] {
            if (guard)
                binding->Unbind(*guard);
        });
        Hold(_newOrder, card);
        // The slot checks read the ticket and the service at the time they are called. They hold
        // both weakly, so a check made after the card has gone gives false.
        if (_slots) {
            const QPointer<NewOrderCard> c(ctl);
            const QPointer<MarketDataService> service(&_service);
            _slots->Fill(QStringLiteral("new-order/rate-source"), [guard] { return guard && guard->RateSource; });
            _slots->Fill(QStringLiteral("new-order/open-gate"), [guard] { return guard && guard->OpenGate; });
            _slots->Fill(QStringLiteral("new-order/margin-preview"), [guard] { return guard && guard->MarginPreview; });
            _slots->Fill(QStringLiteral("new-order/refusal-log"));
            // Without an account there is nothing to compare with, so the check fails. Otherwise
            // balance, leverage and currency must all equal the account's values.
            _slots->Fill(QStringLiteral("new-order/account-terms"), [guard, service] {
                if (!guard || !service || !service->State().Account)
                    return false;
                const api::AccountInfo& account = *service->State().Account;
                return guard->Balance() == account.Balance && guard->Leverage() == account.Leverage &&
                       guard->Currency() == account.Currency;
            });
            _slots->Fill(QStringLiteral("new-order/trading-state"), [guard, this] {
                return guard && guard->TradingState() == _vm.Ticket()->TradingState();
            });
            _slots->Fill(QStringLiteral("new-order/stale-notice"), [guard, service] {
                return guard && service && guard->StaleNotice() == service->State().StaleNotice;
            });
            // A price alone is not enough: the ticket must also be registered among the bound
            // tickets.
            _slots->Fill(QStringLiteral("new-order/prices"), [guard, service] {
                return guard && service && service->State().BoundTickets.contains(guard.data()) && guard->HasPrice();
            });
            _slots->Fill(QStringLiteral("new-order/symbol-pick"), [c] { return c && c->SymbolPicked; });
            _slots->Fill(QStringLiteral("new-order/unbind"));
            // Forgets the whole "new-order" group at once, so the names filled above must keep
            // that prefix.
            connect(card, &ui::DialogCard::Closed, this, [this] { _slots->Forget(QStringLiteral("new-order")); });
        }
        return card;
    });
    co_await std::move(task);
}

// Opens the modify card for one position and keeps it current while it is open. It shares the
// "order" key with the other trade cards, so opening it replaces any of them.
QCoro::Task<> WindowCards::OpenModifyPositionAsync(QString positionId) {
    const api::PositionInfo* p = _service.Changes().FindPosition(positionId);
    if (Refuse(!p, QStringLiteral("FAILED · position no longer open")))
        co_return;
    // Copied out of the book because the opening may wait for the user's answer, and the pointer
    // need not stay valid until then.
    const api::PositionInfo position = *p;
    auto task = ShowCardAsync(QStringLiteral("order"), [this, position]() -> ui::DialogCard* {
        auto owned = std::make_unique<ModifyPositionViewModel>(position, _service.Ticks().SymbolInfoFor(position.Symbol));
        ModifyPositionViewModel* vm = owned.get();
        const QString symbol = position.Symbol;
        const QPointer<MarketDataService> service(&_service);
        // The model may ask for a rate at any time, so the function holds the service weakly and
        // answers with no rate once the service is gone.
        vm->SetRateFor([service, symbol] { return service ? service->Ticks().RateFor(symbol) : std::nullopt; });
        vm->SetCurrency(_service.Ticks().AccountCurrency());
        const auto tick = _service.Ticks().LatestCloseTick(symbol);
        // Seeds the card with the last known prices so that it need not wait for the next tick. A
        // Sell of zero or less is not passed on.
        if (tick.Sell > 0)
            vm->Tick(tick.Sell, tick.Buy);
        auto* ctl = new ModifyPositionCard(_actions, std::move(owned));
        ui::DialogCard* card = Create(QStringLiteral("ModifyPositionWindow"), "ctl", ctl);
        if (!card)
            return nullptr;
        // Once the change is sent the input no longer counts as unsaved, so the card can be
        // replaced or closed without a question.
        connect(ctl, &ModifyPositionCard::sent, card, [card] { card->SetDirty(false); });
        // While open the card follows its symbol's ticks, the position's changes and the rates; the connections
        // end with the card's model.
        connect(&_service, &MarketDataService::PositionTick, vm, [vm, symbol](const QString& s, double sell, double buy) {
            // Symbols match without regard to case, so a tick for "eurusd" also updates a card
            // opened for "EURUSD".
            if (s.compare(symbol, Qt::CaseInsensitive) == 0)
                vm->Tick(sell, buy);
        });
        const QString id = position.Id;
        connect(&_service.Book(), &Books::PositionsChanged, vm, [this, vm, id] {
            // Looks the position up again by id on every change instead of keeping a pointer into
            // the book. If it has gone, the notice is written only when no result is showing, so
            // the outcome of the user's own request is not overwritten.
            if (const api::PositionInfo* now = _service.Changes().FindPosition(id))
                vm->Refresh(*now);
            else if (vm->Result().isEmpty()) {
                vm->SetResultOk(true);
                vm->SetResult(PositionCloses::NoLongerOpenText);
            }
        });
        // A conversion rate can change without a tick on this symbol, so it triggers its own
        // repricing.
        connect(&_service, &MarketDataService::RatesChanged, vm, &ModifyPositionViewModel::Reprice);
        Hold(_modify, card);
        if (_slots) {
            const QPointer<ModifyPositionViewModel> guard(vm);
            _slots->Fill(QStringLiteral("modify-position/rate-source"), [guard] { return guard && guard->HasRateFor(); });
            _slots->Fill(QStringLiteral("modify-position/currency"), [guard] { return guard && !guard->Currency().isEmpty(); });
            _slots->Fill(QStringLiteral("modify-position/quote"), [guard] { return guard && !guard->CurrentText().isEmpty(); });
            _slots->Fill(QStringLiteral("modify-position/ticks"));
            _slots->Fill(QStringLiteral("modify-position/positions"));
            _slots->Fill(QStringLiteral("modify-position/rates"));
            connect(card, &ui::DialogCard::Closed, this, [this] { _slots->Forget(QStringLiteral("modify-position")); });
        }
        return card;
    });
    co_await std::move(task);
}

// Opens the modify card for a pending order. A missing order and one with any other status are
// refused with the same message, and the null test has to come before the status is read.
QCoro::Task<> WindowCards::OpenModifyOrderAsync(QString orderId) {
    const api::OrderInfo* o = _service.Changes().FindOrder(orderId);
    if (Refuse(!o || o->Status != u"PENDING", QStringLiteral("FAILED · order is no longer pending")))
        co_return;
    // Copied for the same reason as a position: the factory may run only after the user has
    // answered a question.
    const api::OrderInfo order = *o;
    auto task = ShowCardAsync(QStringLiteral("order"), [this, order]() -> ui::DialogCard* {
        // An unknown symbol gives no record, and the model then receives no stop level instead of
        // an invented one.
        const auto info = _service.Ticks().SymbolInfoFor(order.Symbol);
        auto owned = std::make_unique<ModifyOrderViewModel>(order, info ? info->StopLevel : std::nullopt);
        ModifyOrderViewModel* vm = owned.get();
        vm->SetCurrency(_service.Ticks().AccountCurrency());
        const QString symbol = order.Symbol;
        // Used for the first quote and for every later tick, so both take Bid and Ask from the
        // same place.
        const auto quote = [this, vm, symbol] {
            const auto q = _service.Ticks().TickFor(symbol);
            vm->Tick(q.Bid, q.Ask);
        };
        quote();
        auto* ctl = new ModifyOrderCard(_actions, std::move(owned));
        ui::DialogCard* card = Create(QStringLiteral("ModifyOrderWindow"), "ctl", ctl);
        if (!card)
            return nullptr;
        // Sending closes this card, whereas the modify-position card stays open and only loses its
        // unsaved mark.
        connect(ctl, &ModifyOrderCard::sent, card, &ui::DialogCard::close);
        // The signal only says that the symbol has moved. Its own two prices are ignored and the
        // current quote is read instead.
        connect(&_service, &MarketDataService::PositionTick, vm, [quote, symbol](const QString& s, double, double) {
            if (s.compare(symbol, Qt::CaseInsensitive) == 0)
                quote();
        });
        Hold(_modifyOrder, card);
        if (_slots) {
            const QPointer<ModifyOrderViewModel> guard(vm);
            _slots->Fill(QStringLiteral("modify-order/currency"), [guard] { return guard && !guard->Currency().isEmpty(); });
            _slots->Fill(QStringLiteral("modify-order/quote"), [guard] { return guard && !guard->MarketText().isEmpty(); });
            _slots->Fill(QStringLiteral("modify-order/ticks"));
            connect(card, &ui::DialogCard::Closed, this, [this] { _slots->Forget(QStringLiteral("modify-order")); });
        }
        return card;
    });
    co_await std::move(task);
}

// Works on the list of positions taken at the time of the request. The card is not connected to
// the book, so positions opened or closed later do not change that list.
QCoro::Task<> WindowCards::OpenModifyAllAsync(QString symbol) {
    const auto positions = _service.Changes().PositionsOfSymbol(symbol);
    if (Refuse(positions.isEmpty(), QStringLiteral("FAILED · no open positions")))
        co_return;
    auto task = ShowCardAsync(QStringLiteral("order"), [this, symbol, positions]() -> ui::DialogCard* {
        auto* ctl = new ModifyAllCard(_actions, std::make_unique<ModifyAllViewModel>(symbol, positions));
        ui::DialogCard* card = Create(QStringLiteral("ModifyAllWindow"), "ctl", ctl);
        if (card) {
            // Applying clears the unsaved mark but does not close the card from here.
            connect(ctl, &ModifyAllCard::applied, card, [card] { card->SetDirty(false); });
            Hold(_modifyAll, card);
        }
        return card;
    });
    co_await std::move(task);
}

// A position that has gone is reported, while an unset rules service returns without a message.
QCoro::Task<> WindowCards::OpenSmartRulesAsync(QString positionId) {
    const api::PositionInfo* p = _service.Changes().FindPosition(positionId);
    if (Refuse(!p, QStringLiteral("FAILED · position no longer open")) || !_rules)
        co_return;
    const api::PositionInfo position = *p;
    auto task = ShowCardAsync(QStringLiteral("order"), [this, position]() -> ui::DialogCard* {
        ui::DialogCard* card = Create(QStringLiteral("SmartRulesCard"), "vm", new SmartRulesViewModel(_rules, position));
        if (card)
            Hold(_rulesDialog, card);
        return card;
    });
    co_await std::move(task);
}

// Shows a symbol's terms as they are at the moment of opening; no ticks are connected, so the rows
// do not move afterwards. It has its own key and can therefore stay open beside an order card.
QCoro::Task<> WindowCards::OpenSymbolSpecAsync(QString symbol) {
    auto task = ShowCardAsync(QStringLiteral("symbol-spec"), [this, symbol]() -> ui::DialogCard* {
        TickPipeline& ticks = _service.Ticks();
        trading::SymbolSpecRows::Inputs in;
        in.Symbol = symbol;
        in.Record = ticks.SymbolInfoFor(symbol);
        const auto q = ticks.TickFor(symbol);
        in.Bid = q.Bid;
        in.Ask = q.Ask;
        in.Rate = ticks.RateFor(symbol);
        in.AccountCurrency = _vm.Ticket()->Currency();
        in.QuoteCurrency = ticks.QuoteCurrencyOf(symbol);
        in.Spread = ticks.SpreadRuleFor(symbol);
        in.MarketClosed = ticks.IsMarketClosed(symbol);
        // Without an account the leverage input keeps its default value.
        if (const auto& account = _service.State().Account)
            in.AccountLeverage = account->Leverage;
        auto* vm = new SymbolSpecViewModel(trading::SymbolSpecRows::Title(in), trading::SymbolSpecRows::Rows(in),
                                           trading::SymbolSpecRows::Note);
        ui::DialogCard* card = Create(QStringLiteral("SymbolSpecWindow"), "vm", vm);
        if (card)
            Hold(_spec, card);
        return card;
    });
    co_await std::move(task);
}

// The updater is handed over when a settings card is built, so a card that is already open keeps
// the one it was given.
void WindowCards::SetUpdater(client::UpdateService* updater) { _updater = updater; }

QCoro::Task<> WindowCards::OpenSettingsAsync(QString tab) {
    if (!_settings)
        co_return;
    auto task = ShowCardAsync(QStringLiteral("settings"), [this, tab]() -> ui::DialogCard* {
        auto* vm = new SettingsViewModel(_settings);
        // An empty tab leaves the model on the tab it starts with.
        if (!tab.isEmpty())
            vm->SetTab(tab);
        vm->SetUpdater(_updater);
        // The callback is looked up when the request arrives, so the window may set it even after
        // the card has opened. An empty one is ignored.
        connect(vm, &SettingsViewModel::ResetPanelsRequested, this, [this] {
            if (ResetPanels)
                ResetPanels();
        });
        connect(vm, &SettingsViewModel::UpdateNowRequested, this, [this] {
            if (UpdateNow)
                UpdateNow();
        });
        ui::DialogCard* card = Create(QStringLiteral("SettingsCard"), "vm", vm);
        if (card)
            Hold(_prefs, card);
        return card;
    });
    co_await std::move(task);
}

// Needs a live panel and an alerts service. Symbol and price are passed on to the model as they
// came, including a missing price.
QCoro::Task<> WindowCards::OpenAlertsAsync(QString symbol, std::optional<double> price) {
    if (Refuse(!_host.Panel().IsLive(), SignInFirst) || !_alerts)
        co_return;
    auto task = ShowCardAsync(QStringLiteral("alerts"), [this, symbol, price]() -> ui::DialogCard* {
        ui::DialogCard* card = Create(QStringLiteral("AlertsCard"), "vm", new AlertsViewModel(_alerts, symbol, price));
        if (card)
            Hold(_alertsDialog, card);
        return card;
    });
    co_await std::move(task);
}

// Passes on only the id and leaves the merged record empty, so the opener has to look the position
// up itself.
void WindowCards::OpenShareRequested(const QString& positionId) {
    if (_share)
        _share(positionId, std::nullopt);
}

// The factory yields a new model that Create takes over. It is not called at all when the user
// keeps the old share card.
QCoro::Task<> WindowCards::OpenShareCardAsync(std::function<QObject*()> makeModel) {
    auto task = ShowCardAsync(QStringLiteral("share"), [this, makeModel]() -> ui::DialogCard* {
        ui::DialogCard* card = Create(QStringLiteral("ShareCardDialog"), "vm", makeModel());
        if (card)
            Hold(_shareDialog, card);
        return card;
    });
    co_await std::move(task);
}

// A merged position has no single id, so the record itself is passed with an empty id.
void WindowCards::OpenShareMerged(const api::PositionInfo& merged) {
    if (_share)
        _share(QString(), merged);
}

void WindowCards::RemoveFromWatchlistRequested(const QString& symbol) {
    _host.Confirm({true, QStringLiteral("REMOVE FROM WATCHLIST"),
                   QStringLiteral("Remove ") + symbol + QStringLiteral(" from this account's watchlist."),
                   QStringLiteral("REMOVE"),
                   [this, symbol]() -> QCoro::Task<ActionOutcome> {
                       // The inner lambda captures nothing and takes its values as parameters.
                       // Parameters are copied into the coroutine's frame, whereas captures live
                       // in the closure and would dangle if it were destroyed while the task is
                       // suspended.
                       return [](MarketSide* market, QString symbol) -> QCoro::Task<ActionOutcome> {
                           auto task = market->RemoveFromWatchlistAsync(symbol);
                           const auto r = co_await std::move(task);
                           // The service returns its pair in the opposite order to ActionOutcome,
                           // so the two members are swapped.
                           co_return ActionOutcome{r.second, r.first};
                       }(&_service.Market(), symbol);
                   },
                   {}, {}, {}, false});
}

void WindowCards::AddToWatchlistRequested(const QString& symbol) {
    auto task = _host.RunAction([this, symbol]() -> QCoro::Task<ActionOutcome> {
        return [](MarketSide* market, QString symbol) -> QCoro::Task<ActionOutcome> {
            auto task = market->AddToWatchlistAsync(symbol);
            const auto r = co_await std::move(task);
            co_return ActionOutcome{r.second, r.first};
        }(&_service.Market(), symbol);
    });
    // Nobody awaits this action. The connection lets it run on with this object as context, and
    // its outcome is dropped at this point.
    QCoro::connect(std::move(task), this, [](auto&&) {});
}

// Queues the report to this object's thread, since the host must not be called from the writer's.
// If this object is destroyed first, Qt discards the queued call.
void WindowCards::OnSettingsSaveFailed(const QString& message) {
    // The settings writer may report from its own thread.
    QMetaObject::invokeMethod(
        this, [this, message] { _host.Report(false, QStringLiteral("Preferences not saved: ") + message); },
        Qt::QueuedConnection);
}

}  // namespace ondel::app

#include "WindowCards.moc"
