#include "BackOfficeSupport.h"

#include "shared/backoffice/dealing/DealingCloses.h"

namespace ondel::test {
namespace {

using api::JsonBody;
using backoffice::BulkCloseResult;
using backoffice::DealingCloses;

class DealingClosesTest : public StaffSuite {};

// A close of a whole account answered 2xx with nothing to read is looked up in the positions, never read as "nothing
// open": what the server holds afterwards tells what closed.
TEST_F(DealingClosesTest, ACloseAnsweredWithNothingToReadIsToldFromThePositionsReadAgain) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QString page = QStringLiteral(R"("<html><body>Bad gateway</body></html>")");
    const struct {
        const char* Name;
        QString Fault;
        bool Closed;
    } cases[] = {
        {"empty 200, nothing done", R"("body":"")", false},
        {"empty 200 after closing", R"("body":"","act":"after")", true},
        {"wrong kinds", R"("body":{"requested":"2","results":{}})", false},
        {"proxy page after closing", "\"body\":" + page + R"(,"act":"after")", true},
        {"bare 504, nothing done", "\"status\":504,\"body\":" + page, false},
    };
    int number = 7450;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString account = QString::number(++number);
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-close-%1","balance":10000})").arg(account)),
                  200);
        for (int i = 0; i < 2; ++i) {
            JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
            ASSERT_TRUE(Await(c.Office->OpenPositionForAccountAsync(body)).Ok());
        }
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/positions/close-bulk","method":"POST",%1})").arg(k.Fault)),
                  200);
        backoffice::CloseOnce once;
        const DealingCloses::Run run = Await(DealingCloses::CloseAccountAsync(*c.Office, once, account, account, "ALL", {}, {}));
        const auto open = Await(c.Office->FetchAccountManagePositionsAsync(account));
        ASSERT_TRUE(open.Ok());
        EXPECT_EQ(open.Value().size(), k.Closed ? 0 : 2);
        EXPECT_EQ(run.Ok, k.Closed) << run.Text.toStdString();
        EXPECT_FALSE(run.Text.contains(u"nothing open")) << run.Text.toStdString();
        if (k.Closed) {
            EXPECT_EQ(run.Text, (BulkCloseResult{2, 2, 0, {}}.ShortMessage(account, {}).first));
        } else {
            EXPECT_TRUE(run.Text.contains(u"2 failed")) << run.Text.toStdString();
        }
    }

    // Nothing to read, and the positions cannot be read again either: not known, so never told failed.
    const QString account = QString::number(++number);
    ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-close-%1","balance":10000})").arg(account)), 200);
    JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", "BUY"}, {"volume", "0.01"}};
    ASSERT_TRUE(Await(c.Office->OpenPositionForAccountAsync(body)).Ok());
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions/close-bulk","method":"POST","body":"","act":"after"})"), 200);
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET"})"), 200);   // the read before
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET","status":503})"), 200);
    backoffice::CloseOnce once;
    const DealingCloses::Run unread = Await(DealingCloses::CloseAccountAsync(*c.Office, once, account, account, "ALL", {}, {}));
    EXPECT_EQ(unread, (DealingCloses::Run{true, DealingCloses::LostUnread, false}));
}

}  // namespace
}  // namespace ondel::test
