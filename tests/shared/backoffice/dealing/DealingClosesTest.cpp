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


// An account of its own with positions of these sides on EURUSD; their ids, in the order opened.
QStringList AccountWithPositions(StaffBroker& broker, backoffice::BackOfficeClient& office, const QString& account, const QStringList& sides) {
    EXPECT_EQ(broker.Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-close-%1","balance":10000})").arg(account)), 200);
    QStringList ids;
    for (const QString& side : sides) {
        JsonBody::Object body{{"accountId", account}, {"symbolId", "eurusd"}, {"side", side}, {"volume", "0.01"}};
        EXPECT_TRUE(Await(office.OpenPositionForAccountAsync(body)).Ok());
    }
    const auto open = Await(office.FetchAccountManagePositionsAsync(account));
    EXPECT_TRUE(open.Ok());
    for (const auto& p : open.Value())
        ids << p.Id;
    return ids;
}

int OpenCount(backoffice::BackOfficeClient& office, const QString& account) {
    const auto open = Await(office.FetchAccountManagePositionsAsync(account));
    EXPECT_TRUE(open.Ok());
    return int(open.Value().size());
}

int Sent(StaffBroker& broker, const QString& target) {
    int n = 0;
    for (const auto& r : broker.Requests())
        n += r.Method == u"POST" && r.Target.startsWith(target) ? 1 : 0;
    return n;
}

// A close kept unknown is settled by the next press of it, which reads and sends nothing: it tells what the earlier
// close did and the positions open now, and only the press after that closes those.
TEST_F(DealingClosesTest, APressAfterALostCloseTellsTheEarlierCloseAndSendsNothing) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QString bulk = QStringLiteral("/api/manage/positions/close-bulk");
    const struct {
        const char* Name;
        bool ReadBefore;   // the positions could be read before the first close was sent
        QString Told;      // what the second press is told, with two positions opened since
    } cases[] = {
        {"read before, lost after closing two",
         true, BulkCloseResult{2, 2, 0, {}}.ShortMessage("7480", {}).first + DealingCloses::EarlierClose + DealingCloses::PressAgainToClose.arg(2)},
        {"unread before, lost after closing two", false, DealingCloses::EarlierUnknown.arg(2)},
    };
    int number = 7480;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString account = QString::number(number++);
        AccountWithPositions(*broker, *c.Office, account, {"BUY", "BUY"});
        ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions/close-bulk","method":"POST","body":"","act":"after"})"), 200);
        if (k.ReadBefore)
            ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET"})"), 200);
        // The read after fails; unread before, none is made after.
        ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET","status":503})"), 200);
        backoffice::CloseOnce once;
        const DealingCloses::Run lost = Await(DealingCloses::CloseAccountAsync(*c.Office, once, account, account, "ALL", {}, {}));
        EXPECT_EQ(lost.Text, DealingCloses::LostUnread);
        ASSERT_EQ(OpenCount(*c.Office, account), 0);

        // Two opened since: the earlier close's count is not this press's.
        AccountWithPositions(*broker, *c.Office, account, {"BUY", "SELL"});
        broker->ClearRequests();
        const DealingCloses::Run read = Await(DealingCloses::CloseAccountAsync(*c.Office, once, account, account, "ALL", {}, {}));
        EXPECT_EQ(read.Text, k.Told);
        EXPECT_FALSE(read.Ok);
        EXPECT_EQ(Sent(*broker, bulk), 0);
        EXPECT_EQ(OpenCount(*c.Office, account), 2);

        const DealingCloses::Run again = Await(DealingCloses::CloseAccountAsync(*c.Office, once, account, account, "ALL", {}, {}));
        EXPECT_TRUE(again.Ok) << again.Text.toStdString();
        EXPECT_EQ(Sent(*broker, bulk), 1);
        EXPECT_EQ(OpenCount(*c.Office, account), 0);
    }
}

// A close-by whose answer was lost is told from the two positions read again; when they cannot be read, the next
// press of it reads them and tells the earlier close-by, never a refusal of a close that was done.
TEST_F(DealingClosesTest, ALostCloseByIsToldFromThePositionsAndNeverSentTwice) {
    auto c = broker->Staff(QStringLiteral("admin2"));
    const QString by = QStringLiteral("/api/manage/positions/close-by");
    const struct {
        const char* Name;
        QString Fault;
        DealingCloses::Run Told;
        int Open;
    } cases[] = {
        {"empty 200 after closing", R"("body":"","act":"after")", {true, DealingCloses::CloseByDone, true}, 0},
        {"bare 502 after closing", R"("status":502,"body":"<html>Bad gateway</html>","type":"text/html","act":"after")",
         {true, DealingCloses::CloseByDone, true}, 0},
        {"empty 200, nothing done", R"("body":"")", {true, DealingCloses::CloseByNotDone, false}, 2},
    };
    int number = 7490;
    for (const auto& k : cases) {
        SCOPED_TRACE(k.Name);
        const QString account = QString::number(number++);
        const QStringList ids = AccountWithPositions(*broker, *c.Office, account, {"BUY", "SELL"});
        ASSERT_EQ(ids.size(), 2);
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"/api/manage/positions/close-by","method":"POST",%1})").arg(k.Fault)), 200);
        backoffice::CloseOnce once;
        EXPECT_EQ(Await(DealingCloses::CloseByAsync(*c.Office, once, account, ids[0], ids[1])), k.Told);
        EXPECT_EQ(OpenCount(*c.Office, account), k.Open);
    }

    // Lost, and the positions cannot be read again: the next press reads them and sends nothing.
    const QString account = QString::number(number++);
    const QStringList ids = AccountWithPositions(*broker, *c.Office, account, {"BUY", "SELL"});
    ASSERT_EQ(ids.size(), 2);
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions/close-by","method":"POST","body":"","act":"after"})"), 200);
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET"})"), 200);
    ASSERT_EQ(broker->Control("/dev/fault", R"({"path":"/api/manage/positions","method":"GET","status":503})"), 200);
    backoffice::CloseOnce once;
    EXPECT_EQ(Await(DealingCloses::CloseByAsync(*c.Office, once, account, ids[0], ids[1])),
              (DealingCloses::Run{true, DealingCloses::LostUnread, false}));
    broker->ClearRequests();
    EXPECT_EQ(Await(DealingCloses::CloseByAsync(*c.Office, once, account, ids[0], ids[1])),
              (DealingCloses::Run{true, DealingCloses::CloseByDone + DealingCloses::EarlierClose, true}));
    EXPECT_EQ(Sent(*broker, by), 0);
    EXPECT_EQ(OpenCount(*c.Office, account), 0);
}

}  // namespace
}  // namespace ondel::test
