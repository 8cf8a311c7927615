/*
 * Turns a position's server data, live prices and typed text into display strings and into checked
 * changes. The constructor fills the fields from the position; after that Refresh brings new
 * server data and Tick brings prices. PrepareLegs and PrepareClose read the typed fields together
 * with the stored position and the last prices, so both fail until a tick has set a positive
 * reference price. They return the checked values, or an empty result with the reason in the error
 * text.
 */
#include "app/viewmodels/ModifyPositionViewModel.h"

#include "shared/api/records/Tickets.h"
#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/core/PriceRounding.h"
#include "shared/trading/numbers/MoneyText.h"
#include "shared/trading/quotes/FxMoney.h"
#include "shared/trading/ticket/LegEdit.h"
#include "shared/trading/ticket/OrderValidation.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <cmath>

namespace ondel::app {

using core::NumberFormat;
using core::PriceRounding;
using trading::SlTpUnit;

namespace {

QString PositionLots2(double v) { return NumberFormat::Unsigned(v, 2, false); }

// An empty string counts as no amount, so such a leg starts in price units.
bool PositionHasAmount(const std::optional<QString>& amount) { return amount && !amount->isEmpty(); }

}  // namespace

ModifyPositionViewModel::ModifyPositionViewModel(const api::PositionInfo& position, const std::optional<api::SymbolInfo>& symbol,
                                                 QObject* parent)
    : QObject(parent), _position(position), _symbol(symbol) {
    // The starting units are chosen before the connections below exist, so this first choice
    // cannot trigger the handlers that clear the fields.
    _slUnit.Follow(PositionHasAmount(position.SlAmount) ? SlTpUnit::Amount : SlTpUnit::Price);
    _tpUnit.Follow(PositionHasAmount(position.TpAmount) ? SlTpUnit::Amount : SlTpUnit::Price);
    // A number typed for one unit means something else in another, so a unit change by the user
    // empties the field.
    connect(&_slUnit, &LegUnitState::UnitChangedByUser, this, [this] { SetSl(QString()); });
    connect(&_tpUnit, &LegUnitState::UnitChangedByUser, this, [this] { SetTp(QString()); });
    for (auto sig : {&LegUnitState::UnitChanged, &LegUnitState::ReasonChanged}) {
        connect(&_slUnit, sig, this, &ModifyPositionViewModel::SlWatermarkChanged);
        connect(&_tpUnit, sig, this, &ModifyPositionViewModel::TpWatermarkChanged);
    }
    // The field and its last shown server text start equal, which is what marks the field as not
    // edited.
    _sl = _shownSl = ServerSl(position);
    _tp = _shownTp = ServerTp(position);
    _closeLots = PositionLots2(position.Volume);
    BuildHeader();
    const QString side = position.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL");
    _legHint = side + QStringLiteral(": SL ") + (position.IsBuy ? QStringLiteral("below") : QStringLiteral("above")) +
               QStringLiteral(" \u00B7 TP ") + (position.IsBuy ? QStringLiteral("above") : QStringLiteral("below")) + QStringLiteral(" the price");
    if (symbol && symbol->StopLevel && *symbol->StopLevel >= 1)
        _legHint += QStringLiteral(" \u00B7 min ") + QString::number(*symbol->StopLevel) + QStringLiteral(" ticks");
    _legHint += QStringLiteral(" \u00B7 empty = remove");
    _closeHint = QStringLiteral("Partial close: rest stays open \u00B7 step ") + PositionLots2(symbol ? symbol->SymbolLotStep() : 0.01);
    UpdateCloseButton();
}

void ModifyPositionViewModel::BuildHeader() {
    const api::PositionInfo& p = _position;
    const QString open = PriceRounding::Format(p.OpenPrice, p.Digits);
    Set(_header,
        p.Symbol + QStringLiteral("  ") + (p.IsBuy ? QStringLiteral("BUY") : QStringLiteral("SELL")) + u' ' + PositionLots2(p.Volume) +
            QStringLiteral(" @ ") + open + QStringLiteral("  \u00B7  ") + api::Tickets::Label(p.Ticket),
        &ModifyPositionViewModel::HeaderChanged);
    Set(_openText, open, &ModifyPositionViewModel::OpenTextChanged);
}

// Both watermarks are built from the currency, so they are announced here. The P/L text is not
// recomputed; Reprice does that.
void ModifyPositionViewModel::SetCurrency(const QString& currency) {
    if (_currency == currency)
        return;
    _currency = currency;
    emit SlWatermarkChanged();
    emit TpWatermarkChanged();
}

QString ModifyPositionViewModel::PnlLabel() const {
    return QStringLiteral("P/L (") + trading::MoneyText::Unit(_currency) + u')';
}

// A stored amount wins over a price; the price is written with the position's digits, and no level
// at all gives an empty text.
QString ModifyPositionViewModel::ServerSl(const api::PositionInfo& p) {
    if (p.SlAmount)
        return *p.SlAmount;
    return p.SlPrice ? PriceRounding::Format(*p.SlPrice, p.Digits) : QString();
}

QString ModifyPositionViewModel::ServerTp(const api::PositionInfo& p) {
    if (p.TpAmount)
        return *p.TpAmount;
    return p.TpPrice ? PriceRounding::Format(*p.TpPrice, p.Digits) : QString();
}

// Two missing values are the same and a missing one differs from any number. Numbers are compared
// with a tolerance, so 0.1 + 0.2 equals 0.3.
bool ModifyPositionViewModel::Same(std::optional<double> a, std::optional<double> b) {
    if (a.has_value() != b.has_value())
        return false;
    return !a || std::abs(*a - *b) < 1e-9;
}

std::optional<double> ModifyPositionViewModel::ReadLots(const QString& text) {
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok && std::isfinite(v) ? std::optional<double>(v) : std::nullopt;
}

void ModifyPositionViewModel::SetCloseLots(const QString& v) {
    if (_closeLots == v)
        return;
    _closeLots = v;
    UpdateCloseButton();
    emit CloseLotsChanged();
}

// Unreadable text counts as 0 and gives the plain wording. With 1.00 lots open, 0.25 gives the
// partial wording, while 1.00 does not because it is not below the volume by more than the
// tolerance.
void ModifyPositionViewModel::UpdateCloseButton() {
    const double lots = ReadLots(_closeLots).value_or(0);
    const double volume = _position.Volume;
    Set(_closeButtonText,
        lots > 0 && lots < volume - 1e-9
            ? QStringLiteral("CLOSE ") + PositionLots2(lots) + QStringLiteral(" OF ") + PositionLots2(volume) + QStringLiteral(" (PARTIAL)")
            : QStringLiteral("CLOSE POSITION"),
        &ModifyPositionViewModel::CloseButtonTextChanged);
}

// Takes over new server data while the card is open. The position is replaced first, because the
// header, the P/L and the button text are all computed from it.
void ModifyPositionViewModel::Refresh(const api::PositionInfo& position) {
    _position = position;
    BuildHeader();
    const auto follow = [&](LegUnitState& unit, QString field, QString& shown, const QString& fresh, bool hasAmount,
                            void (ModifyPositionViewModel::*setter)(const QString&)) {
        // A field that still holds the last server text moves to the unit of the new level; an
        // edited one keeps the unit its number was typed in. An empty new level leaves the unit as
        // it is.
        if (field == shown && !fresh.isEmpty())
            unit.Follow(hasAmount ? SlTpUnit::Amount : SlTpUnit::Price);
        (this->*setter)(trading::EditableField::Sync(field, shown, fresh));
        // This must come last, since the comparison and Sync above both need the previous server
        // text.
        shown = fresh;
    };
    follow(_slUnit, _sl, _shownSl, ServerSl(position), PositionHasAmount(position.SlAmount), &ModifyPositionViewModel::SetSl);
    follow(_tpUnit, _tp, _shownTp, ServerTp(position), PositionHasAmount(position.TpAmount), &ModifyPositionViewModel::SetTp);
    // Open price, volume or side may have changed, so the last prices are run again to bring the
    // P/L up to date.
    if (_bid > 0)
        Tick(_bid, _ask);
    // An entry larger than what is still open is lowered to the new volume: 1.00 becomes 0.40 when
    // only 0.40 remains, while 0.25 stays.
    const auto lots = ReadLots(_closeLots);
    if (lots && *lots > position.Volume)
        SetCloseLots(PositionLots2(position.Volume));
    // Needed even when the entry did not change: 0.40 is a partial close of 1.00 but a whole close
    // once the volume is 0.40.
    UpdateCloseButton();
}

void ModifyPositionViewModel::Tick(double bid, double ask) {
    _bid = bid;
    _ask = ask;
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // prices; the texts then keep their last values.
    if (!(Reference() > 0))
        return;
    Set(_currentText, PriceRounding::Format(Reference(), _position.Digits), &ModifyPositionViewModel::CurrentTextChanged);
    // Without a rate function the rate is 1. A function that returns nothing passes that on, so
    // the P/L is worked out without a known rate.
    const std::optional<double> rate = _rateFor ? _rateFor() : std::optional<double>(1.0);
    const auto pnl = trading::FxMoney::Pnl(_position.IsBuy, _position.OpenPrice, bid, ask, _position.ContractSize, _position.Volume, rate);
    Set(_pnlText, trading::MoneyText::Signed(pnl, QStringLiteral("0.00")), &ModifyPositionViewModel::PnlTextChanged);
    Set(_pnlUp, NumberFormat::Direction(pnl.value_or(0), 2), &ModifyPositionViewModel::PnlUpChanged);
}

// Repeats the last tick with the stored prices, for when the rate has changed but the market has
// not. Before the first price it does nothing.
void ModifyPositionViewModel::Reprice() {
    if (_bid > 0)
        Tick(_bid, _ask);
}

// Resolves the stop loss, then the take profit, and stops at the first error, so one message shows
// at a time. The old error is cleared first, so a successful call leaves none behind.
std::optional<ModifyPositionViewModel::LegChange> ModifyPositionViewModel::PrepareLegs() {
    SetError(QString());
    const double reference = Reference();
    if (!(reference > 0)) {
        SetError(QStringLiteral("No live price for this symbol yet"));
        return std::nullopt;
    }
    const api::PositionInfo& p = _position;
    const auto sl = trading::LegEdit::Resolve(true, _slUnit.Unit(), _sl, _slUnit.Reason(), p.SlAmount, p.SlPrice, p.IsBuy, reference,
                                              p.Digits, _currency);
    if (sl.Error) {
        SetError(*sl.Error);
        return std::nullopt;
    }
    const auto tp = trading::LegEdit::Resolve(false, _tpUnit.Unit(), _tp, _tpUnit.Reason(), p.TpAmount, p.TpPrice, p.IsBuy, reference,
                                              p.Digits, _currency);
    if (tp.Error) {
        SetError(*tp.Error);
        return std::nullopt;
    }
    if (!sl.Change.Touch && !tp.Change.Touch) {
        SetError(QStringLiteral("Nothing changed"));
        return std::nullopt;
    }
    // Picks the price to validate for a leg: the current one if the leg is untouched, none if it
    // is being removed, otherwise the newly resolved one. With a stop at 1.0950 left alone and the
    // take profit cleared, validation gets 1.0950 and nothing.
    const auto checked = [](const trading::LegResult& r, std::optional<double> current) -> std::optional<double> {
        if (!r.Change.Touch)
            return current;
        return r.Change.Value ? r.Price : std::nullopt;
    };
    // Both legs are checked even if just one was edited, against the price the position would
    // close at now.
    const auto invalid = trading::SlTpValidation::Validate(p.IsBuy, reference, checked(sl, p.SlPrice), checked(tp, p.TpPrice), p.Digits,
                                                           _symbol ? _symbol->StopLevel : std::nullopt);
    if (invalid) {
        SetError(*invalid);
        return std::nullopt;
    }
    QStringList parts;
    for (const QString& part : {sl.Part, tp.Part})
        if (!part.isEmpty())
            parts.append(part);
    return LegChange{sl.Change, tp.Change, parts.join(QStringLiteral(" \u00B7 "))};
}

std::optional<double> ModifyPositionViewModel::PrepareClose() {
    SetError(QString());
    if (!(Reference() > 0)) {
        SetError(QStringLiteral("No live price for this symbol yet"));
        return std::nullopt;
    }
    const auto lots = ReadLots(_closeLots);
    // The negated comparison and the empty check together refuse blank text, zero and negative
    // numbers.
    if (!lots || !(*lots > 0)) {
        SetError(QStringLiteral("Enter the lots to close"));
        return std::nullopt;
    }
    const double volume = _position.Volume;
    if (*lots > volume + 1e-9) {
        SetError(QStringLiteral("Only ") + PositionLots2(volume) + QStringLiteral(" lots are open"));
        return std::nullopt;
    }
    const double min = _symbol ? _symbol->SymbolMinLot() : 0.01;
    const double step = _symbol ? _symbol->SymbolLotStep() : 0.01;
    // The open volume serves as the upper limit here, and a symbol without data falls back to 0.01
    // for both minimum and step.
    if (const auto e = trading::OrderValidation::ValidateVolume(*lots, min, volume, step)) {
        SetError(*e);
        return std::nullopt;
    }
    // Subtraction leaves binary noise, such as 0.3 - 0.1 = 0.19999999999999998, which could fail
    // the step check; rounding makes it 0.2.
    const double rest = core::Decimal::RoundHalfEven(volume - *lots, 2);
    if (rest > 1e-9) {
        // What stays open must itself be a valid volume. With 1.00 open and a minimum of 0.10,
        // closing 0.95 would leave 0.05, which is under the minimum. A whole close leaves 0 and
        // skips this.
        if (const auto e = trading::OrderValidation::ValidateVolume(rest, min, volume, step)) {
            SetError(QStringLiteral("remaining ") + PositionLots2(rest) + QStringLiteral(" lots: ") + *e);
            return std::nullopt;
        }
    }
    return lots;
}

}  // namespace ondel::app
