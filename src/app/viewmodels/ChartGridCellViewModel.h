/*
 * Holds one grid cell's display state for QML and announces its changes. The plain setters hand
 * their field, the new value and a signal to one private template, which stores and emits when the
 * value differs. The symbol search works on two lists: the available symbols are set from outside,
 * and a filter call rebuilds the shown ones from them. The displayed symbol label is not stored
 * but built from the symbol when read, so it shares that property's signal.
 */
#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <utility>

namespace ondel::app {

// One cell of the 2x2 chart grid: what it shows, its header texts, its load status and the symbols its search
// list offers.
class ChartGridCellViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made in C++")
    Q_PROPERTY(int index READ Index CONSTANT FINAL)
    Q_PROPERTY(QStringList availableSymbols READ AvailableSymbols NOTIFY AvailableSymbolsChanged FINAL)
    Q_PROPERTY(QStringList shownSymbols READ ShownSymbols NOTIFY ShownSymbolsChanged FINAL)
    Q_PROPERTY(QString symbolLabel READ SymbolLabel NOTIFY SymbolChanged FINAL)
    Q_PROPERTY(QString symbol READ Symbol WRITE SetSymbol NOTIFY SymbolChanged FINAL)
    Q_PROPERTY(QString timeframe READ Timeframe WRITE SetTimeframe NOTIFY TimeframeChanged FINAL)
    Q_PROPERTY(int digits READ Digits WRITE SetDigits NOTIFY DigitsChanged FINAL)
    Q_PROPERTY(bool isFocused READ IsFocused WRITE SetIsFocused NOTIFY IsFocusedChanged FINAL)
    Q_PROPERTY(QString priceText READ PriceText WRITE SetPriceText NOTIFY PriceTextChanged FINAL)
    Q_PROPERTY(bool priceLive READ PriceLive WRITE SetPriceLive NOTIFY PriceLiveChanged FINAL)
    Q_PROPERTY(QString highLowText READ HighLowText WRITE SetHighLowText NOTIFY HighLowTextChanged FINAL)
    Q_PROPERTY(QString status READ Status WRITE SetStatus NOTIFY StatusChanged FINAL)
    Q_PROPERTY(bool isLastKnown READ IsLastKnown WRITE SetIsLastKnown NOTIFY IsLastKnownChanged FINAL)
public:
    // The chips of a cell, in order: code and label. A cell offers no weekly chip.
    static const QList<std::pair<QString, QString>>& Timeframes();

    // The index is fixed here, which is what lets its property be CONSTANT. Without a parent the
    // cell belongs to whoever created it.
    explicit ChartGridCellViewModel(int index = 0, QObject* parent = nullptr) : QObject(parent), _index(index) {}

    int Index() const { return _index; }
    QStringList AvailableSymbols() const { return _availableSymbols; }
    // Leaves the shown list untouched. Run FilterSymbols after a new list is set, or the search
    // keeps offering the symbols of the previous one.
    void SetAvailableSymbols(const QStringList& v) { Set(_availableSymbols, v, &ChartGridCellViewModel::AvailableSymbolsChanged); }
    QStringList ShownSymbols() const { return _shownSymbols; }
    // "EURUSD  ▾", or "--  ▾" without a symbol.
    QString SymbolLabel() const;
    // The search list: every available symbol holding the query, ignoring case, in their order; all for "".
    Q_INVOKABLE void filterSymbols(const QString& query) { FilterSymbols(query.trimmed()); }
    // Matches the query as given, spaces included; the QML entry above trims it first. With
    // EURUSD, GBPJPY and USDJPY available, "usd" keeps EURUSD and USDJPY, while a direct call with
    // " usd" keeps none.
    void FilterSymbols(const QString& query);

    QString Symbol() const { return _symbol; }
    // The signal also refreshes symbolLabel, which is derived from this field and has no signal of
    // its own.
    void SetSymbol(const QString& v) { Set(_symbol, v, &ChartGridCellViewModel::SymbolChanged); }
    QString Timeframe() const { return _timeframe; }
    // Takes the text as it comes, without checking it against the codes in Timeframes().
    void SetTimeframe(const QString& v) { Set(_timeframe, v, &ChartGridCellViewModel::TimeframeChanged); }
    int Digits() const { return _digits; }
    void SetDigits(int v) { Set(_digits, v, &ChartGridCellViewModel::DigitsChanged); }
    bool IsFocused() const { return _isFocused; }
    void SetIsFocused(bool v) { Set(_isFocused, v, &ChartGridCellViewModel::IsFocusedChanged); }
    QString PriceText() const { return _priceText; }
    void SetPriceText(const QString& v) { Set(_priceText, v, &ChartGridCellViewModel::PriceTextChanged); }
    bool PriceLive() const { return _priceLive; }
    void SetPriceLive(bool v) { Set(_priceLive, v, &ChartGridCellViewModel::PriceLiveChanged); }
    QString HighLowText() const { return _highLowText; }
    void SetHighLowText(const QString& v) { Set(_highLowText, v, &ChartGridCellViewModel::HighLowTextChanged); }
    QString Status() const { return _status; }
    void SetStatus(const QString& v) { Set(_status, v, &ChartGridCellViewModel::StatusChanged); }
    // The cell shows the candles saved at the last session, not live ones.
    bool IsLastKnown() const { return _isLastKnown; }
    void SetIsLastKnown(bool v) { Set(_isLastKnown, v, &ChartGridCellViewModel::IsLastKnownChanged); }

signals:
    void AvailableSymbolsChanged();
    void ShownSymbolsChanged();
    void SymbolChanged();
    void TimeframeChanged();
    void DigitsChanged();
    void IsFocusedChanged();
    void PriceTextChanged();
    void PriceLiveChanged();
    void HighLowTextChanged();
    void StatusChanged();
    void IsLastKnownChanged();

private:
    // T is deduced from both the field and the value, so the two must have exactly the same type.
    // The last argument names the signal that belongs to the field.
    template <typename T>
    void Set(T& field, const T& value, void (ChartGridCellViewModel::*changed)()) {
        // Stops repeated writes from waking the bindings. A null and an empty QString compare
        // equal, so swapping one for the other is silent.
        if (field == value)
            return;
        // Stored before the signal goes out, because directly connected slots read the getter
        // while the emit is still running.
        field = value;
        // The parentheses around this->*changed are required: a call binds tighter than ->*.
        emit(this->*changed)();
    }

    int _index = 0;
    QStringList _availableSymbols;
    // Empty until the first FilterSymbols call, even when symbols are already available.
    QStringList _shownSymbols;
    QString _symbol;
    // A code from Timeframes(), not its label: "H1" is the chip shown as "1H".
    QString _timeframe = QStringLiteral("H1");
    int _digits = 5;
    bool _isFocused = false;
    QString _priceText;
    bool _priceLive = false;
    QString _highLowText;
    QString _status;
    bool _isLastKnown = false;
};

}  // namespace ondel::app
