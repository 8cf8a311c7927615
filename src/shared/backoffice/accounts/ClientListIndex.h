#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// The accounts list prepared once for filtering as staff type: the chip facts as bits and the searched texts
// (number, name, e-mail) case-folded back to back in one buffer, so a keystroke scans that buffer instead of
// every record. It passes exactly the rows ClientList::Filter keeps, as indexes into the list it was built from.
class ClientListIndex {
public:
    ClientListIndex() = default;
    explicit ClientListIndex(const QList<ManageAccount>& accounts);

    QList<qsizetype> Matching(const QString& chip, bool includeSystem, const QString& search, const QString& groupId) const;
    qsizetype Size() const { return _rows.size(); }

private:
    struct Row {
        quint32 Flags = 0;
        qsizetype Start = 0;
        qsizetype Length = 0;
        QString GroupId;
    };
    QList<Row> _rows;
    QString _text;
};

}  // namespace ondel::backoffice
