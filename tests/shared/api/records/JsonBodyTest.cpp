/*
 * Verifies that request bodies built from native values come out as compact JSON, and that a value
 * JSON cannot express yields no text at all. Most cases go through one table, where written text
 * is parsed again before comparing; a separate check compares the exact text.
 */
#include "shared/api/records/JsonBody.h"

#include "RecordTestSupport.h"

#include <QTimeZone>

#include <limits>

using namespace ondel::api;

namespace {
// Sell is 7 rather than 1 so that writing the position instead of the underlying value would show
// up.
enum class Side { Buy = 0, Sell = 7 };
}

struct BodyCase { const char* name; JsonBody::Value body; const char* expected; };

TEST(JsonBody, WritesCompactJsonInTheOrderKeysWereAdded) {
    const QDateTime utc(QDate(2024, 3, 1), QTime(10, 0, 5, 120), Qt::UTC);
    const QDateTime whole(QDate(2024, 3, 1), QTime(10, 0, 5), Qt::UTC);
    const QDateTime offset(QDate(2024, 3, 1), QTime(10, 0), QTimeZone(-5 * 3600 - 30 * 60));
    // An empty optional is written as null and its key is kept. The float 0.1f must come out as
    // 0.1, not as the longer digits it gets when widened to double. Dates drop trailing zeros of
    // the fraction, so 120 ms becomes .12, and UTC is marked with Z while other offsets are
    // spelled out.
    const BodyCase cases[] = {
        {"map order", JsonBody::Object{{"symbol", "EURUSD"}, {"volume", "0.10"}}, R"({"symbol":"EURUSD","volume":"0.10"})"},
        {"enum", Side::Sell, "7"},
        {"list of maps", QList<JsonBody::Value>{JsonBody::Object{{"a", 1}}, JsonBody::Object{{"b", true}}},
         R"([{"a":1},{"b":true}])"},
        {"null member kept", JsonBody::Object{{"sl", std::optional<double>()}, {"tp", 1.5}}, R"({"sl":null,"tp":1.5})"},
        {"integers", JsonBody::Array{qint16(-3), quint8(200), std::numeric_limits<quint64>::max(), qint64(-1)},
         "[-3,200,18446744073709551615,-1]"},
        {"floats", JsonBody::Array{0.1, 0.1f, 1e21}, "[0.1,0.1,1e+21]"},
        {"dates", JsonBody::Array{utc, whole, offset},
         R"(["2024-03-01T10:00:05.12Z","2024-03-01T10:00:05Z","2024-03-01T10:00:00-05:30"])"},
        {"uuid", QUuid("{12345678-1234-5678-9abc-def012345678}"), R"("12345678-1234-5678-9abc-def012345678")"},
        {"parsed json", ondel::api::fixture::Json(R"({"n":12.50,"k":[1]})"), R"({"n":12.50,"k":[1]})"},
        {"escapes", QString("a\"b\\c\n"), R"("a\"b\\c\n")"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const auto text = JsonBody::Serialize(c.body);
        // Stops before the empty optional would be read below.
        ASSERT_TRUE(text.has_value());
        // Compare as parsed JSON where the writer may pick its own number or escape spelling.
        const auto expected = ondel::io::ParseJson(QByteArray(c.expected));
        EXPECT_EQ(ondel::io::ParseJson(text->toUtf8()), expected) << text->toStdString();
    }
    // Comparing raw text makes key order and the absence of spaces count.
    EXPECT_EQ(JsonBody::Serialize(JsonBody::Object{{"symbol", "X"}, {"side", Side::Buy}}), R"({"symbol":"X","side":0})");
}

TEST(JsonBody, ANumberThatIsNotFiniteFailsTheWholeBody) {
    // NaN and infinity have no JSON form. One of them is enough to lose the body, even beside a
    // valid 1.
    EXPECT_FALSE(JsonBody::Serialize(JsonBody::Object{{"price", std::numeric_limits<double>::quiet_NaN()}}).has_value());
    EXPECT_FALSE(JsonBody::Serialize(JsonBody::Array{1, std::numeric_limits<float>::infinity()}).has_value());
}
