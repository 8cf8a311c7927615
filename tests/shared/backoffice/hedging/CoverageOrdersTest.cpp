#include "BackOfficeSupport.h"

#include "shared/backoffice/hedging/CoverageOrders.h"

#include <ostream>

namespace ondel::backoffice {
inline void PrintTo(const CoverageOrderRun& r, std::ostream* os) {
    *os << "{" << r.Sent << ", " << r.Text.toStdString() << ", " << r.Placed << "}";
}
}  // namespace ondel::backoffice

namespace ondel::test {
namespace {

using backoffice::CoverageOnce;
using backoffice::CoverageOrders;
using Told = backoffice::CoverageOrderRun;

const QString OrdersPath = QStringLiteral("/api/manage/coverage/orders");

// The desk's hedge orders under faults on their answers, pressed as a dealer presses: the next press comes after
// the double-click interval, once the dealer read what the last one said.
class CoverageOrdersTest : public StaffSuite {
protected:
    void SetUp() override {
        StaffSuite::SetUp();
        dealer = broker->SignedIn(QStringLiteral("admin2"));
        ASSERT_EQ(broker->Control("/dev/client-account", QStringLiteral(R"({"number":"%1","owner":"cli-cov-%1","balance":100000})").arg(Coverage)),
                  200);
        ASSERT_TRUE(Await(dealer.Office->SetCoverageAccountAsync(Coverage)).Ok());
        ASSERT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
        ASSERT_EQ(Legs(), 0);
    }
    void TearDown() override {
        broker->Control("/dev/reset", "{}");
        EXPECT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
        StaffSuite::TearDown();
    }
    int Legs() {
        const auto open = Await(dealer.Office->FetchAccountManagePositionsAsync(Coverage));
        EXPECT_TRUE(open.Ok());
        return int(open.Value().size());
    }
    Told Press(CoverageOnce& once) {
        return Await(CoverageOrders::PlaceAsync(*dealer.Office, once, "EURUSD", "BUY", "0.01", "", "", "MARKET", ""));
    }
    int Orders() {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Method == u"POST" && r.Target == OrdersPath;
        return n;
    }
    static void Fault(const QString& path, const char* method, const QString& what) {
        ASSERT_EQ(broker->Control("/dev/fault", QStringLiteral(R"({"path":"%1","method":"%2"%3})").arg(path, QLatin1String(method), what)), 200);
    }
    // The coverage account's positions: the read before the send goes through, the reads after it fail n times.
    static void PositionsUnreadAfterTheSend(int n) {
        const QString positions = QStringLiteral("/api/manage/positions");
        Fault(positions, "GET", "");
        Fault(positions, "GET", QStringLiteral(R"(,"status":503,"count":%1)").arg(n));
    }

    static inline const QString Coverage = QStringLiteral("7950");
    StaffBroker::Client dealer;
};

// An order the server placed and then answered with a server failure or lost is told placed from the coverage
// account; one it never placed is told not placed, and the next press places it once.
TEST_F(CoverageOrdersTest, AnOrderAnsweredWithAFailureIsToldFromTheCoverageAccount) {
    const struct {
        const char* Name;
        const char* Fault;
        bool Placed;
    } cases[] = {
        {"500 after placing", R"(,"status":500,"act":"after")", true},
        {"500 with its code after placing", R"(,"status":500,"body":{"error":"INTERNAL_ERROR"},"act":"after")", true},
        {"proxy page after placing", R"(,"status":503,"body":"<html>503</html>","act":"after")", true},
        {"408 after placing", R"(,"status":408,"body":"","act":"after")", true},
        {"answer lost after placing", R"(,"drop":"after")", true},
        {"500 before placing", R"(,"status":500)", false},
        {"lost before placing", R"(,"drop":"before")", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        CoverageOnce once(0);
        Fault(OrdersPath, "POST", QString::fromLatin1(c.Fault));
        EXPECT_EQ(Press(once), (Told{true, c.Placed ? CoverageOrders::Placed : CoverageOrders::NotPlaced, c.Placed}));
        EXPECT_EQ(Legs(), c.Placed ? 1 : 0);
        if (!c.Placed) {
            EXPECT_EQ(Press(once), (Told{true, CoverageOrders::Placed, true}));
            EXPECT_EQ(Legs(), 1);
        }
        ASSERT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
    }
}

// An order whose answer failed and whose account could not be read again is kept: the next press of it reads the
// account first and sends nothing, whether the order is there (placed) or the account still cannot be read; a press
// after an order that was not placed sends it.
TEST_F(CoverageOrdersTest, AnUnreadOrderIsReadByTheNextPressAndNeverPlacedTwice) {
    {
        SCOPED_TRACE("placed");
        CoverageOnce once(0);
        broker->ClearRequests();
        Fault(OrdersPath, "POST", R"(,"status":500,"act":"after")");
        PositionsUnreadAfterTheSend(2);
        EXPECT_EQ(Press(once), (Told{true, CoverageOrders::LostUnread, false}));
        // The account still cannot be read: nothing is sent.
        EXPECT_EQ(Press(once), (Told{false, CoverageOrders::LostUnread, false}));
        EXPECT_EQ(Press(once), (Told{false, CoverageOrders::EarlierPlaced, true}));
        EXPECT_EQ(Legs(), 1);
        EXPECT_EQ(Orders(), 1);
        // Told placed, a press of the same order is a new order.
        EXPECT_EQ(Press(once), (Told{true, CoverageOrders::Placed, true}));
        EXPECT_EQ(Legs(), 2);
        ASSERT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
    }
    {
        SCOPED_TRACE("not placed");
        CoverageOnce once(0);
        broker->ClearRequests();
        Fault(OrdersPath, "POST", R"(,"status":500)");
        PositionsUnreadAfterTheSend(1);
        EXPECT_EQ(Press(once), (Told{true, CoverageOrders::LostUnread, false}));
        EXPECT_EQ(Press(once), (Told{true, CoverageOrders::Placed, true}));
        EXPECT_EQ(Legs(), 1);
        EXPECT_EQ(Orders(), 2);
        ASSERT_TRUE(Await(dealer.Office->CloseLegsAsync(std::nullopt)).Ok());
    }
    {
        SCOPED_TRACE("neither read");
        CoverageOnce once(0);
        Fault(OrdersPath, "POST", R"(,"status":500,"act":"after")");
        Fault(QStringLiteral("/api/manage/positions"), "GET", R"(,"status":503,"count":2)");
        EXPECT_EQ(Press(once), (Told{true, CoverageOrders::LostUnread, false}));
        // What the account held before the send is not known: the next press says what it holds, and sends nothing.
        EXPECT_EQ(Press(once), (Told{false, CoverageOrders::EarlierUnknown.arg(1), false}));
        EXPECT_EQ(Legs(), 1);
    }
}

// The second click of a double click sends nothing.
TEST_F(CoverageOrdersTest, TheSecondClickOfADoubleClickSendsNothing) {
    CoverageOnce once(10'000);
    broker->ClearRequests();
    EXPECT_EQ(Press(once), (Told{true, CoverageOrders::Placed, true}));
    EXPECT_EQ(Press(once), (Told{false, backoffice::JustSentText, false}));
    EXPECT_EQ(Orders(), 1);
    EXPECT_EQ(Legs(), 1);
}

}  // namespace
}  // namespace ondel::test
