#include "app/viewmodels/LegUnitState.h"

#include "shared/trading/numbers/MoneyText.h"

namespace ondel::app {

using trading::SlTpUnit;

LegUnitState::LegUnitState(trading::AmountSupport* support, const QString& scope, QObject* parent)
    : QObject(parent), _support(support ? support : &trading::AmountSupport::Shared()), _scope(scope) {
    connect(_support, &trading::AmountSupport::Changed, this, &LegUnitState::ReasonChanged);
}

void LegUnitState::SetUnit(SlTpUnit unit) {
    if (_unit == unit)
        return;
    _unit = unit;
    emit UnitChanged();
}

QString LegUnitState::Reason() const {
    return _extraReason.isEmpty() ? _support->UnavailableReason(_scope) : _extraReason;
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
    SetUnit(unit);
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
