/*
 * Lists the statement formats and builds file names from two name parts, a period and an
 * extension. File runs both parts through Slug, so spaces and punctuation in them never reach the
 * name.
 */
#include "shared/backoffice/statements/StatementNames.h"

namespace ondel::backoffice {

const QList<StatementNames::Format>& StatementNames::Formats() {
    static const QList<Format> formats = {{QStringLiteral("html"), QStringLiteral("HTML"), QStringLiteral("html")},
                                          {QStringLiteral("xlsx"), QStringLiteral("EXCEL"), QStringLiteral("xlsx")},
                                          {QStringLiteral("pdf"), QStringLiteral("PDF"), QStringLiteral("pdf")},
                                          {QStringLiteral("csv"), QStringLiteral("CSV"), QStringLiteral("csv")}};
    return formats;
}

// " Acme & Co. " gives "acme-co": the space, "&" and space fold into one dash, and the dash left
// by the full stop is cut at the end. Letters are judged by Unicode, so accented ones stay.
QString StatementNames::Slug(const QString& text) {
    const QString lower = text.trimmed().toLower();
    QString out;
    out.reserve(lower.size());
    for (const QChar c : lower) {
        if (c.isLetter() || c.isDigit())
            out += c;
        else if (!out.isEmpty() && !out.endsWith(u'-'))
            out += u'-';
    }
    while (out.endsWith(u'-'))
        out.chop(1);
    return out.isEmpty() ? QStringLiteral("statement") : out;
}

// Two empty parts still give a usable name, starting "statement-statement-statement-". The
// extension goes in as given and must come without its dot.
QString StatementNames::File(const QString& first, const QString& second, const QDateTime& from, const QDateTime& to,
                             const QString& extension) {
    return Slug(first) + u'-' + Slug(second) + QStringLiteral("-statement-") + from.toString(QStringLiteral("yyyyMMdd")) + u'-' +
           to.toString(QStringLiteral("yyyyMMdd")) + u'.' + extension;
}

}  // namespace ondel::backoffice
