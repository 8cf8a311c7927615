/*
 * Declares the price-alerts card and its rows for QML. A row is a fixed view of one alert record
 * and passes its cancel request up to the card, which asks and sends. The card groups its
 * properties under four signals, for form, list, confirmation and result, so one emit refreshes a
 * whole group. Actions are stored as functions returning a coroutine, which lets the confirmation
 * panel hold either kind without knowing what it does.
 */
#pragma once

#include "app/viewmodels/DialogServices.h"
#include "app/viewmodels/ObjectListModel.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <functional>

namespace ondel::app {

// One alert of the price-alerts card, read from its record.
class AlertRowViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the alerts card")
    Q_PROPERTY(QString symbol READ Symbol CONSTANT FINAL)
    Q_PROPERTY(QString conditionText READ ConditionText CONSTANT FINAL)
    Q_PROPERTY(QString priceText READ PriceText CONSTANT FINAL)
    Q_PROPERTY(QString status READ Status CONSTANT FINAL)
    Q_PROPERTY(bool isActive READ IsActive CONSTANT FINAL)
    Q_PROPERTY(QString when READ When CONSTANT FINAL)
public:
    explicit AlertRowViewModel(api::AlertInfo info, QObject* parent = nullptr) : QObject(parent), _info(std::move(info)) {}
    const api::AlertInfo& Info() const { return _info; }
    QString Symbol() const { return _info.Symbol; }
    QString ConditionText() const;
    QString PriceText() const;
    // A record without a status is shown as ACTIVE; this affects the text alone, while IsActive
    // asks the record.
    QString Status() const { return _info.Status.isEmpty() ? QStringLiteral("ACTIVE") : _info.Status; }
    bool IsActive() const { return _info.IsActive(); }
    QString Created() const;
    QString When() const;
    // The row's ✕ CANCEL: the card asks and sends.
    Q_INVOKABLE void cancel() { emit CancelRequested(); }

signals:
    // Carries no row number, since a row doesn't know its position; the card finds it from the
    // sender's pointer.
    void CancelRequested();

private:
    // Never changed after construction, which is what lets the row's properties be CONSTANT. A
    // changed alert appears as a new row.
    api::AlertInfo _info;
};

// The price-alerts card: the filtered list with its counts, the new-alert form and the cancel
// buttons, each action through the confirmation panel when the settings ask for it.
class AlertsViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QStringList symbols READ Symbols CONSTANT FINAL)
    Q_PROPERTY(QObject* rows READ RowModel CONSTANT FINAL)
    Q_PROPERTY(int symbolIndex READ SymbolIndex NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString symbol READ Symbol NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString condition READ Condition NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString price MEMBER _price NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString expires MEMBER _expires NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString hint READ Hint NOTIFY FormChanged FINAL)
    Q_PROPERTY(QString empty READ Empty NOTIFY ListChanged FINAL)
    Q_PROPERTY(QString counts READ Counts NOTIFY ListChanged FINAL)
    Q_PROPERTY(QString error READ Error NOTIFY ListChanged FINAL)
    Q_PROPERTY(QString filter READ Filter WRITE setFilter NOTIFY ListChanged FINAL)
    Q_PROPERTY(bool confirmVisible READ ConfirmVisible NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString confirmDetail READ ConfirmDetail NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString confirmButton READ ConfirmButton NOTIFY ConfirmChanged FINAL)
    Q_PROPERTY(QString result READ Result WRITE SetResult NOTIFY ResultChanged FINAL)
    Q_PROPERTY(bool resultOk READ ResultOk NOTIFY ResultChanged FINAL)
public:
    using Action = std::function<QCoro::Task<ActionOutcome>()>;
    using Clock = std::function<QDateTime()>;

    // An empty symbol means the chart's symbol, and an empty clock means the current UTC time. A
    // given price fills the form and also picks the condition.
    AlertsViewModel(AlertsService* service, const QString& symbol = {}, std::optional<double> price = std::nullopt,
                    Clock now = {}, QObject* parent = nullptr);

    static QString ConditionSymbol(const QString& condition);

    QStringList Symbols() const { return _symbols; }
    ObjectList<AlertRowViewModel>* Rows() { return &_rows; }
    QObject* RowModel() { return &_rows; }
    // Gives -1 when the chosen symbol is not among the candidates, so a selector bound to it shows
    // no choice.
    int SymbolIndex() const { return int(_symbols.indexOf(_symbol)); }
    QString Symbol() const { return _symbol; }
    QString Condition() const { return _condition; }
    QString Price() const { return _price; }
    QString Hint() const { return _hint; }
    QString Empty() const { return _empty; }
    QString Counts() const { return _counts; }
    QString Error() const { return _error; }
    QString Filter() const { return _filter; }
    bool ConfirmVisible() const { return _confirmVisible; }
    QString ConfirmDetail() const { return _confirmDetail; }
    QString ConfirmButton() const { return _confirmButton; }
    QString Result() const { return _result; }
    bool ResultOk() const { return _resultOk; }
    // The property's writer: it replaces the text and keeps the success flag, as QML sets the text
    // alone.
    void SetResult(const QString& text) { SetResult(text, _resultOk); }

    Q_INVOKABLE void setFilter(const QString& filter);
    Q_INVOKABLE void pickSymbol(const QString& symbol);
    Q_INVOKABLE void toggleCondition();
    Q_INVOKABLE void add();
    Q_INVOKABLE void cancelAlert(int row);
    Q_INVOKABLE void confirmOk();
    Q_INVOKABLE void confirmCancel();
    // Runs the waiting action, if there is one, after closing the panel. Queue calls it directly
    // when no confirmation is wanted.
    QCoro::Task<> AcceptAsync();
    // Replaces all row objects, so a row pointer must not be kept across this call.
    void Rebuild();

signals:
    // Also raised by QML's own writes to price and expires, which are bound straight to their
    // members.
    void FormChanged();
    void ListChanged();
    void ConfirmChanged();
    void ResultChanged();

private:
    int DigitsOf(const QString& symbol) const;
    void UpdateHint();
    // Takes over the action; the question and button text are used just when the panel opens.
    void Queue(const QString& question, const QString& button, Action action);
    void SetResult(const QString& text, bool ok);

    // Not owned, and turns null by itself when the service is destroyed.
    QPointer<AlertsService> _service;
    // Supplies the "now" against which the expiry text is read; the constructor makes sure it is
    // callable.
    Clock _now;
    QStringList _symbols;
    ObjectList<AlertRowViewModel> _rows;
    // The price is kept as typed and becomes a number in add(), so unfinished input can stand in
    // the field.
    QString _symbol, _condition = QStringLiteral("ABOVE"), _price, _expires, _hint, _empty, _counts, _error;
    QString _filter = QStringLiteral("ACTIVE");
    bool _confirmVisible = false;
    QString _confirmDetail, _confirmButton = QStringLiteral("CONFIRM");
    QString _result;
    bool _resultOk = true;
    // Empty when nothing waits for an answer; AcceptAsync and confirmCancel both clear it.
    Action _pending;
};

}  // namespace ondel::app
