#pragma once

#include "shared/api/ApiResult.h"
#include "shared/api/records/JsonBody.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>

#include <optional>

namespace ondel::backoffice {

// A new client account: its id, its number and the request that books its initial balance.
struct AccountCreated {
    QString Id;
    QString AccountNumber;
    QString InitialBalancePendingRequestId;

    bool operator==(const AccountCreated&) const = default;
};

// A balance or credit adjustment: the amount after it (as the server wrote it), whether it waits for approval and,
// when it does, the request that holds it.
struct MoneyChange {
    QString After;
    bool Pending = false;
    QString RequestId;

    bool operator==(const MoneyChange&) const = default;
};

// The trading rights in force after a change and the pending orders the server cancelled for it.
struct RightsChange {
    QString Rights;
    int CancelledPendingOrders = 0;

    bool operator==(const RightsChange&) const = default;
};

// A deal delete or void: the approval request it opened and whether it waits for a second staff member.
struct DealAction {
    QString RequestId;
    bool Pending = false;

    bool operator==(const DealAction&) const = default;
};

// The dealing desk's two switches.
struct DeskMode {
    bool DealerOn = false;
    bool AutoHedge = false;

    bool operator==(const DeskMode&) const = default;
};

// The typed answers of the account, position and dealing operations. Pure: never throws, never fails on a
// missing or mistyped key.
class OpsAnswers {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;

    // Teaches ClientPage every coverage account of a list: IsCoverage, or the group category exactly "COVERAGE".
    static void LearnHedgeAccounts(const QList<ManageAccount>& accounts);
    static QList<AccountTimelineRow> Timeline(const Json& answer);
    static api::StatementSet Statements(const Json& answer);
    static QList<EquityPoint> EquityCurve(const Json& answer);
    static AccountOpenPosition OpenPosition(const Json& row);
    static QList<AccountOpenPosition> OpenPositions(const Json& answer);

    static api::JsonBody::Object CreateAccountBody(const QString& fullName, const QString& email, const QString& password,
                                                   const QString& accountMode, const QString& groupId,
                                                   const std::optional<int>& leverage, const QString& initialBalance,
                                                   const QString& country, const QString& phone);
    static AccountCreated Created(const Json& answer);
    static RightsChange Rights(const Json& answer, const QString& sent);
    static MoneyChange Money(const Result<Json>& r, const QString& afterKey, const QString& fallbackKey);
    // The "expected" text of a refused emergency sign-out; none in every other case.
    static std::optional<QString> ExpectedConfirmation(const Result<Json>& r);

    // 202, or else "pending": true.
    static bool Pending(const Result<Json>& r);
    static DealAction Deal(const Result<Json>& r);

    static DealingQueue Queue(const Json& answer);
    // A feed row that is no object refuses the whole answer, with the reader's reason.
    static ReadResult<DealingDesk> Desk(const Json& answer);
    static DeskMode Mode(const Json& answer);
    static ReadResult<QList<DealerFeedRow>> LiveActivity(const Json& answer);
};

}  // namespace ondel::backoffice
