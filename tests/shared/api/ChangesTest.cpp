#include "shared/api/Changes.h"
#include "support/ChangeMatrix.h"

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

// A write's path is its row's pattern with each value escaped as one segment: a value never adds a segment or names
// another route, and an action word is a literal of its own row (a review row never takes any word).
TEST(ChangeTable, AWriteIsSentOnlyToItsOwnRowsPath) {
    for (const ChangeRow& row : ChangeTable()) {
        SCOPED_TRACE(row.Name);
        const QStringList pattern = QString::fromLatin1(row.Path).split(u'/', Qt::SkipEmptyParts);
        for (qsizetype i = 1; i < pattern.size(); ++i)
            EXPECT_FALSE(pattern[i] == u"{}" && pattern[i - 1] == u"{}") << "an action word read as an id";
        if (QLatin1StringView(row.Method) == QLatin1StringView("*")) {
            EXPECT_EQ(WritePath(Write(row.Id)), std::nullopt);
            continue;
        }
        Write write(row.Id);
        for (const QString& segment : pattern)
            if (segment == u"{}")
                write.Values.append(QStringLiteral("close-by/../x y"));
        const std::optional<QString> path = WritePath(write.WithQuery(QStringLiteral("?dryRun=1")));
        ASSERT_TRUE(path);
        EXPECT_EQ(path->split(u'?').front().split(u'/', Qt::SkipEmptyParts).size(), pattern.size());
        EXPECT_EQ(ChangeOfRequest(QString::fromLatin1(row.Method), *path), row.Id);
    }
    EXPECT_EQ(WritePath({Change::LpSymbolUpdate, QStringLiteral("c 1"), QStringLiteral("EUR/USD")}),
              QStringLiteral("/api/manage/lp-connections/c%201/symbols/EUR%2FUSD"));
    EXPECT_EQ(WritePath({Change::ActionRequestReject, QStringLiteral("r-1")}),
              QStringLiteral("/api/manage/position-action-requests/r-1/reject"));
    // Refused before sending: a dot segment the transport would resolve to another route, an empty id, a missing or
    // an extra value.
    for (const char* bad : {"", ".", ".."})
        EXPECT_EQ(WritePath({Change::PositionClose, QString::fromLatin1(bad)}), std::nullopt) << bad;
    EXPECT_EQ(WritePath({Change::PositionClose}), std::nullopt);
    EXPECT_EQ(WritePath({Change::OrderPlace, QStringLiteral("o-1")}), std::nullopt);
    EXPECT_EQ(WritePath({Change::LpSymbolDelete, QStringLiteral("c-1")}), std::nullopt);
    // A review's action word that has no row is no change.
    EXPECT_EQ(ChangeOfRequest(u"POST", u"/api/manage/balance-adjustment-requests/r-1/hold"), std::nullopt);
    EXPECT_EQ(ChangeOfRequest(u"POST", u"/api/manage/position-action-requests/r-1/escalate"), std::nullopt);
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

// The money flag alone makes a row's reading strict: a row that moves nothing is done on any success and refused on
// any answered failure; the same row marked money is neither, and a money row whose answer cannot name the change
// (only optional members) is never done.
TEST(ChangeTable, AMoneyRowIsReadStrictlyWhateverElseItsRowSays) {
    const ChangeRow lax{Change::WatchlistAdd, "Lax", "POST", "/api/x"};
    ChangeRow money = lax;
    money.Money = true;
    ChangeRow optional = money;
    optional.Carries = {{"balance", Carried::Kind::Number}};
    ChangeRow named = money;
    named.Carries = {{"id", Carried::Kind::Text, Carried::Need::Required}};
    struct Case {
        const char* Name;
        const ChangeRow& Row;
        int Status;
        const char* Body;
        Told Expected;
    };
    const Case cases[] = {
        {"lax", lax, 200, "{}", Told::Done},
        {"lax", lax, 500, "{}", Told::Refused},
        {"lax", lax, 503, "<html>503</html>", Told::Refused},
        {"money", money, 200, "{}", Told::Unknown},
        {"money", money, 200, R"({"id":"x"})", Told::Unknown},
        {"money", money, 500, "{}", Told::Unknown},
        {"money", money, 503, "<html>503</html>", Told::Unknown},
        {"money", money, 409, "{}", Told::Unknown},
        {"money", money, 400, R"({"error":"INVALID_REQUEST"})", Told::Refused},
        {"optional", optional, 200, R"({"balance":"1.00"})", Told::Unknown},
        {"named", named, 200, R"({"id":"x"})", Told::Done},
        {"named", named, 200, "{}", Told::Unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.Name << " " << c.Status << " " << c.Body);
        EXPECT_EQ(ReadChange(c.Row, Answered(c.Status, c.Body)), c.Expected);
    }
    EXPECT_EQ(RefusalOf(lax), Refusal::Answered);
    EXPECT_EQ(RefusalOf(money), Refusal::FourXX);
    ChangeRow namedRefusal = money;
    namedRefusal.Refuses = Refusal::Named;
    EXPECT_EQ(RefusalOf(namedRefusal), Refusal::Named);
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

// A member that a row reads as a number is a number or its text: any other text leaves the outcome unknown.
TEST(ChangeTable, ANumberWrittenAsTextReadsAsANumberAndOtherTextIsNone) {
    struct Case {
        Change change;
        const char* answer;   // "%1" where the number goes
    };
    const Case cases[] = {
        {Change::CloseBulk, R"({"requested":%1,"successful":1,"results":[]})"},
        {Change::CloseBulkGateway, R"({"requested":%1})"},
        {Change::StaffCloseBulk, R"({"requested":%1,"results":[]})"},
        {Change::CloseBy, R"({"queued":false,"closePrice":%1})"},
        {Change::BalanceAdjust, R"({"pending":false,"balance":%1})"},
        {Change::CreditChange, R"({"pending":false,"creditAfter":%1})"},
        {Change::TransferCreate, R"({"pending":false,"fromBalance":%1})"},
        {Change::PositionClose, R"({"position":{"id":"p-1","closePrice":%1}})"},
    };
    for (const Case& c : cases) {
        for (const char* number : {"0.01", "\"0.01\"", "\"-12.5e2\"", "3"}) {
            SCOPED_TRACE(testing::Message() << RowOf(c.change).Name << " " << number);
            const QByteArray answer = QString::fromLatin1(c.answer).arg(QLatin1String(number)).toUtf8();
            EXPECT_EQ(ReadChange(c.change, Answered(200, answer.constData())), Told::Done);
        }
        for (const char* text : {"\"x\"", "\"\"", "\"1e\"", "\"NaN\"", "\"Infinity\"", "\"0.01 \"", "\"1,5\"", "\"-\""}) {
            SCOPED_TRACE(testing::Message() << RowOf(c.change).Name << " " << text);
            const QByteArray answer = QString::fromLatin1(c.answer).arg(QLatin1String(text)).toUtf8();
            EXPECT_EQ(ReadChange(c.change, Answered(200, answer.constData())), Told::Unknown);
            EXPECT_TRUE(ReadChangeResult(c.change, Answered(200, answer.constData())).OutcomeUnknown());
        }
    }
    // A flag names a close only when it is set: "not queued" alone says nothing was closed.
    for (const Change c : {Change::PositionClose, Change::CloseBy, Change::StaffPositionClose, Change::StaffCloseBy}) {
        EXPECT_EQ(ReadChange(c, Answered(200, R"({"queued":true})")), Told::Done) << RowOf(c).Name;
        EXPECT_EQ(ReadChange(c, Answered(200, R"({"queued":false})")), Told::Unknown) << RowOf(c).Name;
    }
}

// A bare 409 or 429 names no refusal on any row that is looked up: a proxy's, a rate limiter's in front of the
// server, or one after the change. With the server's own code it is a refusal; a row that a press may simply
// repeat keeps every answered failure a refusal (the drawings push reads its 409 as the server's newer copy).
TEST(ChangeTable, ABare409Or429IsUnknownOnEveryLookedUpRowAndACodedOneRefuses) {
    for (const ChangeRow& row : ChangeTable()) {
        SCOPED_TRACE(row.Name);
        for (const int status : {409, 429}) {
            for (const char* bare : {"", "{}", R"({"message":"Conflict"})", "<html>429 Too Many Requests</html>", R"({"error":"TIMEOUT"})"}) {
                SCOPED_TRACE(testing::Message() << status << " " << bare);
                const Told told = ReadChange(row.Id, Answered(status, bare));
                EXPECT_EQ(told, row.Refuses == Refusal::Answered ? Told::Refused : Told::Unknown);
                if (row.Refuses != Refusal::Answered) {
                    const ApiResult<JsonElement> read = ReadChangeResult(row.Id, Answered(status, bare));
                    EXPECT_TRUE(read.OutcomeUnknown());
                    EXPECT_EQ(read.Status(), status);
                }
            }
            for (const char* coded : {R"({"error":"ALREADY_DECIDED"})", R"({"code":"RATE_LIMITED"})", R"({"clientReason":"TOO_MANY_REQUESTS"})"}) {
                SCOPED_TRACE(testing::Message() << status << " " << coded);
                EXPECT_EQ(ReadChange(row.Id, Answered(status, coded)), Told::Refused);
            }
        }
    }
    const char* newer = R"({"updatedAt":42,"drawings":[]})";
    const ApiResult<JsonElement> copy = ReadChangeResult(Change::DrawingsPut, Answered(409, newer));
    EXPECT_FALSE(copy.OutcomeUnknown());
    EXPECT_EQ(copy.Status(), 409);
    EXPECT_EQ(copy.ErrorBody(), QString::fromLatin1(newer));
}

namespace {

// A press and its done answer as the server writes them, for every row whose answer names the press: the answer
// holds each value the press sent once, so that changing it there makes an answer that names another change.
struct EchoCase {
    Change change;
    const char* sent;     // the press's body
    const char* answer;
};
const EchoCase EchoCases[] = {
    {Change::OrderPlace, R"({"symbol":"EURUSD","side":"BUY","type":"MARKET","volume":"0.01","price":"1.085","idempotencyKey":"k-1"})",
     R"({"order":{"id":"o-1","side":"BUY","volume":0.01,"status":"FILLED","idempotencyKey":"k-1","symbol":{"name":"EURUSD"}},"position":{"id":"p-1"}})"},
    {Change::PositionModify, R"({"slPrice":"1.07"})", R"({"position":{"id":"id-7","slPrice":1.07}})"},
    {Change::OrderModify, R"({"price":"1.06"})", R"({"ok":true,"order":{"id":"id-7","status":"PENDING","price":1.06}})"},
    {Change::PositionClose, R"({"volume":"0.03"})",
     R"({"queued":false,"position":{"id":"id-7","status":"OPEN"},"transaction":{"id":"d-1","closeVolume":0.03},"balance":"5.00"})"},
    {Change::PositionCloseGateway, R"({"closePrice":"1.08","idempotencyKey":"k-2"})", R"({"queued":false,"position":{"id":"id-7","status":"CLOSED"}})"},
    {Change::CloseBulk, R"({"scope":"ALL","positionIds":["p-a","p-b"]})",
     R"({"requested":2,"successful":2,"results":[{"positionId":"p-a","closed":true},{"positionId":"p-b","closed":true}]})"},
    {Change::CloseBulkGateway, R"({"scope":"ALL","positionIds":["p-a"]})", R"({"requested":1,"results":[{"positionId":"p-a","closed":true}]})"},
    {Change::StaffCloseBulk, R"({"positionIds":["p-a"]})", R"({"requested":1,"successful":1,"failed":0,"results":[{"positionId":"p-a","closed":true}]})"},
    {Change::ModifyBulk, R"({"positionIds":["p-a","p-b"],"slPrice":"1.07"})",
     R"({"requested":2,"modified":2,"results":[{"positionId":"p-a","ok":true},{"positionId":"p-b","ok":true}]})"},
    {Change::OrderCancel, "", R"({"ok":true,"order":{"id":"id-7","status":"CANCELLED"}})"},
    {Change::OrderFill, R"({"price":"1.07"})", R"({"order":{"id":"id-7","status":"FILLED"},"position":{"id":"p-1"}})"},
    {Change::RequoteAnswer, R"({"accept":true})", R"({"order":{"id":"id-7","status":"FILLED"}})"},
    {Change::FundsDecision, R"({"action":"APPROVE","note":"n"})", R"({"id":"id-7","status":"COMPLETED","marked":false})"},
    {Change::BalanceAdjustmentApprove, R"({"reviewNote":"n"})", R"({"id":"id-7","status":"APPROVED"})"},
    {Change::BalanceAdjustmentReject, R"({"reviewNote":"n"})", R"({"id":"id-7","status":"REJECTED"})"},
    {Change::ActionRequestApprove, R"({"reviewNote":"n"})", R"({"id":"id-7","status":"APPROVED"})"},
    {Change::ActionRequestReject, R"({"reviewNote":"n"})", R"({"id":"id-7","status":"REJECTED"})"},
    {Change::DealingDecision, R"({"action":"ACCEPT"})", R"({"status":"FILLED","order":{"id":"id-7"}})"},
    {Change::DealingDecision, R"({"action":"REQUOTE","price":"1.1"})", R"({"id":"id-7","requotedPrice":"1.10010"})"},
    {Change::StaffOrderCancel, R"({"reason":"r"})", R"({"order":{"id":"id-7","status":"CANCELLED"}})"},
    {Change::StaffPositionOpen, R"({"accountId":"5001","symbolId":"eurusd","side":"BUY","volume":"0.04"})",
     R"({"order":{"id":"o-1","side":"BUY","volume":0.04}})"},
    {Change::StaffAccountOrder, R"({"symbolId":"eurusd","side":"SELL","type":"LIMIT","volume":"0.05","price":"1.2"})",
     R"({"order":{"id":"o-1","side":"SELL","volume":0.05}})"},
    {Change::StaffManualPosition, R"({"symbolId":"eurusd","side":"BUY","volume":"0.06","openPrice":"1.1"})",
     R"({"position":{"id":"p-1","side":"BUY","volume":0.06,"openPrice":"1.1"}})"},
    {Change::StaffPositionModify, R"({"slPrice":"0.5"})", R"({"position":{"id":"id-7"}})"},
    {Change::StaffPositionClose, R"({"volume":"0.02"})", R"({"position":{"id":"id-7"},"transaction":{"closeVolume":0.02}})"},
    {Change::AccountUpdate, R"({"tradingRights":"CLOSE_ONLY","status":"ACTIVE"})",
     R"({"id":"id-7","accountNumber":"5001","status":"ACTIVE","tradingRights":"CLOSE_ONLY","cancelledPendingOrders":1})"},
    {Change::HedgeSymbols, R"({"symbols":["GBPUSD"]})",
     R"({"results":[{"symbol":"GBPUSD","side":"BUY","clients":1,"lots":0.01,"legTicket":5}],"legsCreated":1,"failed":0})"},
    {Change::CloseLegs, R"({"symbol":"GBPUSD"})", R"({"coverageAccountNumber":"7001","symbol":"GBPUSD","legs":[],"requested":0})"},
    {Change::CoverageOrder, R"({"symbol":"EURUSD","side":"SELL","volume":"0.07","type":"MARKET"})",
     R"({"order":{"id":"o-1","side":"SELL","volume":0.07,"symbol":{"name":"EURUSD"}},"position":{"id":"p-1"}})"},
};

// What the press sent of one echoed member, as it stands in the answer's text.
QString SentValue(const Echoed& echo, const SentChange& sent) {
    if (echo.Sent[0] == '{')
        return QStringLiteral("id-7");
    const JsonElement v = sent.Body.Get(QString::fromLatin1(echo.Sent));
    if (v.IsArray())
        return v.Items().value(0).String();
    return v.IsString() ? v.String() : v.RawNumber();
}

}  // namespace

// Every row whose answer names its press is compared with what the press sent: the same answer with any one of those
// values changed names another change, and is neither done nor refused.
TEST(ChangeTable, AnAnswerThatNamesAnotherChangeIsUnknownOnEveryRowThatNamesItsPress) {
    QSet<Change> covered;
    for (const EchoCase& c : EchoCases) {
        const ChangeRow& row = RowOf(c.change);
        SCOPED_TRACE(row.Name);
        covered.insert(c.change);
        const SentChange sent{PathOf(row), *c.sent ? Parsed(c.sent) : JsonElement()};
        ASSERT_EQ(ReadChange(c.change, Answered(200, c.answer), &sent), Told::Done);
        for (const Echoed& echo : row.Echoes) {
            SCOPED_TRACE(echo.Answer);
            const QString value = SentValue(echo, sent);
            if (value.isEmpty())
                continue;
            QString other = QString::fromLatin1(c.answer);
            // A number's text and an id are both changed by a digit more: 0.01 → 0.019, "k-1" → "k-19".
            const QString quoted = echo.Is == Echoed::Kind::Number ? value : u'"' + value + u'"';
            const QString changed = echo.Is == Echoed::Kind::Number ? value + u'9' : u'"' + value + QStringLiteral("9\"");
            ASSERT_TRUE(other.contains(quoted)) << qPrintable(quoted);
            other.replace(quoted, changed);
            const ApiResult<JsonElement> answer = Answered(200, other.toUtf8().constData());
            EXPECT_EQ(ReadChange(c.change, answer, &sent), Told::Unknown) << qPrintable(other);
            EXPECT_TRUE(ReadChangeResult(c.change, answer, &sent).OutcomeUnknown());
            // Without the press there is nothing to compare.
            EXPECT_EQ(ReadChange(c.change, answer), Told::Done);
        }
    }
    for (const ChangeRow& row : ChangeTable())
        EXPECT_EQ(covered.contains(row.Id), !row.Echoes.isEmpty()) << row.Name << ": no case shows what its answer names";

    const auto told = [](Change change, const char* sent, const char* answer, const QString& path = QStringLiteral("/api/trade/orders")) {
        const SentChange s{path, Parsed(sent)};
        return ReadChange(change, Answered(200, answer), &s);
    };
    const char* order = R"({"symbol":"EURUSD","side":"BUY","volume":"0.02","idempotencyKey":"k-1"})";
    // The order's answer must carry its key; letter case of a word and a number's form do not matter.
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"order":{"id":"o-1","status":"FILLED"},"position":{"id":"p-1"}})"), Told::Unknown);
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"position":{"id":"p-1"}})"), Told::Unknown);
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"id":"o-1","idempotencyKey":"k-1"})"), Told::Done);
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"order":{"id":"o-1","idempotencyKey":"k-1","side":"buy","volume":"2e-2","symbol":"eurusd"}})"),
              Told::Done);
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"order":{"id":"o-1","idempotencyKey":"k-1","volume":"x"}})"), Told::Unknown);
    EXPECT_EQ(told(Change::OrderPlace, order, R"({"order":{"id":"o-1","idempotencyKey":"k-1","side":{"x":1}}})"), Told::Unknown);
    // A whole close sends no volume; a bulk close of a scope names no positions: nothing of those is compared.
    EXPECT_EQ(told(Change::PositionClose, "{}", R"({"position":{"id":"p-1"},"transaction":{"closeVolume":0.05}})",
                   QStringLiteral("/api/trade/positions/p-1/close")),
              Told::Done);
    EXPECT_EQ(told(Change::CloseBulk, R"({"scope":"ALL"})", R"({"requested":1,"results":[{"positionId":"p-z"}]})",
                   QStringLiteral("/api/trade/positions/close-bulk")),
              Told::Done);
    // An escaped id in the path is compared as sent.
    EXPECT_EQ(told(Change::OrderCancel, "{}", R"({"order":{"id":"a/b c","status":"CANCELLED"}})", QStringLiteral("/api/trade/orders/a%2Fb%20c")),
              Told::Done);
    // Which rows can tell a copy of another press's answer from their own.
    EXPECT_TRUE(ondel::test::AnswerNamesThePress(RowOf(Change::OrderPlace)));
    EXPECT_TRUE(ondel::test::AnswerNamesThePress(RowOf(Change::PositionClose)));
    EXPECT_FALSE(ondel::test::AnswerNamesThePress(RowOf(Change::OrderPlaceGateway)));
    EXPECT_FALSE(ondel::test::AnswerNamesThePress(RowOf(Change::BalanceAdjust)));
    EXPECT_FALSE(ondel::test::AnswerNamesThePress(RowOf(Change::CloseBulk)));
}
