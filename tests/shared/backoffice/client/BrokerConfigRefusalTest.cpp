/*
 * Sends every listed configuration route to the test broker as a manager, as support and as a
 * read-only admin, and checks that reads answer 200 and writes 403. The two route tables hold the
 * cases, and one pair of loops runs them for each kind of staff. A separate broker admin lists
 * groups and symbols before the first request and after the last, and the two listings must be
 * equal. A new configuration route is covered by adding a row to the matching table.
 */
#include "BackOfficeSupport.h"
#include "support/RawWrites.h"

namespace ondel::test {
namespace {

using api::ApiResult;
using api::JsonBody;
using io::JsonElement;

class BrokerConfigRefusalTest : public StaffSuite {};

// One request of the tables below; Path carries the query string and any percent-encoding already,
// since it is sent as it stands.
struct ConfigRoute {
    const char* Method;
    const char* Path;
    const char* Body;   // nullptr: none
};

// Broker configuration is read by every staff member and changed only by a broker admin: a manager and support
// staff are refused with the permission's name, a read-only admin as read-only; nothing changes meanwhile.
TEST_F(BrokerConfigRefusalTest, OnlyABrokerAdminChangesTheConfigurationAndEveryoneReadsIt) {
    // Each read must answer 200 for all three kinds of staff, so the ids in these paths have to
    // exist on the test broker. A path with an unknown id would fail here for a reason that has
    // nothing to do with permissions.
    const ConfigRoute reads[] = {
        {"GET", "/api/manage/groups", nullptr},
        {"GET", "/api/manage/groups/grp-std/pricing", nullptr},
        {"GET", "/api/manage/groups/grp-std/symbols", nullptr},
        {"GET", "/api/manage/groups/grp-std/apply-leverage", nullptr},
        {"GET", "/api/manage/accounts/5001/group-change-preview?groupId=grp-pro", nullptr},
        {"GET", "/api/manage/symbols", nullptr},
        {"GET", "/api/manage/symbols/presets", nullptr},
        {"GET", "/api/manage/symbols/bs-eurusd/sessions", nullptr},
        {"GET", "/api/manage/risk", nullptr},
        {"GET", "/api/manage/risk-radar", nullptr},
        {"GET", "/api/manage/coverage/account", nullptr},
        {"GET", "/api/manage/coverage/book?range=all", nullptr},
        {"GET", "/api/manage/hedges?limit=5", nullptr},
        {"GET", "/api/manage/liquidity", nullptr},
        {"GET", "/api/manage/liquidity-providers", nullptr},
        {"GET", "/api/manage/lp-connections", nullptr},
        {"GET", "/api/manage/lp-connections/symbol-defaults?symbolId=eurusd", nullptr},
        {"GET", "/api/manage/lp-routing", nullptr},
        {"GET", "/api/manage/mirror-rules", nullptr},
        {"GET", "/api/manage/liquidity/status", nullptr},
        {"GET", "/api/manage/feed-health", nullptr},
        {"GET", "/api/manage/accounts/5001/engine-live", nullptr},
    };
    // Several of these bodies are incomplete or name nothing useful, such as an import with only a
    // header, yet each must get 403. That holds only while the permission is checked before the
    // body is validated; a 400 here means the order was turned round. The %2F in the symbol paths
    // is an encoded slash, which keeps an id like lpc-prime/eurusd in one path segment.
    const ConfigRoute writes[] = {
        {"POST", "/api/manage/groups", R"({"name":"Nope"})"},
        {"PATCH", "/api/manage/groups/grp-std", R"({"leverage":50})"},
        {"DELETE", "/api/manage/groups/grp-pro", nullptr},
        {"PATCH", "/api/manage/groups/grp-std/pricing", R"({"symbolId":"eurusd","spreadMarkup":"9","reset":false})"},
        {"PUT", "/api/manage/groups/grp-std/symbols", R"({"restrictSymbols":true,"symbolIds":[]})"},
        {"PATCH", "/api/manage/groups/grp-std/halt", R"({"halted":true,"reason":"x"})"},
        {"POST", "/api/manage/groups/grp-std/apply-leverage", R"({"expectedLeverage":100,"includeBelowStopOut":true})"},
        {"PATCH", "/api/manage/symbols", R"({"symbolId":"eurusd","spreadMarkup":"9"})"},
        {"POST", "/api/manage/symbols", R"({"symbolName":"NOPE"})"},
        {"PATCH", "/api/manage/symbols/bulk", R"({"ids":["eurusd"],"set":{"enabled":false}})"},
        {"PATCH", "/api/manage/symbols/order", R"({"order":[]})"},
        {"PUT", "/api/manage/symbols/bs-eurusd/sessions", R"({"sessions":[]})"},
        {"POST", "/api/manage/symbols/import", R"({"csv":"symbolName"})"},
        {"PATCH", "/api/manage/risk", R"({"tradingHalted":true})"},
        {"PUT", "/api/manage/risk-radar/marks/5001", R"({"flagged":true})"},
        {"PUT", "/api/manage/coverage/account", R"({"accountId":"5001"})"},
        {"POST", "/api/manage/coverage/hedge-symbols", "{}"},
        {"POST", "/api/manage/coverage/close-legs", "{}"},
        {"POST", "/api/manage/coverage/orders", R"({"symbol":"EURUSD","side":"BUY","volume":"0.10","type":null})"},
        {"POST", "/api/manage/liquidity-providers", R"({"name":"Nope"})"},
        {"PATCH", "/api/manage/liquidity-providers/lp-prime", R"({"notes":null})"},
        {"DELETE", "/api/manage/liquidity-providers/lp-prime", nullptr},
        {"POST", "/api/manage/lp-connections", R"({"liquidityProviderId":"lp-prime","password":"x"})"},
        {"PATCH", "/api/manage/lp-connections/lpc-prime", R"({"enabled":false})"},
        {"DELETE", "/api/manage/lp-connections/lpc-prime", nullptr},
        {"POST", "/api/manage/lp-connections/lpc-prime/symbols", R"({"symbolId":"eurusd"})"},
        {"PATCH", "/api/manage/lp-connections/lpc-prime/symbols/lpc-prime%2Feurusd", R"({"minUnits":"1"})"},
        {"DELETE", "/api/manage/lp-connections/lpc-prime/symbols/lpc-prime%2Feurusd", nullptr},
        {"POST", "/api/manage/lp-routing", R"({"liquidityProviderId":"lp-prime"})"},
        {"PATCH", "/api/manage/lp-routing/lpr-1", R"({"priority":1})"},
        {"DELETE", "/api/manage/lp-routing/lpr-1", nullptr},
        {"POST", "/api/manage/mirror-rules", R"({"sourceType":"ACCOUNT"})"},
        {"PATCH", "/api/manage/mirror-rules/mr-1", R"({"status":"KILLED"})"},
        {"DELETE", "/api/manage/mirror-rules/mr-1", nullptr},
        {"PATCH", "/api/manage/accounts/5001/engine-live", R"({"enabled":true,"reason":"x"})"},
    };
    // The listings are taken by a broker admin, not by the staff under test, so the comparison
    // does not depend on the access being tested.
    auto admin = broker->Staff(QStringLiteral("admin2"));
    const auto before = Await(admin.Office->FetchGroupsAsync());
    const auto symbolsBefore = Await(admin.Office->FetchBrokerSymbolsAsync());
    // Both must have succeeded, or the comparison at the end would have nothing to compare with.
    ASSERT_TRUE(before.Ok() && symbolsBefore.Ok());
    for (const char* kind : {"manager", "support", "readonly"}) {
        auto c = broker->Staff(QString::fromLatin1(kind));
        for (const ConfigRoute& route : reads) {
            // The trace names the kind and the path, since one assertion serves every combination
            // in the loops.
            SCOPED_TRACE(std::string(kind) + " " + route.Path);
            const ApiResult<JsonElement> r = Await(c.Api->GetJsonAsync(QString::fromLatin1(route.Path)));
            EXPECT_EQ(r.Status(), 200) << r.ErrorBody().toStdString();
        }
        for (const ConfigRoute& route : writes) {
            SCOPED_TRACE(std::string(kind) + " " + route.Method + " " + route.Path);
            // A route without a body sends none at all, which is different from sending an empty
            // object as the hedge-symbols route does.
            const auto body = route.Body ? std::optional<JsonBody::Value>(io::ParseJson(route.Body)) : std::nullopt;
            const ApiResult<JsonElement> r =
                Await(ondel::api::Raw(*c.Api).SendJsonAsync(QString::fromLatin1(route.Method), QString::fromLatin1(route.Path), body));
            EXPECT_EQ(r.Status(), 403);
            // The comparison goes through string_view because kind is a plain pointer: == against
            // a literal would compare addresses, not text.
            EXPECT_EQ(r.Error(), kind == std::string_view("readonly") ? QStringLiteral("READ_ONLY") : QStringLiteral("FORBIDDEN"));
            // The label in the body is the same for both error codes, so a read-only admin also
            // learns which permission was involved.
            EXPECT_TRUE(r.ErrorBody().contains(QStringLiteral("Broker configuration")));
        }
    }
    // Compares whole lists, so any group or symbol added, removed or altered by one of the refused
    // writes shows up, whichever kind of staff sent it. Only groups and symbols are compared; for
    // the other routes the 403 is the evidence.
    EXPECT_EQ(Await(admin.Office->FetchGroupsAsync()).Value(), before.Value());
    EXPECT_EQ(Await(admin.Office->FetchBrokerSymbolsAsync()).Value(), symbolsBefore.Value());
}

}  // namespace
}  // namespace ondel::test
