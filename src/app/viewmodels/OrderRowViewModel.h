/*
 * Exposes one order to QML as a set of read-only properties backed by getters over a copied
 * record. Each property is CONSTANT, so there is no change signal: a binding will not read again,
 * and an order that changed needs a new row object. SameFace lets an owner compare two rows before
 * replacing one.
 */
#pragma once

#include "app/viewmodels/TableLayout.h"
#include "shared/api/records/OrderInfo.h"

#include <QObject>

#include <memory>

namespace ondel::app {

// One order of the pending-orders or all-orders table; its record is fixed for its life.
class OrderRowViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* layout READ LayoutObject CONSTANT FINAL)
    Q_PROPERTY(QString id READ Id CONSTANT FINAL)
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(bool isBuy READ IsBuy CONSTANT FINAL)
    Q_PROPERTY(QString status READ Status CONSTANT FINAL)
    Q_PROPERTY(QString shortId READ ShortId CONSTANT FINAL)
    Q_PROPERTY(QString type READ Type CONSTANT FINAL)
    Q_PROPERTY(QString lots READ Lots CONSTANT FINAL)
    Q_PROPERTY(QString price READ Price CONSTANT FINAL)
    Q_PROPERTY(QString sl READ Sl CONSTANT FINAL)
    Q_PROPERTY(QString tp READ Tp CONSTANT FINAL)
    Q_PROPERTY(bool slIsAmount READ SlIsAmount CONSTANT FINAL)
    Q_PROPERTY(bool tpIsAmount READ TpIsAmount CONSTANT FINAL)
    Q_PROPERTY(QString slPlain READ Sl CONSTANT FINAL)
    Q_PROPERTY(QString tpPlain READ Tp CONSTANT FINAL)
    Q_PROPERTY(QString slAmt READ SlAmt CONSTANT FINAL)
    Q_PROPERTY(QString tpAmt READ TpAmt CONSTANT FINAL)
    Q_PROPERTY(QString slTip READ SlTip CONSTANT FINAL)
    Q_PROPERTY(QString tpTip READ TpTip CONSTANT FINAL)
    Q_PROPERTY(QString statusText READ StatusText CONSTANT FINAL)
    Q_PROPERTY(QString filled READ Filled CONSTANT FINAL)
    Q_PROPERTY(QString created READ Created CONSTANT FINAL)
    Q_PROPERTY(bool isPending READ IsPending CONSTANT FINAL)
    Q_PROPERTY(bool isRequoted READ IsRequoted CONSTANT FINAL)
    Q_PROPERTY(bool canModify READ CanModify CONSTANT FINAL)
    Q_PROPERTY(QString offeredPrice READ OfferedPrice CONSTANT FINAL)
    Q_PROPERTY(QString acceptLabel READ AcceptLabel CONSTANT FINAL)
    Q_PROPERTY(QString tooltip READ Tooltip CONSTANT FINAL)
public:
    // The record is copied into the row, so the caller's object may go away afterwards.
    explicit OrderRowViewModel(const api::OrderInfo& info, std::shared_ptr<TableLayout> layout = nullptr, QObject* parent = nullptr);

    // The reference points into this row and is valid only while the row lives.
    const api::OrderInfo& Info() const { return _info; }
    const std::shared_ptr<TableLayout>& Layout() const { return _layout; }
    // A borrowed pointer for QML; the shared pointer in the row keeps the layout alive, so nobody
    // may delete it through this.
    QObject* LayoutObject() const { return _layout.get(); }

    QString Id() const { return _info.Id; }
    QString Symbol() const { return _info.Symbol; }
    bool IsBuy() const { return _info.IsBuy; }
    QString Status() const { return _info.Status; }
    QString ShortId() const;
    QString Type() const { return _info.TypeLabel(); }
    QString Lots() const;
    QString Price() const;
    // Sl and Tp share Level, which picks the leg by its flag. The slPlain and tpPlain properties
    // read these same getters, so they match sl and tp.
    QString Sl() const { return Level(true); }
    QString Tp() const { return Level(false); }
    // Constantly false, as is TpIsAmount, because Sl and Tp return a price level even when the
    // order stores its leg as money.
    bool SlIsAmount() const { return false; }
    bool TpIsAmount() const { return false; }
    QString SlAmt() const;
    QString TpAmt() const;
    QString SlTip() const;
    QString TpTip() const;
    QString StatusText() const;
    QString Filled() const;
    QString Created() const;
    bool IsPending() const;
    bool IsRequoted() const;
    bool CanModify() const;
    QString OfferedPrice() const;
    QString AcceptLabel() const;
    QString Tooltip() const;
    // The same order drawn the same way: its texts that follow the zone, the account's currency and the rates
    // included.
    bool SameFace(const OrderRowViewModel& other) const;

private:
    QString Level(bool isSl) const;

    api::OrderInfo _info;
    // Shared with whoever else holds the layout, and part of what SameFace compares.
    std::shared_ptr<TableLayout> _layout;
};

}  // namespace ondel::app
