#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>

namespace ondel::trading {

// The spreadsheet package every statement workbook is written into: the minimal SpreadsheetML parts, inline text
// cells, a small fixed style sheet extended by one number format per price digit count, deflated into a ZIP
// archive held in memory. Sheets are built as text by the caller with the cell writers below.
class WorkbookPackage {
public:
    struct Sheet {
        QString Name;
        QString Cols;  // the <col> elements
        QString Rows;  // the <row> elements
    };
    struct Result {
        QByteArray Bytes;  // empty when writing failed
        QString Error;
        bool Ok() const { return Error.isEmpty(); }
    };

    // Appends text as XML character data: the characters XML 1.0 forbids (controls other than tab, LF and CR,
    // U+FFFE, U+FFFF, lone surrogates) are dropped, so that a reader never stops at them, and the five markup
    // characters become entities.
    static void AppendEscaped(QString& out, QStringView text);
    static QString Escape(QStringView text);
    // Spreadsheet column letters of a 0-based index: 0 → A, 25 → Z, 26 → AA.
    static QString Col(int index);
    // One <col> element over columns min..max (1-based).
    static QString Width(int min, int max, int width);
    // An inline text cell; the style attribute only when style > 0.
    static void Str(QString& cells, QStringView ref, QStringView text, int style = 0);
    // A number cell written with an invariant pattern ("0.#####", "0.##########"), ASCII minus, no grouping.
    static void Num(QString& cells, QStringView ref, double value, int style, QStringView pattern);
    static void Row(QString& rows, int r, QStringView cells);
    // The format code of a price with that many digits: "0", "0.00", "0.00000".
    static QString PriceCode(int digits);
    // Number formats 164 "0.00" and 165 "#,##0.00", then one per price digit count from 166; cell styles 0 plain,
    // 1 volume, 2 money, then (with bold) 3 bold, then the price styles.
    static QString Styles(const QList<int>& priceDigits, bool bold);
    // The package's bytes. The archive is closed or discarded in every case; a failure gives no bytes.
    static Result Build(const QList<Sheet>& sheets, const QString& styles);
};

}  // namespace ondel::trading
