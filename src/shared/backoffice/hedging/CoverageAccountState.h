#pragma once

#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// An account that may become the broker's coverage (hedge) account.
struct CoverageCandidate {
    QString Id;
    QString AccountNumber;
    QString FullName;
    double Balance = 0;
    int OpenPositions = 0;

    bool operator==(const CoverageCandidate&) const = default;
};

// The current coverage account, its open hedge legs and the accounts that may replace it.
struct CoverageAccountState {
    QString CoverageAccountId;
    QString CoverageAccountNumber;
    int OpenLegs = 0;
    QList<CoverageCandidate> Candidates;

    bool operator==(const CoverageAccountState&) const = default;
    // Never refuses: a missing or mistyped member keeps its default.
    static CoverageAccountState FromJson(const io::JsonElement& root);
    // Why switching to the target would orphan open hedge legs; none when the switch may go ahead.
    std::optional<QString> SwitchBlockedReason(const QString& targetAccountId) const;
    // The text to show for a refused read or change of the coverage account.
    static QString ExplainError(int status, const QString& message, const QString& body);
    // The same for a failed call: the message is the server's own sentence in the answer, never its error code.
    template <typename Result>
    static QString ExplainError(const Result& failed) {
        return ExplainError(failed.Status(), MessageOf(failed.ErrorBody()), failed.ErrorBody());
    }
    // The "message" of a refusal's body; empty when it has none.
    static QString MessageOf(const QString& body);
};

}  // namespace ondel::backoffice
