#pragma once

#include "shared/backoffice/framework/EntityMenu.h"
#include "shared/backoffice/framework/ScreenPrimitives.h"
#include "shared/backoffice/money/FundsFlow.h"
#include "shared/backoffice/records/FundsRequest.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <utility>

namespace ondel::backoffice {

// The funds queue's record menu, copy menu and bulk-reject plan. Decisions: "approve", "payout", "approveW",
// "mark", "confirm", "cancelMark", "reject".
class FundsMenu {
public:
    static EntityMenuDef Build(const FundsRequest& request, FundsStep step, bool readOnly, const std::function<bool(const QString&)>& allowed);
    // The item Enter runs: the first primary item that is enabled; empty for none.
    static QString Primary(const EntityMenuDef& menu);
    // A plain item that opens another screen: off with "not in your menu" when the user may not open it.
    static EntityMenuItem ScreenItem(const QString& id, const QString& label, const QString& screen,
                                     const std::function<bool(const QString&)>& allowed);
    static PickerModel CopyItems(const FundsRequest& request);
    static QString CopyValue(const FundsRequest& request, const std::optional<QString>& id);
    // (pending ones to reject, decided ones skipped), in order.
    static std::pair<QList<FundsRequest>, QList<FundsRequest>> RejectPlan(const QList<FundsRequest>& requests);
};

// What a decision changes, shown in its confirmation.
class FundsImpact {
public:
    static QList<ImpactRow> For(const FundsRequest& request, const QString& decision, const QString& currency);
    static QList<ImpactRow> RejectMany(const QList<FundsRequest>& toReject, const QList<FundsRequest>& skipped,
                                       const std::function<QString(const FundsRequest&)>& currencyOf);
};

// The figures of a request's detail panel.
class FundsFigures {
public:
    static QList<Figure> For(const FundsRequest& request, const QString& stepText, const QString& currency, const QString& note,
                             const QString& staffNote, std::optional<bool> kycApproved, const QString& requested, bool twoStep);
};

}  // namespace ondel::backoffice
