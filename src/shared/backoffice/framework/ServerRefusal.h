#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A refused staff request read into one line for the staff member, with the permission label and the
// field and row errors the server named.
struct ServerRefusal {
    // The recorder of an entry that a second staff member approves tried to approve it.
    static inline const QString OwnRequestCode = QStringLiteral("OWN_REQUEST");
    static inline const QString OwnRequestText =
        QStringLiteral("You recorded this entry, so another admin approves it. You can still reject it.");
    // The account is outside the accounts the staff member may work on, whatever permission the route needs.
    static inline const QString OutOfScopeCode = QStringLiteral("ACCOUNT_OUT_OF_SCOPE");
    static inline const QString OutOfScopeText = QStringLiteral("This account is outside your scope. Ask an admin to add it.");

    int Status = 0;
    QString Message;
    // The server's refusal code: its "code", or an "error" written as a code; empty when it sent none.
    QString Code;
    QString PermissionLabel;
    QList<QPair<QString, QString>> FieldErrors;
    QList<QPair<int, QString>> RowErrors;

    bool IsPermission() const { return Status == 403; }
    // The server refused a price for want of quotes: the message or a row's reason says so.
    bool IsQuoteRefusal() const;

    static ServerRefusal From(int status, const std::optional<QString>& error, const std::optional<QString>& body);
    template <typename R>
    static ServerRefusal From(const R& result) {
        return From(result.Status(), result.Error(), result.ErrorBody());
    }
    static QString FieldLabel(const QString& key);

    bool operator==(const ServerRefusal&) const = default;
};

// A refusal worded as a short lower-case phrase ("not allowed for this role").
class ApiRefusal {
public:
    static QString Describe(int status, const std::optional<QString>& error, const std::optional<QString>& body);
    // A permission code as a title: "CLIENT_TRADING" → "Client trading".
    static QString Titled(const QString& code);
};

}  // namespace ondel::backoffice
