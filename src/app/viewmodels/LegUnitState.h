#pragma once

#include "shared/trading/ticket/AmountSupport.h"
#include "shared/trading/ticket/SlTpValidation.h"

#include <QObject>
#include <QString>

namespace ondel::app {

// The unit (pips, price or money amount) of one stop-loss or take-profit field. Amount is refused while
// the amount-support table gives a reason for the scope.
class LegUnitState : public QObject {
    Q_OBJECT
    Q_PROPERTY(int unit READ UnitValue NOTIFY UnitChanged FINAL)
    Q_PROPERTY(QString reason READ Reason NOTIFY ReasonChanged FINAL)
public:
    explicit LegUnitState(trading::AmountSupport* support = nullptr, const QString& scope = trading::AmountSupport::TerminalScope,
                          QObject* parent = nullptr);

    trading::SlTpUnit Unit() const { return _unit; }
    int UnitValue() const { return static_cast<int>(_unit); }
    // Set by code: raises the change notifications but not UnitChangedByUser.
    void SetUnit(trading::SlTpUnit unit);
    QString Reason() const;
    void SetExtraReason(const QString& reason);
    // The user's choice; false when refused.
    Q_INVOKABLE bool pick(int unit) { return Pick(static_cast<trading::SlTpUnit>(unit)); }
    bool Pick(trading::SlTpUnit unit);
    QString Watermark(const QString& label, const QString& currency) const;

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
