#include "shared/trading/statement/StatementFile.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace ondel::trading {

QString StatementFile::SuggestedName(const QString& account, const QString& range, const QDateTime& nowUtc) {
    return QStringLiteral("statement-") + account + QLatin1Char('-') + range + QLatin1Char('-') +
           nowUtc.toUTC().toString(QStringLiteral("yyyyMMdd")) + QStringLiteral(".html");
}

StatementFile::Kind StatementFile::KindOf(const QString& path) {
    if (path.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        return Kind::Xlsx;
    if (path.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return Kind::Csv;
    return Kind::Html;
}

QByteArray StatementFile::Content(Kind kind, const StatementExport& statement, const std::function<QString()>& csv) {
    switch (kind) {
    case Kind::Xlsx: return statement.ToXlsx();
    case Kind::Csv: return QByteArray("\xEF\xBB\xBF") + (csv ? csv() : QString()).toUtf8();
    case Kind::Html: break;
    }
    return statement.ToHtml().toUtf8();
}

StatementFile::Outcome StatementFile::Write(const QString& path, const QByteArray& bytes) {
    // A failure names the file, so the trader sees which path was tried.
    const auto failed = [&path](const QString& error) {
        return Outcome{false, QStringLiteral("FAILED · ") + error + QStringLiteral(" · ") + QDir::toNativeSeparators(path)};
    };
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    if (file.write(bytes) != bytes.size()) {
        const QString error = file.errorString();
        file.cancelWriting();
        return failed(error);
    }
    if (!file.commit())
        return failed(file.errorString());
    return {true, QStringLiteral("statement saved · ") + QFileInfo(path).fileName()};
}

}  // namespace ondel::trading
