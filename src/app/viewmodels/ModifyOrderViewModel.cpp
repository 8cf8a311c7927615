/*
 * Validates the edit of a pending order and packs it into one Edit. The constructor fills the
 * fields from the order, Tick keeps the latest bid and ask, and Prepare compares the typed values
 * with the order. Prepare settles the entry first, because both legs are resolved and checked
 * against the entry as it will be after the edit. The first failure sets the error and ends the
 * run, so the user sees one message at a time.
 */
#include "app/viewmodels/ModifyOrderViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/ticket/LegEdit.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <cmath>

namespace ondel::app {

using core::PriceRounding;
using trading::SlTpUnit;

namespace {

// An amount that is present but empty counts as no amount, so the leg falls back to its price.
bool HasAmount(const std::optional<QString>& amount) { return amount && !amount->isEmpty(); }

// The starting text of a leg: the money amount if the order has one, otherwise the formatted
// price, otherwise empty.
QString StartText(const std::optional<QString>& amount, std::optional<double> price, int digits) {
    if (HasAmount(amount))
        return *amount;
    return price ? PriceRounding::Format(*price, digits) : QString();
}

}  // namespace

ModifyOrderViewModel::ModifyOrderViewModel(const api::OrderInfo& order, std::optional<int> stopLevel, QObject* parent)
    : QObject(parent), _order(order), _stopLevel(stopLevel) {
    // An order without a price, such as a queued market order, leaves the entry text empty.
    if (order.Price > 0)
        _entry = PriceRounding::Format(order.Price, order.Digits);
    // A number typed in one unit means something else in another: 50 may be pips or money. So the
    // text is cleared when the user switches units.
    connect(&_slUnit, &LegUnitState::UnitChangedByUser, this, [this] { SetSl(QString()); });
    connect(&_tpUnit, &LegUnitState::UnitChangedByUser, this, [this] { SetTp(QString()); });
    // The watermark is computed from the unit and its reason, so a change of either must announce
    // it again.
    for (auto sig : {&LegUnitState::UnitChanged, &LegUnitState::ReasonChanged}) {
        connect(&_slUnit, sig, this, &ModifyOrderViewModel::SlWatermarkChanged);
        connect(&_tpUnit, sig, this, &ModifyOrderViewModel::TpWatermarkChanged);
    }
    _slUnit.Follow(HasAmount(order.SlAmount) ? SlTpUnit::Amount : SlTpUnit::Price);
    _tpUnit.Follow(HasAmount(order.TpAmount) ? SlTpUnit::Amount : SlTpUnit::Price);
    // Set after the Follow calls, so nothing triggered by choosing the unit can wipe the starting
    // text.
    _sl = StartText(order.SlAmount, order.SlPrice, order.Digits);
    _tp = StartText(order.TpAmount, order.TpPrice, order.Digits);
}

void ModifyOrderViewModel::SetCurrency(const QString& currency) {
    if (_currency == currency)
        return;
    _currency = currency;
    emit SlWatermarkChanged();
    emit TpWatermarkChanged();
}

// An exact, case-sensitive match; any other type is treated as having no movable entry.
bool ModifyOrderViewModel::CanMoveEntry() const {
    return _order.Type == QLatin1String("LIMIT") || _order.Type == QLatin1String("STOP");
}

QString ModifyOrderViewModel::Header() const {
    const api::OrderInfo& o = _order;
    QString h = o.Ticket > 0 ? api::Tickets::Label(o.Ticket) + QStringLiteral(" \u00B7 ") : QString();
    h += (o.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + o.Type + u' ' + core::NumberFormat::Unsigned(o.Volume, 2, false) +
         u' ' + o.Symbol;
    if (o.Price > 0)
        h += QStringLiteral(" @ ") + PriceRounding::Format(o.Price, o.Digits);
    return h;
}

QString ModifyOrderViewModel::StopLevelText() const {
    // A missing stop level and one of zero or less both read "none".
    return _stopLevel && *_stopLevel > 0 ? QString::number(*_stopLevel) + QStringLiteral(" pts") : QStringLiteral("none");
}

QString ModifyOrderViewModel::Hint() const {
    if (!CanMoveEntry())
        return QStringLiteral("A queued market order has no entry price to move; only its SL / TP. Empty = none.");
    const bool limit = _order.Type == QLatin1String("LIMIT");
    // Both sides are equal for buy limit (true, true) and sell stop (false, false), which rest
    // below the market. Buy stop and sell limit differ, so they rest above it.
    const bool below = _order.IsBuy == limit;  // buy limit or sell stop
    return (_order.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + _order.Type + QStringLiteral(": the entry must stay ") +
           (below ? QStringLiteral("below") : QStringLiteral("above")) +
           QStringLiteral(" the market; SL / TP are measured from the entry. Empty SL / TP = none.");
}

// Keeps the raw prices for Prepare. Without a positive bid the market text is empty.
void ModifyOrderViewModel::Tick(double bid, double ask) {
    _bid = bid;
    _ask = ask;
    Set(_marketText,
        bid > 0 ? PriceRounding::Format(bid, _order.Digits) + QStringLiteral(" / ") + PriceRounding::Format(ask, _order.Digits) : QString(),
        &ModifyOrderViewModel::MarketTextChanged);
}

std::optional<double> ModifyOrderViewModel::Parse(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

std::optional<ModifyOrderViewModel::Edit> ModifyOrderViewModel::Prepare() {
    SetError(QString());
    const api::OrderInfo& o = _order;
    const int d = o.Digits;
    std::optional<double> newEntry;
    if (CanMoveEntry()) {
        const auto v = Parse(_entry);
        if (!v) {
            SetError(QStringLiteral("Enter an entry price"));
            return std::nullopt;
        }
        // Rounds to the tick before comparing, and ignores a difference within half a tick. With a
        // tick of 0.00001 and an order at 1.10000, typing 1.100004 is no move, while 1.10001 is.
        const double e = PriceRounding::RoundToTick(*v, d);
        if (std::abs(e - o.Price) > PriceRounding::TickSize(d) * 0.5)
            newEntry = e;
    }
    // Legs are measured from the new entry if there is one, so moving the entry also moves what a
    // distance in pips refers to.
    const double reference = newEntry.value_or(o.Price);
    const auto sl = trading::LegEdit::Resolve(true, _slUnit.Unit(), _sl, _slUnit.Reason(), o.SlAmount, o.SlPrice, o.IsBuy, reference, d, _currency);
    if (sl.Error) {
        SetError(*sl.Error);
        return std::nullopt;
    }
    const auto tp = trading::LegEdit::Resolve(false, _tpUnit.Unit(), _tp, _tpUnit.Reason(), o.TpAmount, o.TpPrice, o.IsBuy, reference, d, _currency);
    if (tp.Error) {
        SetError(*tp.Error);
        return std::nullopt;
    }
    // The level a leg will have after the edit: the current one if untouched, the new price if
    // set, none if cleared. Untouched levels are included because a moved entry can invalidate
    // them: a buy with its stop at 1.0950 cannot have its entry moved to 1.0940.
    const auto checked = [](const trading::LegResult& r, std::optional<double> current) -> std::optional<double> {
        if (!r.Change.Touch)
            return current;
        return r.Change.Value ? r.Price : std::nullopt;
    };
    // Only a moved entry is compared with the market, so legs can be edited before the first tick.
    // The negated form also rejects NaN.
    if (newEntry && (!(_bid > 0) || !(_ask > 0))) {
        SetError(QStringLiteral("No live price for ") + o.Symbol + QStringLiteral(" yet"));
        return std::nullopt;
    }
    if (!newEntry && !sl.Change.Touch && !tp.Change.Touch) {
        SetError(QStringLiteral("Nothing changed"));
        return std::nullopt;
    }
    if (newEntry) {
        if (const auto e = trading::OrderValidation::ValidatePendingPrice(o.IsBuy, o.Type, *newEntry, _bid, _ask, d, _stopLevel)) {
            SetError(*e);
            return std::nullopt;
        }
    }
    if (const auto e = trading::SlTpValidation::Validate(o.IsBuy, reference, checked(sl, o.SlPrice), checked(tp, o.TpPrice), d, _stopLevel,
                                                         QStringLiteral("entry"))) {
        SetError(*e);
        return std::nullopt;
    }
    // Lists only what changed, for example "entry 1.10000 → 1.10500", followed by the text of each
    // leg that has one.
    QStringList parts;
    if (newEntry)
        parts.append(QStringLiteral("entry ") + PriceRounding::Format(o.Price, d) + QStringLiteral(" \u2192 ") + PriceRounding::Format(*newEntry, d));
    for (const QString& part : {sl.Part, tp.Part})
        if (!part.isEmpty())
            parts.append(part);
    return Edit{newEntry, sl.Change, tp.Change, parts.join(QStringLiteral(" \u00B7 "))};
}

}  // namespace ondel::app
