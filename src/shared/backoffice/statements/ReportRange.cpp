#include "shared/backoffice/statements/ReportRange.h"

#include "shared/core/CsvField.h"

#include <QDate>

namespace ondel::backoffice {

namespace {

void AppendCsvLine(QString& out, const QStringList& cells) {
    for (qsizetype i = 0; i < cells.size(); ++i) {
        if (i)
            out += u',';
        core::CsvField::AppendWhenNeeded(out, cells[i]);
    }
    out += u'\n';
}

}  // namespace

QString ReportRange::Csv(const QStringList& header, const QList<QStringList>& rows) {
    QString out;
    AppendCsvLine(out, header);
    for (const QStringList& row : rows)
        AppendCsvLine(out, row);
    return out;
}

HistoryRange::Window HistoryRange::Resolve(const QString& key, const QDateTime& nowUtc, const QString& customFrom, const QString& customTo) {
    const QDateTime now = nowUtc.toUTC();
    const QString k = key.trimmed().toUpper();
    if (k == u"TODAY")
        return {true, QDateTime(now.date(), QTime(0, 0), Qt::UTC), now};
    if (k == u"CUSTOM") {
        QDate from = QDate::fromString(customFrom.trimmed(), QStringLiteral("yyyy-MM-dd"));
        QDate to = QDate::fromString(customTo.trimmed(), QStringLiteral("yyyy-MM-dd"));
        if (!from.isValid() || !to.isValid())
            return {};
        if (to < from)
            std::swap(from, to);
        return {true, QDateTime(from, QTime(0, 0), Qt::UTC), QDateTime(to.addDays(1), QTime(0, 0), Qt::UTC).addMSecs(-1)};
    }
    const int days = k == u"3D" ? 3 : k == u"7D" ? 7 : k == u"30D" ? 30 : k == u"1Y" ? 365 : 90;
    return {true, now.addDays(-days), now};
}

}  // namespace ondel::backoffice
