#pragma once

#include "app/viewmodels/ValueListModel.h"
#include "shared/api/ApiResult.h"
#include "shared/api/records/AccountInfo.h"

#include <QImage>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>
#include <optional>

namespace ondel::app {

// What the account switcher needs of the terminal service. The main window's service implements it.
class AccountSwitchService {
public:
    virtual ~AccountSwitchService() = default;
    virtual QCoro::Task<api::ApiResult<QList<api::LinkedAccount>>> FetchLinkedAccountsAsync() = 0;
    // Keeps only these accounts of the current server remembered, with their saved sessions.
    virtual void PruneRememberedAccounts(const QStringList& keep) = 0;
    virtual QString LiveAccount() const = 0;
    // Changes whenever the signed-in session changes (sign-out, switch); an answer asked for under
    // another session is not acted on.
    virtual quint64 SessionEpoch() const = 0;
    virtual QString Friendly(const QString& error) const = 0;
};

// The current account as the switcher's card shows it.
struct CurrentAccountCard {
    QString Number;
    QString Name;
    QString AccountPlan;
    bool IsDemo = false;
    QString Currency;
    std::optional<double> Balance;
    bool operator==(const CurrentAccountCard&) const = default;
};

// The user's pick: a listed account, the current one to sign in again, or none for "+ Add account".
struct SwitchChoice {
    std::optional<api::LinkedAccount> Account;
    bool operator==(const SwitchChoice&) const = default;
};

// One row of the switcher's list.
struct LinkedAccountRow {
    Q_GADGET
    QML_VALUE_TYPE(linkedAccountRow)
    Q_PROPERTY(QString accountNumber READ AccountNumber CONSTANT FINAL)
    Q_PROPERTY(QString label READ Label CONSTANT FINAL)
public:
    api::LinkedAccount Account;
    QString AccountNumber() const { return Account.AccountNumber; }
    bool IsLive() const { return !Account.IsDemo(); }
    QString Label() const { return Account.Label(); }
    bool operator==(const LinkedAccountRow&) const = default;
};

class AccountCardText {
public:
    // "Balance 10,250.50 USD"; empty without a finite balance.
    static QString Balance(std::optional<double> balance, const QString& currency);
};

// The account switcher: the current account, the linked accounts the server lists, and the three ways on.
class SwitchAccountViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the main window")
    Q_PROPERTY(QString currentNumber READ CurrentNumber NOTIFY CurrentNumberChanged FINAL)
    Q_PROPERTY(QString currentName READ CurrentName NOTIFY CurrentNameChanged FINAL)
    Q_PROPERTY(QString currentPlan READ CurrentPlan NOTIFY CurrentPlanChanged FINAL)
    Q_PROPERTY(QString currentMode READ CurrentMode NOTIFY CurrentModeChanged FINAL)
    Q_PROPERTY(bool currentIsLive READ CurrentIsLive NOTIFY CurrentIsLiveChanged FINAL)
    Q_PROPERTY(QString currentBalanceText READ CurrentBalanceText NOTIFY CurrentBalanceTextChanged FINAL)
    Q_PROPERTY(QImage brandMark READ BrandMark WRITE SetBrandMark NOTIFY BrandMarkChanged FINAL)
    Q_PROPERTY(bool hasBrandMark READ HasBrandMark NOTIFY BrandMarkChanged FINAL)
    Q_PROPERTY(QString brandInitial READ BrandInitial CONSTANT FINAL)
    Q_PROPERTY(QString listStatus READ ListStatus NOTIFY ListStatusChanged FINAL)
    Q_PROPERTY(bool canRetry READ CanRetry NOTIFY CanRetryChanged FINAL)
    Q_PROPERTY(bool expired READ Expired NOTIFY ExpiredChanged FINAL)
    Q_PROPERTY(ondel::app::ValueListModel* accounts READ AccountsModel CONSTANT FINAL)
    Q_PROPERTY(bool hasAccounts READ HasAccounts NOTIFY HasAccountsChanged FINAL)
public:
    using Loader = std::function<QCoro::Task<api::ApiResult<QList<api::LinkedAccount>>>()>;

    SwitchAccountViewModel(const QString& brandName, const QImage& brandMark, QObject* parent = nullptr);

    void SetCurrent(const CurrentAccountCard& card);
    // Starts loading the list; callers do not wait. Without a loader the kept one is used again.
    QCoro::Task<void> LoadAsync(Loader load = {});
    void ShowExpired(const QString& message);
    // An answer is used only while this says the session it was asked for is still current.
    void SetSessionCheck(std::function<quint64()> epoch) { _epoch = std::move(epoch); }
    void SetFriendly(std::function<QString(const QString&)> friendly) { _friendly = std::move(friendly); }
    void SetSignInAgainAs(const api::LinkedAccount& account) { _signInAgainAs = account; }

    Q_INVOKABLE void pick(const QVariant& accountNumber);
    Q_INVOKABLE void another() { emit Chosen(SwitchChoice{}); }
    Q_INVOKABLE void signInAgain() { emit Chosen(SwitchChoice{_signInAgainAs}); }
    Q_INVOKABLE void retry();
    Q_INVOKABLE void closeX() { emit CloseRequested(); }

    QString CurrentNumber() const { return _currentNumber; }
    QString CurrentName() const { return _currentName; }
    QString CurrentPlan() const { return _currentPlan; }
    QString CurrentMode() const { return _currentMode; }
    bool CurrentIsLive() const { return _currentIsLive; }
    QString CurrentBalanceText() const { return _currentBalanceText; }
    QImage BrandMark() const { return _brandMark; }
    void SetBrandMark(const QImage& v) { Set(_brandMark, v, &SwitchAccountViewModel::BrandMarkChanged); }
    bool HasBrandMark() const { return !_brandMark.isNull(); }
    QString BrandInitial() const { return _brandInitial; }
    QString ListStatus() const { return _listStatus; }
    bool CanRetry() const { return _canRetry; }
    bool Expired() const { return _expired; }
    ValueList<LinkedAccountRow>& Accounts() { return _accounts; }
    ValueListModel* AccountsModel() { return &_accounts; }
    bool HasAccounts() const { return _accounts.Count() > 0; }

signals:
    void Chosen(const ondel::app::SwitchChoice& choice);
    void Validated(const QList<ondel::api::LinkedAccount>& accounts);
    void CloseRequested();
    void CurrentNumberChanged();
    void CurrentNameChanged();
    void CurrentPlanChanged();
    void CurrentModeChanged();
    void CurrentIsLiveChanged();
    void CurrentBalanceTextChanged();
    void BrandMarkChanged();
    void ListStatusChanged();
    void CanRetryChanged();
    void ExpiredChanged();
    void HasAccountsChanged();

private:
    using Signal = void (SwitchAccountViewModel::*)();
    template <typename T>
    void Set(T& field, const T& value, Signal own) {
        if (field == value)
            return;
        field = value;
        emit(this->*own)();
    }
    void ClearAccounts();

    Loader _load;
    std::function<quint64()> _epoch;
    std::function<QString(const QString&)> _friendly;
    api::LinkedAccount _signInAgainAs;
    QString _currentNumber, _currentName, _currentPlan;
    QString _currentMode = QStringLiteral("DEMO");
    bool _currentIsLive = false;
    QString _currentBalanceText;
    QImage _brandMark;
    QString _brandInitial;
    QString _listStatus;
    bool _canRetry = false;
    bool _expired = false;
    ValueList<LinkedAccountRow> _accounts;
};

// The switcher as the main window opens it over the service: the current card, the loader, the
// "Sign in" account and the pruning of remembered sign-ins once the list is known.
std::unique_ptr<SwitchAccountViewModel> OpenSwitchAccount(AccountSwitchService& service, const CurrentAccountCard& card,
                                                          const QString& brandName, const QImage& brandMark);

}  // namespace ondel::app

Q_DECLARE_METATYPE(ondel::app::LinkedAccountRow)
