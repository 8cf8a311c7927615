#include "shared/api/Changes.h"

#include <QStringList>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace ondel::api {

namespace {

using K = Carried::Kind;
using N = Carried::Need;
using io::JsonElement;

constexpr N Req = N::Required;
constexpr N Opt = N::Optional;
constexpr N Names = N::Names;

// Done answers of the trading routes, as the server writes them.
const QList<Carried> OrderAnswer{{"order", K::Object},
                                 {"position", K::Object},
                                 // A status alone says nothing: only an id names the order or the position.
                                 {"order.status|status", K::Text},
                                 {"order.id|id", K::Text, Names},
                                 {"order.filledPrice|filledPrice", K::Number},
                                 {"position.id", K::Text, Names},
                                 {"position.openPrice", K::Number}};
const QList<Carried> CloseAnswer{{"queued", K::Flag, Names},
                                 {"position", K::Object, Names},
                                 {"transaction", K::Object, Names},
                                 {"balance", K::Number},
                                 {"position.id", K::Text},
                                 {"position.status", K::Text},
                                 {"position.volume", K::Number},
                                 {"position.closePrice", K::Number},
                                 {"status", K::Text}};
const QList<Carried> CloseByAnswer{{"queued", K::Flag, Names}, {"closePrice", K::Number, Names}, {"closeVolume", K::Number}};
// The gateway's own form names the closed position by its id; a status alone says nothing.
QList<Carried> WithPositionId(QList<Carried> carried) {
    carried.append({"position_id|positionId", K::Text, Names});
    return carried;
}
const QList<Carried> GatewayCloseAnswer = WithPositionId(CloseAnswer);
const QList<Carried> BulkCloseAnswer{{"requested", K::Number, Names},
                                     {"successful", K::Number},
                                     {"failed", K::Number},
                                     {"queued", K::Number},
                                     {"results", K::Rows, Names}};
const QList<Carried> StaffCloseAnswer{{"requested", K::Number, Req},
                                      {"successful", K::Number},
                                      {"failed", K::Number},
                                      {"results", K::Array}};

// Done answers of the dealing desk and the staff trade routes, as the server writes them. A decision answers with the
// filled or rejected order, or the order as offered; a held delete, void or reverse names its request.
const QList<Carried> DealingDecisionAnswer{{"status", K::Text},
                                           {"order", K::Object},
                                           {"order.id", K::Text, Names},
                                           {"requotedPrice", K::Text, Names},
                                           {"position", K::Object}};
const QList<Carried> StaffOrderAnswer{{"order", K::Object, Req}, {"order.id", K::Text, Req}, {"queued", K::Bool}, {"position", K::Object}};
const QList<Carried> StaffCancelAnswer{{"order", K::Object, Req}, {"order.id", K::Text, Req}, {"order.status", K::Text, Req}};
const QList<Carried> StaffManualAnswer{{"position", K::Object, Names}, {"preview", K::Object, Names}, {"position.id", K::Text}};
const QList<Carried> StaffPositionAnswer{{"position", K::Object, Req}, {"position.id", K::Text, Req}};
const QList<Carried> HeldActionAnswer{{"pending", K::Bool}, {"requestId", K::Text, Req}};
// A held request approved or rejected: the request as it now stands.
const QList<Carried> ReviewAnswer{{"id", K::Text, Req}, {"status", K::Text, Req}};

// What the done answers name of their press, as the server writes them: the order its key, symbol, side and volume;
// a change of one item that item's id; a close the volume it closed. The gateway's order answer, close-by, the bulk
// close of a scope and the staff bookings (adjustments, credit, transfers, staff funds, payouts) name nothing of it.
using Echo = Echoed::Kind;
const QList<Echoed> OrderEcho{{"order.idempotencyKey|idempotencyKey", "idempotencyKey", Echo::Id, true},
                              {"order.symbol.name|order.symbol", "symbol", Echo::Word},
                              {"order.side", "side", Echo::Word},
                              {"order.volume", "volume", Echo::Number}};
const QList<Echoed> OrderIdEcho{{"order.id", "{1}"}};
// A change of levels: the levels it asked for, where the answer carries them (an earlier change of the same position
// or order handed back again names other levels).
const QList<Echoed> PositionChangeEcho{{"position.id|id", "{1}"},
                                       {"position.slPrice", "slPrice", Echo::Number, false, true},
                                       {"position.tpPrice", "tpPrice", Echo::Number, false, true},
                                       {"position.slAmount", "slAmount", Echo::Number},
                                       {"position.tpAmount", "tpAmount", Echo::Number}};
const QList<Echoed> OrderChangeEcho{{"order.id", "{1}"},
                                    {"order.price", "requestedPrice", Echo::Number},
                                    {"order.slPrice", "slPrice", Echo::Number, false, true},
                                    {"order.tpPrice", "tpPrice", Echo::Number, false, true},
                                    {"order.slAmount", "slAmount", Echo::Number},
                                    {"order.tpAmount", "tpAmount", Echo::Number}};
const QList<Echoed> CloseEcho{{"position.id|position_id|positionId", "{1}"}, {"transaction.closeVolume", "volume", Echo::Number}};
const QList<Echoed> ItemIdEcho{{"id", "{1}"}};
// A staff order or position: its side and volume; a booked position its open price.
const QList<Echoed> StaffOrderEcho{{"order.side", "side", Echo::Word}, {"order.volume", "volume", Echo::Number}};
// A hedge order: the server keys it itself, so only its symbol, side and volume name it.
const QList<Echoed> CoverageOrderEcho{{"order.symbol.name|order.symbol", "symbol", Echo::Word},
                                      {"order.side", "side", Echo::Word},
                                      {"order.volume", "volume", Echo::Number}};
const QList<Echoed> StaffManualEcho{{"position.side", "side", Echo::Word},
                                    {"position.volume", "volume", Echo::Number},
                                    {"position.openPrice", "openPrice", Echo::Number}};

std::vector<std::pair<Change, QList<Echoed>>> EchoTable() {
    using C = Change;
    return {
        {C::OrderPlace, OrderEcho},
        {C::PositionModify, PositionChangeEcho},
        {C::OrderModify, OrderChangeEcho},
        {C::PositionClose, CloseEcho},
        {C::PositionCloseGateway, CloseEcho},
        {C::CloseBulk, {{"results[].positionId", "positionIds"}}},
        {C::CloseBulkGateway, {{"results[].positionId", "positionIds"}}},
        {C::ModifyBulk, {{"results[].positionId", "positionIds", Echo::Id, true}}},
        {C::OrderCancel, OrderIdEcho},
        {C::OrderFill, OrderIdEcho},
        {C::RequoteAnswer, OrderIdEcho},
        {C::FundsDecision, ItemIdEcho},
        {C::BalanceAdjustmentApprove, ItemIdEcho},
        {C::BalanceAdjustmentReject, ItemIdEcho},
        {C::ActionRequestApprove, ItemIdEcho},
        {C::ActionRequestReject, ItemIdEcho},
        // A requote answers with the order as offered, its id at the top.
        {C::DealingDecision, {{"order.id|id", "{1}"}}},
        {C::StaffOrderCancel, OrderIdEcho},
        {C::StaffPositionOpen, StaffOrderEcho},
        {C::StaffAccountOrder, StaffOrderEcho},
        {C::StaffManualPosition, StaffManualEcho},
        {C::StaffPositionModify, {{"position.id", "{1}"}}},
        {C::StaffPositionClose, CloseEcho},
        // A close of listed positions names each one it reports; a close of an account's positions names none sent.
        {C::StaffCloseBulk, {{"results[].positionId", "positionIds"}}},
        {C::AccountUpdate, {{"id", "{1}"}, {"tradingRights", "tradingRights", Echo::Word}, {"status", "status", Echo::Word}}},
        {C::HedgeSymbols, {{"results[].symbol", "symbols", Echo::Word}}},
        {C::CloseLegs, {{"symbol", "symbol", Echo::Word}}},
        {C::CoverageOrder, CoverageOrderEcho},
    };
}

// The table. Each row: the change, its method and path, what its done answer carries, which answers refuse, how an
// unknown outcome is looked up and what settles it, whether it moves money.
std::vector<ChangeRow> MakeTable() {
    using C = Change;
    using R = Refusal;
    using L = Lookup;
    std::vector<ChangeRow> t{
        // The terminal's session and settings: a press repeats harmlessly, every answered failure refuses.
        {C::TradeLogin, "TradeLogin", "POST", "/api/trade/login"},
        {C::TradeVerifyTwoFactor, "TradeVerifyTwoFactor", "POST", "/api/trade/login/verify-2fa"},
        {C::TradeForgotPassword, "TradeForgotPassword", "POST", "/api/trade/forgot-password"},
        {C::TradeLogout, "TradeLogout", "POST", "/api/trade/logout"},
        {C::WsTicket, "WsTicket", "POST", "/api/trade/ws-ticket"},
        {C::WatchlistAdd, "WatchlistAdd", "POST", "/api/trade/watchlist"},
        {C::WatchlistRemove, "WatchlistRemove", "DELETE", "/api/trade/watchlist/{}"},
        {C::WatchlistCollapsed, "WatchlistCollapsed", "PUT", "/api/trade/watchlist/collapsed"},
        {C::AlertCreate, "AlertCreate", "POST", "/api/trade/alerts"},
        {C::AlertDelete, "AlertDelete", "DELETE", "/api/trade/alerts/{}"},
        {C::ChartSettingsPut, "ChartSettingsPut", "PUT", "/api/trade/chart-settings"},
        {C::DrawingsPut, "DrawingsPut", "PUT", "/api/trade/drawings"},

        // The terminal's trading.
        {C::OrderPlace, "OrderPlace", "POST", "/api/trade/orders", OrderAnswer, R::Named, L::TradeBook,
         "a position or an order holding the press's key; none of either in a readable book: not placed", true},
        {C::OrderPlaceGateway, "OrderPlaceGateway", "POST", "/v1/orders/market", OrderAnswer, R::Named, L::TradeBook,
         "a position or an order holding the press's key", true},
        {C::PositionModify, "PositionModify", "PATCH", "/api/trade/positions/{}",
         {{"position", K::Object, Names}, {"position.id|id", K::Id, Names}, {"position.slPrice|slPrice", K::Number},
          {"position.tpPrice|tpPrice", K::Number}},
         R::Named, L::TradeBook, "the position's stop-loss and take-profit as asked", true},
        {C::OrderModify, "OrderModify", "PATCH", "/api/trade/orders/{}",
         {{"order", K::Object, Req}, {"position", K::Object}, {"ok", K::True}, {"order.id", K::Text, Names},
          {"order.status", K::Text, Names}, {"order.price", K::Number}},
         R::Named, L::TradeBook, "the order's price and levels as asked", true},
        {C::PositionClose, "PositionClose", "POST", "/api/trade/positions/{}/close", CloseAnswer, R::Named, L::TradeBook,
         "the position gone from a readable book, or its volume lower by the part closed", true},
        // The gateway answers as the REST route does, or in its own form, which names the status.
        {C::PositionCloseGateway, "PositionCloseGateway", "POST", "/v1/positions/{}/close", GatewayCloseAnswer, R::Named,
         L::TradeBook, "the position gone from a readable book, or its volume lower by the part closed", true},
        {C::CloseBy, "CloseBy", "POST", "/api/trade/positions/close-by", CloseByAnswer, R::Named, L::TradeBook,
         "both positions gone, or lower by the volume closed", true},
        {C::CloseBulk, "CloseBulk", "POST", "/api/trade/positions/close-bulk", BulkCloseAnswer, R::Named, L::TradeBook,
         "each asked position gone from a readable book, or still open", true},
        {C::CloseBulkGateway, "CloseBulkGateway", "POST", "/v1/positions/close-bulk", BulkCloseAnswer, R::Named, L::TradeBook,
         "each asked position gone from a readable book, or still open", true},
        {C::ModifyBulk, "ModifyBulk", "POST", "/api/trade/positions/modify-bulk",
         {{"requested", K::Number, Req}, {"modified", K::Number, Req}, {"failed", K::Number}, {"results", K::Rows, Req},
          {"results[].positionId", K::Text, Req}, {"results[].ok", K::Bool, Req}},
         R::Named, L::TradeBook, "each position's levels as asked, or as before", true},
        // The server answers a cancel with "ok" alone, which a silent answer can match: only the order in its
        // ended state says it; otherwise the order is looked up.
        {C::OrderCancel, "OrderCancel", "DELETE", "/api/trade/orders/{}",
         {{"order", K::Object, Req}, {"order.id", K::Text, Req}, {"order.status", K::Text, Req}}, R::Named, L::TradeBook,
         "the order in the book of all orders, no longer PENDING", true},
        {C::OrderFill, "OrderFill", "POST", "/api/trade/orders/{}/fill",
         {{"order", K::Object, Req}, {"order.id", K::Text, Req}, {"position", K::Object}}, R::Named, L::TradeBook,
         "the order filled, its position open", true},
        {C::RequoteAnswer, "RequoteAnswer", "POST", "/api/trade/orders/{}/requote-response",
         {{"order", K::Object, Req}, {"order.id", K::Text, Req}, {"order.status", K::Text, Req}, {"position", K::Object}},
         R::Named, L::TradeBook, "the order no longer REQUOTED: filled, cancelled or expired", true},

        // Staff sign-in and own account.
        {C::StaffLogin, "StaffLogin", "POST", "/api/manage/login"},
        {C::StaffVerifyTwoFactor, "StaffVerifyTwoFactor", "POST", "/api/manage/login/verify-2fa"},
        {C::StaffForgotPassword, "StaffForgotPassword", "POST", "/api/admin/forgot-password"},
        {C::StaffTwoFactorSetup, "StaffTwoFactorSetup", "POST", "/api/admin/two-factor/setup"},
        {C::StaffTwoFactorConfirm, "StaffTwoFactorConfirm", "POST", "/api/admin/two-factor/confirm"},
        {C::StaffTwoFactorDisable, "StaffTwoFactorDisable", "POST", "/api/admin/two-factor/disable"},
        {C::StaffChangePassword, "StaffChangePassword", "POST", "/api/admin/change-password"},
        {C::StaffSessionEnd, "StaffSessionEnd", "DELETE", "/api/admin/sessions/{}"},
        {C::StaffLogout, "StaffLogout", "POST", "/api/admin/logout"},

        // Money: the server does not de-duplicate these, so every 5xx may follow the booking.
        // A decision or review is done only on the item as it now stands: its id, its status (and a funds request's
        // first approval); anything less is read back from the item.
        {C::FundsDecision, "FundsDecision", "PATCH", "/api/manage/funds-requests/{}",
         {{"id", K::Text, Req}, {"marked", K::Bool, Req}, {"status", K::Text, Req}}, R::FourXX, L::HeldItem,
         "the request's status no longer PENDING, as decided", true},
        {C::StaffFunds, "StaffFunds", "POST", "/api/manage/accounts/{}/funds",
         {{"status", K::Text, Req}, {"pending", K::Bool}, {"transactionId", K::Text, Req}, {"balanceAfter", K::Text, Req}}, R::FourXX,
         L::StaffLedger,
         "a ledger line or held request of this author, amount and note after the send", true},
        {C::TransferCreate, "TransferCreate", "POST", "/api/manage/transfers",
         {{"pending", K::Bool}, {"requestId", K::Text}, {"fromBalance", K::Number}, {"toBalance", K::Number}}, R::FourXX, L::StaffLedger,
         "a transfer of this author, both accounts, amount and note after the send", true, true, "fromBalance"},
        {C::PaymentMethods, "PaymentMethods", "PATCH", "/api/manage/payment-methods"},
        {C::BalanceAdjustmentApprove, "BalanceAdjustmentApprove", "POST", "/api/manage/balance-adjustment-requests/{}/approve",
         ReviewAnswer, R::FourXX, L::HeldItem, "the request's status no longer PENDING, as reviewed", true},
        {C::BalanceAdjustmentReject, "BalanceAdjustmentReject", "POST", "/api/manage/balance-adjustment-requests/{}/reject",
         ReviewAnswer, R::FourXX, L::HeldItem, "the request's status no longer PENDING, as reviewed", true},
        {C::BalanceAdjust, "BalanceAdjust", "POST", "/api/manage/accounts/{}/adjust-balance",
         {{"pending", K::Bool}, {"requestId", K::Text}, {"balance", K::Number}, {"balanceAfter", K::Number}}, R::FourXX,
         L::StaffLedger, "a ledger line or held request of this author, amount and note after the send", true, true,
         "balance|balanceAfter"},
        {C::CreditChange, "CreditChange", "POST", "/api/manage/accounts/{}/credit",
         {{"pending", K::Bool}, {"requestId", K::Text}, {"creditAfter", K::Number}}, R::FourXX, L::StaffLedger,
         "a credit line (CREDIT, CREDIT_IN, CREDIT_OUT) or held request of this author, amount and note after the send",
         true, true, "creditAfter"},

        // Dealing.
        {C::DealingDecision, "DealingDecision", "PATCH", "/api/manage/dealing-queue/{}", DealingDecisionAnswer, R::FourXX,
         L::DealingQueue, "the order gone from the queue, its end in the desk's audit", true},
        // The desk and emergency switches set a state that their screens read back: an answer that says nothing is told
        // by that read, not refused. Turning the dealer off fills every order waiting for it: the desk's is a money
        // write.
        {C::DeskToggle, "DeskToggle", "PATCH", "/api/manage/dealing-desk-toggle",
         {{"dealerOn", K::Bool, Names}, {"autoHedge", K::Bool, Names}, {"flushed", K::Array}}, R::FourXX, L::Item,
         "the desk's mode as asked", true},
        {C::StaffOrderCancel, "StaffOrderCancel", "POST", "/api/manage/orders/{}/cancel", StaffCancelAnswer, R::FourXX, L::Item,
         "the order no longer PENDING", true},
        {C::StaffPositionOpen, "StaffPositionOpen", "POST", "/api/manage/positions", StaffOrderAnswer, R::FourXX, L::AccountPositions,
         "a position of this symbol, side and volume opened after the send", true},
        {C::StaffAccountOrder, "StaffAccountOrder", "POST", "/api/manage/accounts/{}/orders", StaffOrderAnswer, R::FourXX,
         L::AccountPositions, "an order or position of this symbol, side and volume after the send", true},
        {C::StaffManualPosition, "StaffManualPosition", "POST", "/api/manage/accounts/{}/manual-positions", StaffManualAnswer, R::FourXX,
         L::AccountPositions, "a position of this symbol, side and volume after the send", true},
        {C::StaffPositionBook, "StaffPositionBook", "POST", "/api/manage/positions/{}/book", {{"bookType", K::Text, Req}}, R::FourXX, L::Item,
         "the position booked as asked", true},
        {C::StaffPositionModify, "StaffPositionModify", "PATCH", "/api/manage/positions/{}", StaffPositionAnswer, R::FourXX, L::Item,
         "the position's fields as asked", true},
        {C::StaffPositionClose, "StaffPositionClose", "POST", "/api/manage/positions/{}/close", CloseAnswer, R::FourXX,
         L::AccountPositions, "the position gone from a readable list of the account's open positions", true},
        {C::StaffCloseBy, "StaffCloseBy", "POST", "/api/manage/positions/close-by", CloseByAnswer, R::FourXX,
         L::AccountPositions, "both positions gone from a readable list of open positions", true},
        {C::StaffCloseBulk, "StaffCloseBulk", "POST", "/api/manage/positions/close-bulk", StaffCloseAnswer, R::FourXX,
         L::AccountPositions, "each asked position gone from a readable list of open positions", true},
        {C::ActionRequestApprove, "ActionRequestApprove", "POST", "/api/manage/position-action-requests/{}/approve", ReviewAnswer,
         R::FourXX, L::HeldItem, "the request's status no longer PENDING, as reviewed", true},
        {C::ActionRequestReject, "ActionRequestReject", "POST", "/api/manage/position-action-requests/{}/reject", ReviewAnswer,
         R::FourXX, L::HeldItem, "the request's status no longer PENDING, as reviewed", true},
        {C::PositionDelete, "PositionDelete", "POST", "/api/manage/positions/{}/delete", HeldActionAnswer, R::FourXX, L::Item,
         "the position gone", true},
        {C::PositionVoid, "PositionVoid", "POST", "/api/manage/positions/{}/void", HeldActionAnswer, R::FourXX, L::Item,
         "the position voided", true},
        {C::PositionReverse, "PositionReverse", "POST", "/api/manage/positions/{}/reverse", HeldActionAnswer, R::FourXX, L::Item,
         "the position reversed", true},

        // Accounts.
        // A created account is told by its number; a new password is the answer itself. An opening balance makes
        // the opening a money write (its balance held for a second staff member), and the server keys no opening:
        // every 5xx may have followed it.
        {C::AccountCreate, "AccountCreate", "POST", "/api/manage/accounts", {{"id", K::Text, Req}, {"accountNumber", K::Text, Req}},
         R::FourXX, L::Item, "one account of this e-mail, name and mode that the accounts list did not hold before the send", true},
        // An account's fields; trading rights of close-only cancel its pending orders, so it is read as a money write:
        // done on the account as it now stands.
        {C::AccountUpdate, "AccountUpdate", "PATCH", "/api/manage/accounts/{}",
         {{"id", K::Text, Req}, {"accountNumber", K::Text}, {"cancelledPendingOrders", K::Number}}, R::FourXX, L::Item,
         "the account's fields as asked", true},
        {C::AccountSetPassword, "AccountSetPassword", "POST", "/api/manage/accounts/{}/set-password"},
        {C::AccountPasswordRevealed, "AccountPasswordRevealed", "POST", "/api/manage/accounts/{}/password-revealed"},
        {C::AccountResetPassword, "AccountResetPassword", "POST", "/api/manage/accounts/{}/reset-password"},
        {C::AccountSignOut, "AccountSignOut", "POST", "/api/manage/accounts/{}/sign-out"},
        {C::AccountResetTwoFactor, "AccountResetTwoFactor", "POST", "/api/manage/accounts/{}/reset-2fa"},
        {C::EmergencySignOutClients, "EmergencySignOutClients", "POST", "/api/manage/emergency/sign-out-clients",
         {{"incidentId", K::Text, Req}}, R::FourXX, L::Item, "the incident the answer names in the incident log"},
        {C::AccountEngineLive, "AccountEngineLive", "PATCH", "/api/manage/accounts/{}/engine-live"},

        // Groups.
        {C::GroupCreate, "GroupCreate", "POST", "/api/manage/groups"},
        {C::GroupUpdate, "GroupUpdate", "PATCH", "/api/manage/groups/{}"},
        {C::GroupDelete, "GroupDelete", "DELETE", "/api/manage/groups/{}"},
        {C::GroupPricing, "GroupPricing", "PATCH", "/api/manage/groups/{}/pricing"},
        {C::GroupSymbols, "GroupSymbols", "PUT", "/api/manage/groups/{}/symbols"},
        {C::GroupHalt, "GroupHalt", "PATCH", "/api/manage/groups/{}/halt", {{"id", K::Text, Req}}, R::FourXX, L::Item,
         "the group's halt or close-only as asked"},
        {C::GroupApplyLeverage, "GroupApplyLeverage", "POST", "/api/manage/groups/{}/apply-leverage"},

        // Risk, settings, notifications.
        {C::RiskSettings, "RiskSettings", "PATCH", "/api/manage/risk", {{"tradingHalted", K::Bool, Req}, {"closeOnly", K::Bool, Req}},
         R::FourXX, L::Item, "the settings as asked"},
        {C::RiskMark, "RiskMark", "PUT", "/api/manage/risk-radar/marks/{}"},
        {C::SettingsUpdate, "SettingsUpdate", "PATCH", "/api/manage/settings"},
        {C::NotificationUpdate, "NotificationUpdate", "PATCH", "/api/manage/notifications/{}"},
        {C::NotificationsUpdate, "NotificationsUpdate", "PATCH", "/api/manage/notifications"},

        // Onboarding and partners.
        {C::KycDecision, "KycDecision", "PATCH", "/api/manage/kyc-requests/{}"},
        {C::ClientKycDecision, "ClientKycDecision", "PATCH", "/api/manage/client-kyc-requests/{}"},
        {C::LiveAccountDecision, "LiveAccountDecision", "PATCH", "/api/manage/live-account-requests/{}"},
        {C::KycUpload, "KycUpload", "POST", "/api/manage/accounts/{}/kyc"},
        {C::ResendVerification, "ResendVerification", "POST", "/api/manage/clients/{}/resend-verification"},
        {C::IbCreate, "IbCreate", "POST", "/api/manage/ib-relationships"},
        // A link's terms, or its commission paid ("action" "PAY"): the link itself back, or the amount paid ("ok") or
        // held for a second staff member (202, "pending" and its "requestId"). A payout's answer names no link.
        {C::IbUpdate, "IbUpdate", "PATCH", "/api/manage/ib-relationships/{}",
         {{"id", K::Text, Names}, {"amount", K::Number, Names}, {"pending", K::Bool}, {"requestId", K::Text}}, R::FourXX, L::Item,
         "the link owing nothing, or a payout request for it in the queue", true},
        {C::PartnerSuspend, "PartnerSuspend", "POST", "/api/manage/ib-partners/{}/suspend"},
        {C::PartnerResume, "PartnerResume", "POST", "/api/manage/ib-partners/{}/resume"},
        // Released at once ("ok") or held for a second staff member (202, "pending" and its "requestId"): both name the amount.
        {C::PartnerReleaseOwed, "PartnerReleaseOwed", "POST", "/api/manage/ib-partners/{}/release-owed",
         {{"amount", K::Text, Req}, {"pending", K::Bool}, {"requestId", K::Text}}, R::FourXX,
         L::Item, "the partner's owed amount released", true},

        // Staff administration.
        {C::AdminCreate, "AdminCreate", "POST", "/api/manage/admins"},
        {C::AdminUpdate, "AdminUpdate", "PATCH", "/api/manage/admins/{}"},
        {C::AdminResetPassword, "AdminResetPassword", "POST", "/api/manage/admins/{}/reset-password", {{"password", K::Text, Req}}},
        {C::AdminResetTwoFactor, "AdminResetTwoFactor", "POST", "/api/manage/admins/{}/reset-2fa"},
        {C::AdminSignOut, "AdminSignOut", "POST", "/api/manage/admins/{}/sign-out"},

        // Symbols.
        {C::SymbolsUpdate, "SymbolsUpdate", "PATCH", "/api/manage/symbols"},
        {C::SymbolCreate, "SymbolCreate", "POST", "/api/manage/symbols"},
        {C::SymbolsBulk, "SymbolsBulk", "PATCH", "/api/manage/symbols/bulk", {{"results", K::Array, Req}, {"updated", K::Number, Req}},
         R::FourXX, L::Item, "each symbol's setting as asked"},
        {C::SymbolsOrder, "SymbolsOrder", "PATCH", "/api/manage/symbols/order"},
        {C::SymbolSessions, "SymbolSessions", "PUT", "/api/manage/symbols/{}/sessions"},
        {C::SymbolsImport, "SymbolsImport", "POST", "/api/manage/symbols/import"},

        // Coverage and liquidity.
        {C::CoverageAccount, "CoverageAccount", "PUT", "/api/manage/coverage/account"},
        // Hedging opens and closes the coverage account's own positions: a 5xx may have followed it, and an answer
        // that carries no result per symbol or leg says nothing of what was done.
        {C::HedgeSymbols, "HedgeSymbols", "POST", "/api/manage/coverage/hedge-symbols",
         {{"results", K::Array, Req}, {"legsCreated", K::Number, Req}, {"failed", K::Number}}, R::FourXX, L::Item,
         "each asked symbol's client net hedged in the coverage book", true},
        {C::CloseLegs, "CloseLegs", "POST", "/api/manage/coverage/close-legs",
         {{"legs", K::Array, Req}, {"requested", K::Number, Req}, {"successful", K::Number}, {"failed", K::Number}}, R::FourXX, L::Item,
         "no open leg of the symbol (of any symbol, when none was named) in the coverage book", true},
        {C::CoverageOrder, "CoverageOrder", "POST", "/api/manage/coverage/orders", StaffOrderAnswer, R::FourXX, L::AccountPositions,
         "an order or position of this symbol, side and volume on the coverage account after the send", true},
        {C::ProviderCreate, "ProviderCreate", "POST", "/api/manage/liquidity-providers"},
        {C::ProviderUpdate, "ProviderUpdate", "PATCH", "/api/manage/liquidity-providers/{}"},
        {C::ProviderDelete, "ProviderDelete", "DELETE", "/api/manage/liquidity-providers/{}"},
        {C::LpConnectionCreate, "LpConnectionCreate", "POST", "/api/manage/lp-connections"},
        {C::LpConnectionUpdate, "LpConnectionUpdate", "PATCH", "/api/manage/lp-connections/{}"},
        {C::LpConnectionDelete, "LpConnectionDelete", "DELETE", "/api/manage/lp-connections/{}"},
        {C::LpSymbolAdd, "LpSymbolAdd", "POST", "/api/manage/lp-connections/{}/symbols"},
        {C::LpSymbolUpdate, "LpSymbolUpdate", "PATCH", "/api/manage/lp-connections/{}/symbols/{}"},
        {C::LpSymbolDelete, "LpSymbolDelete", "DELETE", "/api/manage/lp-connections/{}/symbols/{}"},
        {C::RoutingCreate, "RoutingCreate", "POST", "/api/manage/lp-routing"},
        {C::RoutingUpdate, "RoutingUpdate", "PATCH", "/api/manage/lp-routing/{}"},
        {C::RoutingDelete, "RoutingDelete", "DELETE", "/api/manage/lp-routing/{}"},
        {C::MirrorCreate, "MirrorCreate", "POST", "/api/manage/mirror-rules"},
        {C::MirrorUpdate, "MirrorUpdate", "PATCH", "/api/manage/mirror-rules/{}"},
        {C::MirrorDelete, "MirrorDelete", "DELETE", "/api/manage/mirror-rules/{}"},

        // CRM.
        {C::CrmLeadCreate, "CrmLeadCreate", "POST", "/api/manage/crm/leads"},
        {C::CrmLeadUpdate, "CrmLeadUpdate", "PATCH", "/api/manage/crm/leads/{}"},
        {C::CrmLeadAction, "CrmLeadAction", "POST", "/api/manage/crm/leads/{}"},
        {C::CrmClientUpdate, "CrmClientUpdate", "PATCH", "/api/manage/crm/clients/{}"},
        {C::CrmNote, "CrmNote", "POST", "/api/manage/crm/notes"},
        {C::CrmTaskCreate, "CrmTaskCreate", "POST", "/api/manage/crm/tasks"},
        {C::CrmTaskUpdate, "CrmTaskUpdate", "PATCH", "/api/manage/crm/tasks"},
        {C::CrmTicketReply, "CrmTicketReply", "POST", "/api/manage/crm/tickets/{}"},
        {C::CrmTicketUpdate, "CrmTicketUpdate", "PATCH", "/api/manage/crm/tickets/{}"},
        {C::CrmLeverageRequests, "CrmLeverageRequests", "PATCH", "/api/manage/crm/leverage-requests"},
        {C::CrmIbPayoutRequests, "CrmIbPayoutRequests", "PATCH", "/api/manage/crm/ib-payout-requests",
         {{"ok", K::True, Req}, {"status", K::Text, Req}}, R::FourXX,
         L::HeldItem, "the payout request's status as decided", true},
        {C::LeadCreate, "LeadCreate", "POST", "/api/manage/leads"},
        {C::LeadUpdate, "LeadUpdate", "PATCH", "/api/manage/leads/{}"},

        {C::DevServerControl, "DevServerControl", "*", "/dev/*"},
    };
    std::sort(t.begin(), t.end(), [](const ChangeRow& a, const ChangeRow& b) { return int(a.Id) < int(b.Id); });
    for (auto& [change, echoes] : EchoTable())
        t[size_t(change)].Echoes = echoes;
    return t;
}

const std::vector<ChangeRow>& Table() {
    static const std::vector<ChangeRow> table = MakeTable();
    return table;
}

QList<QStringView> Segments(QStringView path) {
    QList<QStringView> out;
    for (const QStringView s : path.split(u'/', Qt::SkipEmptyParts))
        out.append(s);
    return out;
}

// The number of literal segments a path matches the row with, or -1.
int MatchScore(const ChangeRow& row, const QList<QStringView>& segments) {
    const QString pattern = QString::fromLatin1(row.Path);
    const QList<QStringView> want = Segments(pattern);
    const bool rest = !want.isEmpty() && want.back() == u"*";
    if (rest ? segments.size() < want.size() : want.size() != segments.size())
        return -1;
    int literal = 0;
    for (qsizetype i = 0; i < want.size(); ++i) {
        if (want[i] == u"{}" || want[i] == u"*") {
            if (segments[i].isEmpty())
                return -1;
            continue;
        }
        if (want[i] != segments[i])
            return -1;
        ++literal;
    }
    return literal;
}

bool Absent(const JsonElement& e) { return e.IsUndefined() || e.IsNull(); }

// The text of a JSON number: "-", digits, a fraction, an exponent. "", "x", "1e", "NaN" and "Infinity" are none.
std::optional<double> NumberText(QStringView text) {
    qsizetype i = 0;
    const qsizetype n = text.size();
    const auto digits = [&] {
        const qsizetype from = i;
        while (i < n && text[i].unicode() >= '0' && text[i].unicode() <= '9')
            ++i;
        return i > from;
    };
    if (i < n && text[i] == u'-')
        ++i;
    if (!digits())
        return std::nullopt;
    if (i < n && text[i] == u'.' && (++i, !digits()))
        return std::nullopt;
    if (i < n && (text[i] == u'e' || text[i] == u'E')) {
        ++i;
        if (i < n && (text[i] == u'+' || text[i] == u'-'))
            ++i;
        if (!digits())
            return std::nullopt;
    }
    if (i != n)
        return std::nullopt;
    bool ok = false;
    const double value = text.toDouble(&ok);
    return ok && std::isfinite(value) ? std::optional(value) : std::nullopt;
}

bool OfKind(const JsonElement& e, K kind) {
    switch (kind) {
    case K::Text: return e.IsString();
    case K::Id: return e.IsString() || e.IsNumber();
    // Prices and amounts come as numbers or as their texts.
    case K::Number: return e.IsNumber() || (e.IsString() && NumberText(e.String()));
    case K::Bool:
    case K::Flag: return e.IsBool();
    case K::True: return e.Kind() == io::JsonKind::True;
    case K::Object: return e.IsObject();
    case K::Array: return e.IsArray();
    case K::Rows: {
        if (!e.IsArray())
            return false;
        for (const JsonElement& row : e.Items())
            if (!row.IsObject())
                return false;
        return true;
    }
    }
    return false;
}

bool Says(const JsonElement& e, K kind) {
    if (Absent(e) || !OfKind(e, kind))
        return false;
    if (kind == K::Flag)
        return e.Kind() == io::JsonKind::True;
    if (kind == K::Text || kind == K::Id)
        return !e.IsString() || !e.String().isEmpty();
    return true;
}

JsonElement At(const JsonElement& root, QStringView dotted) {
    JsonElement at = root;
    for (const QStringView name : dotted.split(u'.')) {
        if (!at.IsObject())
            return JsonElement();
        at = at.Get(name);
    }
    return at;
}

// The first alternative present, or an absent element.
JsonElement Member(const JsonElement& root, QStringView path) {
    for (const QStringView alternative : path.split(u'|')) {
        const JsonElement e = At(root, alternative);
        if (!e.IsUndefined())
            return e;
    }
    return JsonElement();
}

struct MemberCheck {
    bool Fits = true;
    bool Named = false;
};

MemberCheck Check(const JsonElement& root, const Carried& c) {
    const QString path = QString::fromLatin1(c.Path);
    const qsizetype rows = path.indexOf(QStringLiteral("[]."));
    if (rows >= 0) {
        // A member of every row of a list: the list itself is checked by its own member.
        const JsonElement list = Member(root, QStringView(path).left(rows));
        MemberCheck out;
        for (const JsonElement& row : list.Items()) {
            const JsonElement e = Member(row, QStringView(path).mid(rows + 3));
            const bool fits = c.Must == N::Required ? Says(e, c.Is) : (Absent(e) || OfKind(e, c.Is));
            if (!fits)
                return {false, false};
            out.Named = out.Named || Says(e, c.Is);
        }
        return out;
    }
    const JsonElement e = Member(root, path);
    if (c.Must == N::Required)
        return {Says(e, c.Is), Says(e, c.Is)};
    return {Absent(e) || OfKind(e, c.Is), Says(e, c.Is)};
}

bool HeldOrBooked(const ChangeRow& row, const ApiResult<JsonElement>& r) {
    const JsonElement pending = r.Value().Get(u"pending");
    const bool held = pending.Kind() == io::JsonKind::True || r.Status() == 202;
    if (!pending.IsBool() && r.Status() != 202)
        return false;
    if (held)
        return Says(r.Value().Get(u"requestId"), K::Text);
    if (!row.After)
        return true;
    return Says(Member(r.Value(), QString::fromLatin1(row.After)), K::Number);
}

// The press's id at the row's index-th "{}" segment (1 the first), as sent before escaping; empty when none.
QString EchoSentId(const ChangeRow& row, QStringView path, int index) {
    const qsizetype query = path.indexOf(u'?');
    const QList<QStringView> segments = Segments(query >= 0 ? path.left(query) : path);
    const QString pattern = QString::fromLatin1(row.Path);
    const QList<QStringView> want = Segments(pattern);
    int seen = 0;
    for (qsizetype i = 0; i < want.size() && i < segments.size(); ++i)
        if (want[i] == u"{}" && ++seen == index)
            return QUrl::fromPercentEncoding(segments[i].toUtf8());
    return {};
}

// What a JSON value reads as in a comparison: a text, or a number as written.
std::optional<QString> EchoText(const JsonElement& e) {
    if (e.IsString())
        return e.String();
    if (e.IsNumber())
        return e.RawNumber();
    return std::nullopt;
}

bool EchoSame(const JsonElement& answer, const QString& sent, Echoed::Kind kind) {
    const std::optional<QString> text = EchoText(answer);
    if (!text)
        return false;
    switch (kind) {
    case Echoed::Kind::Id: return *text == sent;
    case Echoed::Kind::Word: return text->compare(sent, Qt::CaseInsensitive) == 0;
    case Echoed::Kind::Number: {
        const std::optional<double> a = NumberText(*text), b = NumberText(sent);
        return a && b && std::abs(*a - *b) <= 1e-9 * std::max({1.0, std::abs(*a), std::abs(*b)});
    }
    }
    return false;
}

bool IsServerFailureCode(const QString& code) {
    static const QStringList failures{QStringLiteral("INTERNAL_ERROR"),      QStringLiteral("INTERNAL_SERVER_ERROR"),
                                      QStringLiteral("SERVER_ERROR"),        QStringLiteral("INTERNAL"),
                                      QStringLiteral("UNKNOWN_ERROR"),       QStringLiteral("UNKNOWN"),
                                      QStringLiteral("BAD_GATEWAY"),         QStringLiteral("GATEWAY_TIMEOUT"),
                                      QStringLiteral("TIMEOUT"),             QStringLiteral("REQUEST_TIMEOUT"),
                                      QStringLiteral("SERVICE_UNAVAILABLE"), QStringLiteral("UNAVAILABLE")};
    return failures.contains(code.trimmed().toUpper());
}

// A 5xx body that is the server's own and names a refusal: a JSON object with a code ("code", "clientReason",
// or an "error" written as a code) that is not a server failure.
bool IsRefusalCode(const QString& text) {
    const QString code = text.trimmed();
    if (code.size() < 3 || !code.front().isUpper())
        return false;
    const bool codeLike = std::all_of(code.cbegin(), code.cend(), [](QChar ch) { return ch.isUpper() || ch.isDigit() || ch == u'_'; });
    return codeLike && !IsServerFailureCode(code);
}

}  // namespace

// The error the client read from the answer counts when it is the server's code itself.
bool NamesRefusal(const QString& body, const QString& error) {
    if (IsRefusalCode(error))
        return true;
    const io::JsonDocument doc = io::JsonDocument::Parse(body.toUtf8());
    if (!doc.IsValid() || !doc.Root().IsObject())
        return false;
    const JsonElement root = doc.Root();
    for (const char16_t* name : {u"clientReason", u"code", u"error"}) {
        const JsonElement e = root.Get(name);
        if (e.IsString() && IsRefusalCode(e.String()))
            return true;
    }
    return false;
}

std::span<const ChangeRow> ChangeTable() { return Table(); }

const ChangeRow& RowOf(Change change) { return Table()[size_t(change)]; }

std::optional<QString> WritePath(const Write& write) {
    const ChangeRow& row = RowOf(write.Id);
    if (QLatin1StringView(row.Method) == QLatin1StringView("*"))
        return std::nullopt;
    const QString pattern = QString::fromLatin1(row.Path);
    QString path;
    qsizetype next = 0;
    for (const QStringView segment : QStringView(pattern).split(u'/', Qt::SkipEmptyParts)) {
        path += u'/';
        if (segment != u"{}") {
            path += segment;
            continue;
        }
        if (next >= write.Values.size())
            return std::nullopt;
        const QString& value = write.Values[next++];
        if (value.isEmpty() || value == u"." || value == u"..")
            return std::nullopt;
        path += QString::fromLatin1(QUrl::toPercentEncoding(value));
    }
    if (next != write.Values.size())
        return std::nullopt;
    return path + write.Query;
}

std::optional<WriteRoute> WriteRoute::Of(const Write& write) {
    std::optional<QString> path = WritePath(write);
    if (!path)
        return std::nullopt;
    return WriteRoute(write.Id, QString::fromLatin1(RowOf(write.Id).Method), std::move(*path));
}

std::optional<WriteRoute> WriteRoute::OfRequest(QStringView method, const QString& path) {
    const std::optional<Change> change = ChangeOfRequest(method, path);
    if (!change)
        return std::nullopt;
    const QLatin1StringView own(RowOf(*change).Method);
    return WriteRoute(*change, own == QLatin1StringView("*") ? method.toString().toUpper() : QString(own), path);
}

std::optional<Change> ChangeOfRequest(QStringView method, QStringView path) {
    const qsizetype query = path.indexOf(u'?');
    const QList<QStringView> segments = Segments(query >= 0 ? path.left(query) : path);
    std::optional<Change> best;
    int bestScore = -1;
    for (const ChangeRow& row : ChangeTable()) {
        if (QLatin1StringView(row.Method) != QLatin1StringView("*") && method.compare(QLatin1StringView(row.Method), Qt::CaseInsensitive) != 0)
            continue;
        const int score = MatchScore(row, segments);
        if (score > bestScore) {
            bestScore = score;
            best = row.Id;
        }
    }
    return best;
}

bool EchoesSent(const ChangeRow& row, const JsonElement& answer, const SentChange& sent) {
    for (const Echoed& echo : row.Echoes) {
        const QString from = QString::fromLatin1(echo.Sent);
        QStringList wanted;   // one text, or a list's items
        bool list = false;
        if (from.startsWith(u'{')) {
            const QString id = EchoSentId(row, sent.Path, from.mid(1, from.size() - 2).toInt());
            if (id.isEmpty())
                continue;
            wanted.append(id);
        } else {
            const JsonElement value = sent.Body.IsObject() ? sent.Body.Get(from) : JsonElement();
            if (value.IsArray()) {
                list = true;
                for (const JsonElement& item : value.Items())
                    if (const std::optional<QString> text = EchoText(item))
                        wanted.append(*text);
            } else if (const std::optional<QString> text = EchoText(value)) {
                wanted.append(*text);
            } else {
                continue;   // the press sent nothing to compare
            }
        }
        const auto fits = [&](const JsonElement& member) {
            if (member.IsNull() && echo.NullDiffers)
                return false;
            if (Absent(member))
                return !echo.Required;
            return std::any_of(wanted.cbegin(), wanted.cend(), [&](const QString& w) { return EchoSame(member, w, echo.Is); });
        };
        const QString path = QString::fromLatin1(echo.Answer);
        const qsizetype rows = path.indexOf(QStringLiteral("[]."));
        if (rows >= 0) {
            // Every row names one of the listed items; a press that listed none is not compared here.
            if (!list)
                continue;
            for (const JsonElement& item : Member(answer, QStringView(path).left(rows)).Items())
                if (!fits(Member(item, QStringView(path).mid(rows + 3))))
                    return false;
        } else if (!list && !fits(Member(answer, path))) {
            return false;
        }
    }
    return true;
}

bool CarriesAll(const ChangeRow& row, const JsonElement& answer) {
    if (!answer.IsObject())
        return false;
    bool anyNames = false, named = false;
    for (const Carried& c : row.Carries) {
        const MemberCheck m = Check(answer, c);
        if (!m.Fits)
            return false;
        if (c.Must == N::Names) {
            anyNames = true;
            named = named || m.Named;
        }
    }
    return !anyNames || named;
}

Refusal RefusalOf(const ChangeRow& row) {
    return row.Money && row.Refuses == Refusal::Answered ? Refusal::FourXX : row.Refuses;
}

Told ReadChange(Change change, const ApiResult<JsonElement>& r, const SentChange* sent) { return ReadChange(RowOf(change), r, sent); }

Told ReadChange(const ChangeRow& row, const ApiResult<JsonElement>& r, const SentChange* sent) {
    const Refusal refuses = RefusalOf(row);
    if (r.Ok()) {
        // A change that moves nothing is done on any readable success; its callers read what they show.
        if (refuses == Refusal::Answered && row.Carries.isEmpty())
            return Told::Done;
        // A money row is done only on an answer that can name the change.
        const bool names = row.MayBeHeld ||
                           std::any_of(row.Carries.cbegin(), row.Carries.cend(), [](const Carried& c) { return c.Must != N::Optional; });
        if (row.Money && !names)
            return Told::Unknown;
        if (!CarriesAll(row, r.Value()))
            return Told::Unknown;
        if (row.MayBeHeld && !HeldOrBooked(row, r))
            return Told::Unknown;
        // An answer that names another change says nothing of this one.
        if (sent && !EchoesSent(row, r.Value(), *sent))
            return Told::Unknown;
        return Told::Done;
    }
    if (r.DeliveryState() != Delivery::Known || r.Status() <= 0)
        return r.NotSent() ? Told::Refused : Told::Unknown;
    const int status = r.Status();
    if (refuses == Refusal::Answered)
        return Told::Refused;
    if (status == 408)
        return Told::Unknown;
    // A conflict or a rate limit names a refusal only with the server's code: a bare one may follow the change.
    if ((status == 409 || status == 429) && !NamesRefusal(r.ErrorBody(), r.Error()))
        return Told::Unknown;
    if (status >= 400 && status <= 499)
        return Told::Refused;
    // A bad gateway or a gateway time-out comes from what stands before the server, whatever its body says.
    if (status >= 500 && status != 502 && status != 504 && refuses == Refusal::Named && NamesRefusal(r.ErrorBody(), r.Error()))
        return Told::Refused;
    // Anything else (a 5xx without a refusal, a page, a 3xx or 1xx) may have followed the change.
    return Told::Unknown;
}

ApiResult<JsonElement> ReadChangeResult(Change change, const ApiResult<JsonElement>& r, const SentChange* sent) {
    switch (ReadChange(change, r, sent)) {
    case Told::Done:
    case Told::Refused: return r;
    case Told::Unknown: break;
    }
    if (r.OutcomeUnknown())
        return r;
    if (r.Ok())
        return ApiResult<JsonElement>::Unknown(QString::fromUtf8(r.Value().ToJson())).WithHeaders(r.HeadersPtr());
    // A server that failed while handling the change (or a proxy's page in its place) may have carried it out.
    // The back office names the failure it saw; the terminal's one wording tells the trader only what is known.
    const bool named = r.Status() > 0 && RefusalOf(RowOf(change)) == Refusal::FourXX;
    const QString text = named ? ServerFailedText.arg(r.Status()) : ApiResult<JsonElement>::OutcomeUnknownText();
    return ApiResult<JsonElement>::Fail(text, r.Status(), r.ErrorBody())
        .WithDelivery(Delivery::OutcomeUnknown)
        .WithHeaders(r.HeadersPtr());
}

std::optional<QList<JsonElement>> ReadLookupRows(const ApiResult<JsonElement>& r, QStringView listKey, QStringView idMember) {
    if (!r.Ok())
        return std::nullopt;
    const JsonElement list = r.Value().IsArray() ? r.Value() : r.Value().Get(listKey);
    if (!list.IsArray())
        return std::nullopt;
    QList<JsonElement> rows = list.Items();
    for (const JsonElement& row : rows)
        if (!row.IsObject() || !Says(row.Get(idMember), K::Text))
            return std::nullopt;
    return rows;
}

}  // namespace ondel::api
