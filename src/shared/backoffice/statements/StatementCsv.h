#pragma once

#include "shared/api/ApiResult.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManagePosition.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// One account's statement as a sectioned CSV text (CR LF lines): a heading, then the open positions, the closed
// deals and the ledger with machine-friendly headers, in the server's order with its raw values. Text cells go
// through the formula guard (staff open these files in a spreadsheet); numbers stay bare.
class StatementCsv {
public:
    // One fetched list: absent rows when it could not be loaded, with why.
    template <typename T>
    struct Section {
        std::optional<QList<T>> Rows;
        QString Error;
        bool Truncated = false;
        bool operator==(const Section&) const = default;

        static Section Loaded(QList<T> rows, bool truncated = false) { return {std::move(rows), QString(), truncated}; }
        static Section Failed(QString error) { return {std::nullopt, std::move(error), false}; }
        // A fetched list as the server answered it: its rows and "x-truncated", or its error.
        static Section Of(const api::ApiResult<QList<T>>& fetched) {
            return fetched.Ok() ? Loaded(fetched.Value(), fetched.Truncated()) : Failed(fetched.Error());
        }
    };
    struct Result {
        QString Text;
        int Missing = 0;  // sections that could not be loaded
        bool operator==(const Result&) const = default;
    };

    static Result Build(const ManageAccount& account, const Section<ManagePosition>& positions, const Section<ManageDeal>& deals,
                        const Section<AccountTimelineRow>& ledger, const QDateTime& generatedUtc);
    // Always quoted, inner quotes doubled; the text guarded first.
    static QString Q(const QString& text);
    // A field written as sent: guarded unless it reads as a number, quoted only when it must be.
    static QString F(const QString& text);
};

}  // namespace ondel::backoffice
