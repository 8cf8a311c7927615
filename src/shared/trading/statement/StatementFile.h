#pragma once

#include "shared/trading/statement/StatementExport.h"

#include <QDateTime>
#include <QString>

#include <functional>

namespace ondel::trading {

// Where a statement goes on disk: the name offered, the form chosen by the file's ending, and a
// write that replaces the target only once the whole file is on disk.
class StatementFile {
public:
    enum class Kind { Html, Xlsx, Csv };

    struct Outcome {
        bool Ok = false;
        QString Text;
        bool operator==(const Outcome&) const = default;
    };

    static inline const QString DialogTitle = QStringLiteral("Export statement");
    static QString SuggestedName(const QString& account, const QString& range, const QDateTime& nowUtc);
    static Kind KindOf(const QString& path);
    // The bytes that go into the file: HTML as UTF-8, CSV as UTF-8 with a byte-order mark.
    static QByteArray Content(Kind kind, const StatementExport& statement, const std::function<QString()>& csv);
    // Writes to a temporary sibling and renames it over the target; a failure leaves the target as it was.
    static Outcome Write(const QString& path, const QByteArray& bytes);
};

}  // namespace ondel::trading
