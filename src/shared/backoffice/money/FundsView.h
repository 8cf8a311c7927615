#pragma once

#include "shared/backoffice/money/FundsCards.h"
#include "shared/backoffice/money/FundsKpis.h"
#include "shared/backoffice/records/FundsRequest.h"

#include <QMap>

#include <optional>

namespace ondel::backoffice {

// What the funds answer adds to one request row.
struct FundsRowExtra {
    QString ReviewNote;
    std::optional<bool> KycApproved;   // none: the server did not say

    bool operator==(const FundsRowExtra&) const = default;
};

// The whole answer of the funds queue: rows, key figures, review extras and currency cards.
struct FundsView {
    static inline const QString KycNotVerifiedTag = QStringLiteral("KYC not verified");
    static inline const QString KycBlockedMessage = QStringLiteral(
        "This account's KYC is not approved (neither the account's own KYC nor its portal client's). Withdrawals can "
        "only be paid after KYC approval: approve the KYC first, or reject the request.");

    FundsRequests Base;
    std::optional<FundsKpis> Kpis;
    QMap<QString, FundsRowExtra> Extras;   // by request id; a later row of one id wins
    std::optional<FundsCards> Cards;

    bool operator==(const FundsView&) const = default;
    // Every part read from the same root; never fails.
    static FundsView FromJson(const io::JsonElement& root);
    static QMap<QString, FundsRowExtra> ExtrasFromJson(const io::JsonElement& root);
    FundsRowExtra ExtraFor(const QString& id) const { return Extras.value(id); }
    // Never: whether KYC holds a withdrawal up is KycNotVerified's and the approval steps' decision.
    static bool KycBlocks(const FundsRequest&, const FundsRowExtra&) { return false; }
    // A client's pending withdrawal from an account whose KYC the server says is not approved.
    static bool KycNotVerified(const FundsRequest& request, const FundsRowExtra& extra);
};

}  // namespace ondel::backoffice
