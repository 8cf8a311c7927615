#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// The order ticket as the chart's one-click strip sees it: prices, the typed lot size, the trading state and
// why a one-click trade is blocked. The strip reads it and edits the volume; it never sends an order itself.
// Every member announces its changes through its own signal, so a binding follows whichever one it reads.
class IOneClickTicket : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("an order ticket")
    Q_PROPERTY(QString symbol READ Symbol NOTIFY SymbolChanged FINAL)
    Q_PROPERTY(QString sellText READ SellText NOTIFY SellTextChanged FINAL)
    Q_PROPERTY(QString buyText READ BuyText NOTIFY BuyTextChanged FINAL)
    Q_PROPERTY(QString volume READ Volume WRITE SetVolume NOTIFY VolumeChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(bool canOpen READ CanOpen NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString tradingNotice READ TradingNotice NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool oneClickCanBuy READ OneClickCanBuy NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool oneClickCanSell READ OneClickCanSell NOTIFY GatesChanged FINAL)
    Q_PROPERTY(QString oneClickNotice READ OneClickNotice NOTIFY GatesChanged FINAL)
    Q_PROPERTY(bool quoteStale READ QuoteStale NOTIFY GatesChanged FINAL)
public:
    using QObject::QObject;
    ~IOneClickTicket() override;

    virtual QString Symbol() const = 0;
    virtual QString SellText() const = 0;
    virtual QString BuyText() const = 0;
    // The lot size as typed; writing it makes the ticket read the size again.
    virtual QString Volume() const = 0;
    virtual void SetVolume(const QString& value) = 0;
    // One lot step down (-1) or up (+1) within the symbol's lot limits, written back in the lot format.
    virtual void StepVolume(int direction) = 0;
    // Brings a typed size back to a valid one within the lot limits; a valid text stays as typed.
    virtual void EnsureVolume() = 0;
    Q_INVOKABLE void stepVolume(int direction) { StepVolume(direction); }
    Q_INVOKABLE void ensureVolume() { EnsureVolume(); }
    virtual QString Error() const = 0;
    virtual bool CanOpen() const = 0;
    virtual QString TradingNotice() const = 0;
    virtual bool OneClickCanBuy() const = 0;
    virtual bool OneClickCanSell() const = 0;
    // Why a one-click trade is blocked; empty when nothing blocks.
    virtual QString OneClickNotice() const = 0;
    virtual bool QuoteStale() const = 0;

signals:
    void SymbolChanged();
    void SellTextChanged();
    void BuyTextChanged();
    void VolumeChanged();
    void ErrorChanged();
    // The trading state, the quote's freshness or a side's blocking text changed.
    void GatesChanged();
};

}  // namespace ondel::app
