#include "app/viewmodels/LegUnitState.h"

#include "shared/trading/numbers/MoneyText.h"

namespace ondel::app {

using trading::SlTpUnit;

LegUnitState::LegUnitState(trading::AmountSupport* support, const QString& scope, QObject* parent)
    : QObject(parent), _support(support ? support : &trading::AmountSupport::Shared()), _scope(scope) {
    // The table may change on any thread: with this as context the refresh is queued to ours and the
    // connection dies with the state, so a closed dialog is never kept alive.
    connect(_support, &trading::AmountSupport::Changed, this, &LegUnitState::Refresh);
}

void LegUnitState::Follow(SlTpUnit unit) {
    if (_unit == unit)
        return;
    _unit = unit;
    emit UnitChanged();
}

QString LegUnitState::Reason() const {
    return _extraReason.isEmpty() ? _support->UnavailableReason(_scope) : _extraReason;
}

QString LegUnitState::AmountTip() const {
    const QString reason = Reason();
    return reason.isEmpty() ? MoneyTip : reason;
}

void LegUnitState::SetExtraReason(const QString& reason) {
    if (_extraReason == reason)
        return;
    _extraReason = reason;
    emit ReasonChanged();
}

bool LegUnitState::Pick(SlTpUnit unit) {
    if (unit == SlTpUnit::Amount && !Reason().isEmpty())
        return false;
    if (unit == _unit)
        return true;
    Follow(unit);
    emit UnitChangedByUser();
    return true;
}

QString LegUnitState::Watermark(const QString& label, const QString& currency) const {
    switch (_unit) {
    case SlTpUnit::Pips:
        return label + QStringLiteral(" pips");
    case SlTpUnit::Amount:
        return label + u' ' + trading::MoneyText::Unit(currency);
    case SlTpUnit::Price:
        break;
    }
    return label;
}

}  // namespace ondel::app
