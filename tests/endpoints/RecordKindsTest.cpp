/*
 * Runs a signed-in client against the dev broker and checks the JSON it gets back, member by
 * member, against tables of key and kind. ExpectKinds walks such a table over one row and asks
 * HasKind about each value that is present. The tests first place, close and fund what they need,
 * because an empty list would leave nothing to check. The last test reads the row count and limit
 * that come with a history answer instead of its members.
 */
#include "EndpointSupport.h"

#include <gtest/gtest.h>

using namespace ondel::api;
using ondel::io::JsonElement;
using ondel::io::JsonKind;
using ondel::test::Await;

namespace {

// The JSON kinds the client's records read a member from; a member of any other kind silently becomes its default.
enum class Kind {
    Text,         // a JSON string only
    TextNumber,   // a JSON string holding an invariant number only ("credit", a transaction's "amount")
    Number,       // a JSON number, or a string holding an invariant number
    WholeNumber,  // a JSON number written as a whole number only (tickets, stop levels)
    OptNumber,    // null, or as Number
    Bool,         // JSON true or false
    Object,
    Array,
    Amount,       // a non-empty string or a JSON number
    DateTime,     // a string holding a UTC date and time
};

// The key is a borrowed pointer, which holds because the tables are filled with string literals
// that live for the whole run.
struct Member {
    const char* key;
    Kind kind;
};

// The string test comes first, so the text is read only from a string. JSON 5 gives false here and
// "5" gives true, which is what separates TextNumber from Number.
bool IsInvariantNumberText(const JsonElement& e) {
    return e.IsString() && ondel::io::ParseInvariantDouble(e.String()).has_value();
}

// The kinds overlap on purpose: the string "12.5" passes as Text, TextNumber, Number and Amount,
// while the bare number 12.5 passes only as Number, OptNumber and Amount. Pick the narrowest kind
// the reading record accepts, or a change on the server goes unnoticed.
bool HasKind(const JsonElement& e, Kind kind) {
    switch (kind) {
    case Kind::Text: return e.IsString();
    case Kind::TextNumber: return IsInvariantNumberText(e);
    case Kind::Number: return e.Double().has_value() || IsInvariantNumberText(e);
    case Kind::WholeNumber: return e.Int64().has_value();
    case Kind::OptNumber: return e.IsNull() || e.Double().has_value() || IsInvariantNumberText(e);
    case Kind::Bool: return e.Bool().has_value();
    case Kind::Object: return e.IsObject();
    case Kind::Array: return e.IsArray();
    // Both "40.00" and 40 pass and "" does not. The text itself is not parsed here.
    case Kind::Amount: return (e.IsString() && !e.String().isEmpty()) || e.IsNumber();
    // Text that cannot be parsed gives an invalid QDateTime rather than an error, hence the
    // isValid call.
    case Kind::DateTime:
        return e.IsString() && QDateTime::fromString(e.String(), Qt::ISODateWithMs).isValid();
    }
    // Reached only by a value outside the enumerators, since every case returns. With no default
    // label, a compiler can warn when a new kind has no case.
    return false;
}

// Every listed member that the row carries has the kind its record reads; `required` members must be there.
void ExpectKinds(const JsonElement& row, const std::vector<Member>& members, const std::vector<const char*>& required = {}) {
    // A failed ASSERT leaves only this helper; the calling test goes on with its next row.
    ASSERT_TRUE(row.IsObject()) << row.ToJson().toStdString();
    // Presence needs its own pass, because the loop below skips whatever is absent.
    for (const char* key : required)
        EXPECT_TRUE(row.Has(QString::fromLatin1(key))) << key << " missing in " << row.ToJson().toStdString();
    for (const Member& m : members) {
        const JsonElement value = row.Get(QString::fromLatin1(m.key));
        // Absent is fine, null is not the same as absent: a null "slPrice" goes on to HasKind and
        // passes as OptNumber, while a null "volume" fails as Number.
        if (value.IsUndefined())
            continue;
        // EXPECT keeps the loop going, so one run reports every member of the row that has the
        // wrong kind.
        EXPECT_TRUE(HasKind(value, m.kind)) << m.key << " = " << value.ToJson().toStdString();
    }
}

// Fits the symbol object nested in positions and orders; the symbols list has a longer table of
// its own.
const std::vector<Member> kSymbolOfRow{{"name", Kind::Text}, {"digits", Kind::Number}, {"contractSize", Kind::Number}};

// Members shared by open positions and history rows.
const std::vector<Member> kPositionMembers{
    {"id", Kind::Text},          {"ticket", Kind::WholeNumber}, {"side", Kind::Text},       {"volume", Kind::Number},
    {"openPrice", Kind::Number}, {"slPrice", Kind::OptNumber},  {"tpPrice", Kind::OptNumber}, {"swap", Kind::Number},
    {"commission", Kind::Number}, {"openedAt", Kind::Text},     {"createdAt", Kind::Text},  {"symbol", Kind::Object},
    {"originOrder", Kind::Object}, {"closePendingOrder", Kind::Object}, {"slAmount", Kind::Amount},
    {"tpAmount", Kind::Amount},   {"status", Kind::Text},
};

// Checked on a history row in addition to kPositionMembers. Figures of a close are OptNumber, so
// null is accepted for them.
const std::vector<Member> kHistoryMembers{
    {"closePrice", Kind::OptNumber}, {"realizedPnl", Kind::OptNumber}, {"closedAt", Kind::Text},
    {"closedByAdminId", Kind::Text}, {"closedVolume", Kind::OptNumber}, {"closes", Kind::Array},
    {"openExecution", Kind::Object}, {"closeExecution", Kind::Object}, {"remainingVolume", Kind::OptNumber},
    {"closedPnl", Kind::OptNumber},  {"avgClosePrice", Kind::OptNumber}, {"lastCloseAt", Kind::Text},
};

// One entry of a history row's "closes". The caller does not require "closedByTicket" and "final",
// so entries without them pass.
const std::vector<Member> kCloseMembers{{"at", Kind::Text},  {"volume", Kind::Number},          {"price", Kind::Number},
                                        {"pnl", Kind::Number}, {"closedByTicket", Kind::WholeNumber}, {"final", Kind::Bool}};

// Gives each test a freshly signed-in client on the suite's broker.
class RecordKinds : public ondel::test::BrokerSuite {
protected:
    // The base part runs before broker is used. A failed ASSERT here makes GoogleTest skip the
    // test body, so tests may use trader without a check.
    void SetUp() override {
        BrokerSuite::SetUp();
        trader = broker->SignedIn();
        ASSERT_TRUE(trader);
    }

    // ASSERT needs a function returning void, so a failed request is only recorded here and its
    // value still returned. The size and object checks in the callers then stop the work on it.
    JsonElement Get(const QString& path) {
        const auto r = Await(trader->GetJsonAsync(path));
        EXPECT_TRUE(r.Ok()) << path.toStdString() << ": " << r.Error().toStdString();
        return r.Value();
    }

    // Opens a EURUSD market buy and returns the position id, which the modify and close calls
    // take. Each caller passes a different key.
    QString Buy(const QString& volume, const QString& key) {
        const auto r = Await(trader->PlaceMarketOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), volume,
                                                          QStringLiteral("0"), QString(), QString(), key));
        EXPECT_TRUE(r.Ok()) << r.Error().toStdString();
        return r.Value()["position"]["id"].String();
    }

    std::unique_ptr<ApiClient> trader;
};

}  // namespace

TEST_F(RecordKinds, AccountAndSymbolAnswersSendEachMemberInTheKindItIsReadFrom) {
    const JsonElement me = Get(QStringLiteral("/api/trade/me"));
    // "credit" must be a string such as "0" while "balance" may be "0" or 0, because the two are
    // listed as TextNumber and Number.
    ExpectKinds(me["account"],
                {{"accountNumber", Kind::Text}, {"balance", Kind::Number}, {"leverage", Kind::Number}, {"currency", Kind::Text},
                 {"twoFactorEnabled", Kind::Bool}, {"credit", Kind::TextNumber}, {"stopOutLevel", Kind::Number},
                 {"marginCallLevel", Kind::Number}, {"tradingState", Kind::Text}, {"tradingRights", Kind::Text},
                 {"tradingRestriction", Kind::Text}},
                {"accountNumber", "balance", "currency"});

    const JsonElement linked = Get(QStringLiteral("/api/trade/linked-accounts"));
    // No row count is demanded here, so an account with no linked accounts passes.
    for (const JsonElement& row : linked["accounts"].Items())
        ExpectKinds(row, {{"accountNumber", Kind::Text}, {"accountMode", Kind::Text}, {"currency", Kind::Text},
                          {"balance", Kind::Number}, {"fullName", Kind::Text}},
                    {"accountNumber"});

    const JsonElement symbols = Get(QStringLiteral("/api/trade/symbols"))["symbols"];
    // Without at least one row the loop would check nothing and the test would pass.
    ASSERT_GT(symbols.Size(), 0);
    for (const JsonElement& row : symbols.Items()) {
        // Puts the symbol's name into each failure below, as the same table runs over many rows.
        SCOPED_TRACE(row["name"].String().toStdString());
        ExpectKinds(row,
                    {{"id", Kind::Text}, {"name", Kind::Text}, {"digits", Kind::Number}, {"contractSize", Kind::Number},
                     {"category", Kind::Text}, {"stopLevel", Kind::WholeNumber}, {"minLot", Kind::Number},
                     {"maxLot", Kind::Number}, {"lotStep", Kind::Number}, {"symbolMinLot", Kind::Number},
                     {"symbolMaxLot", Kind::Number}, {"symbolLotStep", Kind::Number}, {"tradingSessions", Kind::Array},
                     {"tradingMode", Kind::Text}, {"quoteCurrency", Kind::Text}, {"baseCurrency", Kind::Text},
                     {"hedgedMarginPct", Kind::Number}},
                    {"id", "name", "digits"});
        for (const JsonElement& session : row["tradingSessions"].Items())
            ExpectKinds(session, {{"dayOfWeek", Kind::Number}, {"openTime", Kind::Text}, {"closeTime", Kind::Text}});
    }

    // This answer is the array itself, with no wrapping member as in "symbols".
    const JsonElement candles = Get(QStringLiteral("/api/trade/candles?symbol=EURUSD&tf=M1&limit=5"));
    ASSERT_GT(candles.Size(), 0);
    for (const JsonElement& row : candles.Items())
        ExpectKinds(row,
                    {{"bucketStart", Kind::DateTime}, {"open", Kind::Number}, {"high", Kind::Number}, {"low", Kind::Number},
                     {"close", Kind::Number}, {"updatedAt", Kind::DateTime}, {"tickVolume", Kind::Number}},
                    {"bucketStart"});
}

// The steps before the first Get leave something for each list: a position still open in part, a
// closed trade, a pending order and a cash transaction.
TEST_F(RecordKinds, TradeAnswersSendEachMemberInTheKindItIsReadFrom) {
    const QString partly = Buy(QStringLiteral("0.30"), QStringLiteral("kinds-1"));
    // The take-profit is set as an amount, not a price, so that the position carries the
    // "tpAmount" looked for below.
    ASSERT_TRUE(Await(trader->ModifyPositionAsync(partly, std::nullopt, SlTpChange::Set(0.5), SlTpChange::SetAmount(QStringLiteral("40.00")), 5)).Ok());
    // Closing 0.10 of 0.30 leaves 0.20 open, which keeps the position in the positions list.
    ASSERT_TRUE(Await(trader->ClosePositionAsync(partly, QStringLiteral("0"), QStringLiteral("0.10"), std::nullopt)).Ok());
    const QString closed = Buy(QStringLiteral("0.10"), QStringLiteral("kinds-2"));
    ASSERT_TRUE(Await(trader->ClosePositionAsync(closed, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    ASSERT_TRUE(Await(trader->PlacePendingOrderAsync(QStringLiteral("EURUSD"), QStringLiteral("BUY"), QStringLiteral("LIMIT"),
                                                    QStringLiteral("0.10"), QStringLiteral("0.90000"), QStringLiteral("0.80000"),
                                                    QString(), QStringLiteral("kinds-3")))
                    .Ok());
    // The negative amount makes the transactions list hold a signed figure, which has to come as
    // number text.
    ASSERT_EQ(broker->Control(QStringLiteral("/dev/balance"),
                              QStringLiteral(R"({"account":"5001","amount":"-25.50","type":"WITHDRAWAL"})")),
              200);

    const JsonElement positions = Get(QStringLiteral("/api/trade/positions"))["positions"];
    ASSERT_GT(positions.Size(), 0);
    bool sawAmount = false;
    for (const JsonElement& row : positions.Items()) {
        // ExpectKinds passes over absent members, so a "tpAmount" that was never sent would go
        // unnoticed without this flag.
        sawAmount = sawAmount || row.Has(u"tpAmount");
        ExpectKinds(row, kPositionMembers, {"id", "ticket", "side", "volume", "openPrice", "symbol"});
        ExpectKinds(row["symbol"], kSymbolOfRow, {"name", "digits", "contractSize"});
        // "originOrder" is not in the required list above, yet it must be present: an absent one
        // is no object and fails the first check in ExpectKinds.
        ExpectKinds(row["originOrder"], {{"source", Kind::Text}});
    }
    EXPECT_TRUE(sawAmount) << "a take-profit set as an amount is listed with it";

    const JsonElement orders = Get(QStringLiteral("/api/trade/orders?status=all"))["orders"];
    ASSERT_GT(orders.Size(), 0);
    for (const JsonElement& row : orders.Items()) {
        ExpectKinds(row,
                    {{"id", Kind::Text}, {"ticket", Kind::WholeNumber}, {"side", Kind::Text}, {"type", Kind::Text},
                     {"volume", Kind::Number}, {"requestedPrice", Kind::Number}, {"price", Kind::Number},
                     {"status", Kind::Text}, {"slPrice", Kind::OptNumber}, {"tpPrice", Kind::OptNumber},
                     {"createdAt", Kind::Text}, {"filledPrice", Kind::OptNumber}, {"closesPosition", Kind::Object},
                     {"closesPositionId", Kind::Text}, {"slAmount", Kind::Amount}, {"tpAmount", Kind::Amount},
                     {"source", Kind::Text}, {"idempotencyKey", Kind::Text}, {"requotedPrice", Kind::OptNumber}},
                    {"id", "ticket", "side", "type", "volume", "status"});
        // An order may give its symbol as an object or as a plain string; any other kind fails.
        if (row["symbol"].IsObject())
            ExpectKinds(row["symbol"], kSymbolOfRow, {"name", "digits"});
        else
            EXPECT_TRUE(row["symbol"].IsString());
    }

    const JsonElement history = Get(QStringLiteral("/api/trade/history?closes=1"))["history"];
    // Two trades were closed above, one in part and one in full.
    ASSERT_GE(history.Size(), 2);
    for (const JsonElement& row : history.Items()) {
        // The query asks for closes, so "closes" is required here although it stands in the other
        // table.
        ExpectKinds(row, kPositionMembers, {"id", "ticket", "closes"});
        ExpectKinds(row, kHistoryMembers);
        for (const JsonElement& close : row["closes"].Items())
            ExpectKinds(close, kCloseMembers, {"at", "volume", "price", "pnl"});
    }

    const JsonElement transactions = Get(QStringLiteral("/api/trade/transactions"));
    ASSERT_GT(transactions.Size(), 0);
    for (const JsonElement& row : transactions.Items())
        ExpectKinds(row,
                    {{"id", Kind::Text}, {"type", Kind::Text}, {"amount", Kind::TextNumber}, {"note", Kind::Text},
                     {"status", Kind::Text}, {"createdAt", Kind::Text}},
                    {"id", "type", "amount"});
}

TEST_F(RecordKinds, AHistoryCutAtItsRowLimitSaysSoInTheHeadersTheResultReads) {
    // Two closed trades make the total at least 2, so the limit of total - 1 used below is never
    // 0.
    for (const char* key : {"cut-1", "cut-2"}) {
        const QString id = Buy(QStringLiteral("0.10"), QString::fromLatin1(key));
        ASSERT_TRUE(Await(trader->ClosePositionAsync(id, QStringLiteral("0"), std::nullopt, std::nullopt)).Ok());
    }
    const auto all = Await(trader->GetJsonAsync(QStringLiteral("/api/trade/history")));
    ASSERT_TRUE(all.Ok());
    // A missing count becomes 0 and fails the next check instead of being read from an empty
    // optional.
    const int total = all.TotalCount().value_or(0);
    ASSERT_GE(total, 2);
    EXPECT_FALSE(all.Truncated());

    // With a total of 2 this asks for limit=1 and expects one row, a row limit of 1, the cut flag
    // set and a total count still of 2.
    const auto cut = Await(trader->GetJsonAsync(QStringLiteral("/api/trade/history?limit=%1").arg(total - 1)));
    ASSERT_TRUE(cut.Ok());
    EXPECT_TRUE(cut.Truncated());
    EXPECT_EQ(cut.TotalCount(), total);
    EXPECT_EQ(cut.RowLimit(), total - 1);
    EXPECT_EQ(cut.Value()["history"].Size(), total - 1);

    // The boundary case: a limit equal to the total drops no row, so the answer must not count as
    // cut.
    const auto whole = Await(trader->GetJsonAsync(QStringLiteral("/api/trade/history?limit=%1").arg(total)));
    ASSERT_TRUE(whole.Ok());
    EXPECT_FALSE(whole.Truncated());
}
