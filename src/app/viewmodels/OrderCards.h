#pragma once

#include "app/viewmodels/ModifyAllViewModel.h"
#include "app/viewmodels/ModifyOrderViewModel.h"
#include "app/viewmodels/ModifyPositionViewModel.h"
#include "app/viewmodels/NewOrderViewModel.h"
#include "app/viewmodels/TicketActions.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

namespace ondel::app {

// What the order and position cards do beyond their view models: prepare, confirm when asked, send
// through the trade calls and word the outcome. A card never sends twice: while its own send runs
// its send buttons are off and a second press prepares nothing.

class NewOrderCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the main window")
    Q_PROPERTY(ondel::app::NewOrderViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(QString title READ Title CONSTANT FINAL)
    Q_PROPERTY(bool sending READ Sending NOTIFY SendingChanged FINAL)
public:
    // A side other than exactly "BUY" or "SELL" counts as none.
    NewOrderCard(TicketActions& actions, std::unique_ptr<NewOrderViewModel> vm, const QString& side, QObject* parent = nullptr);

    NewOrderViewModel* Vm() const { return _vm.get(); }
    QString Title() const;
    bool Sending() const { return _sending; }

    Q_INVOKABLE bool submit(const QString& side) { return Submit(side); }
    bool Submit(const QString& side);
    // Enter: submits the side the card was opened for, unless the confirmation shows.
    Q_INVOKABLE bool enterPressed();
    Q_INVOKABLE void confirmOk() { AcceptAsync(); }
    Q_INVOKABLE void confirmCancel();
    // The form's symbol pick: the opener binds the ticket to that symbol again (terms and quote at once).
    Q_INVOKABLE void pickSymbol(const QString& symbol);
    QCoro::Task<> AcceptAsync();

    std::function<void(const QString& symbol)> SymbolPicked;

signals:
    void SendingChanged();

private:
    void SetSending(bool value, const QString& side);

    TicketActions& _actions;
    std::unique_ptr<NewOrderViewModel> _vm;
    bool _sending = false;
};

// Shared by the position and order cards: one send waiting for confirmation or about to run.
using PendingSend = std::function<QCoro::Task<ActionOutcome>()>;

class ModifyPositionCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the main window")
    Q_PROPERTY(ondel::app::ModifyPositionViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(bool sending READ Sending NOTIFY SendingChanged FINAL)
public:
    ModifyPositionCard(TicketActions& actions, std::unique_ptr<ModifyPositionViewModel> vm, QObject* parent = nullptr);

    ModifyPositionViewModel* Vm() const { return _vm.get(); }
    bool Sending() const { return _sending; }

    Q_INVOKABLE bool modify();
    Q_INVOKABLE bool closePosition();
    Q_INVOKABLE void pct(int percent);
    Q_INVOKABLE void clearLeg(const QString& tag);
    Q_INVOKABLE void confirmOk() { AcceptAsync(); }
    Q_INVOKABLE void confirmCancel();
    QCoro::Task<> AcceptAsync();
    // The lots a percentage button writes: on the lot grid, at least the minimum, at most the volume.
    static double PctLots(int percent, double volume, double minLot, double lotStep);

signals:
    void SendingChanged();
    // A send succeeded: the card no longer holds unsaved input.
    void sent();

private:
    void Queue(bool ask, const QString& title, const QString& detail, const QString& button, PendingSend action);
    void SetSending(bool value);

    TicketActions& _actions;
    std::unique_ptr<ModifyPositionViewModel> _vm;
    PendingSend _pending;
    bool _sending = false;
};

class ModifyOrderCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the main window")
    Q_PROPERTY(ondel::app::ModifyOrderViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(bool sending READ Sending NOTIFY SendingChanged FINAL)
public:
    ModifyOrderCard(TicketActions& actions, std::unique_ptr<ModifyOrderViewModel> vm, QObject* parent = nullptr);

    ModifyOrderViewModel* Vm() const { return _vm.get(); }
    bool Sending() const { return _sending; }

    Q_INVOKABLE bool modify();
    Q_INVOKABLE void clearLeg(const QString& tag);
    QCoro::Task<> AcceptAsync();

signals:
    void SendingChanged();
    // The change went through: the card closes without asking.
    void sent();

private:
    TicketActions& _actions;
    std::unique_ptr<ModifyOrderViewModel> _vm;
    std::optional<ModifyOrderViewModel::Edit> _pending;
    bool _sending = false;
};

class ModifyAllCard : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened by the main window")
    Q_PROPERTY(ondel::app::ModifyAllViewModel* vm READ Vm CONSTANT FINAL)
    Q_PROPERTY(QString removeQuestion READ RemoveQuestionText NOTIFY RemoveQuestionChanged FINAL)
public:
    ModifyAllCard(TicketActions& actions, std::unique_ptr<ModifyAllViewModel> vm, QObject* parent = nullptr);

    ModifyAllViewModel* Vm() const { return _vm.get(); }
    // The open removal question; empty when none is open.
    QString RemoveQuestionText() const { return _question; }

    Q_INVOKABLE void apply() { ApplyAsync(); }
    Q_INVOKABLE void acceptRemove();
    Q_INVOKABLE void cancelRemove();
    QCoro::Task<> ApplyAsync();
    QCoro::Task<> SendAsync(ModifyAllViewModel::Prepared plan);

signals:
    void RemoveQuestionChanged();
    // The answer came and the form gave way to the results: the card holds no unsaved input.
    void applied();

private:
    TicketActions& _actions;
    std::unique_ptr<ModifyAllViewModel> _vm;
    std::optional<ModifyAllViewModel::Prepared> _plan;
    QString _question;
};

}  // namespace ondel::app
