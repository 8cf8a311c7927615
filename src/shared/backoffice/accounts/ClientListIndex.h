#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QList>
#include <QString>

#include <vector>

namespace ondel::backoffice {

// The accounts list prepared once for filtering as staff type: the chip facts as bits and the searched texts
// (number, name, e-mail) case-folded back to back in one buffer, so a keystroke scans that buffer once instead
// of every record. It passes exactly the rows ClientList::Filter keeps, as indexes into the list it was built from.
class ClientListIndex {
public:
    ClientListIndex() = default;
    explicit ClientListIndex(const QList<ManageAccount>& accounts);

    QList<qsizetype> Matching(const QString& chip, bool includeSystem, const QString& search, const QString& groupId) const;
    qsizetype Size() const { return qsizetype(_rows.size()); }

private:
    bool PassesChip(qsizetype row, quint32 chipFlag, bool includeSystem, const QString& groupId) const;

    struct Row {
        quint32 Flags = 0;
        qsizetype Start = 0;   // of its texts in _text; they end one gap before the next row's start
        QString GroupId;
    };
    std::vector<Row> _rows;
    // Every row's fields, each followed by a gap character, so that no match runs from one field into the next.
    QString _text;
};

}  // namespace ondel::backoffice
