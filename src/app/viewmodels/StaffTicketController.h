#pragma once

#include "app/viewmodels/IStaffOrderApi.h"
#include "app/viewmodels/OrderTicketViewModel.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ShellInfo.h"

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::app {

// Trades for one client account with the traders' own ticket: binds it to the account, its symbols and
// the staff member's shell, checks the role, asks for confirmation and sends through the staff order API.
// The server authorises every call again; these checks only spare a refused round trip.
class StaffTicketController : public QObject {
    Q_OBJECT
public:
    using Outcome = std::pair<QString, bool>;
    using AcceptFn = std::function<QCoro::Task<Outcome>()>;
    // Shows the question; runs the accept action only when the staff member accepts.
    using ConfirmFn = std::function<void(const QString& title, const QString& message, const QString& acceptText, AcceptFn accept)>;
    using SendFn = std::function<QCoro::Task<api::ApiResult<io::JsonElement>>()>;

    StaffTicketController(IStaffOrderApi& api, ConfirmFn confirm, backoffice::ManualOpenTime::PostFn post,
                          backoffice::ManualOpenTime::DelayFn delay, StaffTicketState::ClockFn clock, QObject* parent = nullptr);

    OrderTicketViewModel& Vm() { return *_vm; }
    const std::optional<backoffice::ManageAccount>& Account() const { return _account; }
    QStringList SymbolNames() const;

    void Bind(const std::optional<backoffice::ShellInfo>& shell, const backoffice::ManageAccount& account,
              const QList<backoffice::BrokerSymbol>& symbols, OrderTicketViewModel::RateSourceFn rateSource);
    void UpdateAccount(const backoffice::ManageAccount& account);
    void SetType(const QString& type);
    void SetSymbol(const QString& name);
    void SetPrice(const QString& name, double bid, double ask);
    // Completes once the question was asked or the attempt refused, not when the order went out.
    QCoro::Task<void> SendAsync(QString side);
    std::optional<backoffice::BrokerSymbol> SymbolOf(const QString& name) const;

    QCoro::Task<std::optional<backoffice::PriceTimeAnswer>> LookupAsync(QString price, std::stop_token cancel);
    QCoro::Task<Outcome> Finish(SendFn send, QString successText);

signals:
    void Sent();
    void SymbolChanged(const QString& name);

private:
    IStaffOrderApi& _api;
    ConfirmFn _confirm;
    backoffice::ManualOpenTime::PostFn _post;
    backoffice::ManualOpenTime::DelayFn _delay;
    QList<backoffice::BrokerSymbol> _symbols;
    std::optional<backoffice::ManageAccount> _account;
    StaffTicketState::ClockFn _clock;
    OrderTicketViewModel* _vm;
    std::optional<backoffice::ShellInfo> _shell;
};

}  // namespace ondel::app
