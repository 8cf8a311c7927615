#pragma once

#include "shared/client/SavedAccounts.h"
#include "shared/client/ServerList.h"

#include <QList>
#include <QObject>
#include <QQmlListProperty>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

namespace ondel::app {

// One server the sign-in card offers.
class ServerChoiceRow : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in view model")
    Q_PROPERTY(QString name READ Name CONSTANT FINAL)
    Q_PROPERTY(QString kind READ Kind CONSTANT FINAL)
    Q_PROPERTY(bool isLive READ IsLive CONSTANT FINAL)
    Q_PROPERTY(bool isSelected READ IsSelected NOTIFY IsSelectedChanged FINAL)
public:
    explicit ServerChoiceRow(client::ServerChoice choice, QObject* parent = nullptr)
        : QObject(parent), _choice(std::move(choice)) {}

    const client::ServerChoice& Choice() const { return _choice; }
    QString Name() const { return _choice.Name; }
    QString Kind() const { return _choice.Kind; }
    bool IsLive() const { return _choice.IsLive(); }
    bool IsSelected() const { return _isSelected; }
    void SetIsSelected(bool v) {
        if (v == _isSelected)
            return;
        _isSelected = v;
        emit IsSelectedChanged();
    }
    QString ToString() const { return Name(); }

signals:
    void IsSelectedChanged();

private:
    client::ServerChoice _choice;
    bool _isSelected = false;
};

// The whole observable state of the sign-in card. It holds no server logic: the sign-in controller writes
// its texts and flags and answers its two events; the card binds to it and calls its operations.
class SignInViewModel : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the sign-in controller")
    Q_PROPERTY(QString brokerName READ BrokerName WRITE SetBrokerName NOTIFY BrokerNameChanged FINAL)
    Q_PROPERTY(QString productTitle READ ProductTitle WRITE SetProductTitle NOTIFY ProductTitleChanged FINAL)
    Q_PROPERTY(QQmlListProperty<ondel::app::ServerChoiceRow> servers READ ServersList NOTIFY ServersChanged FINAL)
    Q_PROPERTY(ondel::app::ServerChoiceRow* selectedServer READ SelectedServer WRITE SetSelectedServer
                   NOTIFY SelectedServerChanged FINAL)
    Q_PROPERTY(int selectedIndex READ SelectedIndex NOTIFY SelectedServerChanged FINAL)
    Q_PROPERTY(bool showHostEditor READ ShowHostEditor WRITE SetShowHostEditor NOTIFY ShowHostEditorChanged FINAL)
    Q_PROPERTY(QString host READ Host WRITE SetHost NOTIFY HostChanged FINAL)
    Q_PROPERTY(bool serverSelectorAllowed READ ServerSelectorAllowed WRITE SetServerSelectorAllowed
                   NOTIFY ServerSelectorAllowedChanged FINAL)
    Q_PROPERTY(QString accountLabel READ AccountLabel WRITE SetAccountLabel NOTIFY AccountLabelChanged FINAL)
    Q_PROPERTY(QString accountWatermark READ AccountWatermark WRITE SetAccountWatermark
                   NOTIFY AccountWatermarkChanged FINAL)
    Q_PROPERTY(QString serverLabel READ ServerLabel WRITE SetServerLabel NOTIFY ServerLabelChanged FINAL)
    Q_PROPERTY(QString forgotIntro READ ForgotIntro WRITE SetForgotIntro NOTIFY ForgotIntroChanged FINAL)
    Q_PROPERTY(QString account READ Account WRITE SetAccount NOTIFY AccountChanged FINAL)
    Q_PROPERTY(QString password READ Password WRITE SetPassword NOTIFY PasswordChanged FINAL)
    Q_PROPERTY(bool passwordRemembered READ PasswordRemembered WRITE SetPasswordRemembered
                   NOTIFY PasswordRememberedChanged FINAL)
    Q_PROPERTY(QString code READ Code WRITE SetCode NOTIFY CodeChanged FINAL)
    Q_PROPERTY(bool remember READ Remember WRITE SetRemember NOTIFY RememberChanged FINAL)
    Q_PROPERTY(bool needsTwoFactor READ NeedsTwoFactor WRITE SetNeedsTwoFactor NOTIFY NeedsTwoFactorChanged FINAL)
    Q_PROPERTY(QVariantList savedAccounts READ SavedAccountsList NOTIFY SavedAccountsChanged FINAL)
    Q_PROPERTY(bool hasSavedSignIn READ HasSavedSignIn WRITE SetHasSavedSignIn NOTIFY HasSavedSignInChanged FINAL)
    Q_PROPERTY(QString pendingForget READ PendingForget WRITE SetPendingForget NOTIFY PendingForgetChanged FINAL)
    Q_PROPERTY(bool busy READ Busy WRITE SetBusy NOTIFY BusyChanged FINAL)
    Q_PROPERTY(QString buttonText READ ButtonText WRITE SetButtonText NOTIFY ButtonTextChanged FINAL)
    Q_PROPERTY(QString error READ Error WRITE SetError NOTIFY ErrorChanged FINAL)
    Q_PROPERTY(QString status READ Status WRITE SetStatus NOTIFY StatusChanged FINAL)
    Q_PROPERTY(bool isExpired READ IsExpired WRITE SetIsExpired NOTIFY IsExpiredChanged FINAL)
    Q_PROPERTY(bool isSwitch READ IsSwitch WRITE SetIsSwitch NOTIFY IsSwitchChanged FINAL)
    Q_PROPERTY(QString stayText READ StayText WRITE SetStayText NOTIFY StayTextChanged FINAL)
    Q_PROPERTY(bool forgotMode READ ForgotMode WRITE SetForgotMode NOTIFY ForgotModeChanged FINAL)
    Q_PROPERTY(bool forgotSent READ ForgotSent WRITE SetForgotSent NOTIFY ForgotSentChanged FINAL)
    Q_PROPERTY(QString forgotNote READ ForgotNote WRITE SetForgotNote NOTIFY ForgotNoteChanged FINAL)
    Q_PROPERTY(bool updateReady READ UpdateReady WRITE SetUpdateReady NOTIFY UpdateReadyChanged FINAL)
    Q_PROPERTY(QString updateText READ UpdateText WRITE SetUpdateText NOTIFY UpdateTextChanged FINAL)
    Q_PROPERTY(bool updateConfirm READ UpdateConfirm WRITE SetUpdateConfirm NOTIFY UpdateConfirmChanged FINAL)
    Q_PROPERTY(QString updateConfirmText READ UpdateConfirmText WRITE SetUpdateConfirmText
                   NOTIFY UpdateConfirmTextChanged FINAL)

    Q_PROPERTY(bool showSegmented READ ShowSegmented NOTIFY ShowSegmentedChanged FINAL)
    Q_PROPERTY(bool showDropdown READ ShowDropdown NOTIFY ShowDropdownChanged FINAL)
    Q_PROPERTY(bool showServerSelector READ ShowServerSelector NOTIFY ShowServerSelectorChanged FINAL)
    Q_PROPERTY(QString serverKind READ ServerKind NOTIFY ServerKindChanged FINAL)
    Q_PROPERTY(QString serverName READ ServerName NOTIFY ServerNameChanged FINAL)
    Q_PROPERTY(bool hasSavedAccounts READ HasSavedAccounts NOTIFY HasSavedAccountsChanged FINAL)
    Q_PROPERTY(bool forgetConfirmVisible READ ForgetConfirmVisible NOTIFY ForgetConfirmVisibleChanged FINAL)
    Q_PROPERTY(QString forgetConfirmText READ ForgetConfirmText NOTIFY ForgetConfirmTextChanged FINAL)
    Q_PROPERTY(bool showClearSaved READ ShowClearSaved NOTIFY ShowClearSavedChanged FINAL)
    Q_PROPERTY(bool showStay READ ShowStay NOTIFY ShowStayChanged FINAL)
public:
    static inline const QString ForgetAll = QStringLiteral("*");

    explicit SignInViewModel(QObject* parent = nullptr);
    ~SignInViewModel() override;

    void SetServers(const QList<client::ServerChoice>& servers, const std::optional<client::ServerChoice>& preferred);
    void Select(ServerChoiceRow* row);
    void Select(const QString& name);
    const QList<ServerChoiceRow*>& Servers() const { return _servers; }
    QQmlListProperty<ServerChoiceRow> ServersList();
    void SetSavedAccounts(const QList<client::SavedAccount>& accounts);
    const QList<client::SavedAccount>& SavedAccounts() const { return _savedAccounts; }
    QVariantList SavedAccountsList() const;

    Q_INVOKABLE void selectName(const QString& name) { Select(name); }
    Q_INVOKABLE void selectIndex(int index);
    Q_INVOKABLE void askForget(const QString& account);
    Q_INVOKABLE void askClearAll();
    Q_INVOKABLE void cancelForget() { SetPendingForget(QString()); }
    Q_INVOKABLE void confirmForget();
    void AskForget(const QString& account) { askForget(account); }
    void AskClearAll() { askClearAll(); }
    void CancelForget() { cancelForget(); }
    void ConfirmForget() { confirmForget(); }

    QString BrokerName() const { return _brokerName; }
    void SetBrokerName(const QString& v) { Set(_brokerName, v, &SignInViewModel::BrokerNameChanged); }
    QString ProductTitle() const { return _productTitle; }
    void SetProductTitle(const QString& v) { Set(_productTitle, v, &SignInViewModel::ProductTitleChanged); }
    ServerChoiceRow* SelectedServer() const { return _selectedServer; }
    void SetSelectedServer(ServerChoiceRow* row);
    int SelectedIndex() const { return static_cast<int>(_servers.indexOf(_selectedServer.data())); }
    bool ShowHostEditor() const { return _showHostEditor; }
    void SetShowHostEditor(bool v) { Set(_showHostEditor, v, &SignInViewModel::ShowHostEditorChanged); }
    QString Host() const { return _host; }
    void SetHost(const QString& v) { Set(_host, v, &SignInViewModel::HostChanged); }
    bool ServerSelectorAllowed() const { return _serverSelectorAllowed; }
    void SetServerSelectorAllowed(bool v);
    QString AccountLabel() const { return _accountLabel; }
    void SetAccountLabel(const QString& v) { Set(_accountLabel, v, &SignInViewModel::AccountLabelChanged); }
    QString AccountWatermark() const { return _accountWatermark; }
    void SetAccountWatermark(const QString& v) { Set(_accountWatermark, v, &SignInViewModel::AccountWatermarkChanged); }
    QString ServerLabel() const { return _serverLabel; }
    void SetServerLabel(const QString& v) { Set(_serverLabel, v, &SignInViewModel::ServerLabelChanged); }
    QString ForgotIntro() const { return _forgotIntro; }
    void SetForgotIntro(const QString& v) { Set(_forgotIntro, v, &SignInViewModel::ForgotIntroChanged); }
    QString Account() const { return _account; }
    void SetAccount(const QString& v) { Set(_account, v, &SignInViewModel::AccountChanged); }
    QString Password() const { return _password; }
    void SetPassword(const QString& v);
    bool PasswordRemembered() const { return _passwordRemembered; }
    void SetPasswordRemembered(bool v) { Set(_passwordRemembered, v, &SignInViewModel::PasswordRememberedChanged); }
    QString Code() const { return _code; }
    void SetCode(const QString& v) { Set(_code, v, &SignInViewModel::CodeChanged); }
    bool Remember() const { return _remember; }
    void SetRemember(bool v) { Set(_remember, v, &SignInViewModel::RememberChanged); }
    bool NeedsTwoFactor() const { return _needsTwoFactor; }
    void SetNeedsTwoFactor(bool v) { Set(_needsTwoFactor, v, &SignInViewModel::NeedsTwoFactorChanged); }
    bool HasSavedSignIn() const { return _hasSavedSignIn; }
    void SetHasSavedSignIn(bool v);
    QString PendingForget() const { return _pendingForget; }
    void SetPendingForget(const QString& v) { StorePendingForget(v, false); }
    // The open question is about every saved sign-in, not an account that happens to be named "*".
    bool PendingForgetAll() const { return _pendingAll; }
    bool Busy() const { return _busy; }
    void SetBusy(bool v) { Set(_busy, v, &SignInViewModel::BusyChanged); }
    QString ButtonText() const { return _buttonText; }
    void SetButtonText(const QString& v) { Set(_buttonText, v, &SignInViewModel::ButtonTextChanged); }
    QString Error() const { return _error; }
    void SetError(const QString& v) { Set(_error, v, &SignInViewModel::ErrorChanged); }
    QString Status() const { return _status; }
    void SetStatus(const QString& v) { Set(_status, v, &SignInViewModel::StatusChanged); }
    bool IsExpired() const { return _isExpired; }
    void SetIsExpired(bool v) { Set(_isExpired, v, &SignInViewModel::IsExpiredChanged); }
    bool IsSwitch() const { return _isSwitch; }
    void SetIsSwitch(bool v);
    QString StayText() const { return _stayText; }
    void SetStayText(const QString& v) { Set(_stayText, v, &SignInViewModel::StayTextChanged); }
    bool ForgotMode() const { return _forgotMode; }
    void SetForgotMode(bool v) { Set(_forgotMode, v, &SignInViewModel::ForgotModeChanged); }
    bool ForgotSent() const { return _forgotSent; }
    void SetForgotSent(bool v) { Set(_forgotSent, v, &SignInViewModel::ForgotSentChanged); }
    QString ForgotNote() const { return _forgotNote; }
    void SetForgotNote(const QString& v) { Set(_forgotNote, v, &SignInViewModel::ForgotNoteChanged); }
    bool UpdateReady() const { return _updateReady; }
    void SetUpdateReady(bool v) { Set(_updateReady, v, &SignInViewModel::UpdateReadyChanged); }
    QString UpdateText() const { return _updateText; }
    void SetUpdateText(const QString& v) { Set(_updateText, v, &SignInViewModel::UpdateTextChanged); }
    bool UpdateConfirm() const { return _updateConfirm; }
    void SetUpdateConfirm(bool v) { Set(_updateConfirm, v, &SignInViewModel::UpdateConfirmChanged); }
    QString UpdateConfirmText() const { return _updateConfirmText; }
    void SetUpdateConfirmText(const QString& v) { Set(_updateConfirmText, v, &SignInViewModel::UpdateConfirmTextChanged); }

    bool ShowSegmented() const { return !_servers.isEmpty() && _servers.size() <= 2; }
    bool ShowDropdown() const { return _servers.size() > 2; }
    bool ShowServerSelector() const { return !_servers.isEmpty() && _serverSelectorAllowed; }
    QString ServerKind() const { return _selectedServer ? _selectedServer->Kind() : QString(); }
    QString ServerName() const { return _selectedServer ? _selectedServer->Name() : QString(); }
    bool HasSavedAccounts() const { return !_savedAccounts.isEmpty(); }
    bool ForgetConfirmVisible() const { return !_pendingForget.isEmpty(); }
    QString ForgetConfirmText() const;
    bool ShowClearSaved() const { return (HasSavedAccounts() || _hasSavedSignIn) && _pendingForget.isEmpty(); }
    bool ShowStay() const { return _isSwitch; }

signals:
    void ForgetConfirmed(const QString& account);
    void ClearAllConfirmed();

    void BrokerNameChanged();
    void ProductTitleChanged();
    void ServersChanged();
    void SelectedServerChanged();
    void ShowHostEditorChanged();
    void HostChanged();
    void ServerSelectorAllowedChanged();
    void AccountLabelChanged();
    void AccountWatermarkChanged();
    void ServerLabelChanged();
    void ForgotIntroChanged();
    void AccountChanged();
    void PasswordChanged();
    void PasswordRememberedChanged();
    void CodeChanged();
    void RememberChanged();
    void NeedsTwoFactorChanged();
    void SavedAccountsChanged();
    void HasSavedSignInChanged();
    void PendingForgetChanged();
    void BusyChanged();
    void ButtonTextChanged();
    void ErrorChanged();
    void StatusChanged();
    void IsExpiredChanged();
    void IsSwitchChanged();
    void StayTextChanged();
    void ForgotModeChanged();
    void ForgotSentChanged();
    void ForgotNoteChanged();
    void UpdateReadyChanged();
    void UpdateTextChanged();
    void UpdateConfirmChanged();
    void UpdateConfirmTextChanged();
    void ShowSegmentedChanged();
    void ShowDropdownChanged();
    void ShowServerSelectorChanged();
    void ServerKindChanged();
    void ServerNameChanged();
    void HasSavedAccountsChanged();
    void ForgetConfirmVisibleChanged();
    void ForgetConfirmTextChanged();
    void ShowClearSavedChanged();
    void ShowStayChanged();

private:
    template <typename T>
    void Set(T& field, const T& value, void (SignInViewModel::*changed)()) {
        if (field == value)
            return;
        field = value;
        emit(this->*changed)();
    }
    void OnSelectedServerChanged();
    void StorePendingForget(const QString& value, bool all);

    QString _brokerName;
    QString _productTitle = QStringLiteral("ONDELVURIZE TERMINAL");
    QList<ServerChoiceRow*> _servers;
    QPointer<ServerChoiceRow> _selectedServer;
    bool _showHostEditor = false;
    QString _host;
    bool _serverSelectorAllowed = true;
    QString _accountLabel = QStringLiteral("ACCOUNT NUMBER");
    QString _accountWatermark = QStringLiteral("e.g. 12345678");
    QString _serverLabel = QStringLiteral("SERVER");
    QString _forgotIntro = QStringLiteral("Support will contact you with a new password.");
    QString _account;
    QString _password;
    bool _passwordRemembered = false;
    QString _code;
    bool _remember = false;
    bool _needsTwoFactor = false;
    QList<client::SavedAccount> _savedAccounts;
    bool _hasSavedSignIn = false;
    QString _pendingForget;
    bool _pendingAll = false;
    bool _busy = false;
    QString _buttonText = QStringLiteral("SIGN IN");
    QString _error;
    QString _status;
    bool _isExpired = false;
    bool _isSwitch = false;
    QString _stayText = QStringLiteral("Cancel \u00B7 stay signed in");
    bool _forgotMode = false;
    bool _forgotSent = false;
    QString _forgotNote;
    bool _updateReady = false;
    QString _updateText;
    bool _updateConfirm = false;
    QString _updateConfirmText = QStringLiteral("Restart now to install the update? Open positions are not affected.");
};

}  // namespace ondel::app
