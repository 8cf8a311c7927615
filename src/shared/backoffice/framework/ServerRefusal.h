#pragma once

#include <QList>
#include <QPair>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A refused staff request read into one line for the staff member, with the permission label and the
// field and row errors the server named.
struct ServerRefusal {
    int Status = 0;
    QString Message;
    QString PermissionLabel;
    QList<QPair<QString, QString>> FieldErrors;
    QList<QPair<int, QString>> RowErrors;

    bool IsPermission() const { return Status == 403; }

    static ServerRefusal From(int status, const std::optional<QString>& error, const std::optional<QString>& body);
    template <typename R>
    static ServerRefusal From(const R& result) {
        return From(result.Status(), result.Error(), result.ErrorBody());
    }
    static QString FieldLabel(const QString& key) { return key; }

    bool operator==(const ServerRefusal&) const = default;
};

}  // namespace ondel::backoffice
