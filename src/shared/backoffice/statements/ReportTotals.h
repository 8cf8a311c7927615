#pragma once

#include "shared/backoffice/records/ManageAccount.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace ondel::backoffice {

// Totals and client columns of a server report shown as a plain table of texts, derived without knowing the
// report. Cells may carry the apostrophe a list export puts before "=", "+", "-" or "@": the readers skip it.
class ReportTotals {
public:
    struct Total {
        QString Label;
        QString Value;
        QString Tone;
        bool operator==(const Total&) const = default;
    };
    struct Table {
        QStringList Headers;
        QList<QStringList> Rows;
        bool operator==(const Table&) const = default;
    };

    static const QStringList& Summed();
    // One total per column whose header names an additive quantity and whose cells are all numbers.
    static QList<Total> Of(const QStringList& headers, const QList<QStringList>& rows);
    // "Client" and "Group" after the account column, from the account list keyed by account number.
    static Table WithClient(const QStringList& headers, const QList<QStringList>& rows, const QHash<QString, ManageAccount>& accounts);
    static bool IsSummed(const QString& header, const QList<QStringList>& rows, int column);
    static bool IsNumeric(const QList<QStringList>& rows, int column);
    static bool IsCost(const QString& header);
    static std::optional<double> TryNum(const QString& text);
    static QString Unsigned(const QString& text);
};

}  // namespace ondel::backoffice
