/*
 * Covers the counts on the navigation badges: how they are read from JSON, which server events
 * make them stale, and how NavBadgeSource fetches them. The first two tests pass parsed JSON
 * straight to the functions. The flow test runs against a test broker, where a fault is set
 * through a control call before the fetch it should hit. The source keeps its last status and its
 * fan-out choice between fetches, so the steps of that test depend on their order.
 */
#include "BackOfficeSupport.h"

#include "shared/backoffice/framework/BadgeEvents.h"
#include "shared/backoffice/framework/NavBadgeSource.h"

namespace ondel::test {
namespace {

using backoffice::BadgeEvents;
using backoffice::NavBadgeCounts;
using backoffice::NavBadgeSource;

api::AdminEvent Event(const char* type, const char* payload = "{}") {
    return api::AdminEvent{QString::fromLatin1(type), io::ParseJson(QByteArray(payload)), 0};
}

TEST(NavBadgesTest, CountsAreWhole32BitNumbersOrAbsent) {
    // A count must be written as a whole number that fits 32 bits: 1.0 and the string "3" are
    // refused, and 2147483648 is one above the largest int. One bad field does not spoil the
    // others, so deal is still 7.
    const NavBadgeCounts c = NavBadgeCounts::FromJson(io::ParseJson(QByteArray(R"({"deal":7,"apr":1.0,"kyc":"3","lar":2147483648})")));
    EXPECT_EQ(c.Deal, 7);
    EXPECT_EQ(c.Apr, std::nullopt);
    EXPECT_EQ(c.Kyc, std::nullopt);
    EXPECT_EQ(c.Lar, std::nullopt);
    // A missing unread count is 0, whereas the other counts are absent when missing.
    EXPECT_EQ(c.Unread, 0);
    const NavBadgeCounts d = NavBadgeCounts::FromJson(io::ParseJson(QByteArray(R"({"deal":3,"kyc":0,"unread":4,"computedAt":"2026-12-18T07:00:00Z"})")));
    EXPECT_EQ(d.Deal, 3);
    // Zero is a present count and differs from the absent apr below.
    EXPECT_EQ(d.Kyc, 0);
    EXPECT_EQ(d.Apr, std::nullopt);
    EXPECT_EQ(d.Unread, 4);
    EXPECT_EQ(d.ComputedAt, QStringLiteral("2026-12-18T07:00:00Z"));
}

TEST(NavBadgesTest, EventsTellWhatIsStale) {
    // Event names match without regard to case, dots or underscores, but as a whole, so the extra
    // "late" fails. PositionClosed depends on its reason and ConfigChanged on its scope; a change
    // without a scope makes both badges and shell stale, since it could concern either.
    const struct {
        api::AdminEvent E;
        bool Badges;
        bool Shell;
    } table[] = {
        {Event("DEALING_QUEUED"), true, false},
        {Event("Order.Rejected"), true, false},
        {Event("order.rejected.late"), false, false},
        {Event("Request.Funds_Resolved"), true, false},
        {Event("AccountFundsRequest"), true, false},
        {Event("KycSubmitted"), true, false},
        {Event("StopOut"), true, false},
        {Event("PositionClosed", R"({"reason":"Stop-Out"})"), true, false},
        {Event("PositionClosed", R"({"reason":"coverage_close"})"), true, false},
        {Event("PositionClosed", R"({"reason":"SL"})"), false, false},
        {Event("ConfigChanged", R"({"scope":"PERMISSIONS"})"), true, true},
        {Event("ConfigChanged", R"({"scope":"settings"})"), false, true},
        {Event("ConfigChanged", R"({"scope":"mirror"})"), true, false},
        {Event("ConfigChanged", R"({"scope":"kyc"})"), true, false},
        {Event("ConfigChanged", R"({"scope":"symbols"})"), false, false},
        {Event("ConfigChanged", R"({})"), true, true},
        {Event("OrderFilled"), false, false},
    };
    for (const auto& row : table) {
        EXPECT_EQ(BadgeEvents::AffectsBadges(row.E), row.Badges) << row.E.Type.toStdString();
        EXPECT_EQ(BadgeEvents::AffectsShell(row.E), row.Shell) << row.E.Type.toStdString();
    }
    EXPECT_FALSE(BadgeEvents::IsStopOutReason(QString()));
    const QSet<QString> topics{"config", "order"};
    // The event's topic must be among the screen's topics, and its scope among the screen's
    // scopes. With nullopt as the scopes, any scope passes; groups is refused just by the list
    // that names symbols. Scope case is ignored.
    EXPECT_FALSE(BadgeEvents::ScreenWants(Event("ConfigChanged", R"({"scope":"groups"})"), topics, QSet<QString>{"symbols"}));
    EXPECT_TRUE(BadgeEvents::ScreenWants(Event("ConfigChanged", R"({"scope":"groups"})"), topics, std::nullopt));
    EXPECT_TRUE(BadgeEvents::ScreenWants(Event("ConfigChanged", R"({"scope":"Symbols"})"), topics, QSet<QString>{"symbols"}));
    EXPECT_FALSE(BadgeEvents::ScreenWants(Event("FundsRequestCreated"), topics, std::nullopt));
}

class NavBadgesFlowTest : public StaffSuite {};

TEST_F(NavBadgesFlowTest, NoBadgeRouteMeansFanOutForGoodOtherFailuresTryAgain) {
    auto staff = broker->Staff(QStringLiteral("support"));
    int fanOuts = 0;
    // The captures live in the closures, not in the coroutine frame, so the closures, staff and
    // fanOuts must outlive each awaited task.
    NavBadgeSource source([&staff] { return staff.Office->FetchNavBadgesAsync(); },
                          [&fanOuts]() -> QCoro::Task<NavBadgeCounts> {
                              ++fanOuts;
                              NavBadgeCounts c;
                              c.Kyc = 9;
                              co_return c;
                          });
    // The lambda uses broker without a capture, which works because broker is not an ordinary
    // member; otherwise it would need this.
    const auto badgeCalls = [] {
        int n = 0;
        for (const auto& r : broker->Requests())
            n += r.Target == u"/api/manage/badges";
        return n;
    };
    const auto first = Await(source.FetchAsync());
    // ASSERT ends the test before an empty optional is dereferenced below.
    ASSERT_TRUE(first.has_value());
    EXPECT_EQ(first->Kyc, 1);   // the seeded count
    EXPECT_EQ(source.LastStatus(), 200);

    // The fault hits one request: this fetch fails with 503 and the next one is answered normally.
    // A 503 does not switch the source to fan-out.
    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/badges","status":503})"));
    EXPECT_EQ(Await(source.FetchAsync()), std::nullopt);
    EXPECT_EQ(source.LastStatus(), 503);
    EXPECT_FALSE(source.FanOut());
    // value_or turns a failed fetch into a failed comparison instead of a read of an empty
    // optional.
    EXPECT_EQ(Await(source.FetchAsync()).value_or(NavBadgeCounts()).Kyc, first->Kyc);   // asked again, answered again

    broker->Control(QStringLiteral("/dev/fault"), QStringLiteral(R"({"path":"/api/manage/badges","status":404})"));
    // On 404 the fan-out runs within the same fetch, so the caller gets its 9 and not an empty
    // result.
    EXPECT_EQ(Await(source.FetchAsync()).value_or(NavBadgeCounts()).Kyc, 9);
    EXPECT_TRUE(source.FanOut());
    EXPECT_EQ(source.LastStatus(), 404);
    // Four calls so far: the first success, the 503, the retry and the 404.
    EXPECT_EQ(badgeCalls(), 4);
    EXPECT_EQ(Await(source.FetchAsync()).value_or(NavBadgeCounts()).Kyc, 9);
    EXPECT_EQ(badgeCalls(), 4);   // the server is not asked again
    // One fan-out for the fetch that met the 404 and one for the fetch after it.
    EXPECT_EQ(fanOuts, 2);
}

}  // namespace
}  // namespace ondel::test
