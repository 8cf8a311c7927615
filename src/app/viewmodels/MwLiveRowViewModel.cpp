/*
 * Turns quotes for one symbol into the row's texts, tick directions and up/down state. Tick
 * compares a live quote with the stored prices to set the directions, then stores it and refreshes
 * the texts. ShowCached fills the same fields from figures handed in, and SetDay supplies the
 * open, high and low that later ticks are measured against. Colours, the arrow and the tooltip are
 * computed when read, so the setter of each field they depend on has to announce them.
 */
#include "app/viewmodels/MwLiveRowViewModel.h"

#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/account/AccountMath.h"
#include "shared/trading/quotes/ClientQuote.h"

#include <cmath>

namespace ondel::app {

namespace {
// BidColor and AskColor in the header spell this key as a literal, so all three places must change
// together.
const QString kStale = QStringLiteral("stale");
}

MwLiveRowViewModel::MwLiveRowViewModel(const QString& symbol, const QString& symbolId, int digits, QObject* parent)
    : QObject(parent), _symbol(symbol), _symbolId(symbolId), _digits(digits) {}

QString MwLiveRowViewModel::DirKey(int dir) {
    return dir > 0 ? QStringLiteral("pup") : dir < 0 ? QStringLiteral("pdown") : QStringLiteral("txt");
}

// The sign comes from the unrounded value: -0.004 gives the body "0.00" and is still shown with a
// minus.
QString MwLiveRowViewModel::ChangeText(double pct) {
    const QString body = core::NumberFormat::Pattern(std::fabs(pct), QStringLiteral("0.00"));
    return pct < 0 ? core::NumberFormat::MinusText + body : body;
}

QString MwLiveRowViewModel::PriceText(double value) const { return core::PriceRounding::Format(value, _digits); }

// Follows the bid alone and ignores staleness: a stale row keeps its arrow and only the arrow's
// colour changes.
QString MwLiveRowViewModel::TickArrow() const {
    return _bidDir > 0 ? QStringLiteral("\u25B2") : _bidDir < 0 ? QStringLiteral("\u25BC") : QString();
}

QString MwLiveRowViewModel::ChangeColor() const {
    return _isStale ? kStale : _isUp ? QStringLiteral("pup") : QStringLiteral("pdown");
}

QString MwLiveRowViewModel::ChangeTip() const {
    return _isStale ? QStringLiteral("No fresh quote") : _isUp ? QStringLiteral("Up on the day") : QStringLiteral("Down on the day");
}

// TickArrowChanged is absent because the arrow does not depend on staleness.
void MwLiveRowViewModel::SetIsStale(bool v) {
    if (_isStale == v)
        return;
    _isStale = v;
    emit ChangeColorChanged();
    emit ChangeTipChanged();
    emit BidColorChanged();
    emit AskColorChanged();
    emit ArrowColorChanged();
    emit IsStaleChanged();
}

void MwLiveRowViewModel::SetBidDir(int v) {
    if (_bidDir == v)
        return;
    _bidDir = v;
    emit BidColorChanged();
    emit TickArrowChanged();
    emit ArrowColorChanged();
    emit BidDirChanged();
}

void MwLiveRowViewModel::SetAskDir(int v) {
    if (_askDir == v)
        return;
    _askDir = v;
    emit AskColorChanged();
    emit AskDirChanged();
}

void MwLiveRowViewModel::SetIsUp(bool v) {
    if (_isUp == v)
        return;
    _isUp = v;
    emit ChangeColorChanged();
    emit ChangeTipChanged();
    emit IsUpChanged();
}

// Bid, ask and spread texts of prices already taken. A one-sided quote (no ask) shows no ask and no
// spread rather than a zero ask and a negative spread.
void MwLiveRowViewModel::SetPrices(double bid, double ask) {
    Set(_bid, PriceText(bid), &MwLiveRowViewModel::BidChanged);
    const bool hasAsk = ask > 0;
    Set(_ask, hasAsk ? PriceText(ask) : QString(), &MwLiveRowViewModel::AskChanged);
    // A crossed quote, with the ask below the bid, keeps its ask text but gets an empty spread.
    Set(_spread, hasAsk && ask >= bid ? trading::AccountMath::SpreadPointsText(ask, bid, _digits) : QString(),
        &MwLiveRowViewModel::SpreadChanged);
}

void MwLiveRowViewModel::SetChange(double pct) {
    Set(_changePct, ChangeText(pct), &MwLiveRowViewModel::ChangePctChanged);
    // An unchanged price, 0 percent, counts as up.
    SetIsUp(pct >= 0);
}

void MwLiveRowViewModel::Tick(double bid, double ask, double askMarkup, double bidMarkup) {
    // Written as a negated comparison so that NaN is rejected along with zero and negative bids.
    if (!(bid > 0))
        return;
    const auto traded = trading::ClientQuote::Traded(bid, ask, askMarkup, bidMarkup);
    const bool hasAsk = traded.Ask > 0;
    // Texts are formatted only when the price behind them moved.
    const bool bidMoved = traded.Bid != _bidValue || _noFeed;
    const bool askMoved = traded.Ask != _askValue || _noFeed;
    // Must run before the stored bid is overwritten. With no earlier bid there is no direction,
    // and an equal bid keeps the last one.
    if (_bidValue > 0 && traded.Bid != _bidValue)
        SetBidDir(traded.Bid > _bidValue ? 1 : -1);
    if (hasAsk && _askValue > 0 && traded.Ask != _askValue)
        SetAskDir(traded.Ask > _askValue ? 1 : -1);
    _bidValue = traded.Bid;
    // A one-sided quote leaves the last real ask in place, so the next ask gets its direction from
    // that.
    if (hasAsk)
        _askValue = traded.Ask;
    // The day's range and the change use the bid as received, not the traded one. An unknown high
    // (0) is not started from a tick.
    if (_dayHigh > 0 && bid > _dayHigh) {
        _dayHigh = bid;
        Set(_high, PriceText(bid), &MwLiveRowViewModel::HighChanged);
    }
    if (_dayLow > 0 && bid < _dayLow) {
        _dayLow = bid;
        Set(_low, PriceText(bid), &MwLiveRowViewModel::LowChanged);
    }
    // Cleared only after bidMoved and askMoved have read it, since it forces the texts on the
    // first quote.
    Set(_noFeed, false, &MwLiveRowViewModel::NoFeedChanged);
    if (bidMoved || askMoved)
        SetPrices(traded.Bid, hasAsk ? traded.Ask : 0);
    if (_dayOpen > 0)
        SetChange((bid - _dayOpen) / _dayOpen * 100);
    else
        Set(_changePct, QString(), &MwLiveRowViewModel::ChangePctChanged);
}

void MwLiveRowViewModel::ShowCached(double bid, double ask, std::optional<double> changePct, double high, double low) {
    _dayHigh = high;
    _dayLow = low;
    Set(_high, high > 0 ? PriceText(high) : QString(), &MwLiveRowViewModel::HighChanged);
    Set(_low, low > 0 ? PriceText(low) : QString(), &MwLiveRowViewModel::LowChanged);
    // Both sides are required here, unlike in Tick; the high and low above are applied even when
    // the quote is refused.
    if (!(bid > 0) || !(ask > 0))
        return;
    _bidValue = bid;
    _askValue = ask;
    Set(_noFeed, false, &MwLiveRowViewModel::NoFeedChanged);
    SetPrices(bid, ask);
    if (changePct)
        SetChange(*changePct);
    else
        Set(_changePct, QString(), &MwLiveRowViewModel::ChangePctChanged);
}

// The change text is not recomputed here; the new open takes effect with the next accepted Tick.
void MwLiveRowViewModel::SetDay(double open, double high, double low) {
    _dayOpen = open;
    _dayHigh = high;
    _dayLow = low;
    Set(_high, high > 0 ? PriceText(high) : QString(), &MwLiveRowViewModel::HighChanged);
    Set(_low, low > 0 ? PriceText(low) : QString(), &MwLiveRowViewModel::LowChanged);
}

}  // namespace ondel::app
