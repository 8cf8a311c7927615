/*
 * Turns one position record and a stream of quotes into the figures and texts of a table row.
 * Update swaps in a new record, works out the level texts and voids what was cached from the old
 * one; Tick works out the closing price and the P/L, marks the texts that need making and tells
 * the listening groups. Current and PlUsd then format only when read. After an Update the old
 * price and P/L stay in place until the next Tick, which is forced to run in full. The price text
 * cache is shared by the rows without a lock, so they must be used from one thread.
 */
#include "app/viewmodels/PositionRowViewModel.h"

#include "app/viewmodels/PositionGroupViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/DisplayTime.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/positions/TerminalPositionMenu.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/ticket/AmountSlTp.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace ondel::app {

using core::DisplayTime;
using core::NumberFormat;
using core::PriceRounding;

namespace {

const QString MoneyPattern = QStringLiteral("0.00");
const QString Requoted = QStringLiteral("REQUOTED");

// Two entries shared by every row, one per closing side: the rows of a symbol that get the same price in one
// pass format it once, buys and sells taking turns.
struct SharedPriceText {
    // NaN equals nothing, itself included, so an entry not yet filled can't match a lookup, not
    // even one for price 0.
    double Price = std::numeric_limits<double>::quiet_NaN();
    int Digits = 0;
    QString Text;
};
SharedPriceText g_fmt[2];
// Index of the entry to overwrite next; it alternates between 0 and 1.
int g_fmtNext = 0;

}  // namespace

// _info is set before Update runs, so Update finds the same symbol and the same pending close and
// counts no symbol move. Signals emitted here reach nobody, as nothing can be connected yet.
PositionRowViewModel::PositionRowViewModel(const api::PositionInfo& position, QObject* parent)
    : QObject(parent), _info(position), _layout(TableLayout::Positions()) {
    Update(position);
}

// The field is assigned before the signal goes out, so a slot that calls the getter reads the new
// text. An equal value is silent, which lets Update call this for each text without waking the
// view for nothing.
void PositionRowViewModel::SetText(QString& field, const QString& value, void (PositionRowViewModel::*signal)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

void PositionRowViewModel::SetFlag(bool& field, bool value, void (PositionRowViewModel::*signal)()) {
    if (field == value)
        return;
    field = value;
    emit(this->*signal)();
}

// A null layout is ignored, so the one set in the constructor stays in use until a real one
// replaces it.
void PositionRowViewModel::SetLayout(const std::shared_ptr<TableLayout>& layout) {
    if (_layout == layout || !layout)
        return;
    _layout = layout;
    emit LayoutChanged();
}

// The minimum lot decides whether a partial close is possible, and the tip gives the reason, so
// both are announced.
void PositionRowViewModel::SetMinLot(double lots) {
    if (_minLot == lots)
        return;
    _minLot = lots;
    emit CanPartialChanged();
    emit PartTipChanged();
}

// OpenedChanged is the notify signal of both the flag and the opening time text, so one emit
// covers the two.
void PositionRowViewModel::SetCompactTimes(bool value) {
    if (_compactTimes == value)
        return;
    _compactTimes = value;
    emit OpenedChanged();
}

void PositionRowViewModel::SetIsSelected(bool value) { SetFlag(_isSelected, value, &PositionRowViewModel::IsSelectedChanged); }
void PositionRowViewModel::SetDuration(const QString& value) { SetText(_duration, value, &PositionRowViewModel::DurationChanged); }
void PositionRowViewModel::SetSl(const QString& value) { SetText(_sl, value, &PositionRowViewModel::SlChanged); }
void PositionRowViewModel::SetTp(const QString& value) { SetText(_tp, value, &PositionRowViewModel::TpChanged); }
void PositionRowViewModel::SetSlPlain(const QString& value) { SetText(_slPlain, value, &PositionRowViewModel::SlPlainChanged); }
void PositionRowViewModel::SetTpPlain(const QString& value) { SetText(_tpPlain, value, &PositionRowViewModel::TpPlainChanged); }
void PositionRowViewModel::SetBusy(bool value) { SetFlag(_busy, value, &PositionRowViewModel::BusyChanged); }

void PositionRowViewModel::SetLocalOrigin(const QString& value) {
    if (_localOrigin == value)
        return;
    _localOrigin = value;
    emit TooltipChanged();
    emit LocalOriginChanged();
}

void PositionRowViewModel::SetComment(const QString& value) {
    if (_comment == value)
        return;
    _comment = value;
    emit TooltipChanged();
    emit CommentChanged();
}

// Staleness overrides the P/L direction in PlColor, so the colour changes along with the flag.
void PositionRowViewModel::SetIsStale(bool value) {
    if (_isStale == value)
        return;
    _isStale = value;
    emit PlColorChanged();
    emit IsStaleChanged();
}

// The optionals are compared whole: going from no direction to false counts as a change, and the
// colour moves from "default" to "down".
void PositionRowViewModel::SetPlUp(std::optional<bool> value) {
    if (_plUp == value)
        return;
    _plUp = value;
    emit PlColorChanged();
    emit PlUpChanged();
}

// A price set on the position wins. Otherwise the level is worked out from the amount, using side,
// open price, volume and contract size, so it moves when a partial close changes the volume. The
// text is empty when no level comes out.
QString PositionRowViewModel::LevelText(bool isSl) const {
    const std::optional<double> price = isSl ? _info.SlPrice : _info.TpPrice;
    if (price)
        return PriceRounding::Format(*price, _info.Digits);
    const QString amount = (isSl ? _info.SlAmount : _info.TpAmount).value_or(QString());
    const auto level = trading::AmountSlTp::LevelOf(_info.Symbol, _info.IsBuy, isSl, _info.OpenPrice, _info.Volume, amount,
                                                    _info.Digits, _info.ContractSize);
    return level ? PriceRounding::Format(*level, _info.Digits) : QString();
}

quint64 PositionRowViewModel::s_symbolMoves = 0;

void PositionRowViewModel::Update(const api::PositionInfo& position) {
    // Both values are computed from _info, so they must be taken before it is overwritten below.
    const bool wasPending = ClosePending();
    const QString oldPendingText = ClosePendingText();
    // Has to run while _info still holds the old symbol. A change of letter case alone isn't
    // counted as a move.
    if (_info.Symbol.compare(position.Symbol, Qt::CaseInsensitive) != 0)
        ++s_symbolMoves;
    _info = position;
    _openedUtcSet = false;
    // Makes the next Tick run in full even if bid, ask and rate are the same, since volume, open
    // price or digits may have changed. Without it the row would keep the old P/L until the quote
    // moved.
    _tkValid = false;
    // The text is compared too, because the close may stay pending while its volume or the
    // requoted price changes.
    if (wasPending != ClosePending() || oldPendingText != ClosePendingText()) {
        emit ClosePendingChanged();
        emit ClosePendingTextChanged();
        emit ClosePendingShortChanged();
        emit ShowActionChipsChanged();
    }
    SetSl(LevelText(true));
    SetFlag(_slIsAmount, false, &PositionRowViewModel::SlIsAmountChanged);
    SetFlag(_tpIsAmount, false, &PositionRowViewModel::TpIsAmountChanged);
    using trading::AmountSlTp;
    const QString slAmount = _info.SlAmount.value_or(QString());
    const QString tpAmount = _info.TpAmount.value_or(QString());
    SetText(_slAmt, AmountSlTp::Format(slAmount), &PositionRowViewModel::SlAmtChanged);
    SetText(_tpAmt, AmountSlTp::Format(tpAmount), &PositionRowViewModel::TpAmtChanged);
    SetText(_slTip, AmountSlTp::LegTip(true, slAmount, AmountSlTp::DisplayCurrency()), &PositionRowViewModel::SlTipChanged);
    SetText(_tpTip, AmountSlTp::LegTip(false, tpAmount, AmountSlTp::DisplayCurrency()), &PositionRowViewModel::TpTipChanged);
    SetTp(LevelText(false));
    // The plain texts copy the levels, so SetSl and SetTp must have run first.
    SetSlPlain(_sl);
    SetTpPlain(_tp);
    // The commission changes with partial closes like the swap does, so both are announced.
    emit SwapChanged();
    emit CommChanged();
    // Sent without a comparison: these getters format from _info on each read and keep no old text
    // to compare with.
    emit OpenChanged();
    emit LotsChanged();
    emit CanPartialChanged();
    emit PartTipChanged();
    emit TooltipChanged();
    emit BreakEvenBlockChanged();
    emit CanBreakEvenChanged();
    emit BreakEvenTipChanged();
}

void PositionRowViewModel::Tick(double bid, double ask, std::optional<double> rate) {
    // A buy is closed by selling at the bid, a sell by buying at the ask.
    const double closing = _info.IsBuy ? bid : ask;
    // Written as a negation so that NaN is turned away along with zero and negative prices. The
    // row then keeps its last good figures.
    if (!(closing > 0))
        return;
    if (_tkValid && bid == _bid && ask == _ask && rate == _tkRate)
        return;
    // The texts shown are those of the price and the P/L the last tick set, unless an update asked for new ones.
    const bool priceMoved = !_tkValid || closing != _currentPrice;
    // Must be read before _priced and _pnl are overwritten below. An unpriced row counts as empty,
    // not as 0.
    const std::optional<double> shownPnl = _priced ? std::optional<double>(_pnl) : std::nullopt;
    _currentPrice = closing;
    _bid = bid;
    _ask = ask;
    // Uses a fixed rate of 1.0, so this figure is the P/L before conversion and doesn't depend on
    // the rate passed in.
    _quotePnl = trading::FxMoney::Pnl(_info.IsBuy, _info.OpenPrice, bid, ask, _info.ContractSize, _info.Volume, 1.0).value_or(0);
    const std::optional<double> pnl = trading::FxMoney::Pnl(_info.IsBuy, _info.OpenPrice, bid, ask, _info.ContractSize, _info.Volume, rate);
    const bool wasProfit = _pnl > 0;
    _priced = pnl.has_value();
    _pnl = pnl.value_or(0);
    // Break-even depends on the P/L only through whether it is above zero. From -3 to -1 nothing
    // is sent; from -1 to 2 the three signals go out.
    if ((_pnl > 0) != wasProfit) {
        emit BreakEvenBlockChanged();
        emit CanBreakEvenChanged();
        emit BreakEvenTipChanged();
    }
    const bool pnlMoved = !_tkValid || pnl != shownPnl;
    // The flags add up over ticks until the text is read. If one tick moves the price and the next
    // only the rate, the price text is still due.
    _currentDue = _currentDue || priceMoved;
    _plUsdDue = _plUsdDue || pnlMoved;
    if (priceMoved || pnlMoved) {
        // Groups are told whether or not a view shows the row, since their totals need it. The new
        // price, P/L and due flags are already set here, but PlUp still holds the direction of the
        // tick before. The size is read on each turn, so a change to the list leaves no stale
        // iterator.
        for (qsizetype i = 0; i < _liveListeners.size(); ++i)
            _liveListeners[i]->OnRowLive();
        if (Shown())
            emit LiveTextsChanged();
    }
    SetPlUp(NumberFormat::Direction(_pnl, 2));
    _tkRate = rate;
    // Set last, as priceMoved and pnlMoved above need the value from before this tick.
    _tkValid = true;
}

// The caller passes the time, so rows updated in one pass can share the same instant. An opening
// time that can't be parsed gives an empty text.
void PositionRowViewModel::TickClock(const QDateTime& nowUtc) {
    const auto opened = OpenedUtc();
    SetDuration(opened ? FormatDuration(opened->msecsTo(nowUtc)) : QString());
}

// Counts views instead of holding a flag: with two views showing the row, one that leaves takes it
// from 2 to 1 and ticks still notify. The floor at 0 keeps an extra "hidden" call from cancelling
// the next "shown" one.
void PositionRowViewModel::setShown(bool shown) { _shownBy = std::max(0, _shownBy + (shown ? 1 : -1)); }

QString PositionRowViewModel::Current() const {
    if (_currentDue) {
        _current = FormatShared(_currentPrice, _info.Digits);
        _currentDue = false;
    }
    return _current;
}

QString PositionRowViewModel::PlUsd() const {
    if (_plUsdDue) {
        // An unpriced row passes an empty value and not the 0 kept in _pnl, so the formatter can
        // tell unknown from break-even.
        _plUsd = trading::MoneyText::Signed(_priced ? std::optional<double>(_pnl) : std::nullopt, MoneyPattern);
        _plUsdDue = false;
    }
    return _plUsd;
}

std::optional<QDateTime> PositionRowViewModel::OpenedUtc() const {
    // A failed parse is remembered as well, so a bad time is tried once per update and not on
    // every clock tick.
    if (!_openedUtcSet) {
        _openedUtc = DisplayTime::ParseUtc(_info.OpenedAt);
        _openedUtcSet = true;
    }
    return _openedUtc;
}

// Looks for an exact match of price and digits, since the same price reads differently with other
// digits. Say buys close at 1.1000 and sells at 1.1002: the first of each fills entries 0 and 1,
// and the other rows of the symbol find theirs. A third price then overwrites entry 0.
QString PositionRowViewModel::FormatShared(double price, int digits) {
    for (const SharedPriceText& e : g_fmt)
        if (price == e.Price && digits == e.Digits)
            return e.Text;
    SharedPriceText& e = g_fmt[g_fmtNext];
    g_fmtNext ^= 1;
    e.Text = PriceRounding::Format(price, digits);
    e.Price = price;
    e.Digits = digits;
    return e.Text;
}

// Shows the two largest units and cuts off the rest: 125 s gives "2m 5s", 3725 s gives "1h 2m" and
// 90000 s gives "1d 1h". A negative span, as when the clock runs behind the opening time, counts
// as 0 and gives "0s".
QString PositionRowViewModel::FormatDuration(qint64 spanMs) {
    const qint64 s = std::max<qint64>(0, spanMs) / 1000;
    if (s < 60)
        return QString::number(s) + u's';
    if (s < 3600)
        return QString::number(s / 60) + QStringLiteral("m ") + QString::number(s % 60) + u's';
    if (s < 86400)
        return QString::number(s / 3600) + QStringLiteral("h ") + QString::number(s / 60 % 60) + u'm';
    return QString::number(s / 86400) + QStringLiteral("d ") + QString::number(s / 3600 % 24) + u'h';
}

QString PositionRowViewModel::FormatTime(const QString& utc) {
    const auto t = DisplayTime::ParseUtc(utc);
    if (!t)
        return utc;
    return DisplayTime::Format(DisplayTime::Of(*t), QStringLiteral("MM-dd HH:mm"));
}

QString PositionRowViewModel::CompactTime(const QString& utc, const QDateTime& nowUtc) {
    const auto t = DisplayTime::ParseUtc(utc);
    if (!t)
        return utc;
    const QDateTime shown = DisplayTime::Of(*t);
    // Both times are moved to the display zone before their dates are compared, so the day changes
    // at midnight there and not at midnight UTC.
    const bool today = shown.date() == DisplayTime::Of(nowUtc).date();
    return DisplayTime::Format(shown, today ? QStringLiteral("HH:mm") : QStringLiteral("MM-dd"));
}

QString PositionRowViewModel::ShortId() const { return api::Tickets::Label(_info.Ticket); }
QString PositionRowViewModel::Lots() const { return NumberFormat::Unsigned(_info.Volume, 2, false); }
QString PositionRowViewModel::Open() const { return PriceRounding::Format(_info.OpenPrice, _info.Digits); }
QString PositionRowViewModel::Swap() const { return NumberFormat::Unsigned(_info.Swap, 2, true); }
QString PositionRowViewModel::Comm() const { return NumberFormat::Unsigned(_info.Commission, 2, true); }

// The compact form reads the clock on each call, so a time turns into a date after midnight only
// once OpenedChanged makes the view read it again; NotifyTimes does that.
QString PositionRowViewModel::Opened() const {
    return _compactTimes ? CompactTime(_info.OpenedAt, QDateTime::currentDateTimeUtc()) : FormatTime(_info.OpenedAt);
}

QString PositionRowViewModel::PlColor() const {
    if (_isStale)
        return QStringLiteral("stale");
    if (!_plUp)
        return QStringLiteral("default");
    return *_plUp ? QStringLiteral("up") : QStringLiteral("down");
}

bool PositionRowViewModel::CanPartial() const {
    // Needs two minimum lots, so that one can be closed and one left open. With a minimum of 0.01,
    // a volume of 0.02 passes and 0.01 doesn't. The 1e-9 absorbs floating-point error at the exact
    // limit.
    return !ClosePending() && _info.Volume >= 2 * _minLot - 1e-9;
}

QString PositionRowViewModel::PartTip() const {
    if (CanPartial())
        return QStringLiteral("Close part: 25 / 50 / 75 %");
    return QStringLiteral("Close part \u00B7 ") +
           (ClosePending() ? QStringLiteral("close waiting for dealer") : QStringLiteral("minimum lot"));
}

QString PositionRowViewModel::BreakEvenBlock() const {
    // Reads _pnl, which is 0 before the first tick and while unpriced, so the row then counts as
    // not in profit.
    return trading::TerminalPositionMenu::BreakEvenReason(_info, _pnl > 0);
}

QString PositionRowViewModel::BreakEvenTip() const {
    return trading::TerminalPositionMenu::BreakEvenTip(BreakEvenBlock());
}

QString PositionRowViewModel::ClosePendingText() const {
    if (!ClosePending())
        return {};
    QString partial;
    // The volume is named only when it is smaller than the position. A pending close of 0.5 out of
    // 2 shows its size; one of the full 2 doesn't, with 1e-9 allowed for rounding.
    if (_info.ClosePendingVolume > 0 && _info.ClosePendingVolume < _info.Volume - 1e-9)
        partial = NumberFormat::Unsigned(_info.ClosePendingVolume, 2, false) + u' ';
    // The requoted price must be present as well as the status, because it is dereferenced in the
    // text.
    if (_info.ClosePendingStatus == Requoted && _info.ClosePendingRequote)
        return QStringLiteral("CLOSE ") + partial + QStringLiteral("REQUOTED @ ") +
               PriceRounding::Format(*_info.ClosePendingRequote, _info.Digits) + QStringLiteral(" \u00B7 see PENDING");
    return QStringLiteral("CLOSE ") + partial + QStringLiteral("\u00B7 AWAITING DEALER");
}

QString PositionRowViewModel::ClosePendingShort() const {
    if (!ClosePending())
        return {};
    return _info.ClosePendingStatus == Requoted ? Requoted : QStringLiteral("AT DEALER");
}

}  // namespace ondel::app
