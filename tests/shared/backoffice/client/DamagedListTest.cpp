#include "BackOfficeSupport.h"

#include "shared/io/JsonWriter.h"

namespace ondel::test {
namespace {

class DamagedListTest : public StaffSuite {
protected:
    // The next GET of path answers 200 with this body, byte for byte (sent as a text, so nothing rewrites it).
    static void Damaged(const char* path, const char* body) {
        const QString text = QString::fromUtf8(io::JsonWriter::Quote(QString::fromUtf8(body)));
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"GET","status":200,"body":%2})")
                                                    .arg(QLatin1String(path), text)),
                  200);
    }
};

// One row that is no object fails the whole list with the reader's reason: a dealer is never shown a book, a
// feed or an account page short of a row as if it were complete.
TEST_F(DamagedListTest, ARowThatIsNoObjectFailsTheWholeListWithTheReadersReason) {
    auto staff = broker->Staff(QStringLiteral("admin"));
    backoffice::BackOfficeClient& o = *staff.Office;
    const auto failed = [](const auto& r) { return r.Ok() ? std::string("ok") : r.Error().toStdString(); };

    Damaged("/api/manage/dealing-desk", R"({"accounts":[],"restingOrders":[],"feedRows":[{"id":"f1","values":{"a": 1}},42]})");
    EXPECT_EQ(failed(Await(o.FetchDealingDeskAsync())), "unexpected response from /api/manage/dealing-desk: expected an object, got Number");

    Damaged("/api/manage/live-activity", R"({"rows":[{"id":"f1"},null]})");
    EXPECT_EQ(failed(Await(o.FetchLiveActivityAsync())), "unexpected response from /api/manage/live-activity: expected an object, got Null");

    Damaged("/api/manage/positions", R"({"rows":[{"id":"p1","accountId":"5001"},"p2"]})");
    EXPECT_EQ(failed(Await(o.FetchManagePositionsAsync())), "unexpected response from /api/manage/positions: expected an object, got String");

    Damaged("/api/manage/positions", R"([[],{"id":"p1","accountId":"5001"}])");
    EXPECT_EQ(failed(Await(o.FetchAccountManagePositionsAsync("5001"))),
              "unexpected response from /api/manage/positions?accountId=5001: expected an object, got Array");

    Damaged("/api/manage/margin", R"({"rows":[{"accountId":"5001","equity":5},7]})");
    EXPECT_EQ(failed(Await(o.FetchAccountSliceAsync("5001"))),
              "unexpected response from /api/manage/margin?accountId=5001: expected an object, got Number");
    Damaged("/api/manage/positions", R"({"rows":[1]})");
    EXPECT_EQ(failed(Await(o.FetchAccountSliceAsync("5001"))),
              "unexpected response from /api/manage/positions?accountId=5001&slim=1: expected an object, got Number");

    // The same lists read whole when every row is an object; the feed's detail keeps the answer's own text.
    Damaged("/api/manage/live-activity", R"({"rows":[{"id":"f1","values":{"legs": [ {"a": 1} ]}}]})");
    const auto feed = Await(o.FetchLiveActivityAsync());
    ASSERT_TRUE(feed.Ok()) << feed.Error().toStdString();
    ASSERT_EQ(feed.Value().size(), 1);
    EXPECT_EQ(feed.Value()[0].Values, QStringLiteral(R"(legs [ {"a": 1} ])"));
    EXPECT_TRUE(Await(o.FetchDealingDeskAsync()).Ok());
    const auto slice = Await(o.FetchAccountSliceAsync("5001"));
    ASSERT_TRUE(slice.Ok()) << slice.Error().toStdString();
    EXPECT_TRUE(slice.Value().Margin);
}

}  // namespace
}  // namespace ondel::test
