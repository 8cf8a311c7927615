/*
 * Holds the texts and flags of one calendar event for QML to bind to. The constructor fixes
 * everything except the expanded flag, so those properties are CONSTANT and a changed event or
 * state needs a new row. Only SetIsExpanded alters a row afterwards, and it announces that through
 * IsExpandedChanged.
 */
#pragma once

#include "shared/trading/market/CalendarView.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace ondel::app {

// One event of the economic-calendar panel; the user expands it to read its detail.
class EcoRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString time READ Time CONSTANT FINAL)
    Q_PROPERTY(QString ccy READ Ccy CONSTANT FINAL)
    Q_PROPERTY(QString values READ Values CONSTANT FINAL)
    Q_PROPERTY(QDateTime at READ At CONSTANT FINAL)
    Q_PROPERTY(bool isPast READ IsPast CONSTANT FINAL)
    Q_PROPERTY(bool isNext READ IsNext CONSTANT FINAL)
    Q_PROPERTY(QString event READ Event CONSTANT FINAL)
    Q_PROPERTY(QString impact READ Impact CONSTANT FINAL)
    Q_PROPERTY(QString detail READ Detail CONSTANT FINAL)
    Q_PROPERTY(QString eventTip READ EventTip CONSTANT FINAL)
    Q_PROPERTY(bool hasDetail READ HasDetail CONSTANT FINAL)
    Q_PROPERTY(bool isExpanded READ IsExpanded WRITE SetIsExpanded NOTIFY IsExpandedChanged FINAL)
public:
    // Past and next come from the same state value, so at most one of them is true. They are taken
    // once and do not follow the clock.
    EcoRow(const QString& time, const QString& event, const QString& impact, const QString& detail, const QString& currency,
           const QString& values, trading::CalendarRowState state, const QDateTime& at, QObject* parent = nullptr)
        : QObject(parent), _time(time), _ccy(currency), _values(values), _at(at), _isPast(state == trading::CalendarRowState::Past),
          _isNext(state == trading::CalendarRowState::Next), _event(event), _impact(impact), _detail(detail) {}

    QString Time() const { return _time; }
    QString Ccy() const { return _ccy; }
    QString Values() const { return _values; }
    QDateTime At() const { return _at; }
    bool IsPast() const { return _isPast; }
    bool IsNext() const { return _isNext; }
    QString Event() const { return _event; }
    QString Impact() const { return _impact; }
    QString Detail() const { return _detail; }
    // Without values the tip is just the event; event "CPI" with values "3.1" gives two lines, CPI
    // above 3.1.
    QString EventTip() const { return _values.isEmpty() ? _event : _event + u'\n' + _values; }
    bool HasDetail() const { return !_detail.isEmpty(); }
    bool IsExpanded() const { return _isExpanded; }
    void SetIsExpanded(bool value) {
        // Writing the same value emits nothing, which keeps a two-way binding from looping.
        if (_isExpanded == value)
            return;
        // Stored before the signal, so a handler that reads the property gets the new state.
        _isExpanded = value;
        emit IsExpandedChanged();
    }

signals:
    void IsExpandedChanged();

private:
    QString _time, _ccy, _values;
    QDateTime _at;
    bool _isPast = false;
    bool _isNext = false;
    QString _event, _impact, _detail;
    bool _isExpanded = false;
};

}  // namespace ondel::app
