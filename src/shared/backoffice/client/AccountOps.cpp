/*
 * Reads client accounts and sends staff changes to them, as coroutines over the one ApiClient. A
 * read puts the escaped identifier into a path, fetches JSON and hands it to a reader; a write
 * builds a body and goes out through Send with its row of the change table. Failures keep their
 * delivery state, so a caller can tell a refusal from a lost answer. Opening an account goes
 * further and reads the accounts list around the send to settle a lost answer. The accounts read
 * also feeds ClientPage and ClientList, and the account slice feeds the shared rate book _fx.
 */
#include "shared/backoffice/client/BackOfficeClient.h"

#include "shared/api/Changes.h"
#include "shared/backoffice/accounts/ClientList.h"
#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/client/StaffAmount.h"

#include <QCoroCore>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

// Base of the account routes below. It has no trailing slash, because the callers append "/" with
// an identifier, or a query.
const QString AccountsPath = QStringLiteral("/api/manage/accounts");

// An account as the accounts list shows it, for telling a lost opening by what it sent.
struct ListedAccount {
    // Email and Name are stored trimmed, the other fields as the server sent them. The comparison
    // in CreateAccountCoreAsync trims the typed e-mail and name in the same way.
    QString Id, Number, Email, Name, Mode;
};

// The accounts the server lists now; none when the list cannot be read whole (cut at the row limit, or not a list
// of rows with ids): such a list never shows an account missing.
QCoro::Task<std::optional<QList<ListedAccount>>> ListedAccountsAsync(BackOfficeClient& client, std::stop_token cancel) {
    const api::ApiResult<io::JsonElement> r = co_await client.Get(AccountsPath, cancel);
    const auto rows = api::ReadLookupRows(r, u"rows");
    // A cut list is dropped whole: an old account beyond the cut of the first list would look new
    // in the second one, and a new account beyond the cut of the second would look as if it had
    // not been opened.
    if (!rows || r.Truncated())
        co_return std::nullopt;
    QList<ListedAccount> out;
    for (const io::JsonElement& row : *rows)
        out.append({row.Get(u"id").String(), row.Get(u"accountNumber").String(), row.Get(u"email").String().trimmed(),
                    row.Get(u"fullName").String().trimmed(), row.Get(u"accountMode").String()});
    co_return out;
}

}  // namespace

// ---- reads ----

BackOfficeClient::Task<QList<ManageAccount>> BackOfficeClient::FetchManageAccountsAsync(std::stop_token cancel) {
    Result<QList<ManageAccount>> r = co_await _api.ListAsync<ManageAccount>(AccountsPath, &ManageAccount::FromJson, cancel);
    if (r.Ok()) {
        // These steps run for a readable answer only, so a failed read changes neither ClientPage
        // nor the search index. The host is set before the hedge accounts of this answer are
        // learned.
        ClientPage::UseServer(_api.Host());
        OpsAnswers::LearnHedgeAccounts(r.Value());
        // The list's search index is made with the list, not at the first keystroke.
        ClientList::Prepare(r.Value());
    }
    co_return r;
}

BackOfficeClient::Task<std::optional<SearchHit>> BackOfficeClient::FindAccountByNumberAsync(QString accountNumber,
                                                                                          std::stop_token cancel) {
    const QString number = accountNumber.trimmed();
    const Result<QList<SearchHit>> r = co_await ManageSearchAsync(number, cancel);
    // Carried takes a JSON result only, so the failure of this typed search is rebuilt by hand
    // with the same error, status and delivery state. A failure means the search did not work; a
    // success holding nothing means that no account has the number.
    if (!r.Ok())
        co_return Result<std::optional<SearchHit>>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
    std::optional<SearchHit> found;
    // The search may return hits that only resemble the number, so the whole title has to match:
    // for "1001" a hit titled "10012" is passed over. The first match ends the loop.
    for (const SearchHit& hit : r.Value())
        if (hit.Kind == u"CLI" && hit.Title == number) {
            found = hit;
            break;
        }
    co_return Result<std::optional<SearchHit>>::Success(found, r.Status());
}

BackOfficeClient::Task<api::PeriodSummary> BackOfficeClient::FetchAccountSummaryAsync(QString accountId, QDateTime from, QDateTime to,
                                                                                     std::stop_token cancel) {
    // RecordAtAsync escapes the identifier but appends the suffix as it is, so the times must be
    // escaped here. A bare plus sign in a query is commonly read as a space.
    co_return co_await RecordAtAsync<api::PeriodSummary>(AccountsPath, accountId,
                                                         QStringLiteral("/summary?from=") + ApiClient::Escape(ApiClient::Iso(from)) +
                                                             QStringLiteral("&to=") + ApiClient::Escape(ApiClient::Iso(to)),
                                                         &api::PeriodSummary::FromJson, cancel);
}

BackOfficeClient::Task<api::StatementSet> BackOfficeClient::FetchAccountsSummaryAsync(std::optional<QStringList> accountIds,
                                                                                     QString groupId, QDateTime from, QDateTime to,
                                                                                     std::stop_token cancel) {
    QString path = AccountsPath + QStringLiteral("/summary?from=") + ApiClient::Escape(ApiClient::Iso(from)) +
                   QStringLiteral("&to=") + ApiClient::Escape(ApiClient::Iso(to));
    // An absent list and an empty one give the same request, without an accountIds filter; a
    // caller for whom "none chosen" means something else has to handle that before the call. The
    // ids are joined first and escaped afterwards, so the list travels as one query value.
    if (accountIds && !accountIds->isEmpty())
        path += QStringLiteral("&accountIds=") + ApiClient::Escape(accountIds->join(u','));
    if (!groupId.trimmed().isEmpty())
        path += QStringLiteral("&groupId=") + ApiClient::Escape(groupId);
    const Result<Json> r = co_await Get(path, cancel);
    // The path given to Record includes the query, so the error for an unreadable answer names the
    // exact request.
    co_return Record<api::StatementSet>(r, path, &OpsAnswers::Statements);
}

BackOfficeClient::Task<SummaryPeriods> BackOfficeClient::FetchAccountPeriodsAsync(QString accountId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<SummaryPeriods>(AccountsPath, accountId, QStringLiteral("/summary/periods"), &SummaryPeriods::FromJson,
                                                     cancel);
}

BackOfficeClient::Task<QList<AccountTimelineRow>> BackOfficeClient::FetchAccountActivityAsync(QString accountId,
                                                                                            std::stop_token cancel) {
    // RecordAtAsync is not used because the shape of the rows is checked before they are read and
    // the answer's headers are kept. The refusal of a bad identifier therefore has to be repeated
    // here.
    const auto segment = Segment(accountId);
    if (!segment)
        co_return RefusedIdentifier<QList<AccountTimelineRow>>();
    const QString path = AccountsPath + u'/' + *segment + QStringLiteral("/activity");
    const Result<Json> r = co_await Get(path, cancel);
    if (!r.Ok())
        co_return Carried<QList<AccountTimelineRow>>(r);
    // Only a list of rows that name their entries is a ledger: money is settled by what it shows, so an answer of
    // another shape shows nothing.
    const Json& answer = r.Value();
    if (!api::ReadLookupRows(r, u"timeline", u"entityId"))
        co_return Result<QList<AccountTimelineRow>>::Fail(api::ApiClient::UnexpectedFrom(path, QStringLiteral("expected a list of rows")),
                                                          r.Status(), QString());
    // The headers go along with the rows, since they are where the server says that it cut the
    // list.
    co_return Result<QList<AccountTimelineRow>>::Success(OpsAnswers::Timeline(answer), r.Status()).WithHeaders(r.HeadersPtr());
}

BackOfficeClient::Task<AccountSecurity> BackOfficeClient::FetchAccountSecurityAsync(QString accountId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<AccountSecurity>(AccountsPath, accountId, QStringLiteral("/security"), &AccountSecurity::FromJson,
                                                      cancel);
}

BackOfficeClient::Task<AccountRisk> BackOfficeClient::FetchAccountRiskAsync(QString accountId, std::stop_token cancel) {
    co_return co_await RecordAtAsync<AccountRisk>(AccountsPath, accountId, QStringLiteral("/risk"), &AccountRisk::FromJson, cancel);
}

BackOfficeClient::Task<QList<EquityPoint>> BackOfficeClient::FetchAccountEquityCurveAsync(QString accountId, int days,
                                                                                        std::stop_token cancel) {
    // The day count is a number and needs no escaping. It is sent as given, with no range check
    // here.
    co_return co_await RecordAtAsync<QList<EquityPoint>>(AccountsPath, accountId, QStringLiteral("/equity-curve?days=") + QString::number(days),
                                                         &OpsAnswers::EquityCurve, cancel);
}

BackOfficeClient::Task<EquityLine> BackOfficeClient::FetchAccountEquityLineAsync(QString accountId, int days, std::stop_token cancel) {
    // This is the route of FetchAccountEquityCurveAsync with a "kind" added, and the answer is
    // read as an EquityLine instead of a list of points. Reader and query have to be changed
    // together.
    co_return co_await RecordAtAsync<EquityLine>(AccountsPath, accountId,
                                                 QStringLiteral("/equity-curve?kind=equity&days=") + QString::number(days),
                                                 &EquityLine::FromJson, cancel);
}

BackOfficeClient::Task<AccountSlice> BackOfficeClient::FetchAccountSliceAsync(QString accountId, std::stop_token cancel) {
    // The identifier is a query value in all three requests, not a path segment, so "." or ".."
    // cannot lead to another route and Segment is not needed.
    const QString id = ApiClient::Escape(accountId);
    const QString positionsPath = QStringLiteral("/api/manage/positions?accountId=") + id + QStringLiteral("&slim=1");
    const QString marginPath = QStringLiteral("/api/manage/margin?accountId=") + id;
    // All three leave before any answer is awaited; each is cancelled by the caller's token.
    Task<Json> positions = Get(positionsPath, cancel);
    Task<Json> margin = Get(marginPath, cancel);
    Task<Json> accounts = Get(AccountsPath + QStringLiteral("?accountId=") + id, cancel);
    // All three answers are awaited before any is checked, so the result does not depend on which
    // arrives first.
    const Result<Json> p = co_await std::move(positions);
    const Result<Json> m = co_await std::move(margin);
    const Result<Json> a = co_await std::move(accounts);
    // The order of this list decides which failure is reported: if margin fails with 500 and the
    // account with 403, the caller gets the 500.
    for (const Result<Json>* r : {&p, &m, &a})
        if (!r->Ok())
            co_return Carried<AccountSlice>(*r);
    auto slice = ParseSlice(accountId, p.Value(), m.Value(), a.Value(), &_fx);
    if (!slice) {
        // Named by the answer that holds the damaged row; the positions are read first.
        const bool positionsBad = !ParseManagePositions(p.Value(), nullptr);
        // The positions are parsed a second time to find the damaged answer, with no rate book, so
        // this check cannot change any rates. If they read well, the margin answer is blamed. Path
        // and status are taken from the same answer, so that the error describes one request.
        co_return Result<AccountSlice>::Fail(ApiClient::UnexpectedFrom(positionsBad ? positionsPath : marginPath, slice.Refusal()),
                                             positionsBad ? p.Status() : m.Status(), QString());
    }
    // Three answers make up this result, so it has no single status of its own; 200 stands for all
    // of them having succeeded.
    co_return Result<AccountSlice>::Success(slice.Take(), 200);
}

// ---- administration ----

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountCoreAsync(QString fullName, QString email, QString password,
                                                                              QString accountMode, QString groupId,
                                                                              std::optional<int> leverage,
                                                                              std::optional<TypedAmount> initialBalance, QString country,
                                                                              QString phone, bool withBody, std::stop_token cancel) {
    // Stays empty when no opening balance was typed. That is tested again after a lost answer, to
    // decide whether a held request is worth looking for.
    QString initial;
    if (initialBalance) {
        // The check runs before the accounts list is read and before anything is sent, so a
        // refused amount costs no request. An amount typed as "250" travels as "250.00".
        const StaffAmount::Checked checked = StaffAmount::Check(initialBalance->Text, initialBalance->Currency, u"0.00");
        if (!checked.Ok())
            co_return RefusedLocally<AccountCreated>(checked.Error, 400);
        initial = checked.Text;
    }
    JsonBody::Object body = OpsAnswers::CreateAccountBody(fullName, email, password, accountMode, groupId, leverage, initial, country,
                                                          phone);
    // The list before the send, so that a lost answer is told by an account it did not hold (a client may have a demo
    // and a live account of one e-mail and name).
    const std::optional<QList<ListedAccount>> before = co_await ListedAccountsAsync(*this, cancel);
    // Sent once only. After a lost answer the code below looks for the account instead of sending
    // again, since a second send could open a second account.
    const Result<Json> r = co_await Send({C::AccountCreate}, std::move(body), cancel);
    if (r.Ok())
        co_return Result<AccountCreated>::Success(OpsAnswers::Created(r.Value()), r.Status());
    // A failure with a known outcome is final and is passed on at once. Everything below deals
    // with an opening that may or may not have happened.
    if (!r.OutcomeUnknown())
        co_return Carried<AccountCreated>(r, withBody);
    const QString errorBody = withBody ? r.ErrorBody() : QString();
    // Prepared once for the two exits where the lists do not settle the matter. It keeps the
    // status of the send, not that of a later list read.
    const Result<AccountCreated> unknown =
        Result<AccountCreated>::Fail(AccountOpenUnknown, r.Status(), errorBody).WithDelivery(api::Delivery::OutcomeUnknown);
    // Read after the send has ended, so that it can show the account. Without this second list
    // nothing can be told, and the outcome stays unknown.
    const std::optional<QList<ListedAccount>> after = co_await ListedAccountsAsync(*this, cancel);
    if (!after)
        co_return unknown;
    // "same" takes every account now listed with this e-mail, name and mode; "fresh" takes those
    // of them whose id was not in the first list. Without a first list "fresh" stays empty,
    // because nothing can then be called new.
    QList<ListedAccount> same, fresh;
    for (const ListedAccount& a : *after) {
        // E-mail and mode are compared without regard to case, the name with it: "Ann Lee" does
        // not match "ann lee".
        if (a.Email.compare(email.trimmed(), Qt::CaseInsensitive) != 0 || a.Name != fullName.trimmed() ||
            a.Mode.compare(accountMode, Qt::CaseInsensitive) != 0)
            continue;
        same.append(a);
        if (before && std::none_of(before->cbegin(), before->cend(), [&a](const ListedAccount& b) { return b.Id == a.Id; }))
            fresh.append(a);
    }
    // With account 7 listed before and only 7 after, "fresh" is empty and the account was not
    // opened. With 7 and 9 after, 9 is the opening. No match at all counts as not opened even
    // without a first list. This failure is not marked as unknown, so a caller may take it as a
    // plain refusal.
    if (same.isEmpty() || (before && fresh.isEmpty()))
        co_return Result<AccountCreated>::Fail(AccountNotOpened, r.Status(), errorBody);
    // Reached with none when the first list was missing and a matching account exists, or with two
    // or more when matching accounts were also opened by others in the meantime. Neither case
    // shows which account is ours.
    if (fresh.size() != 1)
        co_return unknown;
    AccountCreated created{fresh[0].Id, fresh[0].Number, QString()};
    // The opening balance it holds for a second staff member, where the held requests can be read.
    if (!initial.isEmpty()) {
        // A failed read here does not change the finding: the account is still reported as opened,
        // only without the id of a held request. If several requests match, the last one is kept.
        const Result<QList<BalanceAdjustmentRequest>> held = co_await FetchBalanceAdjustmentRequestsAsync(false, cancel);
        if (held.Ok())
            for (const BalanceAdjustmentRequest& q : held.Value())
                if (q.Kind == u"INITIAL_BALANCE" && (q.AccountId == created.Id || q.AccountNumber == created.AccountNumber))
                    created.InitialBalancePendingRequestId = q.Id;
    }
    // The send itself ended in a failure, so its status would contradict this success; 201, the
    // HTTP status for "created", is given instead.
    co_return Result<AccountCreated>::Success(created, 201);
}

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountAsync(QString fullName, QString email, QString password,
                                                                          QString accountMode, QString groupId,
                                                                          std::optional<int> leverage,
                                                                          std::optional<TypedAmount> initialBalance, QString country,
                                                                          QString phone, std::stop_token cancel) {
    // Both public openings go through the same core, so the amount check and the list comparison
    // hold for each of them. Only the handling of the error body differs.
    co_return co_await CreateAccountCoreAsync(fullName, email, password, accountMode, groupId, leverage, initialBalance, country,
                                              phone, false, cancel);
}

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountWithLeverageAsync(
    QString fullName, QString email, QString password, QString accountMode, QString groupId, std::optional<int> leverage,
    std::optional<TypedAmount> initialBalance, QString country, QString phone, std::stop_token cancel) {
    co_return co_await CreateAccountCoreAsync(fullName, email, password, accountMode, groupId, leverage, initialBalance, country,
                                              phone, true, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchAccountAsync(QString accountId, JsonBody::Object body,
                                                                            std::stop_token cancel) {
    // The body is sent exactly as the caller built it; nothing here checks its keys or values.
    co_return co_await Send({C::AccountUpdate, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountStatusAsync(QString accountId, QString status,
                                                                                std::stop_token cancel) {
    // This method, SetTradingRightsAsync and SetAccountInternalAsync send the same change as
    // PatchAccountAsync with a single key each, so the request names no other setting of the
    // account.
    JsonBody::Object body{{"status", status}};
    co_return co_await Send({C::AccountUpdate, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<RightsChange> BackOfficeClient::SetTradingRightsAsync(QString accountId, QString rights,
                                                                           std::stop_token cancel) {
    JsonBody::Object body{{"tradingRights", rights}};
    const Result<Json> r = co_await Send({C::AccountUpdate, accountId}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<RightsChange>(r);
    // The reader gets the rights that were asked for together with the answer, as the answer alone
    // does not carry the request.
    co_return Result<RightsChange>::Success(OpsAnswers::Rights(r.Value(), rights), r.Status());
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountInternalAsync(QString accountId, bool isInternal,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body{{"isInternal", isInternal}};
    co_return co_await Send({C::AccountUpdate, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustAsync(QString accountId, api::Change change, QString amount, QString currency,
                                                                QString pattern, QString afterKey, QString fallbackKey, QString note,
                                                                std::stop_token cancel) {
    // Balance and credit changes share this path: check the amount, send it, then read the figure
    // after the change under the keys the caller names. A refused amount ends here with status 400
    // and nothing sent.
    const StaffAmount::Checked checked = StaffAmount::Check(amount, currency, pattern);
    if (!checked.Ok())
        co_return RefusedLocally<MoneyChange>(checked.Error, 400);
    // The checked text is sent, not the typed one, and it stays text all the way, so no binary
    // floating-point number can alter the decimals.
    JsonBody::Object body{{"amount", checked.Text}, {"note", note}};
    const Result<Json> r = co_await Send({change, accountId}, std::move(body), cancel);
    // A lost answer is carried as "outcome unknown" and not sent again here, because the money may
    // already be booked.
    if (!r.Ok())
        co_return Carried<MoneyChange>(r);
    co_return Result<MoneyChange>::Success(OpsAnswers::Money(r, afterKey, fallbackKey), r.Status());
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustBalanceAsync(QString accountId, QString amount, QString currency, QString note,
                                                                       std::stop_token cancel) {
    co_return co_await AdjustAsync(accountId, C::BalanceAdjust, amount, currency, QStringLiteral("0.00"),
                                   QStringLiteral("balance"), QStringLiteral("balanceAfter"), note, cancel);
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustCreditAsync(QString accountId, QString amount, QString currency, QString note,
                                                                      std::stop_token cancel) {
    // Credit differs from balance in its change row, its number pattern and the answer key; the
    // check, the send and the handling of failures are the same.
    co_return co_await AdjustAsync(accountId, C::CreditChange, amount, currency, QStringLiteral("0.##"),
                                   QStringLiteral("creditAfter"), QString(), note, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountPasswordAsync(QString accountId, QString password,
                                                                                  bool emailToClient, std::stop_token cancel) {
    // The password belongs in the body only. Error texts quote request paths, so it must not move
    // into the path or the query.
    JsonBody::Object body{{"password", password}, {"emailToClient", emailToClient}};
    co_return co_await Send({C::AccountSetPassword, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PasswordRevealedAsync(QString accountId, std::stop_token cancel) {
    // std::nullopt means that the request has no body, which is not the same as the empty object
    // that SignOutAccountAsync sends.
    co_return co_await Send({C::AccountPasswordRevealed, accountId}, std::nullopt, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResetVurizePasswordAsync(QString accountId, std::stop_token cancel) {
    co_return co_await Send({C::AccountResetPassword, accountId}, std::nullopt, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SignOutAccountAsync(QString accountId, std::stop_token cancel) {
    // An empty JSON object, not an absent body.
    JsonBody::Object body{};
    co_return co_await Send({C::AccountSignOut, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResetAccountTwoFactorAsync(QString accountId, std::stop_token cancel) {
    JsonBody::Object body{};
    co_return co_await Send({C::AccountResetTwoFactor, accountId}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SignOutAllClientsAsync(QString confirmation, std::optional<QString> reason,
                                                                                 std::stop_token cancel) {
    // The "reason" key is part of the body even when no reason is given.
    JsonBody::Object body{{"confirm", confirmation}, {"reason", JsonBody::Value(reason)}};
    // No identifier goes with this change: it concerns all clients, not one account, and the
    // server acts only on the confirmation it expects.
    co_return co_await Send({C::EmergencySignOutClients}, std::move(body), cancel);
}

QCoro::Task<std::optional<QString>> BackOfficeClient::ExpectedSignOutHostAsync(std::stop_token cancel) {
    // The confirmation must stay blank here. This is the live request, and a matching text would
    // sign out every client.
    const Result<Json> r = co_await SignOutAllClientsAsync(QString(), std::nullopt, cancel);
    // The whole result is handed over, failure included, because the expected text comes with the
    // server's refusal. The caller gets nothing when no such text can be read.
    co_return OpsAnswers::ExpectedConfirmation(r);
}

}  // namespace ondel::backoffice
