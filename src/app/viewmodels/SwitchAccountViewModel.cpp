/*
 * Fills the account switcher card: SetCurrent writes the signed-in account, LoadAsync fetches the
 * linked ones, and the user's pick leaves through the Chosen signal. OpenSwitchAccount ties all
 * this to the service. Its callbacks must be in place before the load starts, because LoadAsync
 * reads the session epoch before it calls the loader and emits Validated as soon as a good answer
 * is in. An answer ends in one of three states: rows, an expired session, or an error that can be
 * retried.
 */
#include "app/viewmodels/SwitchAccountViewModel.h"

#include "shared/client/SessionPolicy.h"
#include "shared/core/NumberFormat.h"

#include <cmath>
#include <exception>

namespace ondel::app {

QString AccountCardText::Balance(std::optional<double> balance, const QString& currency) {
    if (!balance || !std::isfinite(*balance))
        return {};
    const QString line = QStringLiteral("Balance ") + core::NumberFormat::Pattern(*balance, QStringLiteral("#,##0.00")) + u' ' +
                         currency.trimmed();
    QString out = line;
    // A blank currency leaves the separating space at the end: 10250.5 with " " gives "Balance
    // 10,250.50 ", and this loop takes that space off.
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

SwitchAccountViewModel::SwitchAccountViewModel(const QString& brandName, const QImage& brandMark, QObject* parent)
    : QObject(parent), _brandMark(brandMark), _brandInitial(brandName.isEmpty() ? QString() : brandName.left(1).toUpper()) {}

// Can be called again with fresh data: Set compares first, so a new balance alone emits just
// CurrentBalanceTextChanged, and not even that when the formatted text is the same.
void SwitchAccountViewModel::SetCurrent(const CurrentAccountCard& card) {
    const QString plan = card.AccountPlan.trimmed();
    Set(_currentPlan, plan.isEmpty() ? QStringLiteral("Trading account") : plan, &SwitchAccountViewModel::CurrentPlanChanged);
    Set(_currentName, card.Name.trimmed(), &SwitchAccountViewModel::CurrentNameChanged);
    Set(_currentNumber, card.Number, &SwitchAccountViewModel::CurrentNumberChanged);
    Set(_currentIsLive, !card.IsDemo, &SwitchAccountViewModel::CurrentIsLiveChanged);
    Set(_currentMode, card.IsDemo ? QStringLiteral("DEMO") : QStringLiteral("LIVE"), &SwitchAccountViewModel::CurrentModeChanged);
    Set(_currentBalanceText, AccountCardText::Balance(card.Balance, card.Currency), &SwitchAccountViewModel::CurrentBalanceTextChanged);
}

void SwitchAccountViewModel::ClearAccounts() {
    // HasAccounts is computed from the list, so it must be read before Clear to know whether to
    // notify.
    const bool had = HasAccounts();
    _accounts.Clear();
    if (had)
        emit HasAccountsChanged();
}

void SwitchAccountViewModel::ShowExpired(const QString& message) {
    ClearAccounts();
    Set(_canRetry, false, &SwitchAccountViewModel::CanRetryChanged);
    Set(_expired, true, &SwitchAccountViewModel::ExpiredChanged);
    Set(_listStatus, message, &SwitchAccountViewModel::ListStatusChanged);
}

QCoro::Task<void> SwitchAccountViewModel::LoadAsync(Loader load) {
    if (load)
        _load = load;
    // The copy lives in the coroutine frame, so the callable outlasts the wait even if _load is
    // replaced or this object is destroyed.
    Loader use = _load;
    if (!use)
        co_return;
    Set(_expired, false, &SwitchAccountViewModel::ExpiredChanged);
    Set(_canRetry, false, &SwitchAccountViewModel::CanRetryChanged);
    Set(_listStatus, QStringLiteral("Loading\u2026"), &SwitchAccountViewModel::ListStatusChanged);
    const quint64 epoch = _epoch ? _epoch() : 0;
    QPointer<SwitchAccountViewModel> self(this);
    api::ApiResult<QList<api::LinkedAccount>> result;
    try {
        result = co_await use();
    } catch (const std::exception& e) {
        // Status 0 keeps a thrown error out of the 401 branch, so it ends as a message with retry.
        result = api::ApiResult<QList<api::LinkedAccount>>::Fail(QString::fromUtf8(e.what()), 0, QString());
    } catch (...) {
        result = api::ApiResult<QList<api::LinkedAccount>>::Fail(QStringLiteral("unknown error"), 0, QString());
    }
    // A card that closed, or a session that changed meanwhile, must not act on the answer: pruning
    // against another account would delete that account's saved sign-ins.
    if (!self || (_epoch && _epoch() != epoch))
        co_return;
    // Old rows stay up until the answer is in; clearing here makes each answer replace the list
    // instead of adding to it.
    ClearAccounts();
    if (result.Ok()) {
        for (const auto& account : result.Value())
            _accounts.Append(LinkedAccountRow{account});
        if (HasAccounts())
            emit HasAccountsChanged();
        Set(_listStatus, HasAccounts() ? QString() : QStringLiteral("No other accounts yet."), &SwitchAccountViewModel::ListStatusChanged);
        // Emitted for an empty list too, but not after a failed load, so a network error does not
        // prune remembered sign-ins.
        emit Validated(result.Value());
    } else if (result.Status() == 401) {
        ShowExpired(client::SessionLoss::Message(result.ErrorBody()));
    } else {
        const QString wording = _friendly ? _friendly(result.Error()) : result.Error();
        Set(_listStatus, QStringLiteral("Could not load your accounts: ") + wording, &SwitchAccountViewModel::ListStatusChanged);
        Set(_canRetry, true, &SwitchAccountViewModel::CanRetryChanged);
    }
}

void SwitchAccountViewModel::retry() {
    if (_load)
        LoadAsync();
}

void SwitchAccountViewModel::pick(const QVariant& accountNumber) {
    if (accountNumber.typeId() != QMetaType::QString)
        return;
    const QString number = accountNumber.toString();
    for (const auto& row : _accounts.Items())
        if (row.Account.AccountNumber == number) {
            emit Chosen(SwitchChoice{row.Account});
            return;
        }
}

// The callbacks hold the service by reference, so it must outlive the returned view model.
std::unique_ptr<SwitchAccountViewModel> OpenSwitchAccount(AccountSwitchService& service, const CurrentAccountCard& card,
                                                          const QString& brandName, const QImage& brandMark) {
    auto vm = std::make_unique<SwitchAccountViewModel>(brandName, brandMark);
    vm->SetCurrent(card);
    api::LinkedAccount again;
    again.AccountNumber = service.LiveAccount();
    again.AccountMode = card.IsDemo ? QStringLiteral("DEMO") : QStringLiteral("LIVE");
    again.Currency = card.Currency;
    vm->SetSignInAgainAs(again);
    vm->SetSessionCheck([&service] { return service.SessionEpoch(); });
    vm->SetFriendly([&service](const QString& e) { return service.Friendly(e); });
    QObject::connect(vm.get(), &SwitchAccountViewModel::Validated, vm.get(), [&service](const QList<api::LinkedAccount>& accounts) {
        QStringList keep;
        for (const auto& a : accounts)
            keep.append(a.AccountNumber);
        // The signed-in account is kept whether or not the server lists it.
        keep.append(service.LiveAccount());
        service.PruneRememberedAccounts(keep);
    });
    vm->LoadAsync([&service] { return service.FetchLinkedAccountsAsync(); });
    return vm;
}

}  // namespace ondel::app
