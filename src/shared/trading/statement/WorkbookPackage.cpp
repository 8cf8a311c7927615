#include "shared/trading/statement/WorkbookPackage.h"

#include "shared/core/Decimal.h"

#include <zip.h>

#include <stdexcept>

namespace ondel::trading {

namespace {

const QString WbDecl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString WbMainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString WbRelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString WbPackageRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

// A ZIP archive written into memory; destroying it unfinished discards everything.
class ZipInMemory {
public:
    ZipInMemory() {
        zip_error_t error;
        zip_error_init(&error);
        _source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!_source) {
            zip_error_fini(&error);
            throw std::runtime_error("zip buffer");
        }
        zip_source_keep(_source);
        _zip = zip_open_from_source(_source, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (!_zip) {
            zip_source_free(_source);
            throw std::runtime_error("zip open");
        }
    }
    ~ZipInMemory() {
        if (_zip)
            zip_discard(_zip);
        zip_source_free(_source);
    }
    ZipInMemory(const ZipInMemory&) = delete;
    ZipInMemory& operator=(const ZipInMemory&) = delete;

    void Add(const QString& name, const QString& text) {
        _keep.append(text.toUtf8());
        const QByteArray& bytes = _keep.last();
        zip_source_t* part = zip_source_buffer(_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!part)
            throw std::runtime_error("zip part");
        const zip_int64_t index = zip_file_add(_zip, name.toUtf8().constData(), part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
        if (index < 0) {
            zip_source_free(part);
            throw std::runtime_error(zip_strerror(_zip));
        }
        zip_set_file_compression(_zip, zip_uint64_t(index), ZIP_CM_DEFLATE, 0);
    }

    QByteArray Close() {
        if (zip_close(_zip) != 0)
            throw std::runtime_error(zip_strerror(_zip));
        _zip = nullptr;
        QByteArray out;
        if (zip_source_open(_source) != 0)
            throw std::runtime_error("zip read");
        char buffer[16384];
        zip_int64_t n = 0;
        while ((n = zip_source_read(_source, buffer, sizeof buffer)) > 0)
            out.append(buffer, qsizetype(n));
        zip_source_close(_source);
        if (n < 0)
            throw std::runtime_error("zip read");
        return out;
    }

private:
    zip_source_t* _source = nullptr;
    zip_t* _zip = nullptr;
    QList<QByteArray> _keep;  // the parts' bytes live until the archive is written
};

QString WbXf(int numFmt) {
    return QStringLiteral("<xf numFmtId=\"") + QString::number(numFmt) +
           QStringLiteral("\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>");
}

}  // namespace

void WorkbookPackage::AppendEscaped(QString& out, QStringView text) {
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t c = text[i].unicode();
        if (c >= 0x20 && c < 0xD800) {
            switch (c) {
            case u'&': out += QLatin1String("&amp;"); break;
            case u'<': out += QLatin1String("&lt;"); break;
            case u'>': out += QLatin1String("&gt;"); break;
            case u'"': out += QLatin1String("&quot;"); break;
            case u'\'': out += QLatin1String("&apos;"); break;
            default: out += QChar(c);
            }
        } else if (c < 0x20) {
            if (c == u'\t' || c == u'\n' || c == u'\r')
                out += QChar(c);
        } else if (QChar::isHighSurrogate(c)) {
            if (i + 1 < n && QChar::isLowSurrogate(text[i + 1].unicode())) {
                out += QChar(c);
                out += text[++i];
            }
        } else if (!QChar::isLowSurrogate(c) && c != 0xFFFE && c != 0xFFFF) {
            out += QChar(c);
        }
    }
}

QString WorkbookPackage::Escape(QStringView text) {
    QString out;
    out.reserve(text.size());
    AppendEscaped(out, text);
    return out;
}

QString WorkbookPackage::Col(int index) {
    QString letters;
    for (int i = qMax(0, index);; i = i / 26 - 1) {
        letters.prepend(QChar(u'A' + i % 26));
        if (i / 26 == 0)
            break;
    }
    return letters;
}

QString WorkbookPackage::Width(int min, int max, int width) {
    return QStringLiteral("<col min=\"") + QString::number(min) + QStringLiteral("\" max=\"") + QString::number(max) +
           QStringLiteral("\" width=\"") + QString::number(width) + QStringLiteral("\" customWidth=\"1\"/>");
}

void WorkbookPackage::Str(QString& cells, QStringView ref, QStringView text, int style) {
    cells += QLatin1String("<c r=\"");
    cells += ref;
    if (style > 0) {
        cells += QLatin1String("\" s=\"");
        cells += QString::number(style);
    }
    cells += QLatin1String("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">");
    AppendEscaped(cells, text);
    cells += QLatin1String("</t></is></c>");
}

void WorkbookPackage::Num(QString& cells, QStringView ref, double value, int style, QStringView pattern) {
    cells += QLatin1String("<c r=\"");
    cells += ref;
    cells += QLatin1Char('"');
    if (style > 0) {
        cells += QLatin1String(" s=\"");
        cells += QString::number(style);
        cells += QLatin1Char('"');
    }
    cells += QLatin1String("><v>");
    cells += core::Decimal::Format(value, pattern, core::Decimal::Minus::Hyphen);
    cells += QLatin1String("</v></c>");
}

void WorkbookPackage::Row(QString& rows, int r, QStringView cells) {
    rows += QLatin1String("<row r=\"");
    rows += QString::number(r);
    rows += QLatin1String("\">");
    rows += cells;
    rows += QLatin1String("</row>");
}

QString WorkbookPackage::PriceCode(int digits) {
    return digits <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, u'0');
}

QString WorkbookPackage::Styles(const QList<int>& priceDigits, bool bold) {
    const int n = int(priceDigits.size());
    QString s = WbDecl + QStringLiteral("<styleSheet xmlns=\"") + WbMainNs + QStringLiteral("\"><numFmts count=\"") +
                QString::number(2 + n) +
                QStringLiteral("\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" "
                               "formatCode=\"#,##0.00\"/>");
    for (int i = 0; i < n; ++i)
        s += QStringLiteral("<numFmt numFmtId=\"") + QString::number(166 + i) + QStringLiteral("\" formatCode=\"") +
             PriceCode(priceDigits[i]) + QStringLiteral("\"/>");
    s += bold ? QStringLiteral("</numFmts><fonts count=\"2\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font>"
                               "<font><b/><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>")
              : QStringLiteral("</numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>");
    s += QStringLiteral(
        "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
        "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
        "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
    s += QStringLiteral("<cellXfs count=\"") + QString::number((bold ? 4 : 3) + n) +
         QStringLiteral("\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
    s += WbXf(164) + WbXf(165);
    if (bold)
        s += QStringLiteral("<xf numFmtId=\"0\" fontId=\"1\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyFont=\"1\"/>");
    for (int i = 0; i < n; ++i)
        s += WbXf(166 + i);
    s += QStringLiteral("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                        "</cellStyles></styleSheet>");
    return s;
}

WorkbookPackage::Result WorkbookPackage::Build(const QList<Sheet>& sheets, const QString& styles) {
    const int n = int(sheets.size());
    QString types = WbDecl + QStringLiteral(
                                  "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                                  "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                                  "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                                  "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                                  "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                                  "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>");
    QString book = WbDecl + QStringLiteral("<workbook xmlns=\"") + WbMainNs + QStringLiteral("\" xmlns:r=\"") + WbRelNs +
                   QStringLiteral("\"><sheets>");
    QString rels = WbDecl + QStringLiteral("<Relationships xmlns=\"") + WbPackageRelNs + QStringLiteral("\">");
    for (int i = 1; i <= n; ++i) {
        const QString k = QString::number(i);
        types += QStringLiteral("<Override PartName=\"/xl/worksheets/sheet") + k +
                 QStringLiteral(".xml\" ContentType=\"application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/>");
        book += QStringLiteral("<sheet name=\"") + Escape(sheets[i - 1].Name) + QStringLiteral("\" sheetId=\"") + k +
                QStringLiteral("\" r:id=\"rId") + k + QStringLiteral("\"/>");
        rels += QStringLiteral("<Relationship Id=\"rId") + k + QStringLiteral("\" Type=\"") + WbRelNs +
                QStringLiteral("/worksheet\" Target=\"worksheets/sheet") + k + QStringLiteral(".xml\"/>");
    }
    types += QStringLiteral("</Types>");
    book += QStringLiteral("</sheets></workbook>");
    rels += QStringLiteral("<Relationship Id=\"rId") + QString::number(n + 1) + QStringLiteral("\" Type=\"") + WbRelNs +
            QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>");
    try {
        ZipInMemory zip;
        zip.Add(QStringLiteral("[Content_Types].xml"), types);
        zip.Add(QStringLiteral("_rels/.rels"), WbDecl + QStringLiteral("<Relationships xmlns=\"") + WbPackageRelNs +
                                                   QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + WbRelNs +
                                                   QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
        zip.Add(QStringLiteral("xl/workbook.xml"), book);
        zip.Add(QStringLiteral("xl/_rels/workbook.xml.rels"), rels);
        zip.Add(QStringLiteral("xl/styles.xml"), styles);
        for (int i = 1; i <= n; ++i)
            zip.Add(QStringLiteral("xl/worksheets/sheet") + QString::number(i) + QStringLiteral(".xml"),
                    WbDecl + QStringLiteral("<worksheet xmlns=\"") + WbMainNs + QStringLiteral("\"><cols>") + sheets[i - 1].Cols +
                        QStringLiteral("</cols><sheetData>") + sheets[i - 1].Rows + QStringLiteral("</sheetData></worksheet>"));
        return {zip.Close(), QString()};
    } catch (const std::exception& e) {
        return {QByteArray(), QStringLiteral("The workbook could not be written: ") + QString::fromUtf8(e.what())};
    }
}

}  // namespace ondel::trading
