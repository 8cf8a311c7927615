/*
 * Declares a row object that QML binds to, with change signals for all but its fixed label. C++
 * usually writes value and colour together through Set, and the stale flag then decides whether
 * the given colour or "stale" is displayed. Unit and its padded form share one field, so SetUnit
 * raises a signal for both.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace ondel::app {

// One labelled figure of the account panel, with its unit and colour key (overlaid "stale" while stale).
class AccRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
    Q_PROPERTY(QString value READ Value WRITE SetValue NOTIFY ValueChanged FINAL)
    Q_PROPERTY(QString unit READ Unit WRITE SetUnit NOTIFY UnitChanged FINAL)
    Q_PROPERTY(QString unitText READ UnitText NOTIFY UnitTextChanged FINAL)
    Q_PROPERTY(QString note READ Note WRITE SetNote NOTIFY NoteChanged FINAL)
    Q_PROPERTY(bool shown READ Shown WRITE SetShown NOTIFY ShownChanged FINAL)
    Q_PROPERTY(QString colorKey READ ColorKey WRITE SetColorKey NOTIFY ColorKeyChanged FINAL)
public:
    explicit AccRowViewModel(const QString& label, QObject* parent = nullptr) : QObject(parent), _label(label) {}

    void Set(const QString& value, const QString& colorKey);

    QString Label() const { return _label; }
    QString Value() const { return _value; }
    void SetValue(const QString& value);
    QString Unit() const { return _unit; }
    void SetUnit(const QString& value);
    // The leading space is part of the text, so an empty unit leaves no gap behind the value:
    // "USD" gives " USD", an empty unit gives an empty text.
    QString UnitText() const { return _unit.isEmpty() ? QString() : u' ' + _unit; }
    QString Note() const { return _note; }
    void SetNote(const QString& value);
    bool Shown() const { return _shown; }
    void SetShown(bool value);
    QString ColorKey() const { return _colorKey; }
    void SetColorKey(const QString& value);
    QString LiveColorKey() const { return _liveColorKey; }
    // Changes no displayed colour and raises no signal; a caller that wants the colour seen now
    // must also call SetColorKey.
    void SetLiveColorKey(const QString& value) { _liveColorKey = value; }
    bool Stale() const { return _stale; }
    void SetStale(bool value);

signals:
    void ValueChanged();
    void UnitChanged();
    void UnitTextChanged();
    void NoteChanged();
    void ShownChanged();
    void ColorKeyChanged();

private:
    QString _label;
    QString _value;
    QString _unit;
    QString _note;
    bool _shown = true;
    QString _colorKey = QStringLiteral("default");
    QString _liveColorKey = QStringLiteral("default");
    bool _stale = false;
};

}  // namespace ondel::app
