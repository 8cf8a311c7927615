/*
 * Exposes to QML the client's identity, fixed for the object's lifetime, and the editable staff
 * fields of one ticket. The open time exists twice, as the look-up's text and as _openTimeValue,
 * and Sync brings the second in line with the first. Readers such as the order sender take the
 * reason, the parsed time and the look-up's source from here when an order is sent.
 */
#pragma once

#include "shared/backoffice/dealing/ManualOpenTime.h"

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

namespace ondel::app {

// The staff-only fields of the order ticket while a staff member trades for one client account: the
// client header, the reason, and a manual position's open time with its price-to-time lookup.
class StaffTicketState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the staff ticket controller")
    Q_PROPERTY(QString accountNumber READ AccountNumber CONSTANT FINAL)
    Q_PROPERTY(QString fullName READ FullName CONSTANT FINAL)
    Q_PROPERTY(bool canManual READ CanManual CONSTANT FINAL)
    Q_PROPERTY(QString header READ Header CONSTANT FINAL)
    Q_PROPERTY(QString reason READ Reason WRITE SetReason NOTIFY ReasonChanged FINAL)
    Q_PROPERTY(QString openTimeValue READ OpenTimeValue WRITE SetOpenTimeValue NOTIFY OpenTimeValueChanged FINAL)
    Q_PROPERTY(QString openTimeNote READ OpenTimeNote NOTIFY OpenTimeNoteChanged FINAL)
    Q_PROPERTY(bool hasTimeNote READ HasTimeNote NOTIFY OpenTimeNoteChanged FINAL)
    Q_PROPERTY(bool priceNotFound READ PriceNotFound NOTIFY PriceNotFoundChanged FINAL)
    Q_PROPERTY(bool canUseLookup READ CanUseLookup NOTIFY CanUseLookupChanged FINAL)
    Q_PROPERTY(QString notFoundText READ NotFoundText CONSTANT FINAL)
    Q_PROPERTY(QString useLookupText READ UseLookupText CONSTANT FINAL)
public:
    using ClockFn = std::function<QDateTime()>;

    // The clock may be empty, in which case UTC system time is used; tests or callers with their
    // own time can pass one.
    StaffTicketState(QString accountId, QString accountNumber, QString fullName, bool canManual,
                     backoffice::ManualOpenTime::LookupFn lookup, backoffice::ManualOpenTime::PostFn post,
                     backoffice::ManualOpenTime::DelayFn delay, ClockFn clock, QObject* parent = nullptr);

    // Gives direct access to the look-up object, which lives inside this state; a reference to it
    // must not be kept beyond the state's lifetime.
    backoffice::ManualOpenTime& OpenTime() { return _openTime; }
    const backoffice::ManualOpenTime& OpenTime() const { return _openTime; }
    QString AccountId() const { return _accountId; }
    QString AccountNumber() const { return _accountNumber; }
    QString FullName() const { return _fullName; }
    bool CanManual() const { return _canManual; }
    QString Reason() const { return _reason; }
    void SetReason(const QString& value);
    QString OpenTimeValue() const { return _openTimeValue; }
    void SetOpenTimeValue(const QString& value);
    QString OpenTimeNote() const { return _openTimeNote; }
    // Not a WRITE accessor, so QML can only read the note; Sync fills it from the look-up. The
    // same holds for the two flags below.
    void SetOpenTimeNote(const QString& value);
    bool PriceNotFound() const { return _priceNotFound; }
    void SetPriceNotFound(bool value);
    bool CanUseLookup() const { return _canUseLookup; }
    void SetCanUseLookup(bool value);

    QString Header() const;
    // Derived from the note and notified by the same signal, so the two cannot disagree on screen.
    bool HasTimeNote() const { return !_openTimeNote.isEmpty(); }
    QString NotFoundText() const { return backoffice::OpenTimeText::NotFound; }
    QString UseLookupText() const { return backoffice::OpenTimeText::UseLookup; }
    // Parsed afresh on each call from the visible text. A text that does not read gives an empty
    // optional, so the caller has to handle a missing time.
    std::optional<QDateTime> ParsedOpenTime() const { return backoffice::OpenTimeText::TryParse(_openTimeValue); }
    QDateTime Now() const { return _clock(); }

    // Pulls text, note and flags from the look-up in one go; it runs on each Changed signal of
    // _openTime.
    void Sync();
    void StartManual();
    // The lower-case name is the one QML calls; C++ code uses UseLookup directly.
    Q_INVOKABLE void useLookup() { UseLookup(); }
    void UseLookup() { _openTime.UseLookupTime(); }

signals:
    void ReasonChanged();
    void OpenTimeValueChanged();
    void OpenTimeNoteChanged();
    void PriceNotFoundChanged();
    void CanUseLookupChanged();

private:
    ClockFn _clock;
    // Held by value, so the look-up ends with this state, and the connection made in the
    // constructor needs no manual disconnect.
    backoffice::ManualOpenTime _openTime;
    QString _accountId;
    QString _accountNumber;
    QString _fullName;
    bool _canManual = false;
    QString _reason;
    // The text as shown, which may be half typed; ParsedOpenTime decides whether it is a time.
    QString _openTimeValue;
    QString _openTimeNote;
    bool _priceNotFound = false;
    bool _canUseLookup = false;
};

}  // namespace ondel::app
