#pragma once
#include <QHash>
#include <QList>
#include <QString>
#include <utility>

namespace ondel {

// The world's countries by ISO 3166-1 alpha-2 code: English names, dialling codes, colloquial
// aliases and a ranked search, for the back office's country picker.
class Countries {
public:
    using Row = std::pair<QString, QString>;  // (code, name)

    static const QList<Row>& All();
    static const QList<std::pair<QString, QString>>& Aliases();  // (alias, code)

    static QString Name(const QString& code);
    static bool IsCode(const QString& code);
    static QString Dial(const QString& code);
    static QList<Row> Search(const QString& query, int limit);
    // Code (upper case) → "+" and the calling code.
    static QHash<QString, QString> BuildDials();
};

}  // namespace ondel
