/*
 * Holds the state of an order ticket and turns it into button texts, readouts, refusals and
 * finally a PreparedOrder. Setters store a value, run a hook where one exists and then signal;
 * many hooks end in Recompute, which refreshes the readouts and then the gates. Quotes enter
 * through SetPrices, which seeds a pending price and recomputes once. The flags _settingPrice and
 * _syncing mark writes made by the ticket itself, so its own price, volume and risk updates are
 * not taken for typing. PrepareOrder checks the current inputs again and returns either an order
 * or nothing with the error set.
 */
#include "app/viewmodels/OrderTicketViewModel.h"

#include "shared/core/Decimal.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/account/MarginReadout.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/ticket/AmountSlTp.h"
#include "shared/trading/ticket/ClientRefusal.h"
#include "shared/trading/ticket/LotStepper.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/trading/ticket/SizingMath.h"
#include "shared/trading/ticket/TicketPricing.h"
#include "shared/trading/ticket/TicketReadouts.h"

#include <cmath>

namespace ondel::app {

namespace {
// One wording for the volume block and for both prepare paths. ShownError hides an error equal to
// a block by comparing strings, so the texts have to stay identical.
const QString TicketInvalidLotText = QStringLiteral("Enter a valid lot size");
}  // namespace

using trading::PreparedOrder;
using trading::PriceRounding;
using trading::SlTpUnit;
using trading::TicketReadouts;
using TS = trading::TradingState;

namespace {

// Type names written into prepared orders. A one-click order carries Market whatever type the
// ticket itself is set to.
const QString Market = QStringLiteral("MARKET");
const QString Manual = QStringLiteral("MANUAL");

}  // namespace

OrderTicketViewModel::OrderTicketViewModel(QObject* parent) : IOneClickTicket(parent) {}

// The pattern of the setters below: an equal value returns at once, which stops two-way bindings
// from looping. The hook runs before the signal, so listeners of SymbolChanged already find the
// old price and legs cleared.
void OrderTicketViewModel::SetSymbol(const QString& value) {
    if (_symbol == value)
        return;
    _symbol = value;
    OnSymbolChanged();
    emit SymbolChanged();
}

// Only stores and signals. Texts that depend on the digits take the new value at the next
// Recompute, for instance the one in SetPrices.
void OrderTicketViewModel::SetDigits(int value) {
    if (_digits == value)
        return;
    _digits = value;
    emit DigitsChanged();
}

void OrderTicketViewModel::SetContractSize(double value) {
    if (_contractSize == value)
        return;
    _contractSize = value;
    emit ContractSizeChanged();
}

void OrderTicketViewModel::SetMinLot(double value) {
    if (_minLot == value)
        return;
    _minLot = value;
    OnMinLotChanged();
    emit MinLotChanged();
}

void OrderTicketViewModel::SetMaxLot(double value) {
    if (_maxLot == value)
        return;
    _maxLot = value;
    OnMaxLotChanged();
    emit MaxLotChanged();
}

void OrderTicketViewModel::SetLotStep(double value) {
    if (_lotStep == value)
        return;
    _lotStep = value;
    OnLotStepChanged();
    emit LotStepChanged();
}

void OrderTicketViewModel::SetBalance(double value) {
    if (_balance == value)
        return;
    _balance = value;
    OnBalanceChanged();
    emit BalanceChanged();
}

void OrderTicketViewModel::SetLeverage(int value) {
    if (_leverage == value)
        return;
    _leverage = value;
    OnLeverageChanged();
    emit LeverageChanged();
}

void OrderTicketViewModel::SetCurrency(const QString& value) {
    if (_currency == value)
        return;
    _currency = value;
    OnCurrencyChanged();
    emit CurrencyChanged();
}

void OrderTicketViewModel::SetMarginHedged(bool value) {
    if (_marginHedged == value)
        return;
    _marginHedged = value;
    OnMarginHedgedChanged();
    emit MarginHedgedChanged();
}

// No recompute here: SetPrices writes bid, ask and markup one after another and recomputes once at
// the end, so no readout mixes an old side with a new one.
void OrderTicketViewModel::SetBid(double value) {
    if (_bid == value)
        return;
    _bid = value;
    emit BidChanged();
}

void OrderTicketViewModel::SetAsk(double value) {
    if (_ask == value)
        return;
    _ask = value;
    emit AskChanged();
}

void OrderTicketViewModel::SetAskMarkup(double value) {
    if (_askMarkup == value)
        return;
    _askMarkup = value;
    emit AskMarkupChanged();
}

void OrderTicketViewModel::SetMarketClosed(bool value) {
    if (_marketClosed == value)
        return;
    _marketClosed = value;
    emit MarketClosedChanged();
}

void OrderTicketViewModel::SetHasPrice(bool value) {
    if (_hasPrice == value)
        return;
    _hasPrice = value;
    OnHasPriceChanged();
    emit HasPriceChanged();
}

void OrderTicketViewModel::SetOrderType(const QString& value) {
    if (_orderType == value)
        return;
    _orderType = value;
    OnOrderTypeChanged();
    emit OrderTypeChanged();
}

void OrderTicketViewModel::SetVolume(const QString& value) {
    if (_volume == value)
        return;
    _volume = value;
    OnVolumeChanged();
    emit VolumeChanged();
}

void OrderTicketViewModel::SetPrice(const QString& value) {
    if (_price == value)
        return;
    _price = value;
    OnPriceChanged();
    emit PriceChanged();
}

void OrderTicketViewModel::SetSl(const QString& value) {
    if (_sl == value)
        return;
    _sl = value;
    OnSlChanged();
    emit SlChanged();
}

void OrderTicketViewModel::SetTp(const QString& value) {
    if (_tp == value)
        return;
    _tp = value;
    OnTpChanged();
    emit TpChanged();
}

void OrderTicketViewModel::SetRiskPct(const QString& value) {
    if (_riskPct == value)
        return;
    _riskPct = value;
    OnRiskPctChanged();
    emit RiskPctChanged();
}

void OrderTicketViewModel::SetRiskNote(const QString& value) {
    if (_riskNote == value)
        return;
    _riskNote = value;
    emit RiskNoteChanged();
}

void OrderTicketViewModel::SetSellText(const QString& value) {
    if (_sellText == value)
        return;
    _sellText = value;
    emit SellTextChanged();
}

void OrderTicketViewModel::SetBuyText(const QString& value) {
    if (_buyText == value)
        return;
    _buyText = value;
    emit BuyTextChanged();
}

void OrderTicketViewModel::SetButtonSellText(const QString& value) {
    if (_buttonSellText == value)
        return;
    _buttonSellText = value;
    OnButtonSellTextChanged();
    emit ButtonSellTextChanged();
}

void OrderTicketViewModel::SetButtonBuyText(const QString& value) {
    if (_buttonBuyText == value)
        return;
    _buttonBuyText = value;
    OnButtonBuyTextChanged();
    emit ButtonBuyTextChanged();
}

void OrderTicketViewModel::SetLeverageText(const QString& value) {
    if (_leverageText == value)
        return;
    _leverageText = value;
    emit LeverageTextChanged();
}

void OrderTicketViewModel::SetMarginReqText(const QString& value) {
    if (_marginReqText == value)
        return;
    _marginReqText = value;
    OnMarginReqTextChanged();
    emit MarginReqTextChanged();
}

void OrderTicketViewModel::SetPipValueText(const QString& value) {
    if (_pipValueText == value)
        return;
    _pipValueText = value;
    emit PipValueTextChanged();
}

void OrderTicketViewModel::SetRiskText(const QString& value) {
    if (_riskText == value)
        return;
    _riskText = value;
    OnRiskTextChanged();
    emit RiskTextChanged();
}

void OrderTicketViewModel::SetRewardText(const QString& value) {
    if (_rewardText == value)
        return;
    _rewardText = value;
    OnRewardTextChanged();
    emit RewardTextChanged();
}

void OrderTicketViewModel::SetRrText(const QString& value) {
    if (_rrText == value)
        return;
    _rrText = value;
    OnRrTextChanged();
    emit RrTextChanged();
}

void OrderTicketViewModel::SetError(const QString& value) {
    if (_error == value)
        return;
    _error = value;
    OnErrorChanged();
    emit ErrorChanged();
}

void OrderTicketViewModel::SetStatus(const QString& value) {
    if (_status == value)
        return;
    _status = value;
    emit StatusChanged();
}

void OrderTicketViewModel::SetStatusOk(bool value) {
    if (_statusOk == value)
        return;
    _statusOk = value;
    emit StatusOkChanged();
}

void OrderTicketViewModel::SetLegHint(const QString& value) {
    if (_legHint == value)
        return;
    _legHint = value;
    emit LegHintChanged();
}

void OrderTicketViewModel::SetLegHintIsError(bool value) {
    if (_legHintIsError == value)
        return;
    _legHintIsError = value;
    emit LegHintIsErrorChanged();
}

void OrderTicketViewModel::SetBuyBlock(const QString& value) {
    if (_buyBlock == value)
        return;
    _buyBlock = value;
    OnBuyBlockChanged();
    emit BuyBlockChanged();
}

void OrderTicketViewModel::SetSellBlock(const QString& value) {
    if (_sellBlock == value)
        return;
    _sellBlock = value;
    OnSellBlockChanged();
    emit SellBlockChanged();
}

void OrderTicketViewModel::SetOneClickBuyBlock(const QString& value) {
    if (_oneClickBuyBlock == value)
        return;
    _oneClickBuyBlock = value;
    OnOneClickBuyBlockChanged();
    emit OneClickBuyBlockChanged();
}

void OrderTicketViewModel::SetOneClickSellBlock(const QString& value) {
    if (_oneClickSellBlock == value)
        return;
    _oneClickSellBlock = value;
    OnOneClickSellBlockChanged();
    emit OneClickSellBlockChanged();
}

void OrderTicketViewModel::SetSendingSell(bool value) {
    if (_sendingSell == value)
        return;
    _sendingSell = value;
    OnSendingSellChanged();
    emit SendingSellChanged();
}

void OrderTicketViewModel::SetSendingBuy(bool value) {
    if (_sendingBuy == value)
        return;
    _sendingBuy = value;
    OnSendingBuyChanged();
    emit SendingBuyChanged();
}

void OrderTicketViewModel::SetStaleNotice(const QString& value) {
    if (_staleNotice == value)
        return;
    _staleNotice = value;
    OnStaleNoticeChanged();
    emit StaleNoticeChanged();
}

void OrderTicketViewModel::SetStaleLabel(const QString& value) {
    if (_staleLabel == value)
        return;
    _staleLabel = value;
    emit StaleLabelChanged();
}

void OrderTicketViewModel::SetAmountScope(const QString& value) {
    if (_amountScope == value)
        return;
    _amountScope = value;
    OnAmountScopeChanged();
    emit AmountScopeChanged();
}

// The one-click strip's own stop-loss text. It recomputes nothing; PrepareOrder resolves it
// against the live price at the press, when asked to use the strip's legs.
void OrderTicketViewModel::SetStmSl(const QString& value) {
    if (_stmSl == value)
        return;
    _stmSl = value;
    emit StmSlChanged();
}

void OrderTicketViewModel::SetStmTp(const QString& value) {
    if (_stmTp == value)
        return;
    _stmTp = value;
    emit StmTpChanged();
}

void OrderTicketViewModel::SetStmSlPips(bool value) {
    if (_stmSlPips == value)
        return;
    _stmSlPips = value;
    OnStmSlPipsChanged();
    emit StmSlPipsChanged();
}

void OrderTicketViewModel::SetStmTpPips(bool value) {
    if (_stmTpPips == value)
        return;
    _stmTpPips = value;
    OnStmTpPipsChanged();
    emit StmTpPipsChanged();
}

std::optional<double> OrderTicketViewModel::Parse(const QString& text) {
    return TicketReadouts::Parse(text);
}

// An empty rate means the conversion is unknown, which is different from 1.0: the risk and volume
// syncs then do nothing. Readouts are refreshed before the signal goes out.
void OrderTicketViewModel::SetRate(std::optional<double> value) {
    if (_rate == value)
        return;
    _rate = value;
    Recompute();
    emit RateChanged();
}

void OrderTicketViewModel::SetTradingState(trading::TradingState value) {
    if (_tradingState == value)
        return;
    _tradingState = value;
    NotifyGates();
    // An error that is the notice of a restricted state was raised under the old state, so it goes
    // with the change. Other errors stay. The emptiness test keeps a blank error from matching a
    // blank notice.
    for (const TS s : {TS::CloseOnly, TS::Halted, TS::ReadOnly}) {
        if (!_error.isEmpty() && _error == trading::TradingStates::Notice(s)) {
            SetError(QString());
            break;
        }
    }
}

void OrderTicketViewModel::SetSlUnit(SlTpUnit value) {
    if (_slUnit == value)
        return;
    _slUnit = value;
    // A number means something else in the new unit: 20 as pips is no price of 20. The unit is
    // stored first, so the recompute started by clearing the text already reads the leg in the new
    // unit.
    SetSl(QString());
    NotifyAmount();
}

void OrderTicketViewModel::SetTpUnit(SlTpUnit value) {
    if (_tpUnit == value)
        return;
    _tpUnit = value;
    SetTp(QString());
    NotifyAmount();
}

// Null selects the shared instance. The support object is not owned here, so it has to outlive its
// use by the ticket.
void OrderTicketViewModel::SetSupport(trading::AmountSupport* support) {
    if (!support)
        support = &trading::AmountSupport::Shared();
    if (support == _support)
        return;
    // The ticket listens only once UnitsVisible has been asked. Before that there is no connection
    // to move, and UnitsVisible will connect to whichever support is current by then.
    if (_hooked) {
        disconnect(_support, &trading::AmountSupport::Changed, this, nullptr);
        // The table may change on any thread; with this as context the notice is queued to ours.
        connect(support, &trading::AmountSupport::Changed, this, &OrderTicketViewModel::NotifyAmount);
    }
    _support = support;
    NotifyAmount();
}

// The first call also subscribes to changes of the support, so the method can't be const. The flag
// keeps later calls from connecting again, which would deliver each notice more than once.
bool OrderTicketViewModel::UnitsVisible() {
    if (!_hooked) {
        _hooked = true;
        connect(_support, &trading::AmountSupport::Changed, this, &OrderTicketViewModel::NotifyAmount);
    }
    return _support->Proven();
}

// An empty answer means money legs are allowed; SetUnit and ResolveLegs test for exactly that.
// Manual positions have their own reason and never ask the support.
QString OrderTicketViewModel::AmountReason() const {
    return IsManual() ? ManualAmountReason : _support->UnavailableReason(_amountScope);
}

QString OrderTicketViewModel::AmountTip() const {
    const QString reason = AmountReason();
    return reason.isEmpty() ? MoneyTip : reason;
}

// A label of "SL" becomes "SL pips" in pips, gets the account's currency unit in money, and stays
// "SL" for prices.
QString OrderTicketViewModel::Watermark(const QString& label, SlTpUnit unit) const {
    switch (unit) {
    case SlTpUnit::Pips:
        return label + QStringLiteral(" pips");
    case SlTpUnit::Amount:
        return label + u' ' + trading::MoneyText::Unit(_currency);
    case SlTpUnit::Price:
        break;
    }
    return label;
}

// Gives a value only for a leg entered as a price. Legs in pips or money yield nothing, so they
// stay out of the side hint and the risk readout, and ResolveLegs deals with them at the press.
std::optional<double> OrderTicketViewModel::SlValue() const {
    return _slUnit == SlTpUnit::Price ? Parse(OwnLeg(true)) : std::nullopt;
}

std::optional<double> OrderTicketViewModel::TpValue() const {
    return _tpUnit == SlTpUnit::Price ? Parse(OwnLeg(false)) : std::nullopt;
}

// Tells whether the stop-loss can carry a risk calculation. A money leg can't, as it holds no
// distance; otherwise the text must read as a number above zero.
bool OrderTicketViewModel::HasRiskSl() const {
    if (_slUnit == SlTpUnit::Amount)
        return false;
    const auto v = Parse(_sl);
    return v && *v > 0;
}

// True while a box still holds exactly what PrefillLeg put there. The first differing text clears
// the remembered fill, so typing the same number back later counts as the trader's own leg.
bool OrderTicketViewModel::UntouchedFill(bool isSl) const {
    const QString& fill = isSl ? _slPrefill : _tpPrefill;
    return !fill.isEmpty() && (isSl ? _sl : _tp) == fill;
}

const QString& OrderTicketViewModel::OwnLeg(bool isSl) const {
    // A reference is returned, so the empty answer needs an object that outlives the call.
    static const QString none;
    return UntouchedFill(isSl) ? none : isSl ? _sl : _tp;
}

// Clearing goes through the setter, whose hook also forgets the remembered fill and recomputes. A
// leg the trader edited is left alone.
void OrderTicketViewModel::DropUntouchedFill(bool isSl) {
    if (!UntouchedFill(isSl))
        return;
    if (isSl)
        SetSl(QString());
    else
        SetTp(QString());
}

QString OrderTicketViewModel::PriceLabel() const {
    return IsManual() ? QStringLiteral("OPEN PRICE") : QStringLiteral("PRICE");
}

QString OrderTicketViewModel::SellLabel() const {
    if (IsMarket())
        return QStringLiteral("SELL");
    // With an order type of "LIMIT" the label reads "SELL LIMIT"; manual entry has its own verb
    // because it records a position instead of sending an order.
    return IsManual() ? QStringLiteral("ADD SELL") : QStringLiteral("SELL ") + _orderType;
}

QString OrderTicketViewModel::BuyLabel() const {
    if (IsMarket())
        return QStringLiteral("BUY");
    return IsManual() ? QStringLiteral("ADD BUY") : QStringLiteral("BUY ") + _orderType;
}

// While a sell is on its way the face shows that in place of the price; the price text itself
// keeps updating underneath.
QString OrderTicketViewModel::SellFace() const {
    return _sendingSell ? QStringLiteral("SENDING\u2026") : _buttonSellText;
}

QString OrderTicketViewModel::BuyFace() const {
    return _sendingBuy ? QStringLiteral("SENDING\u2026") : _buttonBuyText;
}

QString OrderTicketViewModel::MarginLabel() const {
    return _marginHedged ? QStringLiteral("MARGIN \u00B7 HEDGED") : QStringLiteral("MARGIN NEEDED");
}

QString OrderTicketViewModel::TradingNotice() const {
    return trading::TradingStates::Notice(_tradingState);
}

// Opening must be allowed, the quote fresh, no buy in flight and no block standing. Each side
// watches its own sending flag, so a buy on its way does not disable the sell button.
bool OrderTicketViewModel::CanBuy() const {
    return CanOpen() && _staleNotice.isEmpty() && !_sendingBuy && _buyBlock.isEmpty();
}

bool OrderTicketViewModel::CanSell() const {
    return CanOpen() && _staleNotice.isEmpty() && !_sendingSell && _sellBlock.isEmpty();
}

// Uses the strip's own blocks and ignores the sending flags, so a ticket order in flight does not
// hold up one-click trading.
bool OrderTicketViewModel::OneClickCanBuy() const {
    return CanOpen() && _staleNotice.isEmpty() && _oneClickBuyBlock.isEmpty();
}

bool OrderTicketViewModel::OneClickCanSell() const {
    return CanOpen() && _staleNotice.isEmpty() && _oneClickSellBlock.isEmpty();
}

// Separates a refusal for margin from the other blocks. A closed trading state or a stale quote
// comes first and makes this false, even if the block is a margin refusal.
bool OrderTicketViewModel::BuyMarginOnly() const {
    return CanOpen() && _staleNotice.isEmpty() && trading::PreTradeGate::IsMarginRefusal(_buyBlock);
}

bool OrderTicketViewModel::SellMarginOnly() const {
    return CanOpen() && _staleNotice.isEmpty() && trading::PreTradeGate::IsMarginRefusal(_sellBlock);
}

// A stale quote explains the disabled button before any block does, but only while the account may
// open trades at all.
QString OrderTicketViewModel::BuyTip() const {
    return !_staleNotice.isEmpty() && CanOpen() ? _staleNotice : _buyBlock;
}

QString OrderTicketViewModel::SellTip() const {
    return !_staleNotice.isEmpty() && CanOpen() ? _staleNotice : _sellBlock;
}

double OrderTicketViewModel::BuyOpacity() const {
    if (CanBuy())
        return 1.0;
    // A stale quote dims the button only slightly, to 0.9, and does so even when a block stands as
    // well. The other causes give 0.4.
    return !_staleNotice.isEmpty() && CanOpen() ? 0.9 : 0.4;
}

double OrderTicketViewModel::SellOpacity() const {
    if (CanSell())
        return 1.0;
    return !_staleNotice.isEmpty() && CanOpen() ? 0.9 : 0.4;
}

QString OrderTicketViewModel::GateNotice() const {
    // A side's refusal of the legs is the leg hint's to say.
    const auto notLegs = [this](const QString& block, bool isBuy) {
        // Compared with the refusal as it stands now, so a block from another source passes
        // through unchanged.
        return !block.isEmpty() && block == LegRefusal(isBuy) ? QString() : block;
    };
    return TicketReadouts::GateNotice(_tradingState, _staleNotice, notLegs(_sellBlock, false), notLegs(_buyBlock, true));
}

QString OrderTicketViewModel::OneClickNotice() const {
    return TicketReadouts::OneClickNotice(_tradingState, _staleNotice, _oneClickSellBlock, _oneClickBuyBlock);
}

// Returns the error only if it isn't already on view elsewhere: as the trading notice, the stale
// notice or a block. The stored error is not changed, so it can reappear once the matching text
// goes.
QString OrderTicketViewModel::ShownError() const {
    if (!CanOpen() && _error == TradingNotice())
        return {};
    if (!_staleNotice.isEmpty() && _error == _staleNotice)
        return {};
    if (!_error.isEmpty()) {
        if (_error == _buyBlock || _error == _sellBlock || _error == _oneClickBuyBlock || _error == _oneClickSellBlock)
            return {};
        // Reached when the error equals no current block. A margin refusal is still hidden while
        // the gate notice has something to say, so the two don't stand side by side.
        if (trading::PreTradeGate::IsMarginRefusal(_error) && !GateNotice().isEmpty())
            return {};
    }
    return _error;
}

QString OrderTicketViewModel::VolumeBlock() const {
    const auto volume = Parse(_volume);
    // Text that is no number blocks both sides at once, as 0 or 1e9 do, instead of failing only on the press.
    if (!volume && !_volume.trimmed().isEmpty())
        return TicketInvalidLotText;
    return trading::LotGate::Block(volume, _minLot, _maxLot, _lotStep);
}

QString OrderTicketViewModel::LotText(double lots) const {
    // Written with the step's own decimals, so a 0.0001 step keeps its fourth digit.
    return trading::LotStepper::Text(lots, _lotStep);
}

// Marks the write as the ticket's own. OnPriceChanged then neither treats it as typed nor tells
// the staff state nor clears an error, though it still recomputes. Callers therefore set _seeded
// and notify the staff state themselves.
void OrderTicketViewModel::WritePrice(const QString& text) {
    _settingPrice = true;
    SetPrice(text);
    _settingPrice = false;
}

// Breaks the circle of volume setting risk and risk setting volume: under the flag neither hook
// starts the opposite sync. The flag is a plain bool, so a setter run here must not lead to
// another WriteSynced, whose end would clear it early.
void OrderTicketViewModel::WriteSynced(void (OrderTicketViewModel::*setter)(const QString&), const QString& text) {
    _syncing = true;
    (this->*setter)(text);
    _syncing = false;
}

// Returns the message so that callers can fail in one expression; those that yield an order follow
// it with a comma and std::nullopt.
QString OrderTicketViewModel::Fail(const QString& message) {
    SetError(message);
    return message;
}

// Quote intake.
void OrderTicketViewModel::SetPrices(double bid, double ask, double askMarkup, bool marketClosed,
                                     const std::optional<QString>& marketClosedText) {
    // With no source set, money counts one to one. A source that returns nothing leaves the rate
    // unknown.
    const std::optional<double> rate = RateSource ? RateSource(_symbol) : std::optional<double>(1.0);
    const bool rateChanged = rate != _rate;
    // Assigned directly and not through SetRate, which would recompute before the new bid and ask
    // are in. The signal is held back until the end for the same reason.
    _rate = rate;
    SetBid(bid);
    SetAsk(ask);
    SetAskMarkup(askMarkup);
    SetMarketClosed(marketClosed);
    _marketClosedText = marketClosedText ? *marketClosedText
                                         : trading::ClientRefusal::Messages().value(trading::ClientRefusal::MarketClosed);
    // Both sides have to be above zero; a one-sided quote counts as no price, and the quoted texts
    // below go blank.
    SetHasPrice(bid > 0 && ask > 0);
    // A pending type gets its starting price from the first usable quote, and only once, so later
    // quotes don't move the entry under the trader. If no seed comes back the flag stays down and
    // the next quote tries again.
    if (!IsMarket() && !IsManual() && _hasPrice && !_seeded) {
        const QString seed = trading::TicketPricing::SeedPrice(_orderType, _bid, BuyPrice(), _digits, _stopLevel);
        if (!seed.isEmpty()) {
            WritePrice(seed);
            _seeded = true;
        }
    }
    SetSellText(_hasPrice ? PriceRounding::Format(_bid, _digits) : QString());
    SetBuyText(_hasPrice ? PriceRounding::Format(BuyPrice(), _digits) : QString());
    Recompute();
    if (rateChanged)
        emit RateChanged();
}

void OrderTicketViewModel::OnOrderTypeChanged() {
    emit TypeLabelsChanged();
    // AmountReason refuses money for manual positions, so such legs return to the price unit
    // first. That also clears their text.
    if (IsManual()) {
        if (_slUnit == SlTpUnit::Amount)
            SetSlUnit(SlTpUnit::Price);
        if (_tpUnit == SlTpUnit::Amount)
            SetTpUnit(SlTpUnit::Price);
    }
    NotifyAmount();
    // Each type needs its own starting price, so the seed of the previous type no longer counts.
    _seeded = false;
    if (!IsMarket() && _hasPrice) {
        WritePrice(trading::TicketPricing::SeedPrice(_orderType, _bid, BuyPrice(), _digits, _stopLevel));
        _seeded = true;
        // The legs belonged to the old entry price. Switching to a market order skips this branch,
        // so legs entered as prices or pips survive that change.
        SetSl(QString());
        SetTp(QString());
    }
    SetError(QString());
    if (IsManual() && _staff) {
        // A manual price starts blank, replacing the seed just written. WritePrice doesn't inform
        // the staff state, so its open-time part is told separately before the manual entry
        // starts.
        WritePrice(QString());
        _staff->OpenTime().PriceChanged(QString());
        _staff->StartManual();
    }
    Recompute();
}

void OrderTicketViewModel::SetStaff(StaffTicketState* staff) {
    if (_staff == staff)
        return;
    // The ticket takes ownership by becoming the parent. The old object is destroyed later, from
    // the event loop, so code still running on it can finish and StaffChanged goes out before it
    // is gone. Null is accepted and leaves the ticket without staff functions.
    if (_staff)
        _staff->deleteLater();
    _staff = staff;
    if (_staff)
        _staff->setParent(this);
    emit StaffChanged();
    emit TypeLabelsChanged();
}

void OrderTicketViewModel::OnSymbolChanged() {
    // Typed prices, legs and risk belong to the old instrument, so they go. With the seed flag
    // down, the first quote of the new symbol fills a pending price again.
    _seeded = false;
    WritePrice(QString());
    if (IsManual() && _staff)
        _staff->OpenTime().PriceChanged(QString());
    SetSl(QString());
    SetTp(QString());
    SetError(QString());
    WriteSynced(&OrderTicketViewModel::SetRiskPct, QString());
    SetRiskNote(QString());
    // A distance in pips can carry over to another symbol, while an absolute price can't, so only
    // strip legs entered as prices are cleared.
    if (!_stmSlPips)
        SetStmSl(QString());
    if (!_stmTpPips)
        SetStmTp(QString());
}

void OrderTicketViewModel::OnPriceChanged() {
    // A price the trader typed or an opener handed in is never replaced by the seed of the next quote.
    if (!_settingPrice && !_price.trimmed().isEmpty())
        _seeded = true;
    if (!_settingPrice && IsManual() && _staff)
        _staff->OpenTime().PriceChanged(_price);
    if (!_settingPrice)
        InputChanged();
    // Runs for the ticket's own writes as well, since button texts, readouts and gates depend on
    // the price whoever wrote it.
    Recompute();
}

void OrderTicketViewModel::OnLeverageChanged() {
    // A leverage of 100 reads "1:100". The recompute follows because the margin depends on it.
    SetLeverageText(QStringLiteral("1:") + QString::number(_leverage));
    Recompute();
}

void OrderTicketViewModel::OnCurrencyChanged() {
    emit MarginLabelChanged();
    // The money watermark contains the currency unit, so the amount texts have to be read again.
    NotifyAmount();
}

void OrderTicketViewModel::OnStmSlPipsChanged() {
    // As for the ticket's own legs, a number typed in one unit must not be read in the other.
    SetStmSl(QString());
    emit StmUnitsChanged();
}

void OrderTicketViewModel::OnStmTpPipsChanged() {
    SetStmTp(QString());
    emit StmUnitsChanged();
}

// Volume and risk.
void OrderTicketViewModel::SetLotTerms(double minLot, double maxLot, double lotStep) {
    // The volume is fitted after all three terms are in, so it is not clamped to a mix of the old
    // symbol's limits and the new one's.
    SetMinLot(minLot);
    SetMaxLot(maxLot);
    SetLotStep(lotStep);
    FitVolume();
}

// A usable volume is brought into the limits; an empty, unreadable or zero one becomes the minimum
// lot, or one step if there is no minimum. With a minimum of 0.01, an empty box turns into 0.01.
void OrderTicketViewModel::FitVolume() {
    const auto v = Parse(_volume);
    double target = 0;
    if (v && *v > 0)
        target = trading::LotGate::Clamp(*v, _minLot, _maxLot);
    else
        target = _minLot > 0 ? _minLot : _lotStep;
    // Text that already means the target is left as typed, so "1" isn't rewritten just to add
    // decimals. The tolerance absorbs floating-point noise.
    if (!v || _volume.trimmed().isEmpty() || std::abs(*v - target) >= 1e-9)
        SetVolume(LotText(target));
}

void OrderTicketViewModel::StepVolume(int direction) {
    // Written as a normal edit, not a synced one, so the risk percentage follows the new lots and
    // a standing error goes.
    SetVolume(LotText(trading::LotStepper::Step(Parse(_volume), direction, _minLot, _lotStep, _maxLot)));
}

// The entry price that risk distances and readouts are measured from. It draws on the typed price
// and the quote, so both have to be current before a sync.
double OrderTicketViewModel::Reference() const {
    return TicketReadouts::Reference(IsMarket(), Parse(_price), _hasPrice, _bid, BuyPrice());
}

// Derives lots from the risk percentage. It needs a positive percentage, a usable stop-loss, a
// positive balance and a known rate; if one is missing, the volume stays as it is.
void OrderTicketViewModel::SyncVolumeFromRisk() {
    const auto r = Parse(_riskPct);
    if (!r || *r <= 0 || !HasRiskSl() || _balance <= 0)
        return;
    const double reference = Reference();
    if (!_rate)
        return;
    const double d = TicketReadouts::RiskSlDistance(_slUnit, Parse(OwnLeg(true)), reference, _digits);
    // Rate times contract size is the money one lot gains or loses per full unit of price, in
    // account currency: 100000 at a rate of 0.9 gives 90000.
    const auto sized = trading::RiskSizing::LotsForRisk(*r, _balance, d, *_rate * _contractSize, _minLot, _lotStep, _maxLot);
    SetRiskNote(sized.Note);
    // The note is shown even when no lots result, but a zero never overwrites the trader's volume.
    if (sized.Lots > 0)
        WriteSynced(&OrderTicketViewModel::SetVolume, LotText(sized.Lots));
}

// The reverse of SyncVolumeFromRisk, under the same conditions and with the same distance and
// money value. A percentage that changes this way is marked as derived, so later stop-loss edits
// recalculate it and leave the volume alone.
void OrderTicketViewModel::SyncRiskFromVolume() {
    const auto v = Parse(_volume);
    if (!v || *v <= 0 || !HasRiskSl() || _balance <= 0 || !_rate)
        return;
    const double d = TicketReadouts::RiskSlDistance(_slUnit, Parse(OwnLeg(true)), Reference(), _digits);
    const double r = trading::SizingMath::RiskPctForLots(*v, _balance, d, *_rate * _contractSize);
    if (r > 0)
        WriteSynced(&OrderTicketViewModel::SetRiskPct, core::Decimal::Format(r, u"0.00"));
}

void OrderTicketViewModel::OnVolumeChanged() {
    // Only a volume from outside the sync updates the percentage. One sized from risk must not:
    // writing back the percentage of the rounded lots would replace what the trader typed.
    if (!_syncing) {
        SyncRiskFromVolume();
        InputChanged();
    }
    Recompute();
}

// A refusal answers a press with the inputs of that moment: once the trader changes one, it no longer describes the
// ticket and goes.
void OrderTicketViewModel::InputChanged() {
    // Tested first because many edits pass through here with no error standing.
    if (!_error.isEmpty())
        SetError(QString());
}

void OrderTicketViewModel::OnTpChanged() {
    // Any text other than the fill makes the leg the trader's own. No risk sync follows, since a
    // take-profit plays no part in sizing.
    if (_tp != _tpPrefill)
        _tpPrefill.clear();
    InputChanged();
    Recompute();
}

void OrderTicketViewModel::OnSlChanged() {
    if (_sl != _slPrefill)
        _slPrefill.clear();
    if (!_syncing)
        InputChanged();
    // Without a usable stop-loss a risk percentage has no meaning, so it is cleared with its note.
    // The volume is kept.
    if (!HasRiskSl()) {
        WriteSynced(&OrderTicketViewModel::SetRiskPct, QString());
        SetRiskNote(QString());
    } else if (!_syncing) {
        // A percentage the ticket derived steers nothing: each key of a stop-loss typed after it would resize the
        // volume the trader chose.
        if (_riskPctSteers)
            SyncVolumeFromRisk();
        else
            SyncRiskFromVolume();
    }
    Recompute();
}

void OrderTicketViewModel::OnRiskPctChanged() {
    // True only for a percentage entered from outside the sync. OnSlChanged reads it to decide
    // whether a moved stop-loss resizes the volume or just updates the percentage.
    _riskPctSteers = !_syncing && !_riskPct.trimmed().isEmpty();
    if (!_syncing) {
        InputChanged();
        // The note explains the last sizing, so it goes when there is nothing left to size;
        // otherwise the sync below writes a new one.
        if (_riskPct.trimmed().isEmpty() || !HasRiskSl())
            SetRiskNote(QString());
        SyncVolumeFromRisk();
    }
    Recompute();
}

// Legs.
bool OrderTicketViewModel::SetUnit(const QString& leg, SlTpUnit unit) {
    // Money is refused while a reason stands against it; the unit and its text are then unchanged
    // and the caller gets false.
    if (unit == SlTpUnit::Amount && !AmountReason().isEmpty())
        return false;
    // Any leg name other than "sl" means the take-profit.
    if (leg == QStringLiteral("sl"))
        SetSlUnit(unit);
    else
        SetTpUnit(unit);
    return true;
}

QVariant OrderTicketViewModel::prefillLeg(bool isSl) {
    const auto text = PrefillLeg(isSl);
    // An invalid QVariant tells QML that nothing was filled in, which an empty string would not
    // show clearly.
    return text ? QVariant(*text) : QVariant();
}

// Offers a starting price for an empty box in the price unit, so the trader can step from there.
// Other units and boxes with text are left alone. The fill is not a leg yet: UntouchedFill keeps
// it out of the checks until it is edited.
std::optional<QString> OrderTicketViewModel::PrefillLeg(bool isSl) {
    const SlTpUnit unit = isSl ? _slUnit : _tpUnit;
    const QString& text = isSl ? _sl : _tp;
    if (unit != SlTpUnit::Price || !text.trimmed().isEmpty())
        return std::nullopt;
    // The side isn't known at this point, so the bid serves both. A pending or manual ticket
    // prefers its own entry price when that is above zero.
    double reference = _bid;
    if (!IsMarket()) {
        const auto p = Parse(_price);
        if (p && *p > 0)
            reference = *p;
    }
    // Written as a negation so that a NaN is refused along with zero and negative prices.
    if (!(reference > 0))
        return std::nullopt;
    const QString fill = PriceRounding::Format(PriceRounding::RoundToTick(reference, _digits), _digits);
    (isSl ? _slPrefill : _tpPrefill) = fill;
    // The fill is remembered before the setter runs, because the hook recomputes at once and would
    // otherwise check it as a leg the trader had chosen.
    if (isSl)
        SetSl(fill);
    else
        SetTp(fill);
    return fill;
}

// Reads stop-loss first, then take-profit, and stops at the first bad one with the error set. Legs
// in prices and pips come out as prices, money legs stay amounts. It reads the boxes directly, so
// untouched fills have to be dropped beforehand, as PrepareOrder does.
OrderTicketViewModel::ResolvedLegs OrderTicketViewModel::ResolveLegs(bool isBuy, double reference) {
    ResolvedLegs out;
    for (const bool isSl : {true, false}) {
        const QString label = isSl ? QStringLiteral("SL") : QStringLiteral("TP");
        const QString& text = isSl ? _sl : _tp;
        auto& price = isSl ? out.Sl : out.Tp;
        auto& amount = isSl ? out.SlAmount : out.TpAmount;
        switch (isSl ? _slUnit : _tpUnit) {
        case SlTpUnit::Price:
            if (const auto v = Parse(text)) {
                price = PriceRounding::RoundToTick(*v, _digits);
            } else if (!text.trimmed().isEmpty()) {
                // A leg the trader typed but we cannot read must never go out as no protection.
                Fail(UnreadableLegText(label));
                return out;
            }
            break;
        case SlTpUnit::Amount: {
            const QString reason = AmountReason();
            // Money may become unavailable after the unit was chosen. That stops the order only if
            // an amount was actually typed.
            if (!reason.isEmpty() && !text.trimmed().isEmpty()) {
                Fail(reason);
                return out;
            }
            const auto n = trading::AmountSlTp::Normalize(text, label);
            if (n.Error) {
                Fail(*n.Error);
                return out;
            }
            amount = n.Amount;
            break;
        }
        case SlTpUnit::Pips: {
            // The same number of pips lies on opposite sides of the reference for a buy and a
            // sell, so the side goes in along with the leg.
            const auto r = trading::SlTpUnits::Resolve(text, SlTpUnit::Pips, isSl, isBuy, reference, _digits);
            if (r.Error) {
                Fail(*r.Error);
                return out;
            }
            // Neither an error nor Ok means there is no leg, and the price stays unset.
            if (r.Ok)
                price = r.Price;
            break;
        }
        }
    }
    // Set only after both legs went through, so each early return above leaves the result marked
    // as unusable.
    out.Ok = true;
    return out;
}

// Says why a side would not take the price legs, or returns an empty string. With no legs, no
// quote on a market ticket or no positive entry price there is nothing to judge, and other checks
// report what is missing.
QString OrderTicketViewModel::LegRefusal(bool isBuy) const {
    const auto sl = SlValue();
    const auto tp = TpValue();
    if (!sl && !tp)
        return {};
    // The reference and its name are the ones the side's send checks the legs against.
    double reference = 0;
    QString name;
    if (IsMarket()) {
        if (!_hasPrice)
            return {};
        reference = isBuy ? BuyPrice() : _bid;
        name = trading::SlTpValidation::FillSideName(isBuy);
    } else {
        const auto typed = Parse(_price);
        if (!typed || *typed <= 0)
            return {};
        reference = PriceRounding::RoundToTick(*typed, _digits);
        name = IsManual() ? QStringLiteral("open price") : QStringLiteral("entry");
    }
    // Rounded to the tick as the send rounds typed legs; otherwise a leg close to the limit could
    // pass here and fail on the press.
    const auto tick = [this](std::optional<double> v) {
        return v ? std::optional<double>(PriceRounding::RoundToTick(*v, _digits)) : std::nullopt;
    };
    return trading::SlTpValidation::Validate(isBuy, reference, tick(sl), tick(tp), _digits, _stopLevel, name).value_or(QString());
}

void OrderTicketViewModel::RefreshLegHint() {
    // Said as the legs are typed, in the words a press of the side would get.
    const QString buy = LegRefusal(true);
    const QString sell = LegRefusal(false);
    // If one side takes the legs, the hint is the other side's refusal. Only when both refuse does
    // the combined sentence replace the two.
    const QString hint = !buy.isEmpty() && !sell.isEmpty() ? QStringLiteral("SL/TP on the wrong side for BUY and SELL")
                         : buy.isEmpty()                     ? sell
                                                             : buy;
    SetLegHint(hint);
    SetLegHintIsError(!hint.isEmpty());
}

// Readouts and gates.
void OrderTicketViewModel::Recompute() {
    // Safe to repeat: setters return on an equal value, so an unchanged text raises no signal.
    // That is why hooks can call this without checking what really changed.
    RefreshLegHint();
    const auto typed = Parse(_price);
    const auto faces = trading::TicketPricing::ButtonPrices(IsMarket(), typed, _hasPrice, _bid, BuyPrice(), _digits);
    SetButtonSellText(faces.first);
    SetButtonBuyText(faces.second);

    const double reference = Reference();
    const auto lotsRead = Parse(_volume);
    // An unreadable volume counts as zero lots here; VolumeBlock is what reports it.
    const double lots = lotsRead ? *lotsRead : 0;
    trading::SizingMath::Inputs in;
    in.Price = reference;
    // Legs no side would send count for nothing.
    const bool noSideTakes = !LegRefusal(true).isEmpty() && !LegRefusal(false).isEmpty();
    const auto sl = noSideTakes ? std::nullopt : SlValue();
    const auto tp = noSideTakes ? std::nullopt : TpValue();
    // Presence travels separately from the price, because the zero filled in for a missing leg
    // must not be read as a level.
    in.HasSl = sl.has_value();
    in.SlPrice = sl.value_or(0);
    in.HasTp = tp.has_value();
    in.TpPrice = tp.value_or(0);
    in.Lots = lots;
    in.ContractSize = _contractSize;
    in.AccountBalance = _balance;
    in.Leverage = _leverage;
    const auto sized = trading::SizingMath::Compute(in);

    // Stays empty without lots or a contract size, so the readout can tell "not known" from a
    // value of zero.
    std::optional<double> pointValue;
    if (lots > 0 && _contractSize > 0)
        pointValue = trading::FxMoney::PointValue(lots, _contractSize, _digits, _rate);
    SetPipValueText(TicketReadouts::PointValueText(pointValue));
    SetRiskText(TicketReadouts::RiskText(_rate, sized.RiskDollar));
    SetRewardText(TicketReadouts::RewardText(_rate, sized.RewardDollar));
    // Needs no rate: converting both amounts would multiply them by the same factor and leave the
    // ratio unchanged. A risk of 50 against a reward of 100 is 1 to 2 in any currency.
    SetRrText(trading::OrderValidation::RiskRewardText(sized.RiskDollar, sized.RewardDollar));
    // Comes last and also refreshes the margin, which has its own conditions.
    RefreshGates();
}

// Asks the optional OpenGate callback whether the side may open; an empty string means no
// objection, also when no callback is set. An unreadable volume or a missing price is passed as
// zero. The atMarket flag prices the question at the live quote even on a pending ticket, as the
// one-click strip needs.
QString OrderTicketViewModel::GateFor(bool isBuy, bool atMarket) const {
    if (!OpenGate)
        return {};
    const auto v = Parse(_volume);
    const double volume = v && *v > 0 ? *v : 0;
    double price = 0;
    if (atMarket || IsMarket()) {
        if (_hasPrice)
            price = isBuy ? BuyPrice() : _bid;
    } else if (const auto p = Parse(_price); p && *p > 0) {
        price = PriceRounding::RoundToTick(*p, _digits);
    }
    return OpenGate(_symbol, isBuy, volume, price);
}

QString OrderTicketViewModel::UnreadableLeg() const {
    // Blank text is no leg and therefore fine; only text that is present and can't be read counts.
    // Pips and money have their own readers, which report their own errors.
    const auto unreadable = [](SlTpUnit unit, const QString& text) {
        return unit == SlTpUnit::Price && !text.trimmed().isEmpty() && !Parse(text);
    };
    if (IsManual())
        return {};
    // The entry price goes first because the legs are judged against it. A market ticket ignores
    // this box.
    if (!IsMarket() && unreadable(SlTpUnit::Price, _price))
        return QStringLiteral("Price");
    if (unreadable(_slUnit, _sl))
        return QStringLiteral("SL");
    if (unreadable(_tpUnit, _tp))
        return QStringLiteral("TP");
    return {};
}

void OrderTicketViewModel::RefreshGates() {
    const auto typed = Parse(_price);
    // Rules on the entry price outrank the open gate, so the gate is not even asked for a side
    // whose price is already refused.
    const QString buySide = trading::TicketPricing::SideBlock(true, _orderType, typed, _hasPrice, _bid, BuyPrice(), _digits, _stopLevel);
    const QString sellSide = trading::TicketPricing::SideBlock(false, _orderType, typed, _hasPrice, _bid, BuyPrice(), _digits, _stopLevel);
    SetBuyBlock(!buySide.isEmpty() ? buySide : GateFor(true, false));
    SetSellBlock(!sellSide.isEmpty() ? sellSide : GateFor(false, false));
    if (IsMarket()) {
        // Copied at this point on purpose: the leg refusals are added below and must not reach the
        // strip.
        SetOneClickBuyBlock(_buyBlock);
        SetOneClickSellBlock(_sellBlock);
    } else {
        // On a pending or manual ticket the typed price says nothing about a market order, so the
        // strip asks the gate again at the live quote.
        SetOneClickBuyBlock(GateFor(true, true));
        SetOneClickSellBlock(GateFor(false, true));
    }
    // The one-click strip sends no ticket legs, so only the ticket's own sides wait for legs they can take.
    if (_buyBlock.isEmpty())
        SetBuyBlock(LegRefusal(true));
    if (_sellBlock.isEmpty())
        SetSellBlock(LegRefusal(false));
    // Fills only sides that are still open, so a more specific refusal keeps its place.
    if (const QString leg = UnreadableLeg(); !leg.isEmpty()) {
        if (_buyBlock.isEmpty())
            SetBuyBlock(UnreadableLegText(leg));
        if (_sellBlock.isEmpty())
            SetSellBlock(UnreadableLegText(leg));
    }
    const QString volumeBlock = VolumeBlock();
    // Both sides and the strip send this same volume, so a bad one overrides the reasons found
    // above. It has to be written last.
    if (!volumeBlock.isEmpty()) {
        SetOneClickSellBlock(volumeBlock);
        SetOneClickBuyBlock(volumeBlock);
        SetSellBlock(volumeBlock);
        SetBuyBlock(volumeBlock);
    }
    RefreshMargin();
    // Announced once the blocks are final, since CanBuy, the tips and the notices are all derived
    // from them.
    NotifyGates();
}

void OrderTicketViewModel::RefreshMargin() {
    const auto v = Parse(_volume);
    // A pending or manual ticket may go on without a quote because its typed price can stand in; a
    // market ticket needs the live one.
    if (!(v && *v > 0 && _contractSize > 0 && _leverage > 0 && (_hasPrice || !IsMarket()))) {
        SetMarginReqText(QString());
        SetMarginHedged(false);
        return;
    }
    const auto typed = Parse(_price);
    const auto side = [&](bool isBuy) {
        trading::MarginReadout::Side s;
        double price = 0;
        // A typed entry is used for both sides, rounded as the order will be. Otherwise a buy is
        // priced at the buy price and a sell at the bid, so the two margins can differ.
        if (!IsMarket() && typed && *typed > 0)
            price = PriceRounding::RoundToTick(*typed, _digits);
        else if (_hasPrice)
            price = isBuy ? BuyPrice() : _bid;
        else
            return s;
        s.Gross = trading::FxMoney::MarginAt(*v, _contractSize, price, _leverage, _rate);
        // The optional preview adds the gate's view of this side; without it, the readout works
        // from the gross margin alone.
        if (MarginPreview)
            s.Gate = MarginPreview(_symbol, isBuy, *v, price);
        return s;
    };
    const auto readout = trading::MarginReadout::Build(side(true), side(false));
    SetMarginHedged(readout.Hedged);
    // If the readout could not be priced the text is blank rather than a misleading figure.
    SetMarginReqText(readout.Unpriced ? QString() : readout.Text);
}

// True means the press is used up and nothing may be sent. The side's block becomes the error; if
// the side is shut for another reason, such as a stale quote, the block can be empty and the
// notices explain it.
bool OrderTicketViewModel::RefuseClick(bool isBuy) {
    if (isBuy ? CanBuy() : CanSell())
        return false;
    SetError(isBuy ? _buyBlock : _sellBlock);
    return true;
}

// The prepared order.
std::optional<PreparedOrder> OrderTicketViewModel::PrepareOrder(const QString& side, bool atMarket, bool useStmLegs) {
    // Clears the last refusal, then checks in a fixed order and stops at the first failure with
    // the error set. The checks are repeated here because the button states date from the last
    // recompute and one-click presses bring their own legs.
    SetError(QString());
    // Branches off before the state, staleness and market-hours checks, since a manual position
    // depends on none of them and needs no live quote.
    if (IsManual())
        return PrepareManual(side);
    // Anything other than exactly "BUY" is handled as a sell.
    const bool isBuy = side == QStringLiteral("BUY");
    if (!CanOpen())
        return Fail(TradingNotice()), std::nullopt;
    if (!_staleNotice.isEmpty())
        return Fail(_staleNotice), std::nullopt;
    if (_marketClosed)
        return Fail(_marketClosedText), std::nullopt;
    if (!_hasPrice)
        return Fail(QStringLiteral("No live price for ") + _symbol + QStringLiteral(" yet")), std::nullopt;
    const auto volume = Parse(_volume);
    if (!volume)
        return Fail(TicketInvalidLotText), std::nullopt;
    if (const auto bad = trading::OrderValidation::ValidateVolume(*volume, _minLot, _maxLot, _lotStep))
        return Fail(*bad), std::nullopt;
    // The live price this side would fill at, kept unrounded for checking the legs. The rounded
    // copy goes into the order.
    const double m = isBuy ? BuyPrice() : _bid;
    const QString fillSide = isBuy ? QStringLiteral("Ask") : QStringLiteral("Bid");

    // The one-click path: type, price and legs on the ticket are ignored, and only its volume and
    // symbol are used. Without useStmLegs the order goes out with no legs at all.
    if (atMarket) {
        const double price = PriceRounding::RoundToTick(m, _digits);
        std::optional<double> sl, tp;
        if (useStmLegs) {
            const auto slR = trading::SlTpUnits::Resolve(_stmSl, _stmSlPips ? SlTpUnit::Pips : SlTpUnit::Price, true, isBuy, m, _digits);
            if (slR.Error)
                return Fail(*slR.Error), std::nullopt;
            const auto tpR = trading::SlTpUnits::Resolve(_stmTp, _stmTpPips ? SlTpUnit::Pips : SlTpUnit::Price, false, isBuy, m, _digits);
            if (tpR.Error)
                return Fail(*tpR.Error), std::nullopt;
            if (slR.Ok)
                sl = slR.Price;
            if (tpR.Ok)
                tp = tpR.Price;
            if (const auto bad = trading::SlTpValidation::Validate(isBuy, m, sl, tp, _digits, _stopLevel, fillSide))
                return Fail(*bad), std::nullopt;
        }
        // Asked last, so the gate judges an order that is valid otherwise. Only this kind of
        // refusal is also signalled through OrderRefused, with the details of the attempt.
        if (const QString gate = GateFor(isBuy, true); !gate.isEmpty()) {
            Fail(gate);
            emit OrderRefused(side, *volume, _symbol, gate);
            return std::nullopt;
        }
        return PreparedOrder{_symbol, side, Market, *volume, price, sl, tp, m, _digits,
                             PreparedOrder::SummaryOf(PreparedOrder::Kind::AtMarket, side, Market, *volume, _symbol, price, _digits, sl, tp,
                                                      std::nullopt, std::nullopt, _currency),
                             std::nullopt, std::nullopt, std::nullopt};
    }

    double price = 0;
    if (IsMarket()) {
        price = PriceRounding::RoundToTick(m, _digits);
    } else {
        const auto typed = Parse(_price);
        // An empty box asks for a price, while text that can't be read is named as unreadable.
        if (!typed)
            return Fail(_price.trimmed().isEmpty() ? QStringLiteral("Enter a price") : UnreadableLegText(QStringLiteral("Price"))),
                   std::nullopt;
        price = PriceRounding::RoundToTick(*typed, _digits);
        // Checked against the buy price the ticket shows (ask plus markup), as the side blocks are.
        if (const auto bad = trading::OrderValidation::ValidatePendingPrice(isBuy, _orderType, price, _bid, BuyPrice(), _digits, _stopLevel))
            return Fail(*bad), std::nullopt;
    }
    // Legs of a market order are measured from the live quote, those of a pending order from its
    // own rounded entry.
    const double reference = IsMarket() ? m : price;
    // As leaving the box does: the ticket then shows the legs the order takes.
    DropUntouchedFill(true);
    DropUntouchedFill(false);
    const auto legs = ResolveLegs(isBuy, reference);
    if (!legs.Ok)
        return std::nullopt;
    if (const auto bad = trading::SlTpValidation::Validate(isBuy, reference, legs.Sl, legs.Tp, _digits, _stopLevel,
                                                           IsMarket() ? fillSide : QStringLiteral("entry")))
        return Fail(*bad), std::nullopt;
    // As on the one-click path, the gate comes after the input checks, but here it is asked with
    // the ticket's own type and price.
    if (const QString gate = GateFor(isBuy, false); !gate.isEmpty()) {
        Fail(gate);
        emit OrderRefused(side, *volume, _symbol, gate);
        return std::nullopt;
    }
    const auto kind = IsMarket() ? PreparedOrder::Kind::Market : PreparedOrder::Kind::Pending;
    // The order carries both its own price and the live quote at the press; for a pending type the
    // two differ. Money legs travel as amounts beside the price legs.
    return PreparedOrder{_symbol, side, _orderType, *volume, price, legs.Sl, legs.Tp, m, _digits,
                         PreparedOrder::SummaryOf(kind, side, _orderType, *volume, _symbol, price, _digits, legs.Sl, legs.Tp, legs.SlAmount,
                                                  legs.TpAmount, _currency),
                         std::nullopt, legs.SlAmount, legs.TpAmount};
}

// Builds a position entered by staff. It shares the volume and leg checks with normal orders but
// uses the typed open price as reference, so no quote, stop distance from the market or open gate
// is consulted.
std::optional<PreparedOrder> OrderTicketViewModel::PrepareManual(const QString& side) {
    if (!_staff || !_staff->CanManual())
        return Fail(QStringLiteral("Only a broker admin can add a manual position")), std::nullopt;
    const auto volume = Parse(_volume);
    if (!volume)
        return Fail(TicketInvalidLotText), std::nullopt;
    if (const auto bad = trading::OrderValidation::ValidateVolume(*volume, _minLot, _maxLot, _lotStep))
        return Fail(*bad), std::nullopt;
    const auto typed = Parse(_price);
    if (!typed || *typed <= 0)
        return Fail(QStringLiteral("Open price: a number above 0")), std::nullopt;
    const bool isBuy = side == QStringLiteral("BUY");
    const double price = PriceRounding::RoundToTick(*typed, _digits);
    const auto tick = [this](std::optional<double> v) {
        return v ? std::optional<double>(PriceRounding::RoundToTick(*v, _digits)) : std::nullopt;
    };
    const auto sl = tick(SlValue());
    const auto tp = tick(TpValue());
    if (const auto bad = trading::SlTpValidation::Validate(isBuy, price, sl, tp, _digits, _stopLevel, QStringLiteral("open price")))
        return Fail(*bad), std::nullopt;
    const auto openedAt = _staff->ParsedOpenTime();
    if (!openedAt)
        return Fail(backoffice::OpenTimeText::BadTime), std::nullopt;
    // One minute of tolerance for clocks that differ. At 12:00:00 an open time of 12:01:00 still
    // passes and 12:01:01 is refused.
    if (*openedAt > _staff->Now().addSecs(60))
        return Fail(QStringLiteral("Open time cannot be in the future")), std::nullopt;
    if (_staff->Reason().trimmed().isEmpty())
        return Fail(QStringLiteral("Enter the reason")), std::nullopt;
    // The open price fills the place of the live quote too. Open time and reason are only checked
    // here and are not copied into the order, so they have to be read from the staff state.
    return PreparedOrder{_symbol, side, Manual, *volume, price, sl, tp, price, _digits,
                         PreparedOrder::SummaryOf(PreparedOrder::Kind::Manual, side, Manual, *volume, _symbol, price, _digits, sl, tp,
                                                  std::nullopt, std::nullopt, _currency),
                         std::nullopt, std::nullopt, std::nullopt};
}

}  // namespace ondel::app
