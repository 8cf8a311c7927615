#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include <functional>

namespace ondel::client {

// One account the sign-in card offers for the current host.
struct SavedAccount {
    QString Account;
    QString ServerName;
    bool Remembered = false;
    QString Plan;
    QString Name;

    bool operator==(const SavedAccount&) const = default;
    // Plan, name and account, the non-empty ones joined by " · ".
    QString Label() const;
};

class SavedAccounts {
public:
    using RememberedTest = std::function<bool(const QString& host, const QString& account)>;

    // accountServers: "host|account" keys to server names, as the sign-in controller keeps them.
    static QList<SavedAccount> For(const QMap<QString, QString>& accountServers, const QString& host,
                                   const RememberedTest& remembered, const QString& lastAccount,
                                   const QMap<QString, QString>& plans, const QMap<QString, QString>& names);
};

}  // namespace ondel::client
