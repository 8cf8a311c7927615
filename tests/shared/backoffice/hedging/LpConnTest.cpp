#include "shared/backoffice/hedging/LpConn.h"

#include <gtest/gtest.h>

#include <tuple>

namespace ondel::test {
namespace {

using namespace backoffice;

QString ConnBody(const api::JsonBody::Object& body) { return *api::JsonBody::Serialize(api::JsonBody::Value(body)); }

LpConn::Draft GoodDraft() {
    LpConn::Draft d = LpConn::Draft::New(QStringLiteral("lp1"));
    d.Host = QStringLiteral("fix.prime.localhost");
    d.Port = QStringLiteral("443");
    d.SenderCompId = QStringLiteral("ONDEL");
    d.TargetCompId = QStringLiteral("PRIME");
    return d;
}

TEST(LpConn, ValidationTakesTheFirstFailingField) {
    using Edit = std::function<void(LpConn::Draft&)>;
    const std::vector<std::pair<Edit, const char*>> cases = {
        {[](auto&) {}, ""},
        {[](auto& d) { d.ProviderId.clear(); }, "choose a provider"},
        {[](auto& d) { d.Host.clear(); }, "host is required"},
        {[](auto& d) { d.Host = QString(254, u'a'); }, "host must be at most 253 characters"},
        {[](auto& d) { d.Host = "fix://lp"; }, "host must be a host name or IP address (no scheme, port or spaces)"},
        {[](auto& d) { d.Port = "0"; }, "port must be 1 to 65535"},
        {[](auto& d) { d.Port = "65536"; }, "port must be 1 to 65535"},
        {[](auto& d) { d.Port = "+80"; }, "port must be 1 to 65535"},
        {[](auto& d) { d.Port = "8 0"; }, "port must be 1 to 65535"},
        {[](auto& d) { d.Port = " 443 "; }, ""},
        {[](auto& d) { d.SenderCompId = "ON DEL"; }, "SenderCompID must have no spaces"},
        {[](auto& d) { d.Username = "a b"; }, "username must have no spaces"},
        {[](auto& d) { d.Tls = "OFF", d.TlsServerName = "prime.localhost"; }, "a TLS server name needs TLS on"},
        {[](auto& d) { d.Tls = "NATIVE", d.TlsServerName = "prime.localhost"; }, ""},
        {[](auto& d) { d.Heartbeat = "301"; }, "heartbeat must be 1 to 300 seconds"},
        {[](auto& d) { d.Heartbeat = "300"; }, ""},
        {[](auto& d) { d.Dialect = "CSERVER"; }, "A venue API connection needs at least one symbol before it can be switched on."},
        {[](auto& d) { d.Dialect = "CSERVER", d.Enabled = false; }, ""},
    };
    for (const auto& [edit, message] : cases) {
        LpConn::Draft d = GoodDraft();
        edit(d);
        EXPECT_EQ(LpConn::Problem(d, false).value_or(QString()), QString::fromUtf8(message)) << message;
    }
    LpConn::Draft cs = GoodDraft();
    cs.Dialect = QStringLiteral("CSERVER");
    EXPECT_EQ(LpConn::Problem(cs, true), std::nullopt);
}

TEST(LpConn, BodiesNeverCarryTheRoleOnUpdate) {
    LpConn::Draft d = GoodDraft();
    EXPECT_EQ(ConnBody(LpConn::Body(d)),
              QStringLiteral(R"({"role":"TRADE","dialect":"FIX44","host":"fix.prime.localhost","port":443,"senderCompId":"ONDEL","targetCompId":"PRIME",)"
                             R"("senderSubId":null,"targetSubId":null,"username":null,"tls":"WEBPKI","tlsServerName":null,"heartbeatSecs":30,)"
                             R"("resetSeqOnLogon":false,"enabled":true,"liquidityProviderId":"lp1"})"));
    LpConnection stored;
    stored.LiquidityProviderId = "lp1", stored.Role = "TRADE", stored.Dialect = "FIX44", stored.Host = "fix.prime.localhost", stored.Port = 443;
    stored.SenderCompId = "ONDEL", stored.TargetCompId = "PRIME", stored.Tls = "WEBPKI", stored.HeartbeatSecs = 30;
    LpConn::Draft e = LpConn::Draft::Of(stored);
    e.Role = QStringLiteral("QUOTE");
    EXPECT_TRUE(LpConn::Patch(stored, e).empty());
    e.Port = QStringLiteral("8443");
    e.SenderSubId = QStringLiteral("  ");
    EXPECT_EQ(ConnBody(LpConn::Patch(stored, e)), QStringLiteral(R"({"port":8443})"));
    e.SenderSubId = QStringLiteral("DESK");
    EXPECT_EQ(ConnBody(LpConn::Patch(stored, e)), QStringLiteral(R"({"port":8443,"senderSubId":"DESK"})"));
}

TEST(LpConn, ProviderSymbolsAndUnits) {
    for (const auto& [venue, contract, minU, step, dialect, message] : std::vector<std::tuple<const char*, const char*, const char*, const char*, const char*, const char*>>{
             {"EUR/USD", "100000", "1000", "1000", "FIX44", ""},
             {"EUR USD", "100000", "1000", "1000", "FIX44", "provider symbol must have no spaces"},
             {"EURUSD", "0", "1000", "1000", "FIX44", "contract size must be a number above 0"},
             {"EURUSD", "1,000", "1000", "1000", "FIX44", "contract size must be a number above 0"},
             {"EURUSD", "100000", "0.00001", "1", "FIX44", "minimum units can have at most 4 decimals"},
             {"EURUSD", "100000", "0.10000", "0.05", "FIX44", ""},
             {"EURUSD", "100000000000000", "1", "1", "FIX44", "contract size is too large"},
             {"EURUSD", "100000", "1000", "300", "FIX44", "minimum units must be a multiple of step units"},
             {"EURUSD", "100000", "0.5", "0.25", "FIX44", ""},
             {"EURUSD", "100000", "1", "1", "CSERVER", "a venue API symbol is its numeric symbol id"},
             {"1", "100000", "1", "1", "CSERVER", ""}}) {
        EXPECT_EQ(LpConn::SymbolProblem(venue, contract, minU, step, dialect).value_or(QString()), QString::fromUtf8(message)) << venue << " " << minU;
    }
    EXPECT_EQ(LpConn::Units(QStringLiteral("100000")), QStringLiteral("100,000"));
    EXPECT_EQ(LpConn::Plain(QStringLiteral("1,000.50")), QStringLiteral("1000.5"));
    EXPECT_EQ(LpConn::Units(QStringLiteral("lots")), QStringLiteral("lots"));
    EXPECT_EQ(LpConn::Units(std::nullopt), std::nullopt);
    EXPECT_EQ(LpConnText::RoleText("X"), QStringLiteral("X"));
    EXPECT_EQ(LpConnText::TlsText("OFF"), QStringLiteral("Off"));

    LpConnection c;
    c.LiquidityProviderName = "Prime", c.Role = "QUOTE", c.Host = "h", c.Port = 9;
    const auto rows = LpConn::DeleteImpact(c);
    EXPECT_EQ(rows[0].Value, QStringLiteral("Prime \u00B7 Prices \u00B7 h:9"));
    EXPECT_EQ(rows[1], (ImpactRow{"Symbols", "none", "mu"}));
}

}  // namespace
}  // namespace ondel::test
