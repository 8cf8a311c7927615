#include "shared/trading/statement/StatementExport.h"

#include "shared/core/Decimal.h"
#include "shared/core/NumberFormat.h"
#include "shared/trading/history/HistoryGroups.h"
#include "shared/trading/history/HistoryReasons.h"
#include "shared/trading/history/HistorySummary.h"

#include <zip.h>

#include <stdexcept>

namespace ondel::trading {

namespace {

const QString Decl = QStringLiteral("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>");
const QString MainNs = QStringLiteral("http://schemas.openxmlformats.org/spreadsheetml/2006/main");
const QString RelNs = QStringLiteral("http://schemas.openxmlformats.org/officeDocument/2006/relationships");
const QString PkgRelNs = QStringLiteral("http://schemas.openxmlformats.org/package/2006/relationships");

QString XmlEscape(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : StatementExport::XmlSafe(text)) {
        switch (c.unicode()) {
        case '&': out += QStringLiteral("&amp;"); break;
        case '<': out += QStringLiteral("&lt;"); break;
        case '>': out += QStringLiteral("&gt;"); break;
        case '"': out += QStringLiteral("&quot;"); break;
        case '\'': out += QStringLiteral("&apos;"); break;
        default: out += c;
        }
    }
    return out;
}

QString PriceCode(int digits) { return digits <= 0 ? QStringLiteral("0") : QStringLiteral("0.") + QString(digits, u'0'); }

// The running state of one sheet.
class Sheet {
public:
    int r = 1;
    QStringList rows;
    QList<int> priceStyles;
    QString cells;

    QString Ref(QChar column) const { return column + QString::number(r); }

    void Str(QChar column, const QString& text) {
        cells += QStringLiteral("<c r=\"") + Ref(column) + QStringLiteral("\" t=\"inlineStr\"><is><t xml:space=\"preserve\">") +
                 XmlEscape(text) + QStringLiteral("</t></is></c>");
    }
    // A money cell (style 2) holds the amount as it shows, so that a sum over the column matches the totals.
    void Num(QChar column, double value, int style) {
        if (style == 2)
            value = StatementExport::Cents(value);
        cells += QStringLiteral("<c r=\"") + Ref(column) + QLatin1Char('"');
        if (style > 0)
            cells += QStringLiteral(" s=\"") + QString::number(style) + QLatin1Char('"');
        cells += QStringLiteral("><v>") + core::Decimal::Format(value, u"0.#####", core::Decimal::Minus::Hyphen) +
                 QStringLiteral("</v></c>");
    }
    void Row() {
        rows.append(QStringLiteral("<row r=\"") + QString::number(r) + QStringLiteral("\">") + cells + QStringLiteral("</row>"));
        cells.clear();
        ++r;
    }
    int PriceStyle(int digits) {
        qsizetype i = priceStyles.indexOf(digits);
        if (i < 0) {
            priceStyles.append(digits);
            i = priceStyles.size() - 1;
        }
        return 3 + int(i);
    }

    void TradeRow(const api::HistoryRow& row) {
        using E = StatementExport;
        if (row.Ticket > 0)
            Num(u'A', double(row.Ticket), 0);
        else
            Str(u'A', row.Id);
        Str(u'B', E::T(row.OpenedAt));
        Str(u'C', row.IsBuy ? QStringLiteral("buy") : QStringLiteral("sell"));
        Num(u'D', E::RowVolume(row), 1);
        Str(u'E', row.Symbol);
        Num(u'F', row.OpenPrice, PriceStyle(row.Digits));
        Str(u'G', E::T(row.ClosedAt));
        if (const auto close = E::RowClose(row))
            Num(u'H', *close, PriceStyle(row.Digits));
        else
            Str(u'H', QString());
        Num(u'I', HistoryTotals::ClientCommission(row.Commission), 2);
        Num(u'J', row.Swap, 2);
        Num(u'K', E::RowPnl(row), 2);
        Str(u'L', E::RowReason(row));
        Row();
        if (row.Deal || !HistoryGroups::IsGroup(row))
            return;
        const double whole = HistoryGroups::OriginalVolume(row);
        for (const api::HistoryClose& c : row.Closes) {
            Str(u'A', QStringLiteral("    \u21B3"));
            Str(u'D', core::NumberFormat::Unsigned(c.Volume, 2, false) + QStringLiteral(" of ") +
                          core::NumberFormat::Unsigned(whole, 2, false));
            Str(u'G', E::T(c.At));
            if (c.Price)
                Num(u'H', *c.Price, PriceStyle(row.Digits));
            else
                Str(u'H', QString());
            Num(u'K', c.Pnl, 2);
            Str(u'L', HistoryReasons::Text(row, &c));
            Row();
        }
    }

    QString Styles() const {
        const int n = int(priceStyles.size());
        QString s = Decl + QStringLiteral("<styleSheet xmlns=\"") + MainNs + QStringLiteral("\"><numFmts count=\"") +
                    QString::number(2 + n) +
                    QStringLiteral("\"><numFmt numFmtId=\"164\" formatCode=\"0.00\"/><numFmt numFmtId=\"165\" "
                                   "formatCode=\"#,##0.00\"/>");
        for (int i = 0; i < n; ++i)
            s += QStringLiteral("<numFmt numFmtId=\"") + QString::number(166 + i) + QStringLiteral("\" formatCode=\"") +
                 PriceCode(priceStyles[i]) + QStringLiteral("\"/>");
        s += QStringLiteral(
            "</numFmts><fonts count=\"1\"><font><sz val=\"11\"/><name val=\"Calibri\"/></font></fonts>"
            "<fills count=\"2\"><fill><patternFill patternType=\"none\"/></fill><fill><patternFill patternType=\"gray125\"/>"
            "</fill></fills><borders count=\"1\"><border><left/><right/><top/><bottom/><diagonal/></border></borders>"
            "<cellStyleXfs count=\"1\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\"/></cellStyleXfs>");
        s += QStringLiteral("<cellXfs count=\"") + QString::number(3 + n) +
             QStringLiteral("\"><xf numFmtId=\"0\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\"/>");
        auto xf = [](int id) {
            return QStringLiteral("<xf numFmtId=\"") + QString::number(id) +
                   QStringLiteral("\" fontId=\"0\" fillId=\"0\" borderId=\"0\" xfId=\"0\" applyNumberFormat=\"1\"/>");
        };
        s += xf(164) + xf(165);
        for (int i = 0; i < n; ++i)
            s += xf(166 + i);
        s += QStringLiteral("</cellXfs><cellStyles count=\"1\"><cellStyle name=\"Normal\" xfId=\"0\" builtinId=\"0\"/>"
                            "</cellStyles></styleSheet>");
        return s;
    }
};

// A summary value as a number when it reads as one once its "−", "," and "%" are taken out.
std::optional<double> SummaryNumber(const QString& value) {
    QString t = value;
    t.replace(QChar(0x2212), QLatin1Char('-')).remove(QLatin1Char(',')).remove(QLatin1Char('%'));
    t = t.trimmed();
    bool ok = false;
    const double v = QLocale::c().toDouble(t, &ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

class Package {
public:
    Package() {
        zip_error_t error;
        zip_error_init(&error);
        _source = zip_source_buffer_create(nullptr, 0, 0, &error);
        if (!_source)
            throw std::runtime_error("zip buffer");
        zip_source_keep(_source);
        _zip = zip_open_from_source(_source, ZIP_TRUNCATE, &error);
        zip_error_fini(&error);
        if (!_zip) {
            zip_source_free(_source);
            throw std::runtime_error("zip open");
        }
    }
    ~Package() {
        if (_zip)
            zip_discard(_zip);
        zip_source_free(_source);
    }

    void Add(const char* name, const QString& text) {
        _keep.append(text.toUtf8());
        const QByteArray& bytes = _keep.last();
        zip_source_t* part = zip_source_buffer(_zip, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!part)
            throw std::runtime_error("zip part");
        const zip_int64_t index = zip_file_add(_zip, name, part, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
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

}  // namespace

QByteArray StatementExport::ToXlsx() const {
    Sheet s;
    s.Str(u'A', _h.Broker + QStringLiteral(" · Account statement"));
    s.Row();
    const std::pair<QString, QString> head[] = {
        {QStringLiteral("Account"), _h.Account},
        {QStringLiteral("Name"), _h.Name},
        {QStringLiteral("Currency"), _h.Currency},
        {QStringLiteral("Leverage"), QStringLiteral("1:") + QString::number(_h.Leverage)},
        {QStringLiteral("Period"), _h.Period},
        {QStringLiteral("Generated"), _h.GeneratedUtc + QStringLiteral(" UTC")},
    };
    for (const auto& [label, value] : head) {
        s.Str(u'A', label);
        s.Str(u'B', value);
        s.Row();
    }
    s.Row();
    const char16_t* captions[] = {u"Ticket",     u"Open time",   u"Type",       u"Volume", u"Symbol", u"Open price",
                                  u"Close time", u"Close price", u"Commission", u"Swap",   u"Profit", u"Reason"};
    for (int i = 0; i < 12; ++i)
        s.Str(QChar(u'A' + i), QString::fromUtf16(captions[i]));
    s.Row();
    for (const auto& r : _rows)
        if (!r.IsVoided())
            s.TradeRow(r);
    s.Str(u'A', TotalText());
    s.Num(u'I', Commission(), 2);
    s.Num(u'J', Swap(), 2);
    s.Num(u'K', Profit(), 2);
    s.Row();
    const auto voided = VoidedRows();
    if (!voided.isEmpty()) {
        s.Row();
        s.Str(u'A', QStringLiteral("Voided (not counted in the totals)"));
        s.Row();
        for (const auto& r : voided)
            s.TradeRow(r);
    }
    s.Row();
    if (_summary) {
        const auto figures = HistorySummary::Of(_summary->Summary, _summary->InitialBalance);
        s.Str(u'A', QStringLiteral("Cash flow"));
        s.Row();
        s.Str(u'A', QStringLiteral("Date"));
        s.Str(u'B', QStringLiteral("Type"));
        s.Str(u'C', QStringLiteral("Amount"));
        s.Str(u'D', QStringLiteral("Reason"));
        s.Row();
        for (const auto& t : _summary->CashFlow) {
            s.Str(u'A', T(t.CreatedAt));
            s.Str(u'B', InitialFunding::Is(t) ? QStringLiteral("Initial balance") : t.Label());
            s.Num(u'C', t.Amount, 2);
            s.Str(u'D', t.Note);
            s.Row();
        }
        s.Row();
        s.Str(u'A', QStringLiteral("Opening balance"));
        s.Num(u'B', figures.Opening, 2);
        s.Row();
        for (const auto& g : HistorySummary::Groups(figures))
            for (const auto& item : g.Items) {
                s.Str(u'A', g.Code);
                s.Str(u'B', item.Label);
                if (const auto v = SummaryNumber(item.Value))
                    s.Num(u'C', *v, item.Value.endsWith(QLatin1Char('%')) ? 0 : 2);
                else
                    s.Str(u'C', item.Value);
                s.Row();
            }
        s.Str(u'A', QStringLiteral("Closing balance"));
        s.Num(u'B', figures.Closing, 2);
        s.Row();
        s.Str(u'A', HistorySummary::Reconciliation(figures, _h.Currency));
        s.Row();
    } else {
        const std::pair<QString, double> foot[] = {
            {QStringLiteral("Closed P/L"), Profit()}, {QStringLiteral("Commission"), Commission()},
            {QStringLiteral("Swap"), Swap()},         {QStringLiteral("Net"), Net()},
            {QStringLiteral("Balance"), _h.Balance},
        };
        for (const auto& [label, value] : foot) {
            s.Str(u'A', label);
            s.Num(u'B', value, 2);
            s.Row();
        }
    }

    Package zip;
    zip.Add("[Content_Types].xml",
            Decl + QStringLiteral(
                       "<Types xmlns=\"http://schemas.openxmlformats.org/package/2006/content-types\">"
                       "<Default Extension=\"rels\" ContentType=\"application/vnd.openxmlformats-package.relationships+xml\"/>"
                       "<Default Extension=\"xml\" ContentType=\"application/xml\"/>"
                       "<Override PartName=\"/xl/workbook.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml\"/>"
                       "<Override PartName=\"/xl/styles.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.styles+xml\"/>"
                       "<Override PartName=\"/xl/worksheets/sheet1.xml\" ContentType=\"application/"
                       "vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml\"/></Types>"));
    zip.Add("_rels/.rels", Decl + QStringLiteral("<Relationships xmlns=\"") + PkgRelNs +
                               QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") + RelNs +
                               QStringLiteral("/officeDocument\" Target=\"xl/workbook.xml\"/></Relationships>"));
    zip.Add("xl/workbook.xml", Decl + QStringLiteral("<workbook xmlns=\"") + MainNs + QStringLiteral("\" xmlns:r=\"") + RelNs +
                                   QStringLiteral("\"><sheets><sheet name=\"Statement\" sheetId=\"1\" r:id=\"rId1\"/></sheets>"
                                                  "</workbook>"));
    zip.Add("xl/_rels/workbook.xml.rels",
            Decl + QStringLiteral("<Relationships xmlns=\"") + PkgRelNs + QStringLiteral("\"><Relationship Id=\"rId1\" Type=\"") +
                RelNs + QStringLiteral("/worksheet\" Target=\"worksheets/sheet1.xml\"/><Relationship Id=\"rId2\" Type=\"") +
                RelNs + QStringLiteral("/styles\" Target=\"styles.xml\"/></Relationships>"));
    zip.Add("xl/styles.xml", s.Styles());
    zip.Add("xl/worksheets/sheet1.xml",
            Decl + QStringLiteral("<worksheet xmlns=\"") + MainNs +
                QStringLiteral("\"><cols><col min=\"1\" max=\"1\" width=\"14\" customWidth=\"1\"/><col min=\"2\" max=\"2\" "
                               "width=\"20\" customWidth=\"1\"/><col min=\"7\" max=\"7\" width=\"20\" customWidth=\"1\"/>"
                               "</cols><sheetData>") +
                s.rows.join(QString()) + QStringLiteral("</sheetData></worksheet>"));
    return zip.Close();
}

}  // namespace ondel::trading
