// Signing out leaves the client without its session cookie, whatever the server answers.
#include "EndpointSupport.h"

#include <gtest/gtest.h>

using namespace ondel::api;
using ondel::test::Await;

namespace {

class SignOut : public ondel::test::BrokerSuite {};

TEST_F(SignOut, TheSessionCookieGoesWhateverTheServerAnswers) {
    struct Case {
        const char* name;
        const char* fault;   // on the sign-out route; empty: none
    };
    const Case cases[] = {
        {"answered", ""},
        {"refused with 500", R"({"path":"/api/trade/logout","status":500})"},
        {"answer lost", R"({"path":"/api/trade/logout","drop":"after","count":2})"},
        {"never reached", R"({"path":"/api/trade/logout","drop":"before","count":2})"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::unique_ptr<ApiClient> trader = broker->SignedIn();
        ASSERT_TRUE(trader);
        // The cookie has to exist first, or its absence after signing out would prove nothing.
        ASSERT_TRUE(trader->ExportCookie(ApiClient::TradeSessionCookie).has_value());
        // An empty text starts with the terminating zero, so the first case sets no fault.
        if (*c.fault) {
            ASSERT_EQ(broker->Control(QStringLiteral("/dev/fault"), QString::fromLatin1(c.fault)), 200);
        }
        // The result is ignored, since the faulted cases may report failure; only the cookie
        // counts.
        Await(trader->LogoutAsync());
        EXPECT_FALSE(trader->ExportCookie(ApiClient::TradeSessionCookie).has_value());
        EXPECT_EQ(Await(trader->GetJsonAsync(QStringLiteral("/api/trade/me"))).Status(), 401);
        // Clears the fault before the next case signs in.
        broker->Control(QStringLiteral("/dev/reset"), QStringLiteral("{}"));
    }
}

}  // namespace
