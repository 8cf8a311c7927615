#include "app/viewmodels/SignInViewModel.h"

#include "shared/io/SecretWipe.h"

#include <QVariantMap>

namespace ondel::app {

SignInViewModel::SignInViewModel(QObject* parent) : QObject(parent) {}

SignInViewModel::~SignInViewModel() { io::Wipe(_password); }

void SignInViewModel::SetPassword(const QString& v) {
    if (_password == v)
        return;
    // A replaced password is wiped, never left in memory the process still owns.
    io::Wipe(_password);
    _password = v;
    emit PasswordChanged();
}

void SignInViewModel::SetServers(const QList<client::ServerChoice>& servers,
                                 const std::optional<client::ServerChoice>& preferred) {
    const std::optional<QString> current =
        _selectedServer ? std::optional<QString>(_selectedServer->Name()) : std::nullopt;
    const QList<ServerChoiceRow*> old = _servers;
    _servers.clear();
    for (const client::ServerChoice& choice : servers)
        _servers.append(new ServerChoiceRow(choice, this));
    auto byName = [this](const QString& name) -> ServerChoiceRow* {
        for (ServerChoiceRow* row : _servers)
            if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
                return row;
        return nullptr;
    };
    ServerChoiceRow* pick = current ? byName(*current) : nullptr;
    if (!pick && preferred)
        pick = byName(preferred->Name);
    if (!pick && !_servers.isEmpty())
        pick = _servers.first();
    emit ServersChanged();
    Select(pick);
    // Bindings may still hold the old rows until this turn of the event loop ends.
    for (ServerChoiceRow* row : old)
        row->deleteLater();
    emit ShowSegmentedChanged();
    emit ShowDropdownChanged();
    emit ShowServerSelectorChanged();
}

QQmlListProperty<ServerChoiceRow> SignInViewModel::ServersList() {
    return {this, &_servers,
            [](QQmlListProperty<ServerChoiceRow>* list) {
                return static_cast<QList<ServerChoiceRow*>*>(list->data)->size();
            },
            [](QQmlListProperty<ServerChoiceRow>* list, qsizetype i) {
                return static_cast<QList<ServerChoiceRow*>*>(list->data)->at(i);
            }};
}

void SignInViewModel::Select(ServerChoiceRow* row) {
    if (row && !_servers.contains(row))
        row = nullptr;
    for (ServerChoiceRow* r : _servers)
        r->SetIsSelected(r == row);
    SetSelectedServer(row);
}

void SignInViewModel::Select(const QString& name) {
    for (ServerChoiceRow* row : _servers)
        if (row->Name().compare(name, Qt::CaseInsensitive) == 0)
            return Select(row);
    Select(static_cast<ServerChoiceRow*>(nullptr));
}

void SignInViewModel::selectIndex(int index) {
    Select(index >= 0 && index < _servers.size() ? _servers.at(index) : nullptr);
}

void SignInViewModel::SetSelectedServer(ServerChoiceRow* row) {
    if (_selectedServer.data() == row)
        return;
    const QString kind = ServerKind(), name = ServerName();
    _selectedServer = row;
    OnSelectedServerChanged();
    emit SelectedServerChanged();
    if (ServerKind() != kind)
        emit ServerKindChanged();
    if (ServerName() != name)
        emit ServerNameChanged();
}

void SignInViewModel::OnSelectedServerChanged() {
    for (ServerChoiceRow* r : _servers)
        r->SetIsSelected(r == _selectedServer.data());
}

void SignInViewModel::SetServerSelectorAllowed(bool v) {
    if (v == _serverSelectorAllowed)
        return;
    _serverSelectorAllowed = v;
    emit ShowServerSelectorChanged();
    emit ServerSelectorAllowedChanged();
}

void SignInViewModel::SetSavedAccounts(const QList<client::SavedAccount>& accounts) {
    _savedAccounts = accounts;
    emit SavedAccountsChanged();
    emit HasSavedAccountsChanged();
    emit ShowClearSavedChanged();
}

QVariantList SignInViewModel::SavedAccountsList() const {
    QVariantList out;
    out.reserve(_savedAccounts.size());
    for (const client::SavedAccount& a : _savedAccounts)
        out.append(QVariantMap{{QStringLiteral("account"), a.Account},
                               {QStringLiteral("label"), a.Label()},
                               {QStringLiteral("remembered"), a.Remembered},
                               {QStringLiteral("serverName"), a.ServerName}});
    return out;
}

void SignInViewModel::SetHasSavedSignIn(bool v) {
    if (v == _hasSavedSignIn)
        return;
    _hasSavedSignIn = v;
    emit ShowClearSavedChanged();
    emit HasSavedSignInChanged();
}

void SignInViewModel::SetIsSwitch(bool v) {
    if (v == _isSwitch)
        return;
    _isSwitch = v;
    emit ShowStayChanged();
    emit IsSwitchChanged();
}

void SignInViewModel::askForget(const QString& account) {
    const QString a = account.trimmed();
    if (_busy || a.isEmpty())
        return;
    StorePendingForget(a, false);
}

void SignInViewModel::askClearAll() {
    if (_busy)
        return;
    StorePendingForget(ForgetAll, true);
}

void SignInViewModel::confirmForget() {
    const QString taken = _pendingForget;
    const bool all = _pendingAll;
    StorePendingForget(QString(), false);
    if (all)
        emit ClearAllConfirmed();
    else if (!taken.isEmpty())
        emit ForgetConfirmed(taken);
}

void SignInViewModel::StorePendingForget(const QString& value, bool all) {
    all = all && !value.isEmpty();
    if (value == _pendingForget && all == _pendingAll)
        return;
    _pendingForget = value;
    _pendingAll = all;
    emit ForgetConfirmVisibleChanged();
    emit ForgetConfirmTextChanged();
    emit ShowClearSavedChanged();
    emit PendingForgetChanged();
}

QString SignInViewModel::ForgetConfirmText() const {
    if (_pendingAll)
        return QStringLiteral("Clear every saved sign-in on this computer?");
    return QStringLiteral("Forget ") + _pendingForget + QStringLiteral(" on this computer?");
}

}  // namespace ondel::app
