/*
 * Exposes a transaction record to QML as constant properties, next to the layout its table uses.
 * No setter or signal exists, so a changed record needs a new row object. Without a layout
 * argument, the row takes the one from TableLayout::Balance().
 */
#pragma once

#include "app/viewmodels/TableLayout.h"
#include "shared/api/records/TransactionRow.h"

#include <QObject>
#include <QVariant>

#include <memory>

namespace ondel::app {

// One balance transaction of the balance table; its record is fixed for its life.
class TransactionRowViewModel : public QObject {
    Q_OBJECT
    Q_PROPERTY(QObject* layout READ LayoutObject CONSTANT FINAL)
    Q_PROPERTY(QString dateText READ DateText CONSTANT FINAL)
    Q_PROPERTY(QString typeLabel READ TypeLabel CONSTANT FINAL)
    Q_PROPERTY(QString amountText READ AmountText CONSTANT FINAL)
    Q_PROPERTY(QVariant creditUp READ CreditUpValue CONSTANT FINAL)
    Q_PROPERTY(QString reason READ Reason CONSTANT FINAL)
    Q_PROPERTY(QString status READ Status CONSTANT FINAL)
public:
    explicit TransactionRowViewModel(const api::TransactionRow& info, std::shared_ptr<TableLayout> layout = nullptr,
                                     QObject* parent = nullptr);

    const api::TransactionRow& Info() const { return _info; }
    // A plain pointer for QML bindings; _layout keeps the object alive as long as this row exists.
    QObject* LayoutObject() const { return _layout.get(); }
    QString DateText() const;
    QString TypeLabel() const { return _info.Label(); }
    QString AmountText() const;
    std::optional<bool> CreditUp() const;
    // The same answer as CreditUp in a form QML can read: true, false or undefined.
    QVariant CreditUpValue() const;
    QString Reason() const { return _info.Note; }
    QString Status() const { return _info.Status; }

private:
    // A copy, so the row does not depend on the lifetime of the record passed in.
    api::TransactionRow _info;
    std::shared_ptr<TableLayout> _layout;
};

}  // namespace ondel::app
