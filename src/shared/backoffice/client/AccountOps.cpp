#include "shared/backoffice/client/BackOfficeClient.h"

#include "shared/backoffice/accounts/ClientPage.h"

#include <QCoroCore>

namespace ondel::backoffice {

using api::ApiClient;
using api::JsonBody;

namespace {

const QString AccountsPath = QStringLiteral("/api/manage/accounts");

QString AccountOpsPath(const QString& segment) { return AccountsPath + u'/' + segment; }

// The array of an answer, or its "rows" when it is an object holding them.
io::JsonElement AccountOpsRows(const io::JsonElement& answer) {
    return answer.IsObject() && answer.Has(u"rows") ? answer[u"rows"] : answer;
}

}  // namespace

// ---- reads ----

BackOfficeClient::Task<QList<ManageAccount>> BackOfficeClient::FetchManageAccountsAsync(std::stop_token cancel) {
    Result<QList<ManageAccount>> r = co_await _api.ListAsync<ManageAccount>(AccountsPath, &ManageAccount::FromJson, cancel);
    if (r.Ok())
        for (const ManageAccount& a : r.Value())
            if (a.IsCoverage || a.GroupCategory == u"COVERAGE")
                ClientPage::LearnHedgeAccount(a.AccountNumber);
    co_return r;
}

BackOfficeClient::Task<std::optional<SearchHit>> BackOfficeClient::FindAccountByNumberAsync(QString accountNumber,
                                                                                          std::stop_token cancel) {
    const QString number = accountNumber.trimmed();
    const Result<QList<SearchHit>> r = co_await ManageSearchAsync(number, cancel);
    if (!r.Ok())
        co_return Result<std::optional<SearchHit>>::Fail(r.Error(), r.Status(), QString()).WithDelivery(r.DeliveryState());
    std::optional<SearchHit> found;
    for (const SearchHit& hit : r.Value())
        if (hit.Kind == u"CLI" && hit.Title == number) {
            found = hit;
            break;
        }
    co_return Result<std::optional<SearchHit>>::Success(found, r.Status());
}

BackOfficeClient::Task<api::PeriodSummary> BackOfficeClient::FetchAccountSummaryAsync(QString accountId, QDateTime from, QDateTime to,
                                                                                     std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<api::PeriodSummary>();
    const QString path = AccountOpsPath(*id) + QStringLiteral("/summary?from=") + ApiClient::Iso(from) + QStringLiteral("&to=") +
                         ApiClient::Iso(to);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<api::PeriodSummary>(r, path, &api::PeriodSummary::FromJson);
}

BackOfficeClient::Task<api::StatementSet> BackOfficeClient::FetchAccountsSummaryAsync(std::optional<QStringList> accountIds,
                                                                                     QString groupId, QDateTime from, QDateTime to,
                                                                                     std::stop_token cancel) {
    QString path = AccountsPath + QStringLiteral("/summary?from=") + ApiClient::Iso(from) + QStringLiteral("&to=") + ApiClient::Iso(to);
    if (accountIds && !accountIds->isEmpty())
        path += QStringLiteral("&accountIds=") + ApiClient::Escape(accountIds->join(u','));
    if (!groupId.trimmed().isEmpty())
        path += QStringLiteral("&groupId=") + ApiClient::Escape(groupId);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<api::StatementSet>(r, path, &OpsAnswers::Statements);
}

BackOfficeClient::Task<QList<AccountTimelineRow>> BackOfficeClient::FetchAccountActivityAsync(QString accountId,
                                                                                            std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<QList<AccountTimelineRow>>();
    const QString path = AccountOpsPath(*id) + QStringLiteral("/activity");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<QList<AccountTimelineRow>>(r, path, &OpsAnswers::Timeline);
}

BackOfficeClient::Task<AccountSecurity> BackOfficeClient::FetchAccountSecurityAsync(QString accountId, std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<AccountSecurity>();
    const QString path = AccountOpsPath(*id) + QStringLiteral("/security");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<AccountSecurity>(r, path, &AccountSecurity::FromJson);
}

BackOfficeClient::Task<AccountRisk> BackOfficeClient::FetchAccountRiskAsync(QString accountId, std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<AccountRisk>();
    const QString path = AccountOpsPath(*id) + QStringLiteral("/risk");
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<AccountRisk>(r, path, &AccountRisk::FromJson);
}

BackOfficeClient::Task<QList<EquityPoint>> BackOfficeClient::FetchAccountEquityCurveAsync(QString accountId, int days,
                                                                                        std::stop_token cancel) {
    const auto id = Segment(accountId);
    if (!id)
        co_return RefusedIdentifier<QList<EquityPoint>>();
    const QString path = AccountOpsPath(*id) + QStringLiteral("/equity-curve?days=") + QString::number(days);
    const Result<Json> r = co_await Get(path, cancel);
    co_return Record<QList<EquityPoint>>(r, path, &OpsAnswers::EquityCurve);
}

BackOfficeClient::Task<AccountSlice> BackOfficeClient::FetchAccountSliceAsync(QString accountId, std::stop_token cancel) {
    const QString id = ApiClient::Escape(accountId);
    // All three leave before any answer is awaited; each is cancelled by the caller's token.
    Task<Json> positions = Get(QStringLiteral("/api/manage/positions?accountId=") + id + QStringLiteral("&slim=1"), cancel);
    Task<Json> margin = Get(QStringLiteral("/api/manage/margin?accountId=") + id, cancel);
    Task<Json> accounts = Get(AccountsPath + QStringLiteral("?accountId=") + id, cancel);
    const Result<Json> p = co_await std::move(positions);
    const Result<Json> m = co_await std::move(margin);
    const Result<Json> a = co_await std::move(accounts);
    for (const Result<Json>* r : {&p, &m, &a})
        if (!r->Ok())
            co_return Carried<AccountSlice>(*r);
    co_return Result<AccountSlice>::Success(ParseSlice(accountId, p.Value(), m.Value(), a.Value(), &_fx), 200);
}

AccountSlice BackOfficeClient::ParseSlice(const QString& accountId, const Json& positions, const Json& margin, const Json& accounts,
                                          trading::FxRateBook* book) {
    if (book && positions.IsObject() && positions.Has(u"fx"))
        book->MergeServerQuotes(positions[u"fx"]);
    AccountSlice slice;
    slice.AccountId = accountId;
    for (ManagePosition& p : ParseManagePositions(positions, nullptr))
        if (p.AccountId == accountId)
            slice.Positions.append(std::move(p));
    if (const Json rows = AccountOpsRows(margin); rows.IsArray())
        for (const Json& e : rows.Items()) {
            auto row = MarginRow::FromJson(e);
            if (row && row->AccountId == accountId) {
                slice.Margin = row.Take();
                break;
            }
        }
    if (const Json rows = AccountOpsRows(accounts); rows.IsArray())
        for (const Json& e : rows.Items()) {
            ManageAccount account = ManageAccount::FromJson(e);
            if (account.Id == accountId) {
                slice.Account = std::move(account);
                break;
            }
        }
    return slice;
}

QList<ManagePosition> BackOfficeClient::ParseManagePositions(const Json& answer, trading::FxRateBook* book) {
    QList<ManagePosition> out;
    if (const Json rows = AccountOpsRows(answer); rows.IsArray()) {
        out.reserve(rows.Size());
        for (const Json& e : rows.Items())
            // A row that is no object carries no position: it is left out rather than failing the whole list.
            if (auto p = ManagePosition::FromJson(e))
                out.append(p.Take());
    }
    if (book && answer.IsObject() && answer.Has(u"fx"))
        book->LoadServer(answer[u"fx"]);
    return out;
}

// ---- administration ----

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountCoreAsync(QString fullName, QString email, QString password,
                                                                              QString accountMode, QString groupId,
                                                                              std::optional<int> leverage,
                                                                              std::optional<double> initialBalance, QString country,
                                                                              QString phone, bool withBody, std::stop_token cancel) {
    QString initial;
    if (initialBalance) {
        const auto text = OpsAnswers::MoneyText(*initialBalance, u"0.00");
        if (!text)
            co_return RefusedLocally<AccountCreated>(OpsAnswers::InvalidAmount, 400);
        initial = *text;
    }
    JsonBody::Object body = OpsAnswers::CreateAccountBody(fullName, email, password, accountMode, groupId, leverage, initial, country,
                                                          phone);
    const Result<Json> r = co_await Send(QStringLiteral("POST"), AccountsPath, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<AccountCreated>(r, withBody);
    co_return Result<AccountCreated>::Success(OpsAnswers::Created(r.Value()), r.Status());
}

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountAsync(QString fullName, QString email, QString password,
                                                                          QString accountMode, QString groupId,
                                                                          std::optional<int> leverage,
                                                                          std::optional<double> initialBalance, QString country,
                                                                          QString phone, std::stop_token cancel) {
    co_return co_await CreateAccountCoreAsync(fullName, email, password, accountMode, groupId, leverage, initialBalance, country,
                                              phone, false, cancel);
}

BackOfficeClient::Task<AccountCreated> BackOfficeClient::CreateAccountWithLeverageAsync(
    QString fullName, QString email, QString password, QString accountMode, QString groupId, std::optional<int> leverage,
    std::optional<double> initialBalance, QString country, QString phone, std::stop_token cancel) {
    co_return co_await CreateAccountCoreAsync(fullName, email, password, accountMode, groupId, leverage, initialBalance, country,
                                              phone, true, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PatchAccountAsync(QString accountId, JsonBody::Object body,
                                                                            std::stop_token cancel) {
    co_return co_await SendToAsync(QStringLiteral("PATCH"), AccountsPath, accountId, {}, std::move(body), cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountStatusAsync(QString accountId, QString status,
                                                                                std::stop_token cancel) {
    JsonBody::Object body{{"status", status}};
    co_return co_await SendToAsync(QStringLiteral("PATCH"), AccountsPath, accountId, {}, std::move(body), cancel);
}

BackOfficeClient::Task<RightsChange> BackOfficeClient::SetTradingRightsAsync(QString accountId, QString rights,
                                                                           std::stop_token cancel) {
    JsonBody::Object body{{"tradingRights", rights}};
    const Result<Json> r = co_await SendToAsync(QStringLiteral("PATCH"), AccountsPath, accountId, {}, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<RightsChange>(r);
    co_return Result<RightsChange>::Success(OpsAnswers::Rights(r.Value(), rights), r.Status());
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountInternalAsync(QString accountId, bool isInternal,
                                                                                  std::stop_token cancel) {
    JsonBody::Object body{{"isInternal", isInternal}};
    co_return co_await SendToAsync(QStringLiteral("PATCH"), AccountsPath, accountId, {}, std::move(body), cancel);
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustAsync(QString accountId, QString suffix, double amount, QString pattern,
                                                                QString afterKey, QString fallbackKey, QString note,
                                                                std::stop_token cancel) {
    // "NaN" or "0.00" would pass the body writer, which checks only numbers: refused here, nothing sent.
    const auto text = OpsAnswers::MoneyText(amount, pattern);
    if (!text)
        co_return RefusedLocally<MoneyChange>(OpsAnswers::InvalidAmount, 400);
    JsonBody::Object body{{"amount", *text}, {"note", note}};
    const Result<Json> r = co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, suffix, std::move(body), cancel);
    if (!r.Ok())
        co_return Carried<MoneyChange>(r);
    co_return Result<MoneyChange>::Success(OpsAnswers::Money(r, afterKey, fallbackKey), r.Status());
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustBalanceAsync(QString accountId, double amount, QString note,
                                                                       std::stop_token cancel) {
    co_return co_await AdjustAsync(accountId, QStringLiteral("/adjust-balance"), amount, QStringLiteral("0.00"),
                                   QStringLiteral("balance"), QStringLiteral("balanceAfter"), note, cancel);
}

BackOfficeClient::Task<MoneyChange> BackOfficeClient::AdjustCreditAsync(QString accountId, double amount, QString note,
                                                                      std::stop_token cancel) {
    co_return co_await AdjustAsync(accountId, QStringLiteral("/credit"), amount, QStringLiteral("0.##"),
                                   QStringLiteral("creditAfter"), QString(), note, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SetAccountPasswordAsync(QString accountId, QString password,
                                                                                  bool emailToClient, std::stop_token cancel) {
    JsonBody::Object body{{"password", password}, {"emailToClient", emailToClient}};
    co_return co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, QStringLiteral("/set-password"), std::move(body),
                                   cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::PasswordRevealedAsync(QString accountId, std::stop_token cancel) {
    co_return co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, QStringLiteral("/password-revealed"),
                                   std::nullopt, cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResetVurizePasswordAsync(QString accountId, std::stop_token cancel) {
    co_return co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, QStringLiteral("/reset-password"), std::nullopt,
                                   cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SignOutAccountAsync(QString accountId, std::stop_token cancel) {
    JsonBody::Object body{};
    co_return co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, QStringLiteral("/sign-out"), std::move(body),
                                   cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::ResetAccountTwoFactorAsync(QString accountId, std::stop_token cancel) {
    JsonBody::Object body{};
    co_return co_await SendToAsync(QStringLiteral("POST"), AccountsPath, accountId, QStringLiteral("/reset-2fa"), std::move(body),
                                   cancel);
}

BackOfficeClient::Task<io::JsonElement> BackOfficeClient::SignOutAllClientsAsync(QString confirmation, std::optional<QString> reason,
                                                                                 std::stop_token cancel) {
    JsonBody::Object body{{"confirm", confirmation}, {"reason", JsonBody::Value(reason)}};
    co_return co_await Send(QStringLiteral("POST"), QStringLiteral("/api/manage/emergency/sign-out-clients"), std::move(body),
                            cancel);
}

QCoro::Task<std::optional<QString>> BackOfficeClient::ExpectedSignOutHostAsync(std::stop_token cancel) {
    const Result<Json> r = co_await SignOutAllClientsAsync(QString(), std::nullopt, cancel);
    co_return OpsAnswers::ExpectedConfirmation(r);
}

}  // namespace ondel::backoffice
