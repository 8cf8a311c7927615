/*
 * Keeps the staff fields and mirrors the state of the open-time look-up into properties that QML
 * can bind to. An edit goes from SetOpenTimeValue to the look-up, and the look-up's own changes
 * come back through Sync. The setters return early on an equal value, which keeps this two-way
 * path from running in circles.
 */
#include "app/viewmodels/StaffTicketState.h"

#include <QTimeZone>

namespace ondel::app {

// An empty clock is replaced by the current UTC time, so Now can be called without a check.
StaffTicketState::StaffTicketState(QString accountId, QString accountNumber, QString fullName, bool canManual,
                                   backoffice::ManualOpenTime::LookupFn lookup, backoffice::ManualOpenTime::PostFn post,
                                   backoffice::ManualOpenTime::DelayFn delay, ClockFn clock, QObject* parent)
    : QObject(parent),
      _clock(clock ? std::move(clock) : ClockFn([] { return QDateTime::currentDateTimeUtc(); })),
      _openTime(std::move(lookup), std::move(post), std::move(delay), backoffice::ManualOpenTime::DebounceMs),
      _accountId(std::move(accountId)),
      _accountNumber(std::move(accountNumber)),
      _fullName(std::move(fullName)),
      _canManual(canManual) {
    connect(&_openTime, &backoffice::ManualOpenTime::Changed, this, &StaffTicketState::Sync);
}

// An account 1001 with a full name reads as the number, a middle dot and the name; without a name
// only the number is shown.
QString StaffTicketState::Header() const {
    return _fullName.isEmpty() ? _accountNumber : _accountNumber + QStringLiteral(" \u00B7 ") + _fullName;
}

void StaffTicketState::SetReason(const QString& value) {
    if (_reason == value)
        return;
    _reason = value;
    emit ReasonChanged();
}

void StaffTicketState::SetOpenTimeValue(const QString& value) {
    if (_openTimeValue == value)
        return;
    // Stored before the look-up is told, so a Sync triggered from within that call compares
    // against the new text and not the old one.
    _openTimeValue = value;
    // The lookup learns of the edit; a text it set itself comes back unchanged and is ignored there.
    _openTime.TextChanged(value);
    emit OpenTimeValueChanged();
}

void StaffTicketState::SetOpenTimeNote(const QString& value) {
    if (_openTimeNote == value)
        return;
    _openTimeNote = value;
    emit OpenTimeNoteChanged();
}

void StaffTicketState::SetPriceNotFound(bool value) {
    if (_priceNotFound == value)
        return;
    _priceNotFound = value;
    emit PriceNotFoundChanged();
}

void StaffTicketState::SetCanUseLookup(bool value) {
    if (_canUseLookup == value)
        return;
    _canUseLookup = value;
    emit CanUseLookupChanged();
}

void StaffTicketState::Sync() {
    // Copies the text only when it differs, so a change in just the note or the flags does not
    // report an edit back to the look-up.
    if (_openTimeValue != _openTime.Text())
        SetOpenTimeValue(_openTime.Text());
    SetOpenTimeNote(_openTime.Note());
    SetPriceNotFound(_openTime.NotFound());
    SetCanUseLookup(_openTime.CanUseLookup());
}

void StaffTicketState::StartManual() {
    // The time is given to the look-up as a text set by the program, not by the user; the visible
    // field takes it over in Sync.
    _openTime.SetProgrammatic(backoffice::OpenTimeText::Show(Now()));
}

}  // namespace ondel::app
