#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

namespace ondel::backoffice {

// One row of the server's answer to a symbol CSV import: the file line, the symbol, what the server would do
// (or did) and why a row is refused.
struct ImportRowView {
    int Line = 0;
    QString Symbol;
    QString Action = QStringLiteral("skip");   // "create", "update", "skip" or another code
    bool Ok = false;
    QList<QString> Errors;

    QString Verdict() const;
    QString Reason() const { return Errors.join(QStringLiteral("; ")); }

    bool operator==(const ImportRowView&) const = default;
};

// The dry-run preview of a symbol import, or its applied result: the same answer read the same way.
struct ImportPreview {
    QList<ImportRowView> Rows;

    int Adds() const { return Count(true, QStringLiteral("create")); }
    int Updates() const { return Count(true, QStringLiteral("update")); }
    int Unchanged() const { return Count(true, QStringLiteral("skip")); }
    int Errors() const;
    int Applicable() const { return Adds() + Updates(); }
    QString Summary() const;
    QString AppliedSummary() const;

    bool operator==(const ImportPreview&) const = default;
    // Never refuses: an answer without a "rows" array is an empty preview.
    static ImportPreview FromJson(const io::JsonElement& root);
    // The answer laid over the data lines of the text that was sent (header aside): the file's order, and every
    // line the answer leaves out shown as not imported, so that no row is lost without a word. Answer rows
    // that name no data line are kept after them.
    ImportPreview MatchedTo(const QString& csv) const;

private:
    int Count(bool ok, const QString& action) const;
};

}  // namespace ondel::backoffice
