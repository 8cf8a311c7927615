/*
 * Holds what the new-order card displays and the order it is about to send, without deciding
 * anything itself. The card's controller prepares an order through the ticket, parks it as
 * pending, fills the confirmation texts, and later writes the result. Displayed fields notify QML
 * when they change; the pending order does not, since it is meant for C++ callers alone.
 */
#pragma once

#include "app/viewmodels/OrderTicketViewModel.h"
#include "app/viewmodels/ValueListModel.h"
#include "shared/trading/ticket/PreparedOrder.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <memory>
#include <optional>

namespace ondel::app {

// The new-order card: its own order ticket, the symbol choices, a side prefilled by the opener, and the
// confirmation and result texts. The card places through the terminal service.
class NewOrderViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by its card")
    Q_PROPERTY(ondel::app::OrderTicketViewModel* ticket READ Ticket CONSTANT FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* symbols READ SymbolsModel CONSTANT FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible WRITE SetConfirmVisible NOTIFY ConfirmVisibleChanged FINAL)
    Q_PROPERTY(QString confirmTitle READ ConfirmTitle WRITE SetConfirmTitle NOTIFY ConfirmTitleChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail WRITE SetConfirmDetail NOTIFY ConfirmDetailChanged FINAL)
    Q_PROPERTY(QString result READ Result WRITE SetResult NOTIFY ResultChanged FINAL)
    Q_PROPERTY(bool resultOk READ ResultOk WRITE SetResultOk NOTIFY ResultOkChanged FINAL)
    Q_PROPERTY(QString prefillSide READ PrefillSide WRITE SetPrefillSide NOTIFY PrefillSideChanged FINAL)
    Q_PROPERTY(bool hasPrefillSide READ HasPrefillSide NOTIFY HasPrefillSideChanged FINAL)
    Q_PROPERTY(QString prefillText READ PrefillText NOTIFY PrefillTextChanged FINAL)
public:
    // The card's own ticket, made by whoever opens the card; this model owns it.
    explicit NewOrderViewModel(std::unique_ptr<OrderTicketViewModel> ticket, QObject* parent = nullptr);

    // The model keeps ownership; the pointer is valid only as long as the model lives.
    OrderTicketViewModel* Ticket() const { return _ticket.get(); }
    // The prepared order waiting for confirmation.
    const std::optional<trading::PreparedOrder>& Pending() const { return _pending; }
    // Emits nothing, so showing or hiding the confirmation is a separate call. Passing
    // std::nullopt drops the waiting order.
    void SetPending(std::optional<trading::PreparedOrder> order) { _pending = std::move(order); }
    ValueList<QString>& Symbols() { return _symbols; }
    // The same object that Symbols() returns, seen through its base type for QML. It is a member
    // of this model and must not be deleted by the receiver.
    ValueListModel* SymbolsModel() { return &_symbols; }
    bool ConfirmVisible() const { return _confirmVisible; }
    void SetConfirmVisible(bool v) { Set(_confirmVisible, v, &NewOrderViewModel::ConfirmVisibleChanged); }
    QString ConfirmTitle() const { return _confirmTitle; }
    void SetConfirmTitle(const QString& v) { Set(_confirmTitle, v, &NewOrderViewModel::ConfirmTitleChanged); }
    QString ConfirmDetail() const { return _confirmDetail; }
    void SetConfirmDetail(const QString& v) { Set(_confirmDetail, v, &NewOrderViewModel::ConfirmDetailChanged); }
    QString Result() const { return _result; }
    void SetResult(const QString& v) { Set(_result, v, &NewOrderViewModel::ResultChanged); }
    bool ResultOk() const { return _resultOk; }
    void SetResultOk(bool v) { Set(_resultOk, v, &NewOrderViewModel::ResultOkChanged); }
    QString PrefillSide() const { return _prefillSide; }
    // Defined apart from the other setters because HasPrefillSide and PrefillText depend on the
    // side and need their own signals.
    void SetPrefillSide(const QString& v);
    bool HasPrefillSide() const { return !_prefillSide.isEmpty(); }
    QString PrefillText() const;

signals:
    void ConfirmVisibleChanged();
    void ConfirmTitleChanged();
    void ConfirmDetailChanged();
    void ResultChanged();
    void ResultOkChanged();
    void PrefillSideChanged();
    void HasPrefillSideChanged();
    void PrefillTextChanged();

private:
    // The field is written before the signal goes out, so handlers read the new value; an equal
    // value is ignored.
    template <typename T>
    void Set(T& field, const T& value, void (NewOrderViewModel::*own)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }

    std::unique_ptr<OrderTicketViewModel> _ticket;
    // Empty when nothing awaits confirmation.
    std::optional<trading::PreparedOrder> _pending;
    ValueList<QString> _symbols;
    bool _confirmVisible = false;
    QString _confirmTitle, _confirmDetail, _result;
    // Starts true, so an empty result does not read as a failure.
    bool _resultOk = true;
    // An empty string means that no side was prefilled.
    QString _prefillSide;
};

}  // namespace ondel::app
