/*
 * Holds the display texts and two flags of a tape item and tells QML about real changes only. The
 * setters all go through Set, which compares, stores and then signals. The colour has no field of
 * its own: it is worked out from the two flags on each read, so the setters of those flags also
 * announce the colour.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace ondel::app {

// One item of the ticker tape: symbol, price and change, coloured by direction, greyed while stale.
class TapeItemViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(QString symbol READ Symbol WRITE SetSymbol NOTIFY SymbolChanged FINAL)
    Q_PROPERTY(QString price READ Price WRITE SetPrice NOTIFY PriceChanged FINAL)
    Q_PROPERTY(QString change READ Change WRITE SetChange NOTIFY ChangeChanged FINAL)
    Q_PROPERTY(bool isUp READ IsUp WRITE SetIsUp NOTIFY IsUpChanged FINAL)
    Q_PROPERTY(bool isStale READ IsStale WRITE SetIsStale NOTIFY IsStaleChanged FINAL)
    Q_PROPERTY(QString changeColor READ ChangeColor NOTIFY ChangeColorChanged FINAL)
public:
    // Fills the fields directly, so no signals are sent; a new item starts as not stale.
    TapeItemViewModel(const QString& symbol, const QString& price, const QString& change, bool isUp, QObject* parent = nullptr)
        : QObject(parent), _symbol(symbol), _price(price), _change(change), _isUp(isUp) {}

    QString Symbol() const { return _symbol; }
    void SetSymbol(const QString& v) { Set(_symbol, v, &TapeItemViewModel::SymbolChanged, false); }
    QString Price() const { return _price; }
    void SetPrice(const QString& v) { Set(_price, v, &TapeItemViewModel::PriceChanged, false); }
    QString Change() const { return _change; }
    void SetChange(const QString& v) { Set(_change, v, &TapeItemViewModel::ChangeChanged, false); }
    bool IsUp() const { return _isUp; }
    void SetIsUp(bool v) { Set(_isUp, v, &TapeItemViewModel::IsUpChanged, true); }
    bool IsStale() const { return _isStale; }
    void SetIsStale(bool v) { Set(_isStale, v, &TapeItemViewModel::IsStaleChanged, true); }
    QString ChangeColor() const {
        // Stale wins over direction: a rising item reads "pup", turns to "stale" when marked, and
        // returns to "pup" afterwards because _isUp is kept.
        return _isStale ? QStringLiteral("stale") : _isUp ? QStringLiteral("pup") : QStringLiteral("pdown");
    }

signals:
    void SymbolChanged();
    void PriceChanged();
    void ChangeChanged();
    void IsUpChanged();
    void IsStaleChanged();
    void ChangeColorChanged();

private:
    template <typename T>
    void Set(T& field, const T& value, void (TapeItemViewModel::*own)(), bool colours) {
        // An equal value ends here, so repeated quotes with the same text cause no binding
        // updates.
        if (field == value)
            return;
        // Stored before either signal, so a handler that reads back gets the new value and the new
        // colour.
        field = value;
        // Sent even when the colour name stays the same, as when the direction flips on a stale
        // item.
        if (colours)
            emit ChangeColorChanged();
        emit(this->*own)();
    }

    QString _symbol, _price, _change;
    bool _isUp = false;
    bool _isStale = false;
};

}  // namespace ondel::app
