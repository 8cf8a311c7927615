#pragma once

#include "shared/api/ApiClient.h"
#include "shared/api/records/CandleRow.h"
#include "shared/api/records/PeriodSummary.h"
#include "shared/backoffice/accounts/GroupMovePreview.h"
#include "shared/backoffice/accounts/LeverageApply.h"
#include "shared/backoffice/staff/StaffPermissionList.h"
#include "shared/backoffice/client/ClientAnswers.h"
#include "shared/backoffice/client/BrokerAnswers.h"
#include "shared/backoffice/client/GroupWrites.h"
#include "shared/backoffice/client/OpsAnswers.h"
#include "shared/backoffice/client/StaffAmount.h"
#include "shared/backoffice/dealing/DeskAnswers.h"
#include "shared/backoffice/dealing/DeskToggle.h"
#include "shared/backoffice/dealing/ManualRecords.h"
#include "shared/backoffice/framework/NavBadgeCounts.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/money/FundsView.h"
#include "shared/backoffice/money/StaffFundsFormData.h"
#include "shared/backoffice/money/StaffFundsResult.h"
#include "shared/backoffice/records/BalanceAdjustmentRequest.h"
#include "shared/backoffice/records/CrmClientList.h"
#include "shared/backoffice/records/CrmLeverageList.h"
#include "shared/backoffice/records/CrmOwner.h"
#include "shared/backoffice/records/CrmTicketList.h"
#include "shared/backoffice/records/KycRequest.h"
#include "shared/backoffice/hedging/BridgeStatus.h"
#include "shared/backoffice/hedging/CloseLegsAnswer.h"
#include "shared/backoffice/hedging/CoverageAccountState.h"
#include "shared/backoffice/hedging/CoverageBook.h"
#include "shared/backoffice/hedging/CopyRules.h"
#include "shared/backoffice/hedging/HedgeSymbolsAnswer.h"
#include "shared/backoffice/hedging/LpConn.h"
#include "shared/backoffice/hedging/LpRules.h"
#include "shared/backoffice/records/DashboardInfo.h"
#include "shared/backoffice/records/FeedHealth.h"
#include "shared/backoffice/records/HedgeBook.h"
#include "shared/backoffice/records/LiquidityProvider.h"
#include "shared/backoffice/records/MirrorRule.h"
#include "shared/backoffice/records/DealingAuditRow.h"
#include "shared/backoffice/records/DealingOrder.h"
#include "shared/backoffice/money/FundsHistory.h"
#include "shared/backoffice/records/Lead.h"
#include "shared/backoffice/records/ManageAccount.h"
#include "shared/backoffice/records/ManageAdmin.h"
#include "shared/backoffice/records/ManageAuditRow.h"
#include "shared/backoffice/records/ManageDeal.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/backoffice/records/ManagePosition.h"
#include "shared/backoffice/records/ManageGroup.h"
#include "shared/backoffice/records/BrokerSymbol.h"
#include "shared/backoffice/records/PositionActionRequest.h"
#include "shared/backoffice/records/RiskRadarRow.h"
#include "shared/backoffice/records/RiskSettings.h"
#include "shared/backoffice/records/SearchHit.h"
#include "shared/backoffice/records/ShellInfo.h"
#include "shared/backoffice/records/StaffSession.h"
#include "shared/backoffice/statements/EquityLine.h"
#include "shared/backoffice/statements/SummaryPeriods.h"
#include "shared/backoffice/symbols/ImportPreview.h"
#include "shared/trading/positions/BulkCloseResult.h"
#include "shared/trading/quotes/FxRateBook.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <atomic>
#include <initializer_list>
#include <optional>
#include <stop_token>
#include <utility>

namespace ondel::backoffice {

// The back-office half of the server client: every staff operation under "/api/manage/" and "/api/admin/",
// bound to one api::ApiClient (its transport, its cookie store and so the staff session cookie). Operations
// keep no state beyond that client and ManageFx, and may run at the same time.
//
// The frame every operation follows (later families add their operations the same way):
// - Paths are literal pieces joined with values escaped by api::ApiClient::Escape. An identifier that is "",
//   "." or ".." is refused before sending (Segment), since libcurl would resolve the dot segments to another
//   route; the result is Ok false, status 0, "invalid identifier", NotSent.
// - Optional query values are added only when not blank (Query); times are written by api::ApiClient::Iso
//   and escaped with the rest, so a caller hands plain time texts.
// - Reads use GetJsonAsync, writes Send with their row of the change table (api::Write) and the body keys in the
//   order the server documents.
// - A failed call is carried (Carried) with its Error, Status and delivery state: a write whose answer was
//   lost stays "outcome unknown", one that never left stays "not sent". Headers are carried only where an
//   operation says so.
// - A record reader that refuses an answer gives Ok false, "unexpected response from <path>: <reason>",
//   with the answer's status (Record); nothing throws for an answer it cannot read.
// - The answer builders are pure functions (ManageAnswers) outside the coroutines, so they are tested and
//   fuzzed without a server.
class BackOfficeClient {
public:
    using Json = io::JsonElement;
    template <typename T>
    using Result = api::ApiResult<T>;
    template <typename T>
    using Task = QCoro::Task<api::ApiResult<T>>;

    static inline const QString NavBadgesPath = QStringLiteral("/api/manage/badges");
    static inline const QString Crm = QStringLiteral("/api/manage/crm/");
    static inline const QString CrmSettingsPath = QStringLiteral("/api/manage/crm/settings");
    static inline const QString LpConnPath = QStringLiteral("/api/manage/lp-connections");
    static inline const QString CancelReasonRequired = QStringLiteral("reason is required for the audit trail");
    static inline const QString InvalidIdentifier = QStringLiteral("invalid identifier");
    // How long sign-out waits for the server before it gives up.
    static constexpr int SignOutWaitMs = 4000;

    explicit BackOfficeClient(api::ApiClient& api) : _api(api) {}
    BackOfficeClient(const BackOfficeClient&) = delete;
    BackOfficeClient& operator=(const BackOfficeClient&) = delete;

    api::ApiClient& Api() { return _api; }
    // The staff member this client signed in as (its own sign-in's e-mail); empty before a sign-in and after a new one
    // starts. The server names the author of a change by it.
    const QString& SignedInEmail() const { return _signedInEmail; }
    // Conversion rates of back-office money, kept for the client's whole life.
    trading::FxRateBook& ManageFx() { return _fx; }

    // ---- frame ----
    // The escaped path segment of an identifier; nothing for "", "." and "..".
    static std::optional<QString> Segment(const QString& id);
    // "?k=v&k2=v2" of the pairs whose value is not blank, values escaped; empty without any.
    static QString Query(std::initializer_list<std::pair<const char*, QString>> pairs);
    template <typename T>
    static Result<T> RefusedIdentifier() {
        return Result<T>::Fail(InvalidIdentifier, 0, QString()).WithDelivery(api::Delivery::NotSent);
    }
    // A failed call as a typed result: Error, Status and delivery state; the error body only when asked.
    template <typename T>
    static Result<T> Carried(const Result<Json>& r, bool withBody = false) {
        return Result<T>::Fail(r.Error(), r.Status(), withBody ? r.ErrorBody() : QString()).WithDelivery(r.DeliveryState());
    }
    // A record read from the answer's root by a reader that returns the record or a ReadResult of it.
    template <typename T, typename Reader>
    static Result<T> Record(const Result<Json>& r, const QString& path, Reader&& read, bool withBody = false) {
        if (!r.Ok())
            return Carried<T>(r, withBody);
        auto one = read(r.Value());
        if constexpr (requires { one.Refusal(); }) {
            if (!one.Ok())
                return Result<T>::Fail(api::ApiClient::UnexpectedFrom(path, one.Refusal()), r.Status(), QString());
            return Result<T>::Success(T(one.Value()), r.Status());
        } else {
            return Result<T>::Success(T(std::move(one)), r.Status());
        }
    }
    // The transport's result of a read or a write, for operations whose answer is "none".
    Task<Json> Get(QString path, std::stop_token cancel) { return _api.GetJsonAsync(std::move(path), cancel); }
    // A write names its row and the row's identifiers; one that is "", "." or ".." is refused before sending.
    using C = api::Change;
    Task<Json> Send(api::Write write, std::optional<api::JsonBody::Value> body, std::stop_token cancel) {
        return _api.SendJsonAsync(std::move(write), std::move(body), cancel);
    }
    // A record (Record) read from base + "/" + the escaped identifier + suffix; refused before sending for "", "." and "..".
    template <typename T, typename Reader>
    Task<T> RecordAtAsync(QString base, QString id, QString suffix, Reader read, std::stop_token cancel) {
        const auto segment = Segment(id);
        if (!segment)
            co_return RefusedIdentifier<T>();
        const QString path = base + u'/' + *segment + suffix;
        const Result<Json> r = co_await Get(path, cancel);
        co_return Record<T>(r, path, read);
    }

    // ---- staff sign-in, two-factor and sessions ----
    // Both sign-in steps expire the old staff session cookie first, so a new sign-in never travels with it.
    Task<ManageLoginOutcome> ManageLoginAsync(QString email, QString password, bool remember, std::stop_token cancel = {});
    Task<ManageLoginOutcome> ManageVerifyTwoFactorAsync(QString pendingToken, QString code, bool remember, bool isBackupCode,
                                                        std::stop_token cancel = {});
    Task<Json> ManageForgotPasswordAsync(QString email, QString note, std::stop_token cancel = {});
    Task<AdminTwoFactorStatus> FetchTwoFactorStatusAsync(std::stop_token cancel = {});
    Task<TwoFactorSetup> StartTwoFactorSetupAsync(std::optional<QString> password, std::stop_token cancel = {});
    Task<QStringList> ConfirmTwoFactorAsync(QString code, std::stop_token cancel = {});
    Task<Json> DisableTwoFactorAsync(QString password, std::stop_token cancel = {});
    // The number of the user's other sessions the server ended.
    Task<int> ChangeOwnPasswordAsync(QString currentPassword, QString newPassword, std::stop_token cancel = {});
    Task<QList<AdminSessionRow>> FetchAdminSessionsAsync(std::stop_token cancel = {});
    Task<Json> RevokeAdminSessionAsync(QString sessionId, std::stop_token cancel = {});
    // Sign-out on the server only; waits at most SignOutWaitMs, never fails, leaves the cookies alone.
    QCoro::Task<void> RevokeManageSessionAsync();

    // ---- staff administration ----
    Task<ManageAdmins> FetchAdminsAsync(std::stop_token cancel = {});
    Task<Json> CreateAdminAsync(QString email, QString password, QString role, std::stop_token cancel = {});
    Task<Json> SetAdminStatusAsync(QString adminId, QString status, std::stop_token cancel = {});
    Task<Json> SetAdminRoleAsync(QString adminId, QString role, std::stop_token cancel = {});
    Task<Json> SetAdminPermissionsAsync(QString adminId, QStringList permissions, std::stop_token cancel = {});
    // The new password, for the caller to hand over; never logged.
    Task<QString> ResetStaffPasswordAsync(QString adminId, std::stop_token cancel = {});
    Task<Json> ResetStaffTwoFactorAsync(QString adminId, std::stop_token cancel = {});
    Task<Json> SignOutStaffAsync(QString adminId, std::stop_token cancel = {});
    // An ok answer becomes StaffPermissionList's current list.
    Task<QList<StaffPermissionList::Item>> FetchStaffPermissionListAsync(std::stop_token cancel = {});
    Task<StaffSignIns> FetchStaffSignInsAsync(QString adminId, std::stop_token cancel = {});

    // ---- shell, dashboard, badges, search, notifications ----
    Task<ShellInfo> FetchShellInfoAsync(std::stop_token cancel = {});
    Task<DashboardInfo> FetchDashboardAsync(QString scope, std::stop_token cancel = {});
    Task<DashboardInfo> FetchDashboardAsync(QString scope, QString range, QString from, QString to,
                                            std::stop_token cancel = {});
    Task<NavBadgeCounts> FetchNavBadgesAsync(std::stop_token cancel = {});
    Task<QList<SearchHit>> ManageSearchAsync(QString query, std::stop_token cancel = {});
    Task<QList<ManageNotification>> FetchNotificationsAsync(std::stop_token cancel = {});
    Task<Json> MarkNotificationReadAsync(QString notificationId, std::stop_token cancel = {});
    Task<Json> MarkAllNotificationsReadAsync(std::stop_token cancel = {});

    // ---- audit, incidents, reports, platform settings ----
    Task<QList<ManageAuditRow>> FetchAuditAsync(QString search, std::stop_token cancel = {});
    // Keeps the answer's headers: HasOlder, Truncated, TotalCount and RowLimit show the server's cut.
    Task<AuditPage> FetchAuditPageAsync(QString search, QString from, QString to, QString before, QString beforeId,
                                        std::stop_token cancel = {});
    Task<QList<IncidentRow>> FetchIncidentsAsync(std::stop_token cancel = {});
    Task<ReportSummary> FetchReportSummaryAsync(std::stop_token cancel = {});
    Task<ReportTable> FetchReportAsync(QString kind, std::stop_token cancel = {});
    Task<BrokerSettings> FetchSettingsAsync(std::stop_token cancel = {});
    Task<std::pair<BrokerSettings, BrokerFlags>> FetchSettingsWithFlagsAsync(std::stop_token cancel = {});
    Task<Json> PatchSettingsAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> SaveSettingsAsync(std::optional<QString> defaultAccountCurrency, std::optional<int> defaultAccountLeverage,
                                 std::optional<QString> withdrawalApproval, std::stop_token cancel = {});

    // ---- client accounts, the client page and the account slice ----
    // Every coverage account of an ok answer is taught to ClientPage as a hedge account; the result is unchanged.
    Task<QList<ManageAccount>> FetchManageAccountsAsync(std::stop_token cancel = {});
    // The "CLI" search hit whose title is exactly the trimmed number; none when no hit matches.
    Task<std::optional<SearchHit>> FindAccountByNumberAsync(QString accountNumber, std::stop_token cancel = {});
    Task<api::PeriodSummary> FetchAccountSummaryAsync(QString accountId, QDateTime from, QDateTime to, std::stop_token cancel = {});
    Task<api::StatementSet> FetchAccountsSummaryAsync(std::optional<QStringList> accountIds, QString groupId, QDateTime from,
                                                      QDateTime to, std::stop_token cancel = {});
    Task<SummaryPeriods> FetchAccountPeriodsAsync(QString accountId, std::stop_token cancel = {});
    Task<QList<AccountTimelineRow>> FetchAccountActivityAsync(QString accountId, std::stop_token cancel = {});
    Task<AccountSecurity> FetchAccountSecurityAsync(QString accountId, std::stop_token cancel = {});
    Task<AccountRisk> FetchAccountRiskAsync(QString accountId, std::stop_token cancel = {});
    Task<QList<EquityPoint>> FetchAccountEquityCurveAsync(QString accountId, int days, std::stop_token cancel = {});
    Task<EquityLine> FetchAccountEquityLineAsync(QString accountId, int days, std::stop_token cancel = {});
    // Positions, margin and account read together; the first failure (in that order) is the result, and the
    // rate book takes the answer's "fx" only when all three succeeded.
    Task<AccountSlice> FetchAccountSliceAsync(QString accountId, std::stop_token cancel = {});
    // Merges the positions answer's "fx" into book (when given), then keeps the asked account's rows. A position or
    // margin row that cannot be read refuses the slice, and the book is left as it was.
    static ReadResult<AccountSlice> ParseSlice(const QString& accountId, const Json& positions, const Json& margin,
                                               const Json& accounts, trading::FxRateBook* book);
    // The rows of a positions answer (root array or "rows"); its "fx" replaces book's server rates (when given).
    // A row that cannot be read refuses the whole list, and the book is left as it was.
    static ReadResult<QList<ManagePosition>> ParseManagePositions(const Json& answer, trading::FxRateBook* book);

    // ---- account administration, balance and credit, emergency sign-out ----
    // The initial balance as typed, in the group's currency: refused before sending as the balance adjustment is
    // (StaffAmount), else sent as that decimal with at least two decimals.
    Task<AccountCreated> CreateAccountAsync(QString fullName, QString email, QString password, QString accountMode, QString groupId,
                                            std::optional<int> leverage, std::optional<TypedAmount> initialBalance, QString country,
                                            QString phone, std::stop_token cancel = {});
    // An opening whose answer was lost or was a server failure is told by the accounts list read before the send and
    // after it: one new account of this e-mail, name and mode is the opening (its held opening balance looked up);
    // none is not opened (AccountNotOpened, a refusal); anything else, or a list that cannot be read, stays "outcome
    // unknown" (AccountOpenUnknown).
    static inline const QString AccountNotOpened =
        QStringLiteral("The account was not opened: the server failed, and the accounts list does not show it.");
    static inline const QString AccountOpenUnknown = QStringLiteral(
        "The account may have been opened: the server failed or its answer was lost, and the accounts list does not tell. "
        "Look the client up before opening it again.");
    // The same, keeping the server's error body on failure.
    Task<AccountCreated> CreateAccountWithLeverageAsync(QString fullName, QString email, QString password, QString accountMode,
                                                        QString groupId, std::optional<int> leverage,
                                                        std::optional<TypedAmount> initialBalance, QString country, QString phone,
                                                        std::stop_token cancel = {});
    Task<Json> PatchAccountAsync(QString accountId, api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> SetAccountStatusAsync(QString accountId, QString status, std::stop_token cancel = {});
    Task<RightsChange> SetTradingRightsAsync(QString accountId, QString rights, std::stop_token cancel = {});
    Task<Json> SetAccountInternalAsync(QString accountId, bool isInternal, std::stop_token cancel = {});
    // The amount as typed, signed: refused before sending when it is not a number, is zero or has more decimals than
    // the account's currency (StaffAmount); else sent as that decimal, never rounded.
    Task<MoneyChange> AdjustBalanceAsync(QString accountId, QString amount, QString currency, QString note, std::stop_token cancel = {});
    Task<MoneyChange> AdjustCreditAsync(QString accountId, QString amount, QString currency, QString note, std::stop_token cancel = {});
    Task<Json> SetAccountPasswordAsync(QString accountId, QString password, bool emailToClient, std::stop_token cancel = {});
    Task<Json> PasswordRevealedAsync(QString accountId, std::stop_token cancel = {});
    Task<Json> ResetVurizePasswordAsync(QString accountId, std::stop_token cancel = {});
    Task<Json> SignOutAccountAsync(QString accountId, std::stop_token cancel = {});
    Task<Json> ResetAccountTwoFactorAsync(QString accountId, std::stop_token cancel = {});
    Task<Json> SignOutAllClientsAsync(QString confirmation, std::optional<QString> reason, std::stop_token cancel = {});
    // A real emergency sign-out with an empty confirmation, which the server refuses with the text it expects.
    QCoro::Task<std::optional<QString>> ExpectedSignOutHostAsync(std::stop_token cancel = {});

    // ---- positions, deals, executions, replay, deal actions, candles ----
    // Its "fx" reloads ManageFx.
    Task<QList<ManagePosition>> FetchManagePositionsAsync(std::stop_token cancel = {});
    // Its "fx" is merged into ManageFx; only the account's rows; the success keeps the answer's headers.
    Task<QList<ManagePosition>> FetchAccountManagePositionsAsync(QString accountId, std::stop_token cancel = {});
    Task<QList<AccountOpenPosition>> FetchAccountPositionsAsync(QString accountId, std::stop_token cancel = {});
    Task<QList<MarginRow>> FetchMarginAsync(std::stop_token cancel = {});
    Task<QList<ManageDeal>> FetchDealsAsync(std::stop_token cancel = {});
    Task<QList<ManageDeal>> FetchDealsAsync(QString from, QString to, QString accountId, QString groupId, std::stop_token cancel = {});
    // These three keep the answer's headers (Truncated, TotalCount, RowLimit), on failure too.
    Task<QList<ManageDeal>> FetchDealsWithCapAsync(QString from, QString to, QString accountId, QString groupId,
                                                   std::stop_token cancel = {});
    Task<QList<ManageDeal>> FetchDealsPageAsync(QString from, QString to, QString accountId, bool includeDeleted,
                                                std::stop_token cancel = {});
    Task<QList<ManageExecution>> FetchDealExecutionsAsync(QString from, QString to, QString accountId, std::stop_token cancel = {});
    Task<PositionReplay> FetchPositionReplayAsync(QString positionId, std::stop_token cancel = {});
    // A 202 or "pending": true leaves the action waiting for a second staff member.
    Task<DealAction> DeleteDealAsync(QString positionId, QString reason, std::stop_token cancel = {});
    Task<DealAction> VoidDealAsync(QString positionId, std::stop_token cancel = {});
    Task<bool> ReversePositionAsync(QString positionId, QString mode, std::stop_token cancel = {});
    Task<bool> ReversePositionAsync(QString positionId, QString mode, std::optional<QString> reason, std::stop_token cancel);
    struct CandlesAnswer {
        int RequestId = 0;
        Result<QList<api::CandleRow>> Candles;
    };
    // The sequence number is drawn before sending and returned with success and failure alike.
    QCoro::Task<CandlesAnswer> FetchManageCandlesAsync(QString symbol, QString timeframe, int limit, std::stop_token cancel = {});
    QCoro::Task<CandlesAnswer> FetchManageCandlesAsync(QString symbol, QString timeframe, std::stop_token cancel = {});

    // ---- dealing queue and desk, staff trade operations, position action requests ----
    Task<DealingQueue> FetchDealingQueueAsync(std::stop_token cancel = {});
    Task<Json> DealingActionAsync(QString orderId, QString action, api::JsonBody::Value price, QString reason, QString fillMode,
                                  std::stop_token cancel = {});
    Task<DealingDesk> FetchDealingDeskAsync(std::stop_token cancel = {});
    Task<bool> FetchDealerOnAsync(std::stop_token cancel = {});
    Task<DeskMode> FetchDeskModeAsync(std::stop_token cancel = {});
    Task<Json> SetDealerOnAsync(bool dealerOn, std::stop_token cancel = {});
    Task<QList<FlushedOrder>> SetDealerOnWithFlushAsync(bool dealerOn, std::stop_token cancel = {});
    Task<QList<DealingAuditRow>> FetchDealingAuditAsync(std::stop_token cancel = {});
    Task<QList<DealerFeedRow>> FetchLiveActivityAsync(std::stop_token cancel = {});
    Task<OrderLatency> FetchOrderLatencyAsync(std::stop_token cancel = {});
    // A blank reason is refused before sending: 400 CancelReasonRequired.
    Task<Json> CancelOrderAsync(QString orderId, QString reason, std::stop_token cancel = {});
    struct Request {
        QString Path;
        std::optional<api::JsonBody::Object> Body;
    };
    // The path and the body of a cancel; no body when the trimmed reason is empty.
    static Request CancelOrderRequest(const QString& orderId, const std::optional<QString>& reason);
    Task<Json> OpenPositionForAccountAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> PlaceStaffPendingOrderAsync(QString accountId, api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> AddManualPositionAsync(QString accountId, api::JsonBody::Object body, std::stop_token cancel = {});
    // A failed look-up keeps the server's error body.
    Task<PriceTimeAnswer> FetchPriceTimeAsync(QString accountId, QString symbolId, QString side, QString price,
                                              std::stop_token cancel = {});
    Task<Json> BookPositionAsync(QString positionId, std::stop_token cancel = {});
    // Each level only when given: a non-empty text as is, an empty one as null.
    Task<Json> AdminModifyPositionAsync(QString positionId, std::optional<QString> slPrice, std::optional<QString> tpPrice,
                                        QString reason, std::stop_token cancel = {}, std::optional<QString> slAmount = std::nullopt,
                                        std::optional<QString> tpAmount = std::nullopt);
    Task<Json> AdminClosePositionAsync(QString positionId, std::optional<api::JsonBody::Value> volume, std::stop_token cancel = {});
    Task<Json> AdminCloseByAsync(QString positionId, QString oppositePositionId, std::stop_token cancel = {});
    Task<Json> CloseBulkAsync(QString scope, QString symbol, QString accountId, std::stop_token cancel = {});
    // The answer read whole: positions the server does not report closed count as not closed.
    Task<BulkCloseResult> CloseBulkDetailedAsync(QString scope, QString symbol, QString accountId,
                                                          std::stop_token cancel = {});
    // An empty list is refused before sending: a server could read an empty "positionIds" as every position.
    Task<Json> CloseShownPositionsAsync(QStringList positionIds, std::stop_token cancel = {});
    Task<QList<PositionActionRequest>> FetchPositionActionRequestsAsync(bool all, std::stop_token cancel = {});
    Task<Json> ReviewPositionActionAsync(QString requestId, bool approve, QString reviewNote, std::stop_token cancel = {});

    static inline const QString NoPositionsChosen = QStringLiteral("no positions chosen");
    // ---- reference lists ----
    Task<QList<ManageGroup>> FetchGroupsAsync(std::stop_token cancel = {});

    // ---- client money: funds queue and history, staff-recorded funds, transfers, payment methods, approvals ----
    Task<FundsRequests> FetchFundsRequestsAsync(std::stop_token cancel = {});
    // Hands the rows to StaffFundsSupport.Observe; a failure keeps the server's error body.
    Task<FundsView> FetchFundsViewAsync(QString accountId, QString from, QString to, QString range, std::stop_token cancel = {});
    // The answer's "marked" flag and "status"; a failure keeps the server's error body.
    Task<std::pair<bool, QString>> FundsRequestActionAsync(QString id, QString action, QString note, std::stop_token cancel = {});
    Task<FundsHistory> FetchFundsHistoryAsync(QString accountId, std::stop_token cancel = {});
    // Both note in StaffFundsSupport what the server answered: an ok answer supports staff funds, only a 404
    // without a code means the route is missing. The request keeps its idempotency key: sending the same entry
    // again after a lost answer books it once.
    QCoro::Task<StaffFundsAnswer<StaffFundsFormData>> FetchStaffFundsFormAsync(QString accountId, std::stop_token cancel = {});
    QCoro::Task<StaffFundsAnswer<StaffFundsResult>> RecordStaffFundsAsync(QString accountId, StaffFundsRequest req,
                                                                         std::stop_token cancel = {});
    Task<QList<TransferRow>> FetchTransfersAsync(std::stop_token cancel = {});
    // No idempotency key exists for a transfer: a lost answer stays "outcome unknown" and is never sent again here.
    Task<Json> CreateTransferAsync(QString fromAccountId, QString toAccountId, QString amount, QString note,
                                   std::stop_token cancel = {});
    Task<QList<PaymentMethod>> FetchPaymentMethodsAsync(std::stop_token cancel = {});
    // The method's Id is not sent; the server keys methods by type.
    Task<Json> SavePaymentMethodAsync(PaymentMethod method, std::stop_token cancel = {});
    Task<QList<BalanceAdjustmentRequest>> FetchBalanceAdjustmentRequestsAsync(bool includeAll, std::stop_token cancel = {});
    Task<Json> ReviewBalanceAdjustmentAsync(QString requestId, bool approve, QString reviewNote, std::stop_token cancel = {});

    // ---- KYC, live-account applications, registrations, partners ----
    static constexpr qint64 MaxKycFileBytes = 25LL * 1024 * 1024;
    static inline const QString CouldNotReadFile = QStringLiteral("could not read the selected file: ");
    Task<QList<KycRequest>> FetchKycRequestsAsync(std::stop_token cancel = {});
    Task<Json> KycActionAsync(QString requestId, QString action, QString rejectionReason, std::stop_token cancel = {});
    Task<api::ApiClient::Download> FetchKycDocumentAsync(QString requestId, QString side, std::stop_token cancel = {});
    Task<QList<ClientKycRequest>> FetchClientKycRequestsAsync(std::stop_token cancel = {});
    Task<Json> ClientKycActionAsync(QString requestId, QString action, QString rejectionReason, std::stop_token cancel = {});
    Task<api::ApiClient::Download> FetchClientKycDocumentAsync(QString requestId, QString side, std::stop_token cancel = {});
    // Every file is read whole before anything is sent; one that cannot be read, or is larger than MaxKycFileBytes,
    // fails the upload with CouldNotReadFile + the reason, status 0, nothing sent.
    Task<Json> UploadAccountKycAsync(QString accountId, QString documentType, QString frontPath, QString backPath,
                                     QString addressPath, std::stop_token cancel = {});
    Task<QList<LiveAccountRequest>> FetchLiveAccountRequestsAsync(std::stop_token cancel = {});
    Task<Json> LiveAccountRequestActionAsync(QString requestId, QString action, QString rejectionReason,
                                             std::stop_token cancel = {});
    Task<Json> ApproveLiveAccountRequestAsync(QString requestId, QString groupId, std::optional<int> leverage,
                                              QString accountTypeId, std::stop_token cancel = {});
    Task<QList<PortalRegistration>> FetchRegistrationsAsync(std::stop_token cancel = {});
    // Never a failed ApiResult: the refusal is in the result; only a 404 without a code sets ResendVerificationSupport.
    QCoro::Task<ResendVerificationResult> ResendClientVerificationAsync(QString clientId, std::stop_token cancel = {});
    Task<QList<IbRelationship>> FetchIbRelationshipsAsync(std::stop_token cancel = {});
    // A rate that is not finite is refused before sending (400, InvalidCommissionRate).
    Task<Json> CreateIbRelationshipAsync(QString ibAccountId, QString clientAccountId, QString commissionType, double commissionRate,
                                         std::stop_token cancel = {});
    Task<Json> SetIbCommissionAsync(QString relationshipId, QString commissionType, QString commissionRate,
                                    std::stop_token cancel = {});
    Task<Json> PayIbCommissionAsync(QString relationshipId, std::stop_token cancel = {});
    Task<Json> SuspendPartnerAsync(QString partnerId, QString reason, std::stop_token cancel = {});
    Task<Json> ResumePartnerAsync(QString partnerId, std::stop_token cancel = {});
    Task<Json> ReleaseOwedAsync(QString partnerId, QString note, std::stop_token cancel = {});

    // ---- CRM ----
    Task<CrmSettings> FetchCrmSettingsAsync(std::stop_token cancel = {});
    Task<CrmLeadList> FetchCrmLeadsAsync(QString status, QString source, QString owner, QString text, std::stop_token cancel = {});
    Task<api::ApiClient::Download> FetchCrmLeadsCsvAsync(QString status, QString source, QString owner, QString text,
                                                         std::stop_token cancel = {});
    Task<CrmLeadDetail> FetchCrmLeadAsync(QString leadId, std::stop_token cancel = {});
    Task<Json> CreateCrmLeadAsync(QString fullName, QString email, QString phone, QString country, QString source, QString ownerId,
                                  std::stop_token cancel = {});
    Task<Json> EditCrmLeadAsync(QString leadId, QString fullName, QString email, QString phone, QString country, QString source,
                                std::stop_token cancel = {});
    Task<Json> AssignCrmLeadAsync(QString leadId, QString ownerId, std::stop_token cancel = {});
    Task<Json> SetCrmLeadStatusAsync(QString leadId, QString status, std::stop_token cancel = {});
    Task<CrmConvertResult> ConvertCrmLeadAsync(QString leadId, std::stop_token cancel = {});
    Task<CrmClientList> FetchCrmClientsAsync(QString kyc, QString stage, QString owner, QString text, std::stop_token cancel = {});
    Task<api::ApiClient::Download> FetchCrmClientsCsvAsync(QString kyc, QString stage, QString owner, QString text,
                                                           std::stop_token cancel = {});
    Task<CrmClientDetail> FetchCrmClientAsync(QString clientId, std::stop_token cancel = {});
    Task<Json> AssignCrmClientAsync(QString clientId, QString ownerId, std::stop_token cancel = {});
    Task<Json> AddCrmNoteAsync(QString entityType, QString entityId, QString body, std::stop_token cancel = {});
    Task<Json> AddCrmTaskAsync(QString entityType, QString entityId, QString title, QString dueAt, QString ownerId,
                               std::stop_token cancel = {});
    Task<Json> SetCrmTaskDoneAsync(QString taskId, bool done, std::stop_token cancel = {});
    Task<CrmTicketList> FetchCrmTicketsAsync(QString status, std::stop_token cancel = {});
    Task<CrmTicketDetail> FetchCrmTicketAsync(QString ticketId, std::stop_token cancel = {});
    Task<Json> ReplyCrmTicketAsync(QString ticketId, QString body, bool resolve, std::stop_token cancel = {});
    Task<Json> SetCrmTicketStatusAsync(QString ticketId, QString status, std::stop_token cancel = {});
    Task<CrmLeverageList> FetchCrmLeverageAsync(std::stop_token cancel = {});
    Task<Json> ReviewCrmLeverageAsync(QString requestId, QString action, QString reason, std::stop_token cancel = {});
    Task<CrmIbPayoutList> FetchCrmIbPayoutsAsync(std::stop_token cancel = {});
    Task<Json> ReviewCrmIbPayoutAsync(QString requestId, QString action, std::stop_token cancel = {});
    Task<QList<Lead>> FetchLeadsAsync(std::stop_token cancel = {});
    Task<Json> CreateLeadAsync(QString fullName, QString email, QString phone, QString country, QString source, QString notes,
                               std::stop_token cancel = {});
    // Without a converted account the body holds "status" alone.
    Task<Json> SetLeadStatusAsync(QString leadId, QString status, std::optional<QString> convertedAccountId,
                                  std::stop_token cancel = {});
    Task<Json> SetLeadNotesAsync(QString leadId, QString notes, std::stop_token cancel = {});
    Task<Json> AssignLeadAsync(QString leadId, QString adminId, std::stop_token cancel = {});
    Task<QList<LeadAssignee>> FetchLeadAssigneesAsync(std::stop_token cancel = {});
    // ---- groups, pricing, allowed symbols, halt, leverage ----
    // Raises GroupsWritten once after every accepted group create, change or delete.
    GroupWrites& Groups() { return _groupWrites; }
    Task<Json> CreateGroupAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> PatchGroupAsync(QString groupId, api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> DeleteGroupAsync(QString groupId, std::stop_token cancel = {});
    // One click on a group's dealing-desk switch: the group is read again first, so that the whole body it
    // sends carries what other staff saved meanwhile; a group no longer listed is refused without sending.
    Task<Json> ToggleGroupDeskAsync(QString groupId, std::stop_token cancel = {});
    Task<QList<GroupPricingRow>> FetchGroupPricingAsync(QString groupId, std::stop_token cancel = {});
    // One symbol per call; an amount the caller leaves out travels as null.
    Task<Json> UpdateGroupPricingAsync(QString groupId, QString symbolId, std::optional<QString> spreadMarkup,
                                       std::optional<QString> targetTotalSpreadPips, std::optional<QString> commissionPerLot,
                                       std::optional<QString> swapLong, std::optional<QString> swapShort, bool reset,
                                       std::stop_token cancel = {});
    // Its success always reads status 200.
    Task<GroupSymbols> FetchGroupSymbolsAsync(QString groupId, std::stop_token cancel = {});
    // The full list of allowed symbol ids travels in every call.
    Task<Json> UpdateGroupSymbolsAsync(QString groupId, bool restrictSymbols, QStringList symbolIds, std::stop_token cancel = {});
    Task<Json> SetGroupHaltAsync(QString groupId, bool halted, QString reason, std::stop_token cancel = {});
    Task<Json> SetGroupCloseOnlyAsync(QString groupId, bool closeOnly, QString reason, std::stop_token cancel = {});
    Task<LeverageApplyPreview> FetchLeverageApplyPreviewAsync(QString groupId, std::stop_token cancel = {});
    // expectedLeverage is the group leverage the caller saw in the preview: the server refuses (409) once it changed.
    Task<LeverageApplyResult> ApplyGroupLeverageAsync(QString groupId, int expectedLeverage, bool includeBelowStopOut,
                                                      std::stop_token cancel = {});
    // A move below stop-out is an Ok result with status 409 and BelowStopOut (BrokerAnswers::MovePreview).
    Task<GroupMovePreview::Figures> FetchGroupChangePreviewAsync(QString accountId, QString groupId, std::stop_token cancel = {});

    // ---- symbols, sessions, presets, CSV import ----
    Task<QList<BrokerSymbol>> FetchBrokerSymbolsAsync(std::stop_token cancel = {});
    // The symbol's id travels in the body (BrokerAnswers::SymbolSaveBody).
    Task<Json> SaveBrokerSymbolAsync(BrokerSymbol symbol, std::stop_token cancel = {});
    // Copies the source symbol's settings when a source id is given.
    Task<Json> AddSymbolAsync(QString symbolName, std::optional<QString> fromBrokerSymbolId, std::stop_token cancel = {});
    // One "set" object, the caller's keys in the caller's order, for all listed ids.
    Task<Json> PatchSymbolsBulkAsync(QStringList ids, api::JsonBody::Object set, std::stop_token cancel = {});
    Task<Json> SaveSymbolOrderAsync(QList<std::pair<QString, int>> order, std::stop_token cancel = {});
    Task<QList<TradingSession>> FetchSymbolSessionsAsync(QString brokerSymbolId, std::stop_token cancel = {});
    Task<Json> SaveSymbolSessionsAsync(QString brokerSymbolId, QList<TradingSession> sessions, std::stop_token cancel = {});
    Task<QList<SymbolSession>> FetchSymbolWeekAsync(QString brokerSymbolId, std::stop_token cancel = {});
    Task<Json> SaveSymbolWeekAsync(QString brokerSymbolId, QList<SymbolSession> sessions, std::stop_token cancel = {});
    Task<QList<SymbolHoursPreset>> FetchSymbolPresetsAsync(std::stop_token cancel = {});
    // A dry run asks for the preview and imports nothing; an import whose answer was lost is "outcome unknown".
    Task<ImportPreview> ImportSymbolsAsync(QString csv, bool dryRun, std::stop_token cancel = {});

    // ---- risk settings, radar, marks ----
    // A successful read teaches ClientPage the coverage account (an empty number teaches nothing).
    Task<RiskSettings> FetchRiskSettingsAsync(std::stop_token cancel = {});
    Task<Json> PatchRiskAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<RiskRadar> FetchRiskRadarAsync(std::stop_token cancel = {});
    Task<Json> PutRiskMarkAsync(QString accountId, api::JsonBody::Object body, std::stop_token cancel = {});

    // ---- coverage account and book, hedging, hedges, coverage orders, auto hedge, book exposure ----
    Task<CoverageAccountState> FetchCoverageAccountAsync(std::stop_token cancel = {});
    // The answer is the new state; a refusal keeps the server's error body.
    Task<CoverageAccountState> SetCoverageAccountAsync(QString accountId, std::stop_token cancel = {});
    Task<CoverageBook> FetchCoverageBookAsync(QString range, std::stop_token cancel = {});
    // No symbols (or none given) sends {}: the server hedges every unhedged symbol.
    Task<HedgeSymbolsAnswer> HedgeSymbolsAsync(std::optional<QStringList> symbols, std::stop_token cancel = {});
    // No symbol (or an empty one) sends {}: the server closes every leg.
    Task<CloseLegsAnswer> CloseLegsAsync(std::optional<QString> symbol, std::stop_token cancel = {});
    // The limit travels as given; the server cuts the rows and says so in the headers.
    Task<HedgeBook> FetchHedgesAsync(int limit, std::stop_token cancel = {});
    // The body of BrokerAnswers::CoverageOrderBody.
    Task<Json> PlaceCoverageOrderAsync(QString symbol, QString side, QString volume, QString slPrice, QString tpPrice,
                                       std::stop_token cancel = {}, std::optional<QString> type = std::nullopt, QString price = {});
    Task<Json> SetAutoHedgeAsync(bool autoHedge, std::stop_token cancel = {});
    Task<QList<BookExposureRow>> FetchBookExposureAsync(std::stop_token cancel = {});

    // ---- liquidity providers, connections, routing, mirror rules, bridge, feed, engine live ----
    Task<QList<LiquidityProvider>> FetchLiquidityProvidersAsync(std::stop_token cancel = {});
    Task<Json> CreateLiquidityProviderAsync(QString name, QString protocol, QString contactName, QString contactEmail, QString contactPhone,
                                            QString notes, std::stop_token cancel = {});
    // BrokerAnswers::ProviderPatchBody.
    Task<Json> PatchLiquidityProviderAsync(QString providerId, std::optional<QString> status, std::optional<QString> notes,
                                           std::stop_token cancel = {});
    Task<Json> RenameLiquidityProviderAsync(QString providerId, QString name, std::stop_token cancel = {});
    Task<Json> DeleteLiquidityProviderAsync(QString providerId, std::stop_token cancel = {});
    Task<QList<LpConnection>> FetchLpConnectionsAsync(std::stop_token cancel = {});
    // A log-on password in the body is the server's to keep: it never comes back in LpConnection.
    Task<Json> CreateLpConnectionAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> PatchLpConnectionAsync(QString connectionId, api::JsonBody::Object body, std::stop_token cancel = {});
    // Sends only the changed settings (never the use); an unchanged copy sends nothing and answers status 0.
    Task<Json> UpdateLpConnectionAsync(LpConnection stored, LpConn::Draft edited, std::stop_token cancel = {});
    Task<Json> DeleteLpConnectionAsync(QString connectionId, std::stop_token cancel = {});
    Task<Json> AddLpConnectionSymbolAsync(QString connectionId, QString symbolId, QString venueId, QString contractSize, QString minUnits,
                                          QString stepUnits, std::stop_token cancel = {});
    Task<Json> PatchLpConnectionSymbolAsync(QString connectionId, QString connectionSymbolId, api::JsonBody::Object body,
                                            std::stop_token cancel = {});
    Task<Json> DeleteLpConnectionSymbolAsync(QString connectionId, QString connectionSymbolId, std::stop_token cancel = {});
    Task<LpSymbolDefaults> FetchLpSymbolDefaultsAsync(QString symbolId, std::stop_token cancel = {});
    Task<QList<LpRoutingRule>> FetchLpRoutingAsync(std::stop_token cancel = {});
    Task<Json> CreateRoutingRuleAsync(QString providerId, QString symbolId, int priority, QString notes, std::optional<QString> groupId,
                                      std::optional<QString> weight, bool enabled, std::stop_token cancel = {});
    Task<Json> PatchRoutingRuleAsync(QString ruleId, api::JsonBody::Object body, std::stop_token cancel = {});
    // Sends only the changed keys; an unchanged copy sends nothing and answers status 0.
    Task<Json> SaveRoutingRuleAsync(LpRoutingRule stored, LpRules::Draft edited, std::stop_token cancel = {});
    Task<Json> DeleteRoutingRuleAsync(QString ruleId, std::stop_token cancel = {});
    Task<QList<MirrorRule>> FetchMirrorRulesAsync(std::stop_token cancel = {});
    Task<Json> CreateMirrorRuleAsync(api::JsonBody::Object body, std::stop_token cancel = {});
    Task<Json> PatchMirrorRuleAsync(QString ruleId, api::JsonBody::Object body, std::stop_token cancel = {});
    // Enables or disables the rules the plan changes, one call each, in order; a rule stopped by a limit is
    // never enabled in bulk. The answer of each call by rule id.
    QCoro::Task<QList<std::pair<QString, api::ApiResult<Json>>>> SetMirrorRulesEnabledAsync(QList<MirrorRule> rules, bool enable,
                                                                                            std::stop_token cancel = {});
    Task<Json> DeleteMirrorRuleAsync(QString ruleId, std::stop_token cancel = {});
    // The rule's "killedAt", or empty text: a failed request and a rule never killed read alike.
    QCoro::Task<QString> FetchMirrorKilledAtAsync(QString ruleId, std::stop_token cancel = {});
    Task<BridgeStatus> FetchLiquidityStatusAsync(std::stop_token cancel = {});
    Task<FeedHealth> FetchFeedHealthAsync(std::stop_token cancel = {});
    Task<Json> FetchEngineLiveAsync(QString accountId, std::stop_token cancel = {});
    Task<Json> SetEngineLiveAsync(QString accountId, bool enabled, QString reason, std::stop_token cancel = {});

private:
    // A write refused before sending: Ok false, the status and text given, NotSent.
    template <typename T>
    static Result<T> RefusedLocally(const QString& error, int status) {
        return Result<T>::Fail(error, status, QString()).WithDelivery(api::Delivery::NotSent);
    }
    Task<AccountCreated> CreateAccountCoreAsync(QString fullName, QString email, QString password, QString accountMode,
                                                QString groupId, std::optional<int> leverage, std::optional<TypedAmount> initialBalance,
                                                QString country, QString phone, bool withBody, std::stop_token cancel);
    Task<MoneyChange> AdjustAsync(QString accountId, api::Change change, QString amount, QString currency, QString pattern, QString afterKey,
                                  QString fallbackKey, QString note, std::stop_token cancel);
    Task<QList<ManageDeal>> DealListAsync(QString path, std::stop_token cancel);
    // A download from base + "/" + the escaped identifier + suffix; refused before sending for "", "." and "..".
    Task<api::ApiClient::Download> BytesAtAsync(QString base, QString id, QString suffix, std::stop_token cancel);
    // A group write that announces itself through GroupsWritten when accepted.
    Task<Json> GroupWriteAsync(api::Write write, std::optional<api::JsonBody::Value> body, std::stop_token cancel);

    api::ApiClient& _api;
    trading::FxRateBook _fx;
    QString _signedInEmail;
    QString _pendingEmail;   // typed at a sign-in that waits for its second factor
    std::atomic<int> _nextCandleRequestId{0};
    GroupWrites _groupWrites;
};

}  // namespace ondel::backoffice
