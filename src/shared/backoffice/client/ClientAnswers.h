#pragma once

#include "shared/api/ApiClient.h"
#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/money/StaffFundsError.h"
#include "shared/backoffice/money/StaffFundsRequest.h"
#include "shared/backoffice/onboarding/ResendVerificationResult.h"
#include "shared/backoffice/records/CrmLeadList.h"
#include "shared/backoffice/records/ManageAdmin.h"
#include "shared/backoffice/records/PaymentMethod.h"

#include <QList>
#include <QString>

#include <optional>
#include <utility>

namespace ondel::backoffice {

// The answer of a staff-funds call: the value or the error, never both.
template <class T>
using StaffFundsAnswer = std::pair<std::optional<T>, std::optional<StaffFundsError>>;

// The pure parts of the client-money, onboarding, partner and CRM operations: paths, queries, bodies and typed
// answers. No I/O, no process state, never throws for an answer it cannot read.
class ClientAnswers {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;

    static inline const QString InvalidCommissionRate = QStringLiteral("commission rate must be a finite number");
    static inline const QString CommissionRateTooFine = QStringLiteral("A rate has at most 4 decimals.");
    static inline const QString NoLeadList = QStringLiteral("The server did not send a lead list. Try again.");

    // ---- client money ----
    // "?accountId=…&from=…&to=…" or "…&range=…": a full period wins over a range; only emptiness is tested.
    static QString FundsQuery(const QString& accountId, const QString& from, const QString& to, const QString& range);
    // The "marked" flag and "status" text of an object answer; false and empty otherwise.
    static std::pair<bool, QString> FundsAction(const Json& answer);
    static QString StaffFundsPath(const QString& accountId);
    // A request the server would refuse anyway, refused before sending: an amount not above zero, finer than the
    // account's currency holds or not valid, a blank idempotency key. Status 0: no answer came.
    static std::optional<StaffFundsError> StaffFundsRefusal(const StaffFundsRequest& request);
    template <class T, class Read>
    static StaffFundsAnswer<T> StaffFunds(const Result<Json>& r, Read&& read) {
        if (r.Ok())
            return {read(r), std::nullopt};
        StaffFundsError error = StaffFundsError::From(r.Status(), r.ErrorBody(), r.Error());
        error.OutcomeUnknown = r.OutcomeUnknown();
        return {std::nullopt, std::move(error)};
    }
    // type, enabled, minAmount, maxAmount (null when empty), feePercent, feeFixed, instructions, walletAddress.
    static api::JsonBody::Object PaymentMethodBody(const PaymentMethod& method);

    // ---- onboarding and partners ----
    // A pay rate as the server stores it, "0.####": at most four decimals, a point, no grouping. A finer rate is
    // refused, never rounded (0.00004 would be stored as 0), and so is one that is not a finite number; a rate
    // typed as text is read and written the same way, so that creating and editing a plan store the same rate.
    static StaffAmount::Checked CommissionRate(double rate);
    static StaffAmount::Checked CommissionRate(const QString& rate);
    static ResendVerificationResult Resend(const Result<Json>& r);

    // ---- CRM ----
    // "?k=v&…" of the pairs whose value is present, not empty and not exactly "ALL"; values escaped.
    static QString CrmQuery(const QList<std::pair<QString, std::optional<QString>>>& pairs);
    static QString CrmCsv(const QString& query);
    static QString CrmLeadsQuery(const QString& status, const QString& source, const QString& owner, const QString& text);
    static QString CrmClientsQuery(const QString& kyc, const QString& stage, const QString& owner, const QString& text);
    static QString CrmTicketsQuery(const QString& status);
    // Only an object with a "rows" array is a lead list; any other success fails with NoLeadList and its status.
    static Result<CrmLeadList> LeadList(const Result<Json>& r, const QString& path);
    static QList<LeadAssignee> ParseAssignees(const Json& answer) { return LeadAssignee::ListFromJson(answer); }
};

}  // namespace ondel::backoffice
