/*
 * Runs the group list's refresh path end to end: a control request makes the broker emit a staff
 * event, the stream delivers it, the hub picks the tables it touches and the group source fetches
 * again. Tests then compare the published list with the fetches the broker recorded. Events and
 * answers arrive only while Qt's event loop runs, so the tests wait on a condition before they
 * check a count.
 */
#include "BackOfficeSupport.h"

#include "shared/api/AdminEventStreamClient.h"
#include "shared/backoffice/framework/GroupSource.h"

#include <QTest>

namespace ondel::test {
namespace {

using backoffice::GroupSource;
using backoffice::ReferenceHub;
using backoffice::RefTable;

class ReferenceFlowTest : public StaffSuite {
protected:
    // The staff stream's TLS goes through Qt, which trusts the dev broker's authority only when told.
    static void SetUpTestSuite() {
        StaffSuite::SetUpTestSuite();
        TrustDevAuthorityInQt();
    }
    // Each test expects three groups when it opens the list, so the single group posted by
    // RenameFirstGroup must not outlive the test that set it.
    void TearDown() override { broker->Control(QStringLiteral("/dev/groups"), QStringLiteral("{}")); }

    // The target is compared whole, so a request with a query string would not be counted.
    int GroupFetches() {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == u"GET" && r.Target == u"/api/manage/groups";
        return n;
    }
    // The posted list holds one group only, so the list shrinks from three as well as changing its
    // first name. The name goes into the JSON unescaped and must not contain quotes.
    void RenameFirstGroup(const QString& name) {
        broker->Control(QStringLiteral("/dev/groups"),
                        QStringLiteral(R"({"groups":[{"id":"grp-std","name":"%1","leverage":100,"isDefault":true}]})").arg(name));
    }
    void StaffEvent(const char* scope) {
        broker->Control(QStringLiteral("/dev/staff-event"),
                        QStringLiteral(R"({"event":{"type":"ConfigChanged","scope":"%1"}})").arg(QLatin1String(scope)));
    }
};

// The hub over the staff stream, as a back-office session wires it.
struct StaffSession {
    // The order of the members matters. The source is built from the client and the hub refers to
    // the source, so each comes after what it uses. Context is last and is destroyed first, which
    // cuts the event handler off before the hub and the list it writes to are gone.
    StaffBroker::Client Office;
    GroupSource Groups;
    ReferenceHub Hub;
    api::AdminEventStreamClient Stream;
    QList<QList<RefTable>> Touched;
    QObject Context;

    explicit StaffSession(StaffBroker& broker) : Office(broker.Staff(QStringLiteral("support"))), Groups(*Office.Office) {
        Hub.Register(RefTable::Groups, Groups);
        // One entry is added per event, even when no table was touched, so the size of Touched
        // tells how many events have been handled.
        QObject::connect(&Stream, &api::AdminEventStreamClient::EventReceived, &Context,
                         [this](const api::AdminEvent& e) { Touched.append(Hub.OnStaffEvent(e)); });
        const auto cookie = Office.Api->AdminSessionCookie();
        EXPECT_TRUE(cookie.has_value());
        Stream.Start(broker.Host(), api::StreamCookie{cookie->Name, cookie->Value});
        // Waiting for the connection here lets the tests send events as soon as the session
        // exists.
        EXPECT_TRUE(QTest::qWaitFor([this] { return Stream.State() == api::StreamState::Connected; }, 5000))
            << Stream.LastError().toStdString() << " " << cookie->Name.toStdString();
    }
    ~StaffSession() { Stream.Stop(); }
};

TEST_F(ReferenceFlowTest, GroupsLoadOnceAndAConfigChangeRefetchesThem) {
    StaffSession s(*broker);
    const auto opened = Await(s.Groups.OpenAsync());
    ASSERT_EQ(opened.size(), 3);
    EXPECT_EQ(opened[0].Name, QStringLiteral("Standard"));
    EXPECT_EQ(opened[2].Category, QStringLiteral("COVERAGE"));
    EXPECT_EQ(GroupFetches(), 1);

    int changes = 0;
    s.Groups.Subscribe([&changes] {
        // Returning true keeps the subscription alive.
        ++changes;
        return true;
    });
    RenameFirstGroup(QStringLiteral("Retail"));
    StaffEvent("groups");
    // The wait is on the announcement, not on the event, because the new list is published only
    // after the fetch has finished.
    ASSERT_TRUE(QTest::qWaitFor([&] { return changes == 1; }, 5000));
    EXPECT_EQ(s.Groups.Current().value(0).Name, QStringLiteral("Retail"));
    EXPECT_EQ(s.Touched.value(0), QList<RefTable>{RefTable::Groups});
    EXPECT_EQ(GroupFetches(), 2);

    // A scope that does not touch the groups fetches nothing.
    StaffEvent("permissions");
    // The second entry shows that the event was handled, so the unchanged fetch count below means
    // it was ignored and not merely late.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.Touched.size() == 2; }, 5000));
    EXPECT_EQ(GroupFetches(), 2);
}

TEST_F(ReferenceFlowTest, ChangesDuringOneFetchCostExactlyOneMoreWhoseAnswerIsPublished) {
    StaffSession s(*broker);
    ASSERT_EQ(Await(s.Groups.OpenAsync()).size(), 3);
    // The broker's count restarts here but the source's own does not, which is why two fetches and
    // three requests are expected below.
    broker->ClearRequests();

    // The next group answer is held back; meanwhile the groups change and five change events arrive.
    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/groups","delayMs":600})"));
    StaffEvent("groups");
    // The first event must have started its fetch before the rename, and the five others must
    // arrive while that answer is held back; otherwise they would not merge into one more fetch.
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.Touched.size() == 1; }, 5000));
    RenameFirstGroup(QStringLiteral("Late"));
    for (int i = 0; i < 5; ++i)
        StaffEvent("Groups");
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.Touched.size() == 6; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return s.Groups.Current().value(0).Name == u"Late"; }, 5000));
    QTest::qWait(200);   // a third fetch would have started by now
    EXPECT_EQ(GroupFetches(), 2);
    EXPECT_EQ(s.Groups.Requests(), 3);
    // The hub counts each refresh it asked for, 1 + 5 = 6, although only two fetches went out.
    EXPECT_EQ(s.Hub.Refreshes(RefTable::Groups), 6);
}

TEST_F(ReferenceFlowTest, AFailedFetchKeepsTheList) {
    StaffSession s(*broker);
    ASSERT_EQ(Await(s.Groups.OpenAsync()).size(), 3);
    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/groups","status":500})"));
    RenameFirstGroup(QStringLiteral("Unseen"));
    // False means that the published list did not change. The old three groups stay, and so does
    // the loaded state.
    EXPECT_FALSE(Await(s.Groups.RefreshAsync()));
    EXPECT_EQ(s.Groups.Current().size(), 3);
    EXPECT_EQ(s.Groups.Current().value(0).Name, QStringLiteral("Standard"));
    EXPECT_TRUE(s.Groups.Loaded());
}

}  // namespace
}  // namespace ondel::test
