#pragma once

#include "shared/api/ApiResult.h"
#include "shared/io/Json.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>

#include <optional>
#include <span>

namespace ondel::api {

// Every request the terminal or the back office makes that changes something on the server. Each has one row in
// ChangeTable(); the clients send a change only as a Write of its row (its method and path are the row's), and read
// its answer only through that row (ReadChange).
enum class Change : int {
    // The terminal's session and settings.
    TradeLogin, TradeVerifyTwoFactor, TradeForgotPassword, TradeLogout, WsTicket,
    WatchlistAdd, WatchlistRemove, WatchlistCollapsed, AlertCreate, AlertDelete, ChartSettingsPut, DrawingsPut,
    // The terminal's trading.
    OrderPlace, OrderPlaceGateway, PositionModify, OrderModify, PositionClose, PositionCloseGateway, CloseBy,
    CloseBulk, CloseBulkGateway, ModifyBulk, OrderCancel, OrderFill, RequoteAnswer,
    // The back office: staff sign-in and own account.
    StaffLogin, StaffVerifyTwoFactor, StaffForgotPassword, StaffTwoFactorSetup, StaffTwoFactorConfirm,
    StaffTwoFactorDisable, StaffChangePassword, StaffSessionEnd, StaffLogout,
    // Money.
    FundsDecision, StaffFunds, TransferCreate, PaymentMethods, BalanceAdjustmentApprove, BalanceAdjustmentReject, BalanceAdjust,
    CreditChange,
    // Dealing.
    DealingDecision, DeskToggle, StaffOrderCancel, StaffPositionOpen, StaffAccountOrder, StaffManualPosition,
    StaffPositionBook, StaffPositionModify, StaffPositionClose, StaffCloseBy, StaffCloseBulk, ActionRequestApprove, ActionRequestReject,
    PositionDelete, PositionVoid, PositionReverse,
    // Accounts.
    AccountCreate, AccountUpdate, AccountSetPassword, AccountPasswordRevealed, AccountResetPassword, AccountSignOut,
    AccountResetTwoFactor, EmergencySignOutClients, AccountEngineLive,
    // Groups.
    GroupCreate, GroupUpdate, GroupDelete, GroupPricing, GroupSymbols, GroupHalt, GroupApplyLeverage,
    // Risk, settings, notifications.
    RiskSettings, RiskMark, SettingsUpdate, NotificationUpdate, NotificationsUpdate,
    // Onboarding and partners.
    KycDecision, ClientKycDecision, LiveAccountDecision, KycUpload, ResendVerification, IbCreate, IbUpdate,
    PartnerSuspend, PartnerResume, PartnerReleaseOwed,
    // Staff administration.
    AdminCreate, AdminUpdate, AdminResetPassword, AdminResetTwoFactor, AdminSignOut,
    // Symbols.
    SymbolsUpdate, SymbolCreate, SymbolsBulk, SymbolsOrder, SymbolSessions, SymbolsImport,
    // Coverage and liquidity.
    CoverageAccount, HedgeSymbols, CloseLegs, CoverageOrder, ProviderCreate, ProviderUpdate, ProviderDelete,
    LpConnectionCreate, LpConnectionUpdate, LpConnectionDelete, LpSymbolAdd, LpSymbolUpdate, LpSymbolDelete,
    RoutingCreate, RoutingUpdate, RoutingDelete, MirrorCreate, MirrorUpdate, MirrorDelete,
    // CRM.
    CrmLeadCreate, CrmLeadUpdate, CrmLeadAction, CrmClientUpdate, CrmNote, CrmTaskCreate, CrmTaskUpdate,
    CrmTicketReply, CrmTicketUpdate, CrmLeverageRequests, CrmIbPayoutRequests, LeadCreate, LeadUpdate,
    // The local dev server's own controls (its tests and the run script's set-up), never a broker's route.
    DevServerControl,
};

// What one member of a done answer must be. A path names a member of the answer ("order.id"), alternatives are
// joined with "|" (the first present is read), and "rows[].id" is a member of every row of a list.
struct Carried {
    // Number: a JSON number, or a text that reads as one ("0.01"; not "", "x", "1e", "NaN"). Flag: a bool that names
    // the change only when true (a close "queued" for the dealer; "queued": false alone says nothing was closed).
    enum class Kind { Text, Id, Number, Bool, True, Flag, Object, Array, Rows };
    // Required: there, of its kind. Optional: absent, null or of its kind. Names: optional, and a done answer
    // holds at least one of its Names members (a text or id not empty, anything else present).
    enum class Need { Required, Optional, Names };
    const char* Path;
    Kind Is;
    Need Must = Need::Optional;
};

// A member of a done answer that names what the press sent, so that an answer naming another change (another order's,
// another position's close, a proxy's copy of the route's last answer) is not taken for this press's.
struct Echoed {
    // Id: the same text; Word: the same text in any letter case; Number: the same number, each side a number or its
    // text.
    enum class Kind { Id, Word, Number };
    const char* Answer;    // a path of the answer as in Carried ("order.symbol.name|order.symbol", "results[].positionId")
    // What the press sent: a member of its body ("idempotencyKey"; a list, for a member of every row), or "{1}",
    // "{2}": the path's first or second id.
    const char* Sent;
    Kind Is = Kind::Id;
    // Required: a done answer carries it whenever the press sent it. Otherwise it is compared where it is carried.
    bool Required = false;
    // A null in the answer names a value too (a level removed), so it differs from the one sent.
    bool NullDiffers = false;
};

// Which answers name a refusal. A 409 or 429 names one only with the server's own refusal code: a bare one (a
// proxy's, a rate limiter's in front of the server, or one that came after the change) may have followed the change.
enum class Refusal {
    // A 4xx other than 408 (a 409 or 429 with its code); a 5xx only when its body is the server's own and names a
    // code that is not a server failure. Anything else (a 408, a page, a bare 5xx) may have followed the change.
    Named,
    // A 4xx other than 408 (a 409 or 429 with its code). Every 5xx may have followed the booking or the decision:
    // the server does not de-duplicate these.
    FourXX,
    // A change that moves no money and that a press may simply repeat: every answered failure is a refusal.
    Answered,
};

// How an unknown outcome is looked up.
enum class Lookup {
    None,             // a repeat of the press is harmless; the press is told it may not have gone through
    TradeBook,        // the account's positions and orders (by the press's key, or the item's id and state)
    StaffLedger,      // the account's ledger and held requests, by the booking's author, amount, note and time
    HeldItem,         // the held item itself (funds request, approval request), its status
    DealingQueue,     // the desk's queue and its audit for the order
    AccountPositions, // the staff view of the account's positions
    Item,             // the item the change names, read back
};

struct ChangeRow {
    Change Id;
    const char* Name;
    const char* Method;
    // "{}" is one path segment (an escaped id), a last "*" one or more; the query is not part of the match.
    const char* Path;
    QList<Carried> Carries;
    Refusal Refuses = Refusal::Answered;
    Lookup LookedUp = Lookup::None;
    // What the look-up must show to settle the outcome.
    const char* Settles = "";
    // The change moves money (a balance, a position, an order, a held request): it is read strictly whatever else the
    // row says. An answered failure is never all refusal (at least FourXX), and a success is done only when it names
    // the change (a member required or named, or the held or booked form); a row that names nothing of it is never
    // done.
    bool Money = false;
    // A booking the server may hold for a second staff member: done only when it says which ("pending" a bool, or
    // 202), and then carries the request that holds it ("requestId") when held, or the amount after (the first of
    // After's alternatives present, a text or a number) when booked.
    bool MayBeHeld = false;
    const char* After = nullptr;
    // What a done answer names of the press: every member carried must match what the press sent.
    QList<Echoed> Echoes;
};

// One write as the clients send it: its row, the value of each of the row's "{}" segments in order, and a query
// ("?k=v", escaped) or nothing. The method and the path's literal segments come from the row alone.
struct Write {
    // One constructor for each number of values: GCC rejects a brace list of values inside a co_await.
    Write(Change id) : Id(id) {}
    Write(Change id, QString value) : Id(id) { Values.append(std::move(value)); }
    Write(Change id, QString first, QString second) : Id(id) {
        Values.append(std::move(first));
        Values.append(std::move(second));
    }
    Write WithQuery(QString query) const {
        Write out = *this;
        out.Query = std::move(query);
        return out;
    }
    Change Id;
    QStringList Values;
    QString Query;
};
// The path of a write: the row's pattern with each value escaped as one segment, then the query. Nothing when a
// value is "", "." or ".." (the transport would resolve a dot segment to another route), when there is not one
// value for each "{}", or when the row is the dev server's.
std::optional<QString> WritePath(const Write& write);

// Where a write goes: its row, the method and the path. Made only from the row, so that nothing else names a change's
// method or path: Of builds both from a Write (the row's method, WritePath's path), and OfRequest takes the tests'
// writes by method and path only where they match a row (the method then the row's, or the request's own for the
// dev server's controls).
class WriteRoute {
public:
    static std::optional<WriteRoute> Of(const Write& write);
    static std::optional<WriteRoute> OfRequest(QStringView method, const QString& path);
    Change Id() const { return _id; }
    const QString& Method() const { return _method; }
    const QString& Path() const { return _path; }

private:
    WriteRoute(Change id, QString method, QString path) : _id(id), _method(std::move(method)), _path(std::move(path)) {}
    Change _id;
    QString _method;
    QString _path;
};

// The whole table, in the order of the enum.
std::span<const ChangeRow> ChangeTable();
const ChangeRow& RowOf(Change change);
// The row a request matches: its method, and its path without the query, segment by segment; where two rows
// match, the one with more literal segments.
std::optional<Change> ChangeOfRequest(QStringView method, QStringView path);

// What a press sent: its path (a query is left out) and its JSON body (undefined when it had none).
struct SentChange {
    QString Path;
    io::JsonElement Body;
};

// What an answer tells of its change. Given what the press sent, a success that names another change is unknown.
enum class Told { Done, Refused, Unknown };
Told ReadChange(Change change, const ApiResult<io::JsonElement>& result, const SentChange* sent = nullptr);
// The same by a row itself.
Told ReadChange(const ChangeRow& row, const ApiResult<io::JsonElement>& result, const SentChange* sent = nullptr);
// How a row's answered failures are read: its Refuses, never looser than FourXX for a money row.
Refusal RefusalOf(const ChangeRow& row);
// The result as the clients hand it on: a success only when done, a failure marked "outcome unknown" when
// unknown (its status and body kept), and a refusal as answered.
ApiResult<io::JsonElement> ReadChangeResult(Change change, const ApiResult<io::JsonElement>& result,
                                            const SentChange* sent = nullptr);
// What such a result says when the server (or something in its place) answered with a failure that names no
// refusal: all that is known.
inline const QString ServerFailedText =
    QStringLiteral("The server failed while handling the change (HTTP %1): it may have gone through. Checking whether it did.");
// Whether a failed answer names the server's own refusal (a code, not a server failure's name): the one rule by which
// a 5xx refuses, for the texts that word it as well.
bool NamesRefusal(const QString& body, const QString& error);
// Whether a done answer carries what the row says (exposed for the readers of gateway answers and the tests).
bool CarriesAll(const ChangeRow& row, const io::JsonElement& answer);
// Whether every member of the answer that the row compares names what the press sent.
bool EchoesSent(const ChangeRow& row, const io::JsonElement& answer, const SentChange& sent);

// A look-up's list: under listKey (or the answer itself when it is a list), every row an object that carries
// idMember as a text that is not empty. Anything else settles nothing: none.
std::optional<QList<io::JsonElement>> ReadLookupRows(const ApiResult<io::JsonElement>& result, QStringView listKey,
                                                     QStringView idMember = u"id");

}  // namespace ondel::api
