#pragma once

#include "shared/backoffice/records/RecordEquality.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>

namespace ondel::backoffice {

// One sales lead of the plain lead list. "CONVERTED" is shown as "BECAME CLIENT" by the screens.
struct Lead {
    QString Id;
    QString FullName;
    QString Email;
    QString Phone;
    QString Country;
    QString Source;
    QString Status;
    QString Notes;   // free notes, plain text
    QString ConvertedAccountNumber;
    QString CreatedAt;
    // Set by the reader; empty: unassigned.
    QString AssignedAdminId;
    QString AssignedAdminEmail;

    BO_RECORD(Lead)
    static Lead FromJson(const io::JsonElement& element);
};

// Headline figures of the reports screen.
struct ReportSummary {
    double TradingVolume = 0;
    double CommissionRevenue = 0;
    double NetDeposits = 0;
    int NewClients = 0;

    BO_RECORD(ReportSummary)
    static ReportSummary FromJson(const io::JsonElement& element);
};

// One downloaded report: the text as downloaded and its cells, never trimmed or converted.
struct ReportTable {
    QString Kind;
    QString Csv;
    QStringList Header;
    QList<QStringList> Rows;   // rows may be narrower or wider than the header

    BO_RECORD(ReportTable)
    // Comma-separated cells, "" for a quote inside a quoted cell, lines ended by CR, LF or both;
    // blank lines after the header are no rows.
    static ReportTable FromCsv(const QString& kind, const QString& csv);
};

}  // namespace ondel::backoffice
