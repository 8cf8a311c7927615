/*
 * Keeps the prefilled side and builds the hint shown for it, for example "BUY · press Enter to
 * place it".
 */
#include "app/viewmodels/NewOrderViewModel.h"

namespace ondel::app {

NewOrderViewModel::NewOrderViewModel(std::unique_ptr<OrderTicketViewModel> ticket, QObject* parent) : QObject(parent), _ticket(std::move(ticket)) {}

void NewOrderViewModel::SetPrefillSide(const QString& v) {
    if (_prefillSide == v)
        return;
    _prefillSide = v;
    // Both values are computed from the side, so bindings refresh only through these emits.
    emit HasPrefillSideChanged();
    emit PrefillTextChanged();
    emit PrefillSideChanged();
}

QString NewOrderViewModel::PrefillText() const {
    return _prefillSide.isEmpty() ? QString() : _prefillSide + QStringLiteral(" \u00B7 press Enter to place it");
}

}  // namespace ondel::app
