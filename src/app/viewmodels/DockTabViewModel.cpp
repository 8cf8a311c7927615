/*
 * Keeps a tab's count and active flag, notifies only on real changes, and builds the caption on
 * each read.
 */
#include "app/viewmodels/DockTabViewModel.h"

#include "shared/trading/positions/FooterText.h"

namespace ondel::app {

// POS alone is captioned TRADE and starts on, matching the dock's initial active tab.
DockTabViewModel::DockTabViewModel(const QString& key, QObject* parent)
    : QObject(parent), _key(key), _label(key == QLatin1String("POS") ? QStringLiteral("TRADE") : key),
      _isOn(key == QLatin1String("POS")) {}

void DockTabViewModel::SetNumber(int value) {
    if (_number == value)
        return;
    _number = value;
    emit LabelTextChanged();
    emit NumberChanged();
}

void DockTabViewModel::SetIsOn(bool value) {
    if (_isOn == value)
        return;
    _isOn = value;
    emit IsOnChanged();
}

QString DockTabViewModel::LabelText() const {
    // Keys that CountsOn rejects show the bare caption even when a number was set.
    return trading::FooterText::CountsOn(_key) ? trading::FooterText::TabLabel(_label, _number) : _label;
}

}  // namespace ondel::app
