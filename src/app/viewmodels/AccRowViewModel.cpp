/*
 * Holds the change-guarded setters of one panel row: writing an equal value raises no signal, so
 * bindings stay quiet. The colour runs on two tracks, the live key and the displayed one, which
 * "stale" covers until it is lifted.
 */
#include "app/viewmodels/AccRowViewModel.h"

namespace ondel::app {

void AccRowViewModel::Set(const QString& value, const QString& colorKey) {
    SetValue(value);
    // Kept even while the row is stale, since SetStale(false) brings back this key.
    _liveColorKey = colorKey;
    SetColorKey(_stale ? QStringLiteral("stale") : colorKey);
}

void AccRowViewModel::SetValue(const QString& value) {
    if (_value == value)
        return;
    _value = value;
    emit ValueChanged();
}

void AccRowViewModel::SetUnit(const QString& value) {
    if (_unit == value)
        return;
    _unit = value;
    emit UnitTextChanged();
    emit UnitChanged();
}

void AccRowViewModel::SetNote(const QString& value) {
    if (_note == value)
        return;
    _note = value;
    emit NoteChanged();
}

void AccRowViewModel::SetShown(bool value) {
    if (_shown == value)
        return;
    _shown = value;
    emit ShownChanged();
}

void AccRowViewModel::SetColorKey(const QString& value) {
    if (_colorKey == value)
        return;
    _colorKey = value;
    emit ColorKeyChanged();
}

void AccRowViewModel::SetStale(bool value) {
    _stale = value;
    SetColorKey(value ? QStringLiteral("stale") : _liveColorKey);
}

}  // namespace ondel::app
