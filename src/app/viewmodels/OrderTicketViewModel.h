/*
 * Holds the state of an order form as plain members and hands it to QML through properties, each
 * tied to a change signal. Inputs arrive through the setters or in batches such as SetPrices and
 * SetLotTerms; the On...Changed hooks then recalculate, refresh the gates or announce the derived
 * values that depend on the input. Derived getters keep no copy of their result: they work it out
 * from the members at every read, and groups of them share one signal, such as GatesChanged or
 * AmountChanged. Volume, price and legs stay text and are parsed when a number is needed. Sending
 * is left to the caller, who gets a PreparedOrder or none.
 */
#pragma once

#include "app/viewmodels/IOneClickTicket.h"
#include "app/viewmodels/StaffTicketState.h"
#include "shared/trading/schedule/TradingStates.h"
#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/PreTradeGate.h"
#include "shared/trading/ticket/PreparedOrder.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>
#include <QVariant>

#include <functional>
#include <optional>

namespace ondel::app {

// One order being composed and all of the ticket's logic: terms and quotes in, volume and risk kept in
// step, stop-loss and take-profit in any unit, gates and readouts out, and the checked order to send.
// One per ticket surface (docked panel, new-order card); the form binds to it and holds no logic. The docked
// panel's ticket is also the chart's one-click strip.
class OrderTicketViewModel : public ondel::app::IOneClickTicket {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window or a dialog")
    Q_PROPERTY(int digits READ Digits WRITE SetDigits NOTIFY DigitsChanged FINAL)
    Q_PROPERTY(double contractSize READ ContractSize WRITE SetContractSize NOTIFY ContractSizeChanged FINAL)
    Q_PROPERTY(double minLot READ MinLot WRITE SetMinLot NOTIFY MinLotChanged FINAL)
    Q_PROPERTY(double maxLot READ MaxLot WRITE SetMaxLot NOTIFY MaxLotChanged FINAL)
    Q_PROPERTY(double lotStep READ LotStep WRITE SetLotStep NOTIFY LotStepChanged FINAL)
    Q_PROPERTY(double balance READ Balance WRITE SetBalance NOTIFY BalanceChanged FINAL)
    Q_PROPERTY(int leverage READ Leverage WRITE SetLeverage NOTIFY LeverageChanged FINAL)
    Q_PROPERTY(QString currency READ Currency WRITE SetCurrency NOTIFY CurrencyChanged FINAL)
    Q_PROPERTY(bool marginHedged READ MarginHedged WRITE SetMarginHedged NOTIFY MarginHedgedChanged FINAL)
    Q_PROPERTY(double bid READ Bid WRITE SetBid NOTIFY BidChanged FINAL)
    Q_PROPERTY(double ask READ Ask WRITE SetAsk NOTIFY AskChanged FINAL)
    Q_PROPERTY(double askMarkup READ AskMarkup WRITE SetAskMarkup NOTIFY AskMarkupChanged FINAL)
    Q_PROPERTY(bool marketClosed READ MarketClosed WRITE SetMarketClosed NOTIFY MarketClosedChanged FINAL)
    Q_PROPERTY(bool hasPrice READ HasPrice WRITE SetHasPrice NOTIFY HasPriceChanged FINAL)
    Q_PROPERTY(QString orderType READ OrderType WRITE SetOrderType NOTIFY OrderTypeChanged FINAL)
    Q_PROPERTY(QString price READ Price WRITE SetPrice NOTIFY PriceChanged FINAL)
    Q_PROPERTY(QString sl READ Sl WRITE SetSl NOTIFY SlChanged FINAL)
    Q_PROPERTY(QString tp READ Tp WRITE SetTp NOTIFY TpChanged FINAL)
    Q_PROPERTY(QString riskPct READ RiskPct WRITE SetRiskPct NOTIFY RiskPctChanged FINAL)
    Q_PROPERTY(QString riskNote READ RiskNote WRITE SetRiskNote NOTIFY RiskNoteChanged FINAL)
    Q_PROPERTY(QString buttonSellText READ ButtonSellText WRITE SetButtonSellText NOTIFY ButtonSellTextChanged FINAL)
    Q_PROPERTY(QString buttonBuyText READ ButtonBuyText WRITE SetButtonBuyText NOTIFY ButtonBuyTextChanged FINAL)
    Q_PROPERTY(QString leverageText READ LeverageText WRITE SetLeverageText NOTIFY LeverageTextChanged FINAL)
    Q_PROPERTY(QString marginReqText READ MarginReqText WRITE SetMarginReqText NOTIFY MarginReqTextChanged FINAL)
    Q_PROPERTY(QString pipValueText READ PipValueText WRITE SetPipValueText NOTIFY PipValueTextChanged FINAL)
    Q_PROPERTY(QString riskText READ RiskText WRITE SetRiskText NOTIFY RiskTextChanged FINAL)
    Q_PROPERTY(QString rewardText READ RewardText WRITE SetRewardText NOTIFY RewardTextChanged FINAL)
    Q_PROPERTY(QString rrText READ RrText WRITE SetRrText NOTIFY RrTextChanged FINAL)
    Q_PROPERTY(QString status READ Status WRITE SetStatus NOTIFY StatusChanged FINAL)
    Q_PROPERTY(bool statusOk READ StatusOk WRITE SetStatusOk NOTIFY StatusOkChanged FINAL)
    Q_PROPERTY(QString legHint READ LegHint WRITE SetLegHint NOTIFY LegHintChanged FINAL)
    Q_PROPERTY(bool legHintIsError READ LegHintIsError WRITE SetLegHintIsError NOTIFY LegHintIsErrorChanged FINAL)
    Q_PROPERTY(QString buyBlock READ BuyBlock WRITE SetBuyBlock NOTIFY BuyBlockChanged FINAL)
    Q_PROPERTY(QString sellBlock READ SellBlock WRITE SetSellBlock NOTIFY SellBlockChanged FINAL)
    Q_PROPERTY(QString oneClickBuyBlock READ OneClickBuyBlock WRITE SetOneClickBuyBlock NOTIFY OneClickBuyBlockChanged FINAL)
    Q_PROPERTY(QString oneClickSellBlock READ OneClickSellBlock WRITE SetOneClickSellBlock NOTIFY OneClickSellBlockChanged FINAL)
    Q_PROPERTY(bool sendingSell READ SendingSell WRITE SetSendingSell NOTIFY SendingSellChanged FINAL)
    Q_PROPERTY(bool sendingBuy READ SendingBuy WRITE SetSendingBuy NOTIFY SendingBuyChanged FINAL)
    Q_PROPERTY(QString staleNotice READ StaleNotice WRITE SetStaleNotice NOTIFY StaleNoticeChanged FINAL)
    Q_PROPERTY(QString staleLabel READ StaleLabel WRITE SetStaleLabel NOTIFY StaleLabelChanged FINAL)
    Q_PROPERTY(QString amountScope READ AmountScope WRITE SetAmountScope NOTIFY AmountScopeChanged FINAL)
    Q_PROPERTY(QString stmSl READ StmSl WRITE SetStmSl NOTIFY StmSlChanged FINAL)
    Q_PROPERTY(QString stmTp READ StmTp WRITE SetStmTp NOTIFY StmTpChanged FINAL)
    Q_PROPERTY(bool stmSlPips READ StmSlPips WRITE SetStmSlPips NOTIFY StmSlPipsChanged FINAL)
    Q_PROPERTY(bool stmTpPips READ StmTpPips WRITE SetStmTpPips NOTIFY StmTpPipsChanged FINAL)
    Q_PROPERTY(bool isMarket READ IsMarket NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(bool isManual READ IsManual NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(bool showOpenTime READ ShowOpenTime NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(QString priceLabel READ PriceLabel NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(QString sellLabel READ SellLabel NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(QString buyLabel READ BuyLabel NOTIFY TypeLabelsChanged FINAL)
    Q_PROPERTY(QString symbolLabel READ SymbolLabel NOTIFY SymbolChanged FINAL)
    Q_PROPERTY(QString sellFace READ SellFace NOTIFY FacesChanged FINAL)
    Q_PROPERTY(QString buyFace READ BuyFace NOTIFY FacesChanged FINAL)
    Q_PROPERTY(QString marginLabel READ MarginLabel NOTIFY MarginLabelChanged FINAL)
    Q_PROPERTY(bool riskZero READ RiskZero NOTIFY ZerosChanged FINAL)
    Q_PROPERTY(bool rewardZero READ RewardZero NOTIFY ZerosChanged FINAL)
    Q_PROPERTY(bool rrZero READ RrZero NOTIFY ZerosChanged FINAL)
    Q_PROPERTY(QString riskPctWatermark READ RiskPctWatermark NOTIFY ZerosChanged FINAL)
    Q_PROPERTY(int tradingStateValue READ TradingStateValue NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool canBuy READ CanBuy NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool canSell READ CanSell NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool buyMarginOnly READ BuyMarginOnly NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool sellMarginOnly READ SellMarginOnly NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool buyClickable READ BuyClickable NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool sellClickable READ SellClickable NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString buyTip READ BuyTip NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString sellTip READ SellTip NOTIFY GatesChanged FINAL)
    Q_PROPERTY(double buyOpacity READ BuyOpacity NOTIFY GatesChanged FINAL)
    Q_PROPERTY(double sellOpacity READ SellOpacity NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString gateNotice READ GateNotice NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool hasGateNotice READ HasGateNotice NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString shownError READ ShownError NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString volumeBlock READ VolumeBlock NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool unitsVisible READ UnitsVisible NOTIFY AmountChanged FINAL)
    Q_PROPERTY(QString amountReason READ AmountReason NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool amountEnabled READ AmountEnabled NOTIFY AmountChanged FINAL)
    Q_PROPERTY(QString amountTip READ AmountTip NOTIFY AmountChanged FINAL)
    Q_PROPERTY(int slUnitValue READ SlUnitValue NOTIFY AmountChanged FINAL)
    Q_PROPERTY(int tpUnitValue READ TpUnitValue NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool slIsPrice READ SlIsPrice NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool slIsPips READ SlIsPips NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool slIsAmount READ SlIsAmount NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool tpIsPrice READ TpIsPrice NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool tpIsPips READ TpIsPips NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool tpIsAmount READ TpIsAmount NOTIFY AmountChanged FINAL)
    Q_PROPERTY(QString slWatermark READ SlWatermark NOTIFY AmountChanged FINAL)
    Q_PROPERTY(QString tpWatermark READ TpWatermark NOTIFY AmountChanged FINAL)
    Q_PROPERTY(bool stmSlUnit READ StmSlUnit NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(bool stmTpUnit READ StmTpUnit NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(bool stmAllPips READ StmAllPips NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(bool stmAllPrice READ StmAllPrice NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(QString stmSlWatermark READ StmSlWatermark NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(QString stmTpWatermark READ StmTpWatermark NOTIFY StmUnitsChanged FINAL)
    Q_PROPERTY(ondel::app::StaffTicketState* staff READ Staff NOTIFY StaffChanged FINAL)
    Q_PROPERTY(bool hasStaff READ HasStaff NOTIFY StaffChanged FINAL)
    Q_PROPERTY(bool showManualTab READ ShowManualTab NOTIFY StaffChanged FINAL)
    Q_PROPERTY(QString staffHeader READ StaffHeader NOTIFY StaffChanged FINAL)
    Q_PROPERTY(QString pointValueLabel READ PointValueLabel CONSTANT FINAL)
public:
    using OpenGateFn = std::function<QString(const QString& symbol, bool isBuy, double lots, double price)>;
    using MarginPreviewFn =
        std::function<std::optional<trading::PreTradeGate::Result>(const QString& symbol, bool isBuy, double lots, double price)>;
    using RateSourceFn = std::function<std::optional<double>(const QString& symbol)>;

    // The stop-loss and take-profit of one order after their units are worked out. Ok starts
    // false, so a result that is returned early reads as failed; check it before the legs. An
    // empty optional means that the leg is not set in that form. Numbers and money amounts have
    // separate members because an amount travels as text and is no price level.
    struct ResolvedLegs {
        bool Ok = false;
        std::optional<double> Sl, Tp;
        std::optional<QString> SlAmount, TpAmount;
    };

    // Inline statics give the program one shared copy of each text, although the header is
    // included in many places.
    static inline const QString MoneyTip =
        QStringLiteral("Money in the account currency: the position closes when its floating P/L reaches it");
    static inline const QString ManualAmountReason = QStringLiteral("Not available on a manual position");

    // Explicit, so that a QObject pointer is never turned into a ticket by accident. With a parent
    // given, Qt deletes the ticket together with that parent.
    explicit OrderTicketViewModel(QObject* parent = nullptr);

    // Overrides such as this one, Volume, SellText, BuyText and Error let the one-click strip read
    // the same members as the form, so both surfaces show one state.
    QString Symbol() const override { return _symbol; }
    void SetSymbol(const QString& value);
    int Digits() const { return _digits; }
    void SetDigits(int value);
    double ContractSize() const { return _contractSize; }
    void SetContractSize(double value);
    double MinLot() const { return _minLot; }
    void SetMinLot(double value);
    double MaxLot() const { return _maxLot; }
    void SetMaxLot(double value);
    double LotStep() const { return _lotStep; }
    void SetLotStep(double value);
    double Balance() const { return _balance; }
    void SetBalance(double value);
    int Leverage() const { return _leverage; }
    void SetLeverage(int value);
    QString Currency() const { return _currency; }
    void SetCurrency(const QString& value);
    bool MarginHedged() const { return _marginHedged; }
    void SetMarginHedged(bool value);
    double Bid() const { return _bid; }
    void SetBid(double value);
    double Ask() const { return _ask; }
    void SetAsk(double value);
    double AskMarkup() const { return _askMarkup; }
    void SetAskMarkup(double value);
    bool MarketClosed() const { return _marketClosed; }
    void SetMarketClosed(bool value);
    bool HasPrice() const { return _hasPrice; }
    void SetHasPrice(bool value);
    QString OrderType() const { return _orderType; }
    void SetOrderType(const QString& value);
    QString Volume() const override { return _volume; }
    void SetVolume(const QString& value) override;
    QString Price() const { return _price; }
    void SetPrice(const QString& value);
    QString Sl() const { return _sl; }
    void SetSl(const QString& value);
    QString Tp() const { return _tp; }
    void SetTp(const QString& value);
    QString RiskPct() const { return _riskPct; }
    void SetRiskPct(const QString& value);
    QString RiskNote() const { return _riskNote; }
    void SetRiskNote(const QString& value);
    QString SellText() const override { return _sellText; }
    void SetSellText(const QString& value);
    QString BuyText() const override { return _buyText; }
    void SetBuyText(const QString& value);
    QString ButtonSellText() const { return _buttonSellText; }
    void SetButtonSellText(const QString& value);
    QString ButtonBuyText() const { return _buttonBuyText; }
    void SetButtonBuyText(const QString& value);
    QString LeverageText() const { return _leverageText; }
    void SetLeverageText(const QString& value);
    QString MarginReqText() const { return _marginReqText; }
    void SetMarginReqText(const QString& value);
    QString PipValueText() const { return _pipValueText; }
    void SetPipValueText(const QString& value);
    QString RiskText() const { return _riskText; }
    void SetRiskText(const QString& value);
    QString RewardText() const { return _rewardText; }
    void SetRewardText(const QString& value);
    QString RrText() const { return _rrText; }
    void SetRrText(const QString& value);
    QString Error() const override { return _error; }
    void SetError(const QString& value);
    QString Status() const { return _status; }
    void SetStatus(const QString& value);
    bool StatusOk() const { return _statusOk; }
    void SetStatusOk(bool value);
    QString LegHint() const { return _legHint; }
    void SetLegHint(const QString& value);
    bool LegHintIsError() const { return _legHintIsError; }
    void SetLegHintIsError(bool value);
    QString BuyBlock() const { return _buyBlock; }
    void SetBuyBlock(const QString& value);
    QString SellBlock() const { return _sellBlock; }
    void SetSellBlock(const QString& value);
    QString OneClickBuyBlock() const { return _oneClickBuyBlock; }
    void SetOneClickBuyBlock(const QString& value);
    QString OneClickSellBlock() const { return _oneClickSellBlock; }
    void SetOneClickSellBlock(const QString& value);
    bool SendingSell() const { return _sendingSell; }
    void SetSendingSell(bool value);
    bool SendingBuy() const { return _sendingBuy; }
    void SetSendingBuy(bool value);
    QString StaleNotice() const { return _staleNotice; }
    void SetStaleNotice(const QString& value);
    QString StaleLabel() const { return _staleLabel; }
    void SetStaleLabel(const QString& value);
    QString AmountScope() const { return _amountScope; }
    void SetAmountScope(const QString& value);
    QString StmSl() const { return _stmSl; }
    void SetStmSl(const QString& value);
    QString StmTp() const { return _stmTp; }
    void SetStmTp(const QString& value);
    bool StmSlPips() const { return _stmSlPips; }
    void SetStmSlPips(bool value);
    bool StmTpPips() const { return _stmTpPips; }
    void SetStmTpPips(bool value);

    std::optional<int> StopLevel() const { return _stopLevel; }
    // Only stores the value: no signal and no recalculation follow from here, so a new stop level
    // counts from the next time it is read.
    void SetStopLevel(std::optional<int> value) { _stopLevel = value; }
    std::optional<double> Rate() const { return _rate; }
    // An empty optional says that no conversion rate is known, which differs from a rate of 1.0,
    // where quote and account currency count the same. Test it before turning a profit or loss
    // into account money.
    void SetRate(std::optional<double> value);
    trading::TradingState TradingState() const { return _tradingState; }
    void SetTradingState(trading::TradingState value);
    // QML receives the state as a plain integer. The numbers are those of the TradingState enum,
    // so reordering that enum changes what the bindings compare against.
    int TradingStateValue() const { return static_cast<int>(_tradingState); }
    trading::SlTpUnit SlUnit() const { return _slUnit; }
    void SetSlUnit(trading::SlTpUnit value);
    trading::SlTpUnit TpUnit() const { return _tpUnit; }
    void SetTpUnit(trading::SlTpUnit value);
    trading::AmountSupport* Support() const { return _support; }
    // The ticket holds a plain pointer, so the object passed in must live as long as the ticket
    // may still use it. The starting value points at the shared instance, which has to outlive
    // every ticket for the same reason.
    void SetSupport(trading::AmountSupport* support);
    QString MarketClosedText() const { return _marketClosedText; }
    StaffTicketState* Staff() const { return _staff; }
    // Takes the staff state (the ticket becomes its parent); the one it replaces is released.
    void SetStaff(StaffTicketState* staff);

    // These callbacks let the owner plug in its checks and rates without the ticket knowing where
    // they come from. They start empty, and calling an empty std::function throws
    // std::bad_function_call, so test each one before the call.
    OpenGateFn OpenGate;
    // The optional in the result keeps "no preview to be had" apart from a preview that came back
    // with a result.
    MarginPreviewFn MarginPreview;
    RateSourceFn RateSource;

    // Derived state.
    bool IsMarket() const { return _orderType == QStringLiteral("MARKET"); }
    // The comparison is exact and case-sensitive. An order type that is neither MARKET nor MANUAL
    // makes both tests false; that is how a pending order is told apart, with no flag of its own.
    bool IsManual() const { return _orderType == QStringLiteral("MANUAL"); }
    // No staff state is a normal condition: the tab stays hidden and the header is empty. Getters
    // that reach through _staff test it first for that reason.
    bool HasStaff() const { return _staff != nullptr; }
    // The pointer test must stay on the left: the && stops there when it is null, and CanManual is
    // not called.
    bool ShowManualTab() const { return _staff && _staff->CanManual(); }
    QString StaffHeader() const { return _staff ? _staff->Header() : QString(); }
    bool ShowOpenTime() const { return IsManual() && HasStaff(); }
    QString PriceLabel() const;
    // The escape is a small down-pointing triangle, which marks the symbol as a drop-down. For
    // XAUUSD the label is the name, a space and the triangle.
    QString SymbolLabel() const { return _symbol + QStringLiteral(" \u25BE"); }
    QString SellLabel() const;
    QString BuyLabel() const;
    QString SellFace() const;
    QString BuyFace() const;
    QString PointValueLabel() const { return QStringLiteral("POINT VALUE"); }
    QString MarginLabel() const;
    // True when prices are there but no figure could be shown, so the form can tell this from
    // having no prices yet. With _hasPrice true and an empty _riskText it is true; once the text
    // is "12.50", or while _hasPrice is false, it is false.
    bool RiskZero() const { return _hasPrice && _riskText.isEmpty(); }
    bool RewardZero() const { return _hasPrice && _rewardText.isEmpty(); }
    bool RrZero() const { return _hasPrice && _rrText.isEmpty(); }
    // Follows the same rule as the zero flags: the hint "0.00" appears once there is a price, and
    // before that the box has no hint.
    QString RiskPctWatermark() const { return _hasPrice ? QStringLiteral("0.00") : QString(); }
    // Every state other than Open counts as not able to open, so a state added to the enum later
    // blocks opening until it is handled here.
    bool CanOpen() const override { return _tradingState == trading::TradingState::Open; }
    QString TradingNotice() const override;
    // The notice text doubles as the flag. Setting it marks the quote stale and clearing it ends
    // that, so the flag and the text cannot disagree.
    bool QuoteStale() const override { return !_staleNotice.isEmpty(); }
    bool CanBuy() const;
    bool CanSell() const;
    bool OneClickCanBuy() const override;
    bool OneClickCanSell() const override;
    bool BuyMarginOnly() const;
    bool SellMarginOnly() const;
    // Wider than CanBuy: the button still takes a click when margin is the sole obstacle. A click
    // is therefore no proof that the order may go, and the click handler has to ask again, which
    // is what refuseClick offers to QML.
    bool BuyClickable() const { return CanBuy() || BuyMarginOnly(); }
    bool SellClickable() const { return CanSell() || SellMarginOnly(); }
    QString BuyTip() const;
    QString SellTip() const;
    double BuyOpacity() const;
    double SellOpacity() const;
    QString GateNotice() const;
    // Builds the notice and tests it, so the visibility of the line always matches its text. The
    // cost is that GateNotice runs again for this property.
    bool HasGateNotice() const { return !GateNotice().isEmpty(); }
    QString OneClickNotice() const override;
    QString ShownError() const;
    QString VolumeBlock() const;
    // Unlike the other derived getters here this one is not const, so it cannot be called on a
    // const ticket, and a const getter cannot build on it.
    bool UnitsVisible();
    QString AmountReason() const;
    // An empty reason means that the money unit may be used. A new obstacle therefore needs just a
    // text from AmountReason, and the enabled state follows.
    bool AmountEnabled() const { return AmountReason().isEmpty(); }
    QString AmountTip() const;
    // The unit as an integer for QML, the same number that setUnit takes back.
    int SlUnitValue() const { return static_cast<int>(_slUnit); }
    int TpUnitValue() const { return static_cast<int>(_tpUnit); }
    bool SlIsPrice() const { return _slUnit == trading::SlTpUnit::Price; }
    bool SlIsPips() const { return _slUnit == trading::SlTpUnit::Pips; }
    bool SlIsAmount() const { return _slUnit == trading::SlTpUnit::Amount; }
    bool TpIsPrice() const { return _tpUnit == trading::SlTpUnit::Price; }
    bool TpIsPips() const { return _tpUnit == trading::SlTpUnit::Pips; }
    bool TpIsAmount() const { return _tpUnit == trading::SlTpUnit::Amount; }
    // Both legs go through Watermark with their own label and unit, so a change to the wording
    // applies to both.
    QString SlWatermark() const { return Watermark(QStringLiteral("SL"), _slUnit); }
    QString TpWatermark() const { return Watermark(QStringLiteral("TP"), _tpUnit); }
    // True means price and false means pips: the reverse of StmSlPips, for a switch whose "on"
    // side is the price.
    bool StmSlUnit() const { return !_stmSlPips; }
    bool StmTpUnit() const { return !_stmTpPips; }
    // Not the opposite of StmAllPrice. With the stop-loss in pips and the take-profit as a price
    // both are false, so a control that shows the common unit needs a third, mixed state.
    bool StmAllPips() const { return _stmSlPips && _stmTpPips; }
    bool StmAllPrice() const { return !_stmSlPips && !_stmTpPips; }
    QString StmSlWatermark() const { return _stmSlPips ? QStringLiteral("SL pips") : QStringLiteral("SL price"); }
    QString StmTpWatermark() const { return _stmTpPips ? QStringLiteral("TP pips") : QStringLiteral("TP price"); }
    // Parsed anew at each call, so the number cannot lag behind the text. The result may be empty,
    // and callers must test it and not take a missing number for 0.
    std::optional<double> VolumeValue() const { return Parse(_volume); }
    std::optional<double> PriceValue() const { return Parse(_price); }
    std::optional<double> RiskPctValue() const { return Parse(_riskPct); }
    std::optional<double> SlValue() const;
    std::optional<double> TpValue() const;
    bool HasRiskSl() const;

    // Operations.
    static std::optional<double> Parse(const QString& text);
    // Takes the parts of one quote together. The buy price is the ask plus the markup, so an ask
    // from one quote and a markup from another would give a price that was never offered.
    void SetPrices(double bid, double ask, double askMarkup, bool marketClosed, const std::optional<QString>& marketClosedText);
    // The limits belong together. Between two calls of the single setters the members hold a mix,
    // for instance the new symbol's minimum beside the old one's maximum, and a gate refreshed at
    // that moment would judge the volume by it.
    void SetLotTerms(double minLot, double maxLot, double lotStep);
    Q_INVOKABLE void fitVolume() { FitVolume(); }
    void FitVolume();
    // The strip's way to a usable volume is the same fitting the form uses, so the two cannot
    // arrive at different lots.
    void EnsureVolume() override { FitVolume(); }
    void StepVolume(int direction) override;
    // The wider of the two refreshes: a new balance comes here, since a risk percentage is a share
    // of the balance, while new lot limits go straight to RefreshGates.
    void Recompute();
    void RefreshGates();
    Q_INVOKABLE bool refuseClick(bool isBuy) { return RefuseClick(isBuy); }
    bool RefuseClick(bool isBuy);
    // Const, so either side can be asked, at market or at the typed price, without changing the
    // ticket. The flag is needed because the strip and the form may ask for different prices at
    // the same time.
    QString GateFor(bool isBuy, bool atMarket) const;
    // The integer must be one of the SlTpUnit values, as given out by slUnitValue and tpUnitValue;
    // the cast does not look at it.
    Q_INVOKABLE bool setUnit(const QString& leg, int unit) { return SetUnit(leg, static_cast<trading::SlTpUnit>(unit)); }
    bool SetUnit(const QString& leg, trading::SlTpUnit unit);
    // The text put into the empty price leg, or none; the form clears it again when left untouched.
    Q_INVOKABLE QVariant prefillLeg(bool isSl);
    // The form for C++ callers. QML has no std::optional, which is why the invokable above carries
    // its answer in a QVariant.
    std::optional<QString> PrefillLeg(bool isSl);
    // The box was left: a fill no keystroke touched goes again.
    Q_INVOKABLE void leaveLeg(bool isSl) { DropUntouchedFill(isSl); }
    // The side's refusal of the price legs the order would take ("BUY SL must be below Ask 1.08944"); empty: none.
    QString LegRefusal(bool isBuy) const;
    // The side matters because a stop-loss lies below the price for a buy and above it for a sell,
    // so the same distance gives two different levels. The reference is the price such distances
    // start from, and it is passed in because market and pending orders do not share one.
    ResolvedLegs ResolveLegs(bool isBuy, double reference);
    // The first field typed but not readable as a price: the pending price, then the stop-loss and take-profit
    // ("Price", "SL" or "TP"); empty: none.
    QString UnreadableLeg() const;
    // The notice of such a leg, named so that the trader sees which field to mend.
    static QString UnreadableLegText(const QString& leg) { return leg + QStringLiteral(": enter a price"); }
    // An empty result means that there is nothing to send, so callers must test it first. The last
    // flag chooses between the form's own legs and the separate stm pair, which has its own texts
    // and units.
    std::optional<trading::PreparedOrder> PrepareOrder(const QString& side, bool atMarket, bool useStmLegs);
    // Takes neither the market flag nor the leg choice of PrepareOrder, since a manual position
    // has its own order type. Money legs are not on offer there, as ManualAmountReason tells the
    // trader.
    std::optional<trading::PreparedOrder> PrepareManual(const QString& side);

signals:
    // Covers everything read from _staff, so the tab and the header refresh when the staff state
    // is replaced.
    void StaffChanged();
    void DigitsChanged();
    void ContractSizeChanged();
    // The rate from the quote currency to the account's; a change of its own, or with the prices.
    void RateChanged();
    void MinLotChanged();
    void MaxLotChanged();
    void LotStepChanged();
    void BalanceChanged();
    void LeverageChanged();
    void CurrencyChanged();
    void MarginHedgedChanged();
    void BidChanged();
    void AskChanged();
    void AskMarkupChanged();
    void MarketClosedChanged();
    void HasPriceChanged();
    void OrderTypeChanged();
    void PriceChanged();
    void SlChanged();
    void TpChanged();
    void RiskPctChanged();
    void RiskNoteChanged();
    void ButtonSellTextChanged();
    void ButtonBuyTextChanged();
    void LeverageTextChanged();
    void MarginReqTextChanged();
    void PipValueTextChanged();
    void RiskTextChanged();
    void RewardTextChanged();
    void RrTextChanged();
    void StatusChanged();
    void StatusOkChanged();
    void LegHintChanged();
    void LegHintIsErrorChanged();
    void BuyBlockChanged();
    void SellBlockChanged();
    void OneClickBuyBlockChanged();
    void OneClickSellBlockChanged();
    void SendingSellChanged();
    void SendingBuyChanged();
    void StaleNoticeChanged();
    void StaleLabelChanged();
    void AmountScopeChanged();
    void StmSlChanged();
    void StmTpChanged();
    void StmSlPipsChanged();
    void StmTpPipsChanged();
    // Shared by the leg units, their hints and the amount reason. A new getter of this kind must
    // name this signal in its property, or its bindings keep the old value.
    void AmountChanged();
    void FacesChanged();
    void MarginLabelChanged();
    void StmUnitsChanged();
    void TypeLabelsChanged();
    void ZerosChanged();
    // Carries the side, lots and symbol along with the message, so a receiver can report the
    // refusal without reading the ticket, whose fields may have changed by then.
    void OrderRefused(const QString& side, double lots, const QString& symbol, const QString& message);

private:

    void OnSymbolChanged();
    // Lot limits decide whether the typed volume is acceptable but do not alter what it is worth,
    // so refreshing the gates is enough.
    void OnMinLotChanged() { RefreshGates(); }
    void OnMaxLotChanged() { RefreshGates(); }
    void OnLotStepChanged() { RefreshGates(); }
    void OnBalanceChanged() { Recompute(); }
    void OnLeverageChanged();
    void OnCurrencyChanged();
    // The margin label is told of a change both here and from the margin text, so it has to be
    // announced from either place.
    void OnMarginHedgedChanged() { emit MarginLabelChanged(); }
    // The zero flags and the percentage hint all read _hasPrice, so the first price must announce
    // them even if no figure has changed yet.
    void OnHasPriceChanged() { emit ZerosChanged(); }
    void OnOrderTypeChanged();
    void OnVolumeChanged();
    void OnPriceChanged();
    void OnSlChanged();
    void OnTpChanged();
    void InputChanged();
    void OnRiskPctChanged();
    void OnButtonSellTextChanged() { emit FacesChanged(); }
    void OnButtonBuyTextChanged() { emit FacesChanged(); }
    void OnMarginReqTextChanged() { emit MarginLabelChanged(); }
    void OnRiskTextChanged() { emit ZerosChanged(); }
    void OnRewardTextChanged() { emit ZerosChanged(); }
    void OnRrTextChanged() { emit ZerosChanged(); }
    // ShownError is announced through GatesChanged, so without this a new error would not reach
    // the form.
    void OnErrorChanged() { emit GatesChanged(); }
    void OnBuyBlockChanged() { NotifyGates(); }
    void OnSellBlockChanged() { NotifyGates(); }
    void OnOneClickBuyBlockChanged() { NotifyGates(); }
    void OnOneClickSellBlockChanged() { NotifyGates(); }
    // A side being sent changes what may be clicked and what the button shows. These have separate
    // signals, so both are needed; with one missing, the button would keep either its old state or
    // its old face.
    void OnSendingSellChanged() { NotifyGates(); emit FacesChanged(); }
    void OnSendingBuyChanged() { NotifyGates(); emit FacesChanged(); }
    void OnStaleNoticeChanged() { NotifyGates(); }
    void OnAmountScopeChanged() { NotifyAmount(); }
    void OnStmSlPipsChanged();
    void OnStmTpPipsChanged();

    // One signal stands for the whole group of gate properties, so each binding in it is evaluated
    // again on every call. Keep those getters cheap.
    void NotifyGates() { emit GatesChanged(); }
    void NotifyAmount() { emit AmountChanged(); }
    void RefreshLegHint();
    // A fill the trader has not edited since the focus put it there: no level of theirs.
    bool UntouchedFill(bool isSl) const;
    // The leg's text as the order takes it: empty while it holds an untouched fill.
    const QString& OwnLeg(bool isSl) const;
    // Compares against the remembered fill and not just the text: a trader who changes a filled
    // 1.08 to 1.09 and back again owns that 1.08, and it must stay when the box is left.
    void DropUntouchedFill(bool isSl);
    void RefreshMargin();
    // This and SyncRiskFromVolume work in opposite directions on fields that depend on each other.
    // A value written by one must not start the other, or rounding the lots to the step would
    // change the percentage the trader has just typed.
    void SyncVolumeFromRisk();
    void SyncRiskFromVolume();
    double Reference() const;
    // What a buyer pays: an ask of 2000.50 with a markup of 0.20 gives 2000.70. The bid has no
    // markup of its own.
    double BuyPrice() const { return _ask + _askMarkup; }
    QString LotText(double lots) const;
    QString Watermark(const QString& label, trading::SlTpUnit unit) const;
    void WritePrice(const QString& text);
    // Takes the setter as a member pointer, so one routine serves each field whose setter accepts
    // a QString. Going through the setter and not the member keeps the change signal.
    void WriteSynced(void (OrderTicketViewModel::*setter)(const QString&), const QString& text);
    QString Fail(const QString& message);

    // The starting terms form one set for this symbol: two digits, 100 units a lot, 0.01 lot
    // steps. Changing the symbol alone would leave the old terms in force, so its terms must
    // follow.
    QString _symbol = QStringLiteral("XAUUSD");
    int _digits = 2;
    // Units in one lot. At 100, a price move of 1.00 is worth 100 in the quote currency for a full
    // lot and 1.00 for 0.01 lot, before _rate converts it.
    double _contractSize = 100;
    double _minLot = 0.01;
    double _maxLot = 100;
    double _lotStep = 0.01;
    // Balance and leverage are 0 until the account's values are set, and 0 cannot serve as a
    // divisor for a percentage or a margin.
    double _balance = 0;
    int _leverage = 0;
    QString _currency = QStringLiteral("USD");
    bool _marginHedged = false;
    // A bid or ask of 0 is the lack of a quote, not a price; _hasPrice is what tells the two
    // apart.
    double _bid = 0;
    double _ask = 0;
    double _askMarkup = 0;
    bool _marketClosed = false;
    bool _hasPrice = false;
    QString _orderType = QStringLiteral("MARKET");
    // Kept as typed, so half-finished or unreadable input stays in the box instead of being
    // rewritten under the cursor. The starting text equals the starting minimum lot.
    QString _volume = QStringLiteral("0.01");
    QString _price;
    QString _sl;
    QString _tp;
    // What the focus put into an empty leg, kept until the leg's text changes: any edit makes the leg the trader's,
    // whatever text it ends with.
    QString _slPrefill;
    QString _tpPrefill;
    QString _riskPct;
    QString _riskNote;
    // The strip reads this pair through the interface, while the form's buttons have their own
    // texts below, so each can be worded differently.
    QString _sellText;
    QString _buyText;
    QString _buttonSellText;
    QString _buttonBuyText;
    QString _leverageText;
    QString _marginReqText;
    QString _pipValueText;
    QString _riskText;
    QString _rewardText;
    QString _rrText;
    QString _error;
    QString _status;
    bool _statusOk = true;
    QString _legHint;
    bool _legHintIsError = false;
    QString _buyBlock;
    QString _sellBlock;
    // Separate from the form's blocks, because an order the form would refuse may be fine for the
    // strip, and the other way round.
    QString _oneClickBuyBlock;
    QString _oneClickSellBlock;
    // One flag for each side, so that a sell under way can be shown on its own button without
    // marking the buy.
    bool _sendingSell = false;
    bool _sendingBuy = false;
    QString _staleNotice;
    QString _staleLabel;
    QString _amountScope = trading::AmountSupport::TerminalScope;
    QString _stmSl;
    QString _stmTp;
    // The stm legs start in pips while the form's legs start as prices, so a text must not be
    // copied from one pair to the other without converting it.
    bool _stmSlPips = true;
    bool _stmTpPips = true;
    // Empty means that no stop level was given, which is kept apart from a level of 0.
    std::optional<int> _stopLevel;
    std::optional<double> _rate = 1.0;
    trading::TradingState _tradingState = trading::TradingState::Open;
    trading::SlTpUnit _slUnit = trading::SlTpUnit::Price;
    trading::SlTpUnit _tpUnit = trading::SlTpUnit::Price;
    trading::AmountSupport* _support = &trading::AmountSupport::Shared();
    QString _marketClosedText;
    StaffTicketState* _staff = nullptr;
    bool _syncing = false;
    // The risk percentage is one the trader typed (not one the ticket derived): a new stop-loss then sizes the volume.
    bool _riskPctSteers = false;
    bool _seeded = false;
    bool _settingPrice = false;
    bool _hooked = false;
};

}  // namespace ondel::app
