#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

namespace ondel::backoffice {

// Statement file names and the formats they come in.
class StatementNames {
public:
    struct Format {
        QString Key;
        QString Label;
        QString Extension;
        bool operator==(const Format&) const = default;
    };
    // html, xlsx, pdf (printed from the HTML page), csv.
    static const QList<Format>& Formats();
    // first-second-statement-yyyyMMdd-yyyyMMdd.ext, each name part made file-safe.
    static QString File(const QString& first, const QString& second, const QDateTime& from, const QDateTime& to,
                        const QString& extension);
    // Lower case; every character other than a letter or digit becomes "-", runs folded, ends trimmed;
    // "statement" when nothing is left.
    static QString Slug(const QString& text);
};

}  // namespace ondel::backoffice
