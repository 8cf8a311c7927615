#include "shared/api/Changes.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace ondel::api;
using ondel::io::JsonElement;

namespace {

JsonElement Parsed(const char* json) { return ondel::io::ParseJson(QByteArray(json)); }

ApiResult<JsonElement> Answered(int status, const char* body) {
    if (status >= 200 && status <= 299)
        return ApiResult<JsonElement>::Success(Parsed(body), status);
    return ApiResult<JsonElement>::Fail(QStringLiteral("request failed"), status, QString::fromUtf8(body));
}

// A request path that the row's pattern stands for.
QString PathOf(const ChangeRow& row) {
    QString path = QString::fromLatin1(row.Path);
    path.replace(QStringLiteral("{}"), QStringLiteral("id-7"));
    path.replace(QStringLiteral("*"), QStringLiteral("a/b"));
    return path;
}

}  // namespace

TEST(ChangeTable, EveryRowIsItsChangeAndEveryRequestMatchesOneRowOnly) {
    QSet<QString> seen;
    int index = 0;
    for (const ChangeRow& row : ChangeTable()) {
        SCOPED_TRACE(row.Name);
        EXPECT_EQ(int(row.Id), index++);
        EXPECT_EQ(&RowOf(row.Id), &row);
        const QString key = QString::fromLatin1(row.Method) + u' ' + QString::fromLatin1(row.Path);
        EXPECT_FALSE(seen.contains(key)) << "two rows for " << qPrintable(key);
        seen.insert(key);
        const QString method = QLatin1StringView(row.Method) == QLatin1StringView("*") ? QStringLiteral("POST") : QString::fromLatin1(row.Method);
        EXPECT_EQ(ChangeOfRequest(method, PathOf(row) + QStringLiteral("?dryRun=1")), row.Id);
        // A change is never read: a GET matches no row.
        EXPECT_EQ(ChangeOfRequest(u"GET", PathOf(row)), QLatin1StringView(row.Method) == QLatin1StringView("*") ? std::optional(row.Id) : std::nullopt);
        // Money moves only where a look-up can settle an unknown outcome.
        if (row.Money) {
            EXPECT_NE(row.LookedUp, Lookup::None);
            EXPECT_NE(row.Refuses, Refusal::Answered);
            EXPECT_STRNE(row.Settles, "");
        }
    }
    EXPECT_EQ(index, int(Change::DevServerControl) + 1);
    // Literal segments win over ids; other paths and methods are no change at all.
    EXPECT_EQ(ChangeOfRequest(u"POST", u"/api/trade/positions/close-by"), Change::CloseBy);
    EXPECT_EQ(ChangeOfRequest(u"POST", u"/api/trade/positions/p-1/close"), Change::PositionClose);
    EXPECT_EQ(ChangeOfRequest(u"patch", u"/api/manage/symbols/bulk"), Change::SymbolsBulk);
    EXPECT_EQ(ChangeOfRequest(u"POST", u"/api/trade/positions/p-1/reopen"), std::nullopt);
    EXPECT_EQ(ChangeOfRequest(u"PUT", u"/api/trade/orders"), std::nullopt);
    EXPECT_EQ(ChangeOfRequest(u"DELETE", u"/api/trade/orders/"), std::nullopt);
}

// The class of fault the table exists for: an answer that says nothing is never done and never a refusal, on any
// row that moves money.
TEST(ChangeTable, NoMoneyRowIsToldDoneOrRefusedOnAnAnswerThatSaysNothing) {
    const std::pair<int, const char*> silent[] = {
        {200, "{}"},
        {200, R"({"ok":true})"},
        {200, R"({"order":{}})"},
        {200, R"({"position":{"id":[]}})"},
        {201, R"({"status":[]})"},
        {200, R"({"pending":false})"},
        {200, R"([{"id":"x"}])"},
        {202, R"({"pending":true})"},
        {408, ""},
        {408, R"({"error":"REQUEST_TIMEOUT"})"},
        {500, "{}"},
        {500, R"({"error":"INTERNAL_ERROR","message":"Internal error"})"},
        {502, "<html>Bad Gateway</html>"},
        {503, "<html>Service Unavailable</html>"},
        {504, ""},
    };
    for (const ChangeRow& row : ChangeTable()) {
        if (!row.Money)
            continue;
        SCOPED_TRACE(row.Name);
        for (const auto& [status, body] : silent) {
            SCOPED_TRACE(testing::Message() << status << " " << body);
            const ApiResult<JsonElement> read = ReadChangeResult(row.Id, Answered(status, body));
            EXPECT_EQ(ReadChange(row.Id, Answered(status, body)), Told::Unknown);
            EXPECT_TRUE(read.OutcomeUnknown());
            EXPECT_EQ(read.Status(), status >= 300 ? status : 0);
        }
        EXPECT_EQ(ReadChange(row.Id, ApiResult<JsonElement>::Unknown()), Told::Unknown);
        EXPECT_EQ(ReadChange(row.Id, ApiResult<JsonElement>::Fail(QStringLiteral("request timed out"), 0, QString())), Told::Unknown);
        // What the server names is a refusal; nothing sent is not done.
        EXPECT_EQ(ReadChange(row.Id, Answered(400, R"({"error":"INVALID_REQUEST"})")), Told::Refused);
        EXPECT_EQ(ReadChange(row.Id, Answered(409, R"({"error":"ALREADY_DECIDED"})")), Told::Refused);
        EXPECT_EQ(ReadChange(row.Id, ApiResult<JsonElement>::Fail(QStringLiteral("x"), 0, QString()).WithDelivery(Delivery::NotSent)),
                  Told::Refused);
    }
}

// Done answers as the server writes them, and the near misses that are not.
TEST(ChangeTable, DoneOnlyWhenTheAnswerCarriesWhatItsRowSays) {
    struct Case {
        Change change;
        int status;
        const char* body;
        Told told;
    };
    const Case cases[] = {
        {Change::OrderPlace, 201, R"({"order":{"id":"o-1","status":"FILLED","filledPrice":"1.08"},"position":{"id":"p-1"}})", Told::Done},
        {Change::OrderPlace, 200, R"({"order":{"id":7,"status":[]},"position":"x"})", Told::Unknown},
        {Change::OrderPlace, 503, R"({"error":"MARKET_CLOSED"})", Told::Refused},
        {Change::OrderPlace, 500, R"({"error":"Internal error"})", Told::Unknown},
        {Change::PositionClose, 200, R"({"position":{"id":"p-1","status":"CLOSED"},"balance":"1000.00"})", Told::Done},
        {Change::PositionClose, 200, R"({"queued":true})", Told::Done},
        {Change::PositionCloseGateway, 200, R"({"status":"closed","positionId":"p-1"})", Told::Done},
        {Change::PositionClose, 200, R"({"status":"closed"})", Told::Unknown},
        // A status alone names neither the order nor the position.
        {Change::OrderPlace, 200, R"({"status":"COMPLETED"})", Told::Unknown},
        {Change::OrderPlaceGateway, 200, R"({"order":{"status":"FILLED"}})", Told::Unknown},
        {Change::OrderPlace, 200, R"({"order":{"id":"o-2","status":"PENDING"}})", Told::Done},
        {Change::PositionCloseGateway, 200, R"({"status":"COMPLETED"})", Told::Unknown},
        {Change::PositionCloseGateway, 200, R"({"status":"CLOSED","position_id":"p-1"})", Told::Done},
        {Change::OrderCancel, 200, R"({"order":{}})", Told::Unknown},
        {Change::RequoteAnswer, 408, "", Told::Unknown},
        {Change::OrderCancel, 200, R"({"ok":true,"order":{"id":"o-1","status":"CANCELLED"}})", Told::Done},
        {Change::OrderCancel, 200, R"({"ok":true})", Told::Unknown},
        {Change::RequoteAnswer, 200, R"({"order":{"id":"o-1","status":"CANCELLED"}})", Told::Done},
        {Change::ModifyBulk, 200, R"({"requested":2,"modified":1,"results":[{"positionId":"p-1","ok":true},{"positionId":"p-2","ok":false}]})", Told::Done},
        {Change::ModifyBulk, 200, R"({"requested":2,"modified":1,"results":[{"positionId":"p-1","ok":true},{"ok":false}]})", Told::Unknown},
        {Change::CloseBulk, 200, R"({"requested":1,"successful":1,"results":["x"]})", Told::Unknown},
        {Change::BalanceAdjust, 200, R"({"pending":false,"balance":"1007.25"})", Told::Done},
        {Change::BalanceAdjust, 200, R"({"pending":false,"balanceAfter":1007.25})", Told::Done},
        {Change::BalanceAdjust, 202, R"({"pending":true,"requestId":"r-1"})", Told::Done},
        {Change::CreditChange, 200, R"({"pending":false,"balance":"1007.25"})", Told::Unknown},
        {Change::TransferCreate, 200, R"({"pending":true})", Told::Unknown},
        {Change::BalanceAdjust, 500, R"({"error":"INSUFFICIENT_FUNDS"})", Told::Unknown},
        // A change that moves nothing keeps every answered failure a refusal.
        {Change::WatchlistAdd, 500, "{}", Told::Refused},
        {Change::WatchlistAdd, 200, "{}", Told::Done},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << RowOf(c.change).Name << " " << c.status << " " << c.body);
        EXPECT_EQ(ReadChange(c.change, Answered(c.status, c.body)), c.told);
    }
}

TEST(ChangeTable, ALookUpSettlesOnlyWithRowsThatCarryTheirIds) {
    const auto rows = [](const char* body) {
        return ReadLookupRows(ApiResult<JsonElement>::Success(Parsed(body), 200), u"positions");
    };
    EXPECT_EQ(rows(R"({"positions":[{"id":"p-1"},{"id":"p-2"}]})")->size(), 2);
    EXPECT_EQ(rows(R"({"positions":[]})")->size(), 0);
    EXPECT_EQ(rows(R"([{"id":"p-1"}])")->size(), 1);
    for (const char* unreadable : {R"({})", R"({"positions":"x"})", R"({"positions":[{"id":[]}]})", R"({"positions":[{"id":""}]})",
                                   R"({"positions":["y"]})", R"({"positions":[{"id":7}]})", R"({"positions":[{}]})"}) {
        SCOPED_TRACE(unreadable);
        EXPECT_FALSE(rows(unreadable));
    }
    EXPECT_FALSE(ReadLookupRows(ApiResult<JsonElement>::Fail(QStringLiteral("x"), 503, QString()), u"positions"));
}
