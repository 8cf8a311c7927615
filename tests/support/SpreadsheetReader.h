/*
 * Turns spreadsheet files into values a test can compare: LibreOffice converts the file to CSV in
 * outDir, the text is read back, and ReadCsv splits such text into rows of fields. Each conversion
 * blocks until soffice ends or two minutes pass, and failure shows as an empty string or a missing
 * map entry.
 */
#pragma once

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QList>
#include <QMap>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QStringList>

namespace ondel::test {

// RFC 4180: quoted fields may hold commas, doubled quotes and line breaks; records end in CR LF (or LF).
inline QList<QStringList> ReadCsv(const QString& text) {
    QList<QStringList> rows;
    QStringList row;
    QString field;
    // The flag any records that the current line has held a character or an opening quote, so that
    // a last record without a line end is not lost, even when it is just "".
    bool quoted = false, any = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // A doubled quote inside quotes is one literal quote and the second is skipped: "b""c"
            // gives b"c. This test must come before the one for a closing quote.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
            continue;
        }
        if (c == u'"') {
            quoted = true;
            any = true;
        } else if (c == u',') {
            row << field;
            field.clear();
        } else if (c == u'\r') {
            // Dropped only outside quotes, so CR LF and LF end a record alike while a quoted line
            // break keeps its CR.
            continue;
        } else if (c == u'\n') {
            row << field;
            rows << row;
            row.clear();
            field.clear();
            any = false;
        } else {
            field += c;
            any = true;
        }
    }
    // Text ending in LF adds no extra row, while a final "a," still gives two fields, the second
    // empty, because row already holds one.
    if (any || !row.isEmpty())
        rows << (row << field);
    return rows;
}

// Opens a file with LibreOffice headless and saves it as CSV of raw cell values.
inline QString ThroughLibreOffice(const QString& file, const QString& outDir, const QString& inFilter = {}) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QStringList args{QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"),
                     QStringLiteral("--headless")};
    if (!inFilter.isEmpty())
        args << QStringLiteral("--infilter=") + inFilter;
    args << QStringLiteral("--convert-to")
         << QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false") << QStringLiteral("--outdir")
         << outDir << file;
    QProcess p;
    p.start(soffice, args);
    if (!p.waitForFinished(120000))
        return {};
    // The output name keeps all but the last suffix: report.v2.xlsx is read back as report.v2.csv.
    QFile out(outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QStringLiteral(".csv"));
    if (!out.open(QIODevice::ReadOnly))
        return {};
    return QString::fromUtf8(out.readAll());
}

// Opens a workbook with LibreOffice headless and saves every sheet as its own CSV of raw cell values, by sheet name.
inline QMap<QString, QString> SheetsThroughLibreOffice(const QString& file, const QString& outDir, const QStringList& sheets) {
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    QProcess p;
    p.start(soffice, {QStringLiteral("-env:UserInstallation=file://") + outDir + QStringLiteral("/profile"), QStringLiteral("--headless"),
                      QStringLiteral("--convert-to"),
                      QStringLiteral("csv:Text - txt - csv (StarCalc):44,34,76,1,,0,false,true,false,false,false,-1"),
                      QStringLiteral("--outdir"), outDir, file});
    QMap<QString, QString> out;
    if (!p.waitForFinished(120000))
        return out;
    for (const QString& sheet : sheets) {
        // Here each sheet has its own file, so sheet Orders of book.xlsx is read from
        // book-Orders.csv. A sheet whose file cannot be opened gets no entry, which tells it from
        // an empty sheet.
        QFile csv(outDir + QLatin1Char('/') + QFileInfo(file).completeBaseName() + QLatin1Char('-') + sheet + QStringLiteral(".csv"));
        if (csv.open(QIODevice::ReadOnly))
            out.insert(sheet, QString::fromUtf8(csv.readAll()));
    }
    return out;
}

}  // namespace ondel::test
