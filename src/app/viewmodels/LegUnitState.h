#pragma once

#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QString>

namespace ondel::app {

// The unit (pips, price or money amount) of one stop-loss or take-profit box of a dialog or an inline
// editor. Money is refused while the amount-support table or the owner gives a reason.
class LegUnitState : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by a dialog")
    Q_PROPERTY(bool visible READ Visible NOTIFY ReasonChanged FINAL)
    Q_PROPERTY(QString reason READ Reason NOTIFY ReasonChanged FINAL)
    Q_PROPERTY(bool amountEnabled READ AmountEnabled NOTIFY ReasonChanged FINAL)
    Q_PROPERTY(QString amountTip READ AmountTip NOTIFY ReasonChanged FINAL)
    Q_PROPERTY(int unit READ UnitValue NOTIFY UnitChanged FINAL)
    Q_PROPERTY(bool isPrice READ IsPrice NOTIFY UnitChanged FINAL)
    Q_PROPERTY(bool isPips READ IsPips NOTIFY UnitChanged FINAL)
    Q_PROPERTY(bool isAmount READ IsAmount NOTIFY UnitChanged FINAL)
public:
    static inline const QString MoneyTip =
        QStringLiteral("Money in the account currency: the position closes when its floating P/L reaches it");

    explicit LegUnitState(trading::AmountSupport* support = nullptr, const QString& scope = trading::AmountSupport::TerminalScope,
                          QObject* parent = nullptr);

    trading::AmountSupport* Support() const { return _support; }
    QString Scope() const { return _scope; }
    void SetScope(const QString& scope) { _scope = scope; }
    QString ExtraReason() const { return _extraReason; }
    void SetExtraReason(const QString& reason);
    bool Visible() const { return _support->Proven(); }
    QString Reason() const;
    bool AmountEnabled() const { return Reason().isEmpty(); }
    QString AmountTip() const;
    bool IsPrice() const { return _unit == trading::SlTpUnit::Price; }
    bool IsPips() const { return _unit == trading::SlTpUnit::Pips; }
    bool IsAmount() const { return _unit == trading::SlTpUnit::Amount; }
    trading::SlTpUnit Unit() const { return _unit; }
    int UnitValue() const { return static_cast<int>(_unit); }

    // The user's choice; false when money is refused.
    Q_INVOKABLE bool pick(int unit) { return Pick(static_cast<trading::SlTpUnit>(unit)); }
    bool Pick(trading::SlTpUnit unit);
    // A unit the owner decided itself: no UnitChangedByUser.
    void Follow(trading::SlTpUnit unit);
    QString Watermark(const QString& label, const QString& currency) const;
    void Refresh() { emit ReasonChanged(); }

signals:
    void UnitChanged();
    void ReasonChanged();
    void UnitChangedByUser();

private:
    trading::AmountSupport* _support;
    QString _scope;
    QString _extraReason;
    trading::SlTpUnit _unit = trading::SlTpUnit::Price;
};

}  // namespace ondel::app
