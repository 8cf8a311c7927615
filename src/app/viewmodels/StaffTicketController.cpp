/*
 * Connects one ticket view model to a client account and turns the ticket into staff orders. Bind
 * loads the account, the enabled symbols and the staff fields, and has to run before SendAsync can
 * get past its first check. SendAsync checks the role, freezes the ticket's values into a request
 * body and passes the confirm callback a closure; only that closure reaches Finish, which sends
 * the order and writes the outcome back to the ticket. Manual positions make an extra dry run
 * before the question. Coroutines that touch the ticket after a wait first check that the
 * controller still exists.
 */
#include "app/viewmodels/StaffTicketController.h"

#include "shared/backoffice/framework/ServerRefusal.h"
#include "shared/backoffice/dealing/StaffOrders.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/quotes/PricingMath.h"
#include "shared/trading/ticket/LotStepper.h"

#include <QPointer>

#include <algorithm>

namespace ondel::app {

using backoffice::BrokerSymbol;
using backoffice::ServerRefusal;
using backoffice::StaffOrders;
using backoffice::StaffTicket;
using trading::PriceRounding;

namespace {

// A number from a record's text, or the fallback when it does not read or is not above 0.
double Positive(const QString& text, double fallback) {
    // A record with a LotStep of \"0\" therefore yields 0.01, so the ticket is not given a zero
    // step.
    const auto v = trading::PricingMath::ParseFloat(text.trimmed());
    return v && *v > 0 ? *v : fallback;
}

}  // namespace

// The API is held by reference and also captured by pending sends, so it must outlive both the
// controller and any order still in flight. The ticket view model is a child of the controller and
// is deleted with it.
StaffTicketController::StaffTicketController(IStaffOrderApi& api, ConfirmFn confirm, backoffice::ManualOpenTime::PostFn post,
                                             backoffice::ManualOpenTime::DelayFn delay, StaffTicketState::ClockFn clock,
                                             QObject* parent)
    : QObject(parent),
      _api(api),
      _confirm(std::move(confirm)),
      _post(std::move(post)),
      _delay(std::move(delay)),
      _clock(std::move(clock)),
      _vm(new OrderTicketViewModel(this)) {}

QStringList StaffTicketController::SymbolNames() const {
    QStringList names;
    for (const BrokerSymbol& s : _symbols)
        names << s.SymbolName;
    return names;
}

void StaffTicketController::Bind(const std::optional<backoffice::ShellInfo>& shell, const backoffice::ManageAccount& account,
                                 const QList<BrokerSymbol>& symbols, OrderTicketViewModel::RateSourceFn rateSource) {
    _account = account;
    _shell = shell;
    _symbols.clear();
    // Disabled symbols are dropped here, so SymbolOf cannot find them and neither SetSymbol nor
    // SendAsync will accept them.
    for (const BrokerSymbol& s : symbols)
        if (s.Enabled)
            _symbols << s;
    std::stable_sort(_symbols.begin(), _symbols.end(), [](const BrokerSymbol& a, const BrokerSymbol& b) {
        return a.SymbolName.compare(b.SymbolName, Qt::CaseInsensitive) < 0;
    });
    const bool canManual = StaffTicket::Is(shell, QStringLiteral("BROKER_ADMIN"));
    QPointer<StaffTicketController> self(this);
    // The staff state keeps this closure, so it holds a guarded pointer and answers with nothing
    // once the controller is gone. Account and symbol are read when the look-up runs, which is why
    // a symbol change needs no new closure.
    auto lookup = [self](QString price, std::stop_token cancel) -> QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> {
        if (!self)
            co_return std::nullopt;
        co_return co_await self->LookupAsync(std::move(price), cancel);
    };
    // A fresh state for each Bind starts with an empty reason and open time, so nothing typed for
    // one client carries over to the next. The callbacks are copied rather than moved because a
    // later Bind needs them again.
    _vm->SetStaff(new StaffTicketState(account.Id, account.AccountNumber, account.FullName, canManual, lookup, _post, _delay, _clock));
    _vm->SetAmountScope(account.Id);
    _vm->RateSource = std::move(rateSource);
    _vm->SetBalance(account.Balance);
    _vm->SetLeverage(account.Leverage);
    _vm->SetCurrency(account.Currency);
    _vm->SetOrderType(QStringLiteral("MARKET"));
    _vm->SetError(QString());
    _vm->SetStatus(QString());

    // The ticket's current symbol is kept if this account has it, then XAUUSD is tried, then the
    // first name in the list. With AUDUSD, EURUSD and XAUUSD and no current symbol, XAUUSD wins;
    // without it, AUDUSD does. If no symbol is enabled, nothing is set and SendAsync refuses with
    // \"Pick a symbol\".
    std::optional<BrokerSymbol> initial = SymbolOf(_vm->Symbol());
    if (!initial)
        for (const BrokerSymbol& s : _symbols)
            if (s.SymbolName.compare(QLatin1String("XAUUSD"), Qt::CaseInsensitive) == 0) {
                initial = s;
                break;
            }
    if (!initial && !_symbols.isEmpty())
        initial = _symbols.first();
    // Runs even when the symbol stays the same, because the new list may carry other lot limits,
    // digits or contract size for it.
    if (initial)
        SetSymbol(initial->SymbolName);
}

void StaffTicketController::UpdateAccount(const backoffice::ManageAccount& account) {
    // An update for an account other than the bound one is ignored, so a late answer cannot put
    // another client's balance on the ticket. Symbol, order type and typed fields are left alone.
    if (!_account || _account->Id != account.Id)
        return;
    _account = account;
    _vm->SetBalance(account.Balance);
    _vm->SetLeverage(account.Leverage);
    _vm->SetCurrency(account.Currency);
}

void StaffTicketController::SetType(const QString& type) {
    // Without a staff state or the manual right the type stays as it was. SendAsync repeats the
    // check, since the view model's order type can also be set directly.
    if (type == QLatin1String("MANUAL") && (!_vm->Staff() || !_vm->Staff()->CanManual()))
        return;
    _vm->SetStatus(QString());
    _vm->SetOrderType(type);
}

void StaffTicketController::SetSymbol(const QString& name) {
    const auto sym = SymbolOf(name);
    if (!sym)
        return;
    _vm->SetSymbol(sym->SymbolName);
    _vm->SetDigits(sym->Digits);
    // A missing or unreadable contract size becomes 0, whereas the lot terms below fall back to
    // usable defaults.
    _vm->SetContractSize(Positive(sym->ContractSize.value_or(QString()), 0));
    _vm->SetStopLevel(sym->StopLevel);
    _vm->SetLotTerms(Positive(sym->MinLot, 0.01), Positive(sym->MaxLot, 100), Positive(sym->LotStep, 0.01));
    // Clears the previous symbol's quote, which would otherwise price the new symbol until its
    // first tick arrives through SetPrice.
    _vm->SetPrices(0, 0, 0, false, std::nullopt);
    _vm->Recompute();
    // Emitted last, so a listener finds the new symbol's terms already in place.
    emit SymbolChanged(sym->SymbolName);
}

void StaffTicketController::SetPrice(const QString& name, double bid, double ask) {
    // Ticks for other symbols are dropped. Case is ignored here, while SymbolOf needs the exact
    // spelling.
    if (name.compare(_vm->Symbol(), Qt::CaseInsensitive) != 0)
        return;
    _vm->SetPrices(bid, ask, 0, false, std::nullopt);
}

std::optional<BrokerSymbol> StaffTicketController::SymbolOf(const QString& name) const {
    for (const BrokerSymbol& s : _symbols)
        if (s.SymbolName == name)
            return s;
    return std::nullopt;
}

QCoro::Task<void> StaffTicketController::SendAsync(QString side) {
    OrderTicketViewModel& vm = *_vm;
    vm.SetStatus(QString());
    // A copy, because Bind or UpdateAccount may replace _account while this coroutine waits for
    // the dry run.
    const std::optional<backoffice::ManageAccount> acct = _account;
    StaffTicketState* st = vm.Staff();
    if (!acct || !st) {
        vm.SetError(QStringLiteral("Open a client to use the ticket"));
        co_return;
    }
    if (!StaffTicket::CanUse(_shell)) {
        vm.SetError(QStringLiteral("Not allowed for this role"));
        co_return;
    }
    if (vm.OrderType() == QLatin1String("MANUAL") && !st->CanManual()) {
        vm.SetError(QStringLiteral("Only a broker admin can add a manual position"));
        co_return;
    }
    const auto sym = SymbolOf(vm.Symbol());
    if (!sym) {
        vm.SetError(QStringLiteral("Pick a symbol"));
        co_return;
    }
    const auto o = vm.PrepareOrder(side, false, false);
    if (!o)
        co_return;

    // From here on the values are fixed texts shared by the request, the question and the success
    // message. Editing the ticket while the question is open does not change what is sent. An
    // unset stop loss or take profit becomes an empty text.
    const QString lots = trading::LotStepper::Text(o->Volume, vm.LotStep());
    const QString reason = st->Reason().trimmed();
    const QString sl = o->Sl ? PriceRounding::Format(*o->Sl, o->Digits) : QString();
    const QString tp = o->Tp ? PriceRounding::Format(*o->Tp, o->Digits) : QString();
    const QString price = PriceRounding::Format(o->Price, o->Digits);
    const QString account = acct->AccountNumber;
    const QString name = sym->SymbolName;
    const QString slAmount = o->SlAmount.value_or(QString());
    const QString tpAmount = o->TpAmount.value_or(QString());
    IStaffOrderApi* api = &_api;

    if (o->Type == QLatin1String("MARKET")) {
        // No price is passed for a market order, and the account id travels inside the body;
        // pending and manual orders pass the id beside it.
        const auto body = StaffTicket::MarketBody(acct->Id, sym->SymbolId, side, lots, sl, tp, reason, slAmount, tpAmount);
        const QString success = QStringLiteral("Opened %1 %2 %3 for %4").arg(side, lots, name, account);
        _confirm(QStringLiteral("OPEN POSITION"), StaffTicket::ConfirmMarket(side, lots, name, account), side,
                 [this, api, body, success] { return Finish([api, body] { return api->OpenMarketAsync(body); }, success); });
    } else if (o->Type == QLatin1String("LIMIT") || o->Type == QLatin1String("STOP")) {
        const auto body = StaffOrders::PendingBody(sym->SymbolId, side, o->Type, lots, price, sl, tp, reason, slAmount, tpAmount);
        const QString success = QStringLiteral("Placed %1 %2 %3 %4 @ %5 for %6").arg(side, o->Type, lots, name, price, account);
        const QString id = acct->Id;
        _confirm(QStringLiteral("PLACE ORDER"), StaffOrders::ConfirmPending(side, o->Type, lots, name, price, account),
                 QStringLiteral("PLACE ORDER"),
                 [this, api, id, body, success] { return Finish([api, id, body] { return api->PlacePendingAsync(id, body); }, success); });
    } else if (o->Type == QLatin1String("MANUAL")) {
        const auto when = st->ParsedOpenTime();
        const QString source = st->OpenTime().Source();
        const QString shownTime = st->OpenTimeValue();
        const QString id = acct->Id;
        // Both manual requests come from this one closure over copied values, so the real request
        // differs from the dry run only in its flag.
        const auto body = [=](bool dryRun) {
            return StaffOrders::ManualBody(sym->SymbolId, side, lots, price, when, source, sl, tp, reason, dryRun);
        };
        QPointer<StaffTicketController> self(this);
        const auto dry = co_await api->ManualAsync(id, body(true));
        // The view model dies with the controller, so vm must not be touched after the wait until
        // this check has passed.
        if (!self)
            co_return;
        if (!dry.Ok()) {
            vm.SetError(ServerRefusal::From(dry).Message);
            co_return;
        }
        const auto preview = backoffice::ManualPreview::FromJson(dry.Value());
        // A dry run can succeed as a call and still carry a refusal in its answer, so both are
        // checked before anyone is asked.
        if (!preview.Refused.isEmpty()) {
            vm.SetError(preview.Refused);
            co_return;
        }
        const QString success = QStringLiteral("Manual %1 %2 %3 @ %4 added for %5").arg(side, lots, name, price, account);
        const auto final = body(false);
        _confirm(QStringLiteral("MANUAL POSITION"), StaffOrders::ConfirmManual(side, lots, name, price, shownTime, account, preview),
                 QStringLiteral("ADD POSITION"),
                 [this, api, id, final, success] { return Finish([api, id, final] { return api->ManualAsync(id, final); }, success); });
    }
}

QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> StaffTicketController::LookupAsync(QString price, std::stop_token cancel) {
    if (!_account)
        co_return std::nullopt;
    const auto sym = SymbolOf(_vm->Symbol());
    if (!sym)
        co_return std::nullopt;
    const QString id = _account->Id;
    // The side is fixed to BUY because the look-up runs while the ticket is being filled in, and
    // the real side arrives only with SendAsync.
    co_return co_await _api.PriceTimeAsync(id, sym->SymbolId, QStringLiteral("BUY"), price, cancel);
}

QCoro::Task<StaffTicketController::Outcome> StaffTicketController::Finish(SendFn send, QString successText) {
    QPointer<StaffTicketController> self(this);
    const auto result = co_await send();
    // The order has been answered even though the controller is gone, so the caller still gets the
    // true outcome; only the ticket update is skipped.
    if (!self)
        co_return Outcome{result.Ok() ? successText : ServerRefusal::From(result).Message, result.Ok()};
    OrderTicketViewModel& vm = *_vm;
    if (result.Ok()) {
        vm.SetError(QString());
        vm.SetStatus(successText);
        vm.SetStatusOk(true);
        // The reason belongs to the order just sent and is cleared so the next one needs its own.
        // After a refusal it stays, ready for another attempt.
        if (vm.Staff())
            vm.Staff()->SetReason(QString());
        emit Sent();
        co_return Outcome{successText, true};
    }
    // The refusal is noted under the ticket's amount scope, which Bind sets to the account id.
    vm.Support()->NoteRefusal(vm.AmountScope(), result.ErrorBody());
    const QString message = ServerRefusal::From(result).Message;
    vm.SetError(message);
    co_return Outcome{message, false};
}

}  // namespace ondel::app
