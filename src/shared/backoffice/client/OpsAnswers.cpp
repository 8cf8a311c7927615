/*
 * Turns the JSON answers of account, position and dealing calls into typed values, and builds the
 * body that creates an account. Small helpers read texts, flags, counts and arrays with a default
 * for a wrong shape, so the simple readers give empty or zero fields instead of failing. Position,
 * margin and feed rows are stricter: one unreadable row refuses the whole answer. The two
 * BackOfficeClient parsers at the end also pass an answer's fx part to a rate book, and do so only
 * after the rows have been read, so a refused answer leaves the rates alone.
 */
#include "shared/backoffice/client/OpsAnswers.h"

#include "shared/backoffice/accounts/ClientPage.h"
#include "shared/backoffice/client/BackOfficeClient.h"

#include "shared/backoffice/records/FundsRequest.h"
#include "shared/backoffice/records/ManageExecution.h"
#include "shared/core/Decimal.h"

#include <cmath>

namespace ondel::backoffice {

using io::JsonElement;

namespace {

QString OpsText(const JsonElement& object, const char* key) { return bo::Str(object[key]); }

// A missing key, or a value that yields no boolean, counts as off.
bool OpsFlag(const JsonElement& object, const char* key) {
    return object.IsObject() && object[key].Bool().value_or(false);
}

// Half to even, as the server's whole counts are read everywhere.
int OpsWhole(const JsonElement& v, int fallback) {
    // Only a JSON number is accepted; a count written in quotes gives the fallback.
    const auto d = v.IsNumber() ? v.Double() : std::nullopt;
    // NaN has to leave here: it would pass both range comparisons below and reach the cast, which
    // is undefined for it.
    if (!d || !std::isfinite(*d))
        return fallback;
    // nearbyint follows the current rounding mode, by default to nearest with ties to even: 2.5
    // gives 2 and 3.5 gives 4.
    const double r = std::nearbyint(*d);
    // Clamping comes before the cast because converting a double outside the int range is
    // undefined. A count of 3000000000 becomes 2147483647. The lowest int is written as a
    // subtraction because 2147483648 is itself no int literal.
    return r > 2147483647.0 ? 2147483647 : r < -2147483648.0 ? int(-2147483647 - 1) : int(r);
}

// The array under key of an object; an empty one for anything else.
QList<JsonElement> OpsItems(const JsonElement& object, const char* key) {
    const JsonElement list = object.IsObject() ? object[key] : JsonElement();
    return list.IsArray() ? list.Items() : QList<JsonElement>();
}

// The array of an answer, or its "rows" when it is an object holding them.
JsonElement OpsRows(const JsonElement& answer) { return answer.IsObject() && answer.Has(u"rows") ? answer[u"rows"] : answer; }

}  // namespace

// Only adds to what ClientPage knows: an account that is not coverage is skipped, not withdrawn.
void OpsAnswers::LearnHedgeAccounts(const QList<ManageAccount>& accounts) {
    for (const ManageAccount& a : accounts)
        if (a.IsCoverage || a.GroupCategory == u"COVERAGE")
            ClientPage::LearnHedgeAccount(a.AccountNumber);
}

// Accepts either a bare array or an object holding it under timeline. Each item gives one row in
// the server's order, even when its fields are missing.
QList<AccountTimelineRow> OpsAnswers::Timeline(const Json& answer) {
    QList<JsonElement> items;
    if (answer.IsArray())
        items = answer.Items();
    else
        items = OpsItems(answer, "timeline");
    QList<AccountTimelineRow> rows;
    rows.reserve(items.size());
    for (const JsonElement& e : items) {
        // The values are matched to AccountTimelineRow's fields by position. Nearly all are
        // QStrings, so two swapped entries would still compile and show up in the wrong columns.
        rows.append({OpsText(e, "time"), OpsText(e, "kind"), OpsText(e, "summary"), OpsText(e, "tone"), OpsText(e, "entityId"),
                     OpsText(e, "txType"), OpsText(e, "amount"), OpsText(e, "note"), OpsText(e, "status"),
                     e.IsObject() ? BookedBalance::Of(e) : QString()});
    }
    return rows;
}

api::StatementSet OpsAnswers::Statements(const Json& answer) {
    api::StatementSet set;
    if (!answer.IsObject())
        return set;
    set.From = OpsText(answer, "from");
    set.To = OpsText(answer, "to");
    // Accounts and totals are read independently; if one array is missing, its list stays empty
    // and the other is still filled.
    for (const JsonElement& e : OpsItems(answer, "accounts"))
        set.Accounts.append(api::PeriodSummary::FromJson(e));
    for (const JsonElement& e : OpsItems(answer, "totals"))
        set.Totals.append(api::SummaryTotal::FromJson(e));
    return set;
}

QList<EquityPoint> OpsAnswers::EquityCurve(const Json& answer) {
    QList<EquityPoint> points;
    for (const JsonElement& e : OpsItems(answer, "points"))
        points.append(EquityPoint::FromJson(e));
    return points;
}

AccountOpenPosition OpsAnswers::OpenPosition(const Json& row) {
    AccountOpenPosition p;
    p.Id = OpsText(row, "id");
    p.Symbol = OpsText(row, "symbol");
    p.Side = OpsText(row, "side");
    // A missing or unreadable number reads as 0, so callers cannot tell it from a real zero.
    p.Volume = bo::JsonNum(row["volume"]).value_or(0);
    p.OpenPrice = bo::JsonNum(row["openPrice"]).value_or(0);
    p.OpenedAt = OpsText(row, "openedAt");
    // The ticket is read as a double and the bound 9.2e18 lies just under the largest qint64,
    // about 9.223e18, so the cast is always defined. A value of 1234.9 gives 1234.
    const double ticket = bo::JsonNum(row["ticket"]).value_or(0);
    // Truncated toward zero; beyond 64 bits (or not finite) it stays 0.
    p.Ticket = std::isfinite(ticket) && std::abs(ticket) < 9.2e18 ? qint64(std::trunc(ticket)) : 0;
    return p;
}

QList<AccountOpenPosition> OpsAnswers::OpenPositions(const Json& answer) {
    QList<AccountOpenPosition> rows;
    for (const JsonElement& e : OpsItems(answer, "positions"))
        rows.append(OpenPosition(e));
    return rows;
}

// The first four keys are always in the body, blank or not. The others are added only when they
// are set, so the server sees a missing key instead of an empty value.
api::JsonBody::Object OpsAnswers::CreateAccountBody(const QString& fullName, const QString& email, const QString& password,
                                                    const QString& accountMode, const QString& groupId,
                                                    const std::optional<int>& leverage, const QString& initialBalance,
                                                    const QString& country, const QString& phone) {
    api::JsonBody::Object body{{"fullName", fullName}, {"email", email}, {"password", password}, {"accountMode", accountMode}};
    if (!groupId.isEmpty())
        body.emplace_back(QStringLiteral("groupId"), groupId);
    // The test is whether a leverage is present, not whether it is above zero, so an explicit 0 is
    // still sent.
    if (leverage)
        body.emplace_back(QStringLiteral("leverage"), *leverage);
    // The balance stays text all the way, so no rounding through a double can change the amount.
    if (!initialBalance.isEmpty())
        body.emplace_back(QStringLiteral("initialBalance"), initialBalance);
    if (!country.isEmpty())
        body.emplace_back(QStringLiteral("country"), country);
    if (!phone.isEmpty())
        body.emplace_back(QStringLiteral("phone"), phone);
    return body;
}

AccountCreated OpsAnswers::Created(const Json& answer) {
    return {OpsText(answer, "id"), OpsText(answer, "accountNumber"), OpsText(answer, "initialBalancePendingRequestId")};
}

RightsChange OpsAnswers::Rights(const Json& answer, const QString& sent) {
    const JsonElement rights = answer.IsObject() ? answer["tradingRights"] : JsonElement();
    // When the answer does not state the rights as a string, the rights that were sent are taken
    // as being in force. An empty string from the server still counts as stated. A missing count
    // gives 0.
    return {rights.IsString() ? rights.String() : sent, answer.IsObject() ? OpsWhole(answer["cancelledPendingOrders"], 0) : 0};
}

// Looks for the new amount under afterKey and then, if one is given, under fallbackKey. The test
// is on the type: an empty string under afterKey ends the search, while a number there is passed
// over.
MoneyChange OpsAnswers::Money(const Result<Json>& r, const QString& afterKey, const QString& fallbackKey) {
    const JsonElement& a = r.Value();
    MoneyChange m;
    if (a.IsObject()) {
        if (const JsonElement after = a[afterKey]; after.IsString())
            m.After = after.String();
        else if (const JsonElement second = fallbackKey.isEmpty() ? JsonElement() : a[fallbackKey]; second.IsString())
            m.After = second.String();
        m.RequestId = OpsText(a, "requestId");
    }
    // Set outside the object check because a 202 status alone means pending, whatever the body
    // holds.
    m.Pending = Pending(r);
    return m;
}

// Reads the confirmation text out of a failed answer. The error body is plain text, so it is
// parsed as JSON here, and an empty expected value counts as none, which keeps callers from asking
// for a blank confirmation.
std::optional<QString> OpsAnswers::ExpectedConfirmation(const Result<Json>& r) {
    if (r.Ok() || r.Status() != 400 || r.ErrorBody().isEmpty())
        return std::nullopt;
    const io::JsonDocument doc = io::JsonDocument::Parse(r.ErrorBody().toUtf8());
    if (!doc.IsValid())
        return std::nullopt;
    const QString expected = OpsText(doc.Root(), "expected");
    return expected.isEmpty() ? std::nullopt : std::optional<QString>(expected);
}

bool OpsAnswers::Pending(const Result<Json>& r) { return r.Status() == 202 || OpsFlag(r.Value(), "pending"); }

DealAction OpsAnswers::Deal(const Result<Json>& r) { return {OpsText(r.Value(), "requestId"), Pending(r)}; }

DealingQueue OpsAnswers::Queue(const Json& answer) {
    DealingQueue q;
    for (const JsonElement& e : OpsItems(answer, "rows"))
        q.Pending.append(DealingOrder::FromJson(e));
    for (const JsonElement& e : OpsItems(answer, "requotedRows"))
        q.Requoted.append(DealingOrder::FromJson(e));
    return q;
}

ReadResult<DealingDesk> OpsAnswers::Desk(const Json& answer) {
    DealingDesk d;
    // The accounts themselves are not kept, only how many there are.
    d.DealingAccounts = int(OpsItems(answer, "accounts").size());
    for (const JsonElement& e : OpsItems(answer, "restingOrders"))
        d.RestingOrders.append(RestingOrder::FromJson(e));
    // A feed row that cannot be read fails the desk: a dealer never sees a book short of a row.
    for (const JsonElement& e : OpsItems(answer, "feedRows")) {
        auto row = DealerFeedRow::FromJson(e);
        if (!row)
            return ReadResult<DealingDesk>::Refused(row.Refusal());
        d.Feed.append(row.Take());
    }
    return d;
}

DeskMode OpsAnswers::Mode(const Json& answer) { return {OpsFlag(answer, "dealerOn"), OpsFlag(answer, "autoHedge")}; }

ReadResult<QList<DealerFeedRow>> OpsAnswers::LiveActivity(const Json& answer) {
    // Unlike OpsRows, this does not accept a bare array: anything but an object is handed on as an
    // empty element, and bo::ListOf decides what that means.
    return bo::ListOf<DealerFeedRow>(answer.IsObject() ? answer["rows"] : JsonElement(), &DealerFeedRow::FromJson);
}

ReadResult<AccountSlice> BackOfficeClient::ParseSlice(const QString& accountId, const JsonElement& positions, const JsonElement& margin,
                                                      const JsonElement& accounts, trading::FxRateBook* book) {
    // No book is passed, so the rates are not loaded at this point; they are merged below once the
    // margin rows are known to be readable too.
    auto read = ParseManagePositions(positions, nullptr);
    if (!read)
        return ReadResult<AccountSlice>::Refused(read.Refusal());
    auto margins = bo::ListOf<MarginRow>(OpsRows(margin), &MarginRow::FromJson);
    if (!margins)
        return ReadResult<AccountSlice>::Refused(margins.Refusal());
    // MergeServerQuotes is used where ParseManagePositions would call LoadServer, because this
    // answer is read for one account and not for the full book.
    if (book && positions.IsObject() && positions.Has(u"fx"))
        book->MergeServerQuotes(positions[u"fx"]);
    AccountSlice slice;
    slice.AccountId = accountId;
    for (ManagePosition& p : read.Take())
        if (p.AccountId == accountId)
            slice.Positions.append(std::move(p));
    // The first margin row of the account wins and is moved out, so the loop stops there. With no
    // match the slice keeps its default margin.
    for (MarginRow& row : margins.Take())
        if (row.AccountId == accountId) {
            slice.Margin = std::move(row);
            break;
        }
    // The account is optional, unlike positions and margin: if the rows are no array or hold no
    // matching id, slice.Account keeps its default and the slice still succeeds.
    if (const JsonElement rows = OpsRows(accounts); rows.IsArray())
        for (const JsonElement& e : rows.Items()) {
            ManageAccount account = ManageAccount::FromJson(e);
            if (account.Id == accountId) {
                slice.Account = std::move(account);
                break;
            }
        }
    return slice;
}

ReadResult<QList<ManagePosition>> BackOfficeClient::ParseManagePositions(const JsonElement& answer, trading::FxRateBook* book) {
    // A row that cannot be read fails the whole list: a book short of a position would look complete. The rows
    // are read where they stay (bo::ListOf's rule without a record built aside and moved in).
    const JsonElement rows = OpsRows(answer);
    QList<ManagePosition> positions;
    positions.reserve(rows.IsArray() ? rows.Size() : 0);
    QString refusal;
    // ForEachItem is not stopped from inside the callback, so later rows return at once and the
    // first refusal is the one reported. An empty refusal means that no row has failed.
    rows.ForEachItem([&](const JsonElement& row) {
        if (!refusal.isEmpty())
            return;
        if (!row.IsObject())
            refusal = bo::NotAnObject(row);
        else
            ManagePosition::ReadInto(row, positions.emplaceBack());
    });
    if (!refusal.isEmpty())
        return ReadResult<QList<ManagePosition>>::Refused(refusal);
    // Reached only when the rows were accepted, so a refused answer cannot replace the rates in
    // the book.
    if (book && answer.IsObject() && answer.Has(u"fx"))
        book->LoadServer(answer[u"fx"]);
    return positions;
}

}  // namespace ondel::backoffice
